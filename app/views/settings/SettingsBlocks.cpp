// The building blocks' sizes, fonts and colours.
#include "views/settings/SettingsBlocks.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>

#include "views/Style.h"

namespace velmora {

namespace SettingsColors {
// The window is a little lighter than the cards, 0.13 against 0.11 in red and green, and slightly
// blue, which sets the cards apart without a border.
QColor window() { return QColor::fromRgbF(0.13f, 0.13f, 0.16f); }
QColor card() { return QColor::fromRgbF(0.11f, 0.11f, 0.12f); }
QColor separator() { return white(0.08); }
QColor header() { return grey(0.7); }
QColor secondary() { return grey(0.6); }
QColor error() { return QColor::fromRgbF(1.0f, 0.45f, 0.4f); }
QColor link() { return QColor::fromRgbF(0.45f, 0.68f, 1.0f); }
QColor hint() { return QColor::fromRgbF(1.0f, 0.72f, 0.4f); }
} // namespace SettingsColors

namespace {
// Changes a copy of the widget's palette and sets it back, leaving its other colours as they were.
// Both roles are set because labels draw with WindowText and buttons with ButtonText.
void setTextColor(QWidget *w, const QColor &color)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    w->setPalette(palette);
}
} // namespace

QLabel *settingsLabel(const QString &text, double points, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(uiFont(points, QFont::Normal));
    setTextColor(label, color);
    return label;
}

QLabel *sectionHeader(const QString &text)
{
    QLabel *label = settingsLabel(text, 15, SettingsColors::header());
    // Replaces the normal weight settingsLabel has just set; the size has to be repeated because
    // the whole font is exchanged.
    label->setFont(uiFont(15, QFont::Bold));
    return label;
}

QLabel *noteLabel(const QString &text, const QColor &color)
{
    QLabel *label = settingsLabel(text, 12, color);
    label->setWordWrap(true);
    // By default QLabel guesses the format, so a note containing markup would be rendered; this
    // shows its characters as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *linkButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = uiFont(13, QFont::DemiBold);
    font.setUnderline(true);
    button->setFont(font);
    // Borderless: only the underlined text in the link colour.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }")
                              .arg(SettingsColors::link().name()));
    // Keeps a layout from stretching the button, so the clickable area stays at its size hint.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Constructing the layout with `this` installs it on the card, which then owns it and the rows
// added to it.
SettingsCard::SettingsCard(QWidget *parent) : QWidget(parent), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(16, 4, 16, 4);
    // No gap, so the separators from addRow sit directly against the rows.
    rows_->setSpacing(0);
}

void SettingsCard::addRow(QWidget *row)
{
    // The separator goes before a row, not after it, so the card does not end in a line: three
    // rows make five layout items. The count includes separators, but the test needs only to know
    // whether the card is empty.
    if (rows_->count() > 0) {
        auto *line = new QWidget;
        line->setFixedHeight(1);
        // A plain QWidget paints its Window colour only with this on; without it the line would be
        // invisible.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, SettingsColors::separator());
        line->setPalette(palette);
        rows_->addWidget(line);
    }
    rows_->addWidget(row);
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shape has no outline, just the fill.
    p.setPen(Qt::NoPen);
    p.setBrush(SettingsColors::card());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

QWidget *controlRow(const QString &title, const QString &subtitle, QWidget *control, QLabel **subtitleOut)
{
    QLabel *sub = settingsLabel(subtitle, 12, SettingsColors::secondary());
    sub->setMinimumWidth(0);
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // long subtitles are cut, never widen the row
    // Lets the caller change the subtitle later; the row owns the label, so the pointer is good
    // only as long as the row lives.
    if (subtitleOut)
        *subtitleOut = sub;
    // `sub` is a widget, so this picks the overload below, which builds the row.
    return controlRow(title, sub, control);
}

QWidget *controlRow(const QString &title, QWidget *subtitle, QWidget *control)
{
    auto *row = new QWidget;
    row->setFixedHeight(64);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 12, 0, 0);
    texts->setSpacing(2);
    QLabel *titleLabel = settingsLabel(title, 15, Qt::white);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitle);
    texts->addStretch();
    h->addLayout(texts, 1); // the control keeps its size; the texts end 12 pt before it
    // Without a control the row holds just the texts.
    if (control) {
        // A screen reader names the control by its row, unless it is a button with a title of its own.
        const auto *button = qobject_cast<QAbstractButton *>(control);
        // A switch without text takes the row's title as its name, while a button reading "Add"
        // keeps its own. A name set beforehand is left alone.
        if (control->accessibleName().isEmpty() && (!button || button->text().isEmpty()))
            control->setAccessibleName(title);
        titleLabel->setBuddy(control); // the "labelled by" relation, which names a combo box
        h->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return row;
}

// Both the slider and the value label must be given, as they are used without a null check. The
// layout hands them to the row, which deletes them with itself.
QWidget *sliderRow(const QString &title, QSlider *slider, QLabel *value)
{
    auto *row = new QWidget;
    row->setFixedHeight(52);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(settingsLabel(title, 15, Qt::white), 0, Qt::AlignVCenter);
    h->addStretch(1);
    // A fixed width with right-aligned, fixed-pitch digits keeps the number steady while dragging:
    // going from 5 to 100 moves neither its right edge nor the slider.
    value->setFixedWidth(56);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(13);
    value->setFont(digits);
    setTextColor(value, grey(0.7));
    h->addWidget(value, 0, Qt::AlignVCenter);
    h->addSpacing(10);
    slider->setAccessibleName(title);
    // A QSlider made without an orientation is vertical, so the row sets it itself.
    slider->setOrientation(Qt::Horizontal);
    slider->setFixedWidth(200);
    slider->setTickPosition(QSlider::TicksBelow);
    h->addWidget(slider, 0, Qt::AlignVCenter);
    return row;
}

} // namespace velmora
