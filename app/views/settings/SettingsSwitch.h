// The settings window's on/off switch: a rounded track with a round knob that slides across, in
// the look of the system switch (not a check box). Checkable; a click flips it and emits clicked.
#pragma once
#include <QAbstractButton>

namespace velmora {

class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double knob READ knob WRITE setKnob)
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }

    double knob() const { return knob_; }
    void setKnob(double position);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    double knob_ = 0; // 0 at the left (off) to 1 at the right (on)
};

} // namespace velmora
