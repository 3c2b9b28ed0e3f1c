// The top band's row of players: a grid button (all media) and a sideways-scrolling row of tabs,
// one per player, the selected one highlighted and underlined, edges faded where more tabs hide.
// Screen readers read the tabs as a tab list, each named by its player and whether it plays.
// Reports choices through onSelectStack / onSelectPlayer; decides nothing about players.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "views/Accessible.h"
#include "views/SymbolButton.h"

namespace velmora {

class PlayerStrip : public QWidget, public AccessibleView {
public:
    struct Entry {
        QString playerID;
        QImage icon;
        QString name;   // for the tool tip
        bool playing = false;
    };

    // A tab: a click target whose icon the scroll area paints (so the edge fade can mask it).
    class TabButton : public QAbstractButton, public AccessibleView {
    public:
        using QAbstractButton::QAbstractButton;
        QAccessibleInterface *makeAccessible() override;
        QImage icon;
        double alpha = 1;
        bool selected = false; // the shown player's tab

    protected:
        void paintEvent(QPaintEvent *) override {}
    };

    // The document view holding the tabs, the highlight and the underline (top-left coordinates).
    class Flipped : public QWidget, public AccessibleView {
    public:
        explicit Flipped(QWidget *parent);
        QAccessibleInterface *makeAccessible() override;
        bool highlightShown = false;
        QRectF highlight; // 26 x 24 behind the selected tab
        QRectF underline; // 12 x 2, 1 pt under the highlight
    };

    // The visible window onto the tabs; a vertical wheel scrolls it sideways.
    class SideScroll : public QWidget, public AccessibleView {
    public:
        SideScroll(PlayerStrip *strip, QWidget *parent);
        QAccessibleInterface *makeAccessible() override;
        Flipped *const tabs;
        double offset() const { return offset_; }
        // Scrolls to x, clamped to [0, tabs width − visible width].
        void scrollTo(double x);
        double maxOffset() const;

    protected:
        void wheelEvent(QWheelEvent *event) override;
        void paintEvent(QPaintEvent *event) override;

    private:
        PlayerStrip *strip_;
        double offset_ = 0;
        QImage frame_;
    };

    // The fade over the scroll area: active only while the tabs overflow.
    struct Fade {
        bool active = false;
        double f = 0;             // the fading share of each edge
        bool leftFades = false;   // more tabs hide to the left
        bool rightFades = false;  // more tabs hide to the right
    };

    static constexpr double tab = 26;
    static constexpr double gap = 3;

    explicit PlayerStrip(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    std::function<void()> onSelectStack;
    std::function<void(const QString &)> onSelectPlayer;

    SymbolButton *const gridButton;
    SideScroll *const scroll;
    QList<TabButton *> appButtons;

    // Stores the entries and the selection ("stack" for the grid button). Tabs are rebuilt only
    // when the list of player ids changes (order counts); otherwise refreshed in place.
    void update(const QList<Entry> &entries, const QString &selected);
    using QWidget::update;

    const QList<Entry> &entries() const { return entries_; }
    QString selected() const { return selected_; }
    bool gridSelected() const { return gridSelected_; }
    QRectF gridHighlight() const;  // Qt coordinates of the strip
    QRectF gridUnderline() const;
    QRectF divider() const;
    bool dividerShown() const { return !gridButton->isHidden(); }
    const Fade &fade() const { return fade_; }

    void relayout();
    void updateFade();
    void scrolled();
    void gridTapped();
    void appTapped(QAbstractButton *button);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Entry> entries_;
    QString selected_;
    bool shown_ = false; // update() has run once: the grid button's place is set
    QString lastScrolledTo_;
    bool gridSelected_ = false;
    Fade fade_;
};

} // namespace velmora
