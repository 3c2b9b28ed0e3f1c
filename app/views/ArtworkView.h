// A rounded image well: an image scaled proportionally (fit), or a placeholder symbol, over a
// background colour, clipped to rounded corners, at an alpha. Used for artwork, thumbnails, badges.
// Screen readers read it as a graphic with its accessible name.
#pragma once
#include <QColor>
#include <QImage>
#include <QWidget>

#include "views/Accessible.h"
#include "views/Symbols.h"

namespace velmora {

class ArtworkView : public QWidget, public AccessibleView {
public:
    explicit ArtworkView(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    void setImage(const QImage &image); // a null image shows the placeholder (if any)
    const QImage &image() const { return image_; }

    void setPlaceholder(const QString &symbol, double pointSize, SymbolWeight weight, const QColor &tint);
    QString placeholder() const { return placeholder_; }
    double placeholderSize() const { return placeholderSize_; }

    void setCornerRadius(double radius);
    void setBackground(const QColor &color); // transparent: none
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
    QString placeholder_;
    double placeholderSize_ = 0;
    SymbolWeight placeholderWeight_ = SymbolWeight::regular;
    QColor placeholderTint_ = Qt::white;
    double radius_ = 0;
    QColor background_ = Qt::transparent;
    double alpha_ = 1;
};

} // namespace velmora
