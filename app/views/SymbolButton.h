// A borderless, image-only button that paints a symbol from the symbol table or an image, in a
// tint colour at an alpha; it dims while pressed. Reports presses through onClick.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <functional>

#include "views/Symbols.h"

namespace velmora {

class SymbolButton : public QAbstractButton {
public:
    explicit SymbolButton(QWidget *parent = nullptr);

    std::function<void()> onClick;

    void setSymbol(const QString &name, double pointSize, SymbolWeight weight);
    QString symbol() const { return symbol_; }
    double symbolSize() const { return pointSize_; }
    SymbolWeight symbolWeight() const { return weight_; }

    // An image instead of a symbol (scaled proportionally into the button); a null image clears it.
    void setImage(const QImage &image);
    const QImage &image() const { return image_; }

    void setTint(const QColor &tint);
    QColor tint() const { return tint_; }

    // The whole button's opacity, 0 to 1.
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbol_;
    double pointSize_ = 13;
    SymbolWeight weight_ = SymbolWeight::regular;
    QImage image_;
    QColor tint_ = Qt::white;
    double alpha_ = 1;
};

} // namespace velmora
