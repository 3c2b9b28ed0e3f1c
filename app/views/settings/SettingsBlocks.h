// The settings window's building blocks: its colours, section headers, dark cards of rows with
// separators, the 64 pt control row, the 52 pt slider row, wrapping notes and link buttons.
#pragma once
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora {

namespace SettingsColors {
QColor window();    // red 0.13, green 0.13, blue 0.16
QColor card();      // red 0.11, green 0.11, blue 0.12
QColor separator(); // white at 0.08
QColor header();    // white 0.7
QColor secondary(); // white 0.6: subtitles, status, notes
QColor error();     // red 1.0, green 0.45, blue 0.4
QColor link();      // red 0.45, green 0.68, blue 1.0
QColor hint();      // red 1.0, green 0.72, blue 0.4
} // namespace SettingsColors

// A label in the given colour and point size.
QLabel *settingsLabel(const QString &text, double points, const QColor &color, QWidget *parent = nullptr);
// "Launch", "Notch"...: 15 pt bold, white 0.7.
QLabel *sectionHeader(const QString &text);
// A wrapping 12 pt note.
QLabel *noteLabel(const QString &text, const QColor &color);
// A borderless button drawn as an underlined semibold 13 pt link.
QPushButton *linkButton(const QString &title);

// A dark rounded card (radius 12) holding rows one below the other, a 1 pt separator between
// two rows, inset 4 pt top and bottom and 16 pt left and right.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(QWidget *parent = nullptr);
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *rows_;
};

// A 64 pt row: title (15 pt white) 12 pt from the top, its subtitle (12 pt white 0.6) 2 pt
// below, the control (if any) at the right edge, centred vertically. `subtitleOut` receives the
// subtitle's label when the caller changes it later. The title names the control for screen
// readers (a combo box through the label relation), unless it is a button with a title of its own.
QWidget *controlRow(const QString &title, const QString &subtitle, QWidget *control, QLabel **subtitleOut = nullptr);
// The same row with a subtitle widget of the caller's own (a status line).
QWidget *controlRow(const QString &title, QWidget *subtitle, QWidget *control);

// A 52 pt row: title centred vertically at the left; at the right the 200 pt slider, with the
// value label (56 pt, right-aligned, 13 pt monospaced digits, white 0.7) 10 pt to its left. The
// title names the slider for screen readers.
QWidget *sliderRow(const QString &title, QSlider *slider, QLabel *value);

} // namespace velmora
