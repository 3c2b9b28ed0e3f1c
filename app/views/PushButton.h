// The message's rounded push button ("Open Spotify"): a grey rounded bezel with a white title.
#pragma once
#include <QAbstractButton>
#include <functional>

namespace velmora {

class PushButton : public QAbstractButton {
public:
    explicit PushButton(QWidget *parent = nullptr);
    std::function<void()> onClick;
    // The size the title needs in the large control size.
    QSize fittedSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
