// One statistics row of the right column: title, small detail, percentage, and a thin bar in the
// row's colour over a grey groove. Screen readers read it as a bar named by what it measures,
// valued in percent, with the detail as its description. Shows what it is given; samples nothing.
#pragma once
#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "views/Accessible.h"

namespace velmora {

class StatRow : public QWidget, public AccessibleView {
public:
    // `title` is shown; screen readers hear `spokenName` (the title when empty).
    StatRow(const QString &title, const QColor &color, QWidget *parent = nullptr, const QString &spokenName = QString());
    QAccessibleInterface *makeAccessible() override;

    double fraction = 0;

    QString name() const { return name_; }
    QString detail() const { return detail_; }
    QString value() const { return value_; }
    QColor color() const { return color_; }
    void setDetail(const QString &detail);
    void setValue(const QString &value);
    void setFraction(double f);

    // The frames of the row's parts, bottom-left origin (the row is 28 pt high).
    struct Frames {
        QRectF value, name, detail, groove, fill;
    };
    Frames frames() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fillWidth() const; // the bar's fill, in points

    QString name_, detail_, value_;
    QColor color_;
};

} // namespace velmora
