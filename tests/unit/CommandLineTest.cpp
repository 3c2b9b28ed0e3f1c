// The command line: which words start the panel, answer at once or are refused (and with which
// exit status and message), and which of them need a display.
#include <gtest/gtest.h>

#include "core/CommandLine.h"

using namespace velmora;

// Feeds decideLaunch a table of word lists, each with a value for WAYLAND_DISPLAY and one for
// DISPLAY, and compares the Launch it returns with the row. The action is compared in every row;
// key, verb, exit status and message only for the actions that use them. Both display values are
// passed as arguments, so a row can describe a session other than the one running the tests. The
// second test takes options found in the help text back through decideLaunch.
TEST(CommandLine, EachWordAndDisplayGivesItsLaunch)
{
    using Action = Launch::Action;
    // These texts include their final newline, so finding one inside a message also pins the line
    // break after it.
    const QString noDisplay = QStringLiteral("Velmora needs a graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set\n");
    const QString mediaKeyUsage = QStringLiteral("Usage: velmora --media-key play-pause|next|previous|play|pause\n");
    const QString panelUsage = QStringLiteral("Usage: velmora --panel toggle|open|close\n");
    struct Row {
        const char *name;
        QStringList words;
        // An empty array plays the variable that is not set.
        QByteArray wayland, x11;
        Action action;
        // Initialisers go in member order, so a refused row writes {} here to reach exitStatus.
        // The key is compared only for Action::mediaKey, so that filler value has no effect.
        MediaKey key = MediaKey::playPause;
        int exitStatus = 0;
        QStringList mentions = {}; // in the message
        // Last in the struct, so the panel rows spell out the key, status 0 and an empty list of
        // mentions before it.
        PanelVerb verb = PanelVerb::toggle;
    };
    // A missing display exits with 1, wrong words with 2. An unknown option without a display
    // expects 2, so the words are judged before the display.
    const Row rows[] = {
        {"no words on X11", {}, "", ":0", Action::start},
        {"no words on Wayland", {}, "wayland-1", "", Action::start},
        {"no words and no display", {}, "", "", Action::refuse, {}, 1, {noDisplay}},
        {"--help needs no display", {"--help"}, "", "", Action::help},
        {"-h", {"-h"}, "", ":0", Action::help},
        {"--help after an unknown option", {"--whatever", "--help"}, "", ":0", Action::help},
        {"--version needs no display", {"--version"}, "", "", Action::version},
        {"--version with a word after it", {"--version", "now"}, "", ":0", Action::refuse, {}, 2, {"\"now\""}},
        {"--media-key needs no display", {"--media-key", "next"}, "", "", Action::mediaKey, MediaKey::next},
        {"--media-key play-pause", {"--media-key", "play-pause"}, "", ":0", Action::mediaKey, MediaKey::playPause},
        {"--media-key pause", {"--media-key", "pause"}, "wayland-1", "", Action::mediaKey, MediaKey::pause},
        {"--media-key without its key", {"--media-key"}, "", ":0", Action::refuse, {}, 2, {mediaKeyUsage}},
        {"--media-key with an unknown key", {"--media-key", "stop"}, "", ":0", Action::refuse, {}, 2, {mediaKeyUsage}},
        {"--media-key with a word after its key", {"--media-key", "next", "extra"}, "", ":0", Action::refuse, {}, 2, {mediaKeyUsage}},
        {"--panel needs no display", {"--panel", "open"}, "", "", Action::panel, {}, 0, {}, PanelVerb::open},
        {"--panel toggle", {"--panel", "toggle"}, "", ":0", Action::panel, {}, 0, {}, PanelVerb::toggle},
        {"--panel close", {"--panel", "close"}, "wayland-1", "", Action::panel, {}, 0, {}, PanelVerb::close},
        {"--panel without its verb", {"--panel"}, "", ":0", Action::refuse, {}, 2, {panelUsage}},
        {"--panel with an unknown verb", {"--panel", "show"}, "", ":0", Action::refuse, {}, 2, {panelUsage}},
        {"--panel with a capital verb", {"--panel", "Open"}, "", ":0", Action::refuse, {}, 2, {panelUsage}},
        {"--panel with a word after its verb", {"--panel", "open", "now"}, "", ":0", Action::refuse, {}, 2, {panelUsage}},
        {"--panel after another word", {"open", "--panel"}, "", ":0", Action::refuse, {}, 2, {"unexpected word \"open\""}},
        {"an unknown option", {"--whatever"}, "", ":0", Action::refuse, {}, 2, {"unknown option \"--whatever\"", "velmora --help"}},
        {"an unknown option without a display", {"--whatever"}, "", "", Action::refuse, {}, 2, {"\"--whatever\""}},
        {"a word", {"settings"}, "", ":0", Action::refuse, {}, 2, {"unexpected word \"settings\"", "velmora --help"}},
        {"an empty word", {""}, "", ":0", Action::refuse, {}, 2, {"unexpected word \"\""}},
        {"Qt's own options are not taken", {"-platform", "offscreen"}, "", ":0", Action::refuse, {}, 2, {"\"-platform\""}},
        {"an option glued to its key", {"--media-key=next"}, "", ":0", Action::refuse, {}, 2, {"\"--media-key=next\""}},
        {"the version after a word", {"panel", "--version"}, "", ":0", Action::refuse, {}, 2, {"\"panel\""}},
    };
    for (const Row &row : rows) {
        const Launch launch = decideLaunch(row.words, row.wayland, row.x11);
        EXPECT_EQ(launch.action, row.action) << row.name;
        if (row.action == Action::mediaKey) {
            EXPECT_EQ(launch.key, row.key) << row.name;
        }
        if (row.action == Action::panel) {
            EXPECT_EQ(launch.verb, row.verb) << row.name;
        }
        // Exit status, message and mentions count for refusals only; the other rows stop here.
        if (row.action != Action::refuse)
            continue;
        EXPECT_EQ(launch.exitStatus, row.exitStatus) << row.name;
        EXPECT_TRUE(launch.message.endsWith(QLatin1Char('\n'))) << row.name;
        // Each part may stand anywhere in the message, which leaves the wording between them free.
        for (const QString &part : row.mentions)
            EXPECT_TRUE(launch.message.contains(part)) << row.name << ": " << launch.message.toStdString();
    }
    // The table only asks that the message contains this text; equality shows that nothing stands
    // before or after it.
    EXPECT_EQ(decideLaunch({}, "", "").message, noDisplay) << "exactly one line";
}

// The help and the parser agree: every option the help lists is taken.
TEST(CommandLine, EveryOptionTheHelpListsIsTaken)
{
    const QString help = commandLineHelp();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: velmora")));
    // The list is kept by hand, so a new option joins the check when it is added here.
    for (const char *option : {"--help", "-h", "--version", "--media-key", "--panel"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
        // Alone, --media-key and --panel are still refused, with their usage line. The check
        // therefore looks for the words "unknown option" and not at the action.
        EXPECT_FALSE(decideLaunch({QString::fromLatin1(option)}, "", ":0").message.contains(QStringLiteral("unknown option"))) << option;
    }
}
