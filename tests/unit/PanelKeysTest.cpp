// The keyboard in a panel opened by `velmora --panel`: what each verb does to the panel as it is,
// what each key does on a button and on the seek bar, and how the focus wraps.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "core/WaylandKeys.h"
#include "core/PanelKeys.h"
#include "core/PanelVerb.h"

using namespace velmora;

// Feeds rows of input straight into the panel's decision functions and compares the answers, with
// no panel on screen. A key press takes two steps: panelKeyFor reduces a Qt key code and the shift
// state to a PanelKey, and decidePanelKey turns that and the kind of the focused control into a
// KeyStep. Wayland keysyms first pass through qtKeyForKeysym and then join the same path. Verbs
// are decided apart from keys, from the open and keyboard state alone, and stepFocus works only on
// an index and a count.
TEST(PanelVerb, EachVerbOnEachState)
{
    struct Row {
        const char *name;
        PanelVerb verb;
        bool expanded, keyboard;
        PanelStep step;
    };
    // The verbs part ways on a panel that is open without the keyboard: open still has work to do
    // there, while toggle closes it just as if it held the keyboard. No row pairs a closed panel
    // with a held keyboard, so that state is not pinned.
    const Row rows[] = {
        {"open a closed panel", PanelVerb::open, false, false, PanelStep::openForKeyboard},
        {"open a panel the pointer opened: it takes the keyboard", PanelVerb::open, true, false, PanelStep::openForKeyboard},
        {"open a panel holding the keyboard", PanelVerb::open, true, true, PanelStep::none},
        {"close a closed panel", PanelVerb::close, false, false, PanelStep::none},
        {"close a panel the pointer opened", PanelVerb::close, true, false, PanelStep::close},
        {"close a panel holding the keyboard", PanelVerb::close, true, true, PanelStep::close},
        {"toggle a closed panel", PanelVerb::toggle, false, false, PanelStep::openForKeyboard},
        {"toggle a panel the pointer opened", PanelVerb::toggle, true, false, PanelStep::close},
        {"toggle a panel holding the keyboard", PanelVerb::toggle, true, true, PanelStep::close},
    };
    for (const Row &row : rows)
        EXPECT_EQ(decidePanelVerb(row.verb, row.expanded, row.keyboard), row.step) << row.name;
    // Each verb must survive the trip to its word and back, so wordFor and panelVerbFor have to
    // change together.
    for (const PanelVerb verb : {PanelVerb::toggle, PanelVerb::open, PanelVerb::close})
        EXPECT_EQ(panelVerbFor(wordFor(verb)), verb);
    // Matching is exact: a capital, a trailing space, a mere beginning of a word or an empty word
    // gives no verb rather than a near guess.
    for (const char *word : {"", "Toggle", "show", "open ", "on"})
        EXPECT_FALSE(panelVerbFor(QString::fromLatin1(word))) << word;
}

TEST(PanelKeys, EachKeyOnAButtonAndOnTheSeekBar)
{
    using Kind = KeyStep::Kind;
    struct Row {
        const char *name;
        int qtKey;
        bool shift;
        Kind onButton;
        Kind onSlider;
        // Signed and relative to the current position; steps that do not seek must carry exactly
        // 0.
        double seconds; // on the slider
    };
    // Space and Enter press a button but do nothing on the seek bar, and the seeking keys do the
    // reverse. Page Up goes forward by 30 and Page Down back, while Up is left without a meaning.
    const Row rows[] = {
        {"Tab", Qt::Key_Tab, false, Kind::focusNext, Kind::focusNext, 0},
        {"Shift+Tab", Qt::Key_Tab, true, Kind::focusPrevious, Kind::focusPrevious, 0},
        {"Backtab (how X11 reports Shift+Tab)", Qt::Key_Backtab, true, Kind::focusPrevious, Kind::focusPrevious, 0},
        {"Space", Qt::Key_Space, false, Kind::press, Kind::none, 0},
        {"Return", Qt::Key_Return, false, Kind::press, Kind::none, 0},
        {"keypad Enter", Qt::Key_Enter, false, Kind::press, Kind::none, 0},
        {"Left", Qt::Key_Left, false, Kind::none, Kind::seek, -5},
        {"Right", Qt::Key_Right, false, Kind::none, Kind::seek, 5},
        {"Page Up", Qt::Key_PageUp, false, Kind::none, Kind::seek, 30},
        {"Page Down", Qt::Key_PageDown, false, Kind::none, Kind::seek, -30},
        {"Escape", Qt::Key_Escape, false, Kind::close, Kind::close, 0},
        {"a letter", Qt::Key_A, false, Kind::none, Kind::none, 0},
        {"Up", Qt::Key_Up, false, Kind::none, Kind::none, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Shift is folded in here, so Tab with shift and Backtab should both end as the same step
        // to the previous control.
        const PanelKey key = panelKeyFor(row.qtKey, row.shift);
        EXPECT_EQ(decidePanelKey(key, ControlKind::button).kind, row.onButton);
        const KeyStep slider = decidePanelKey(key, ControlKind::slider);
        EXPECT_EQ(slider.kind, row.onSlider);
        EXPECT_EQ(slider.seconds, row.seconds);
    }
}

TEST(PanelKeys, FocusWrapsBothWays)
{
    struct Row {
        const char *name;
        // Zero-based index of the focused control; nullopt means that none has the focus.
        std::optional<int> current;
        int count;
        bool forward;
        std::optional<int> next;
    };
    // An index outside the count is dropped, not wrapped: 7 of 5 going forward gives 0, where
    // plain modulo arithmetic would give (7 + 1) % 5 = 3. With a count of 0 there is no valid
    // index, so the answer must be nullopt.
    const Row rows[] = {
        {"forward", 2, 5, true, 3},
        {"forward from the last wraps to the first", 4, 5, true, 0},
        {"backward", 2, 5, false, 1},
        {"backward from the first wraps to the last", 0, 5, false, 4},
        {"forward from none", std::nullopt, 5, true, 0},
        {"backward from none", std::nullopt, 5, false, 4},
        {"a control that went away counts as none", 7, 5, true, 0},
        {"one control", 0, 1, true, 0},
        {"no control", std::nullopt, 0, true, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(stepFocus(row.current, row.count, row.forward), row.next) << row.name;
}

// A Wayland keyboard's keys, as its keymap names them, as the keys the panel answers.
TEST(PanelKeys, WaylandKeysymsAsPanelKeys)
{
    struct Row {
        const char *name;
        uint32_t keysym;
        bool shift;
        PanelKey key;
    };
    // Shift+Tab can arrive under two keysyms, and both must become backtab or moving backward
    // would fail on some layouts.
    const Row rows[] = {
        {"Tab", XKB_KEY_Tab, false, PanelKey::tab},
        {"Shift+Tab", XKB_KEY_Tab, true, PanelKey::backtab},
        {"Shift+Tab as most layouts name it", XKB_KEY_ISO_Left_Tab, true, PanelKey::backtab},
        {"Space", XKB_KEY_space, false, PanelKey::space},
        {"Return", XKB_KEY_Return, false, PanelKey::enter},
        {"keypad Enter", XKB_KEY_KP_Enter, false, PanelKey::enter},
        {"Left", XKB_KEY_Left, false, PanelKey::left},
        {"Right", XKB_KEY_Right, false, PanelKey::right},
        {"Page Up", XKB_KEY_Page_Up, false, PanelKey::pageUp},
        {"Page Down", XKB_KEY_Page_Down, false, PanelKey::pageDown},
        {"Escape", XKB_KEY_Escape, false, PanelKey::escape},
        {"the letter a", XKB_KEY_a, false, PanelKey::other},
    };
    for (const Row &row : rows) {
        const std::optional<int> qt = qtKeyForKeysym(row.keysym, row.shift);
        // A keysym without a Qt key counts as other, so the letter row passes whether
        // qtKeyForKeysym returns nothing or a key the panel ignores.
        EXPECT_EQ(qt ? panelKeyFor(*qt, row.shift) : PanelKey::other, row.key) << row.name;
    }
}
