// A painted text label: one line truncated at the tail, or a few word-wrapped lines whose last
// line is truncated. Text, font, colour and alignment only; it takes no clicks. Screen readers
// read the whole text.
#pragma once
#include <QColor>
#include <QFont>
#include <QWidget>

#include "views/Accessible.h"

namespace velmora {

class TextLabel : public QWidget, public AccessibleView {
public:
    explicit TextLabel(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    void setText(const QString &text);
    QString text() const { return text_; }
    void setFont(const QFont &font);
    QFont labelFont() const { return font_; }
    void setColor(const QColor &color);
    QColor color() const { return color_; }
    void setAlignment(Qt::Alignment horizontal);
    Qt::Alignment alignment() const { return align_; }
    // 1: one line, tail truncation, centred vertically. More: word wrapping from the top.
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }

    // The width the text needs on one line, with the small inset of a system label.
    int fittedWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QFont font_;
    QColor color_ = Qt::white;
    Qt::Alignment align_ = Qt::AlignLeft;
    int maxLines_ = 1;
};

} // namespace velmora
