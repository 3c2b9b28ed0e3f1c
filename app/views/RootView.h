// The panel's content: three painted background layers (solid black, glass, colour tint) under
// the player and the pill, laid out from the top edge, with rounded bottom corners.
// Shows what it is given; decides nothing about hover or media. Screen readers see a pane.
#pragma once
#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "views/Accessible.h"

namespace velmora {

class RootView : public QWidget, public AccessibleView {
    Q_OBJECT
    Q_PROPERTY(qreal solidAlpha READ solidAlpha WRITE setSolidAlpha)
    Q_PROPERTY(qreal glassAlpha READ glassAlpha WRITE setGlassAlpha)
    Q_PROPERTY(qreal tintAlpha READ tintAlpha WRITE setTintAlpha)

public:
    RootView(QWidget *player, QWidget *pill);
    QAccessibleInterface *makeAccessible() override;

    QSizeF fullSize;  // the open panel's size: the player is laid out at it
    QSizeF pillSize;  // the closed panel's size: the pill is laid out at it

    QWidget *player() const { return player_; }
    QWidget *pill() const { return pill_; }
    QGraphicsOpacityEffect *playerOpacity() const { return playerOpacity_; }
    QGraphicsOpacityEffect *pillOpacity() const { return pillOpacity_; }

    // The artwork's two dominant colours (top, bottom), or none for dark greys. Fades in 0.6 s.
    void setTint(const std::optional<std::pair<QColor, QColor>> &colours);
    const std::array<QColor, 3> &tintColors() const { return tint_; }

    // The glass look (glass and tint shown, solid hidden) or the solid one; animated over 0.3 s.
    void applyGlass(bool glass, bool animated);

    double cornerRadius() const;
    // Lays out the player and pill again (after the sizes changed).
    void relayout();

    qreal solidAlpha() const { return solidAlpha_; }
    qreal glassAlpha() const { return glassAlpha_; }
    qreal tintAlpha() const { return tintAlpha_; }
    void setSolidAlpha(qreal a) { solidAlpha_ = a; update(); }
    void setGlassAlpha(qreal a) { glassAlpha_ = a; update(); }
    void setTintAlpha(qreal a) { tintAlpha_ = a; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Whether a repaint of `dirty` reaches the pixels the rounded bottom corners of `bounds` cut.
    static bool reachesPastCorners(const QRectF &dirty, const QRectF &bounds, double radius);

    QWidget *player_;
    QWidget *pill_;
    QGraphicsOpacityEffect *playerOpacity_;
    QGraphicsOpacityEffect *pillOpacity_;
    qreal solidAlpha_ = 1;
    qreal glassAlpha_ = 0;
    qreal tintAlpha_ = 0;
    std::array<QColor, 3> tint_;       // the colours set last
    std::array<QColor, 3> shownTint_;  // the colours painted now (they fade towards tint_)
    QPointer<QVariantAnimation> tintFade_;
};

} // namespace velmora
