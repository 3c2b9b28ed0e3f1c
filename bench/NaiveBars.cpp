// The naive 60 Hz reference for the drawing benchmark: a bare Qt window that repaints four small
// anti-aliased bars from a plain 16 ms timer, the way a first attempt would.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>

class Bars : public QWidget {
public:
    Bars()
    {
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer_.start(1000 / 60);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double t = double(clock_.elapsed()) / 1000;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 209));
        for (int i = 0; i < 4; ++i) {
            const double h = 3 + 9 * (0.5 + 0.5 * std::sin(t * 6.3 * (1 + 0.2 * i) + i));
            painter.drawRoundedRect(QRectF(2.25 + 4.5 * i, (20 - h) / 2, 2, h), 1, 1);
        }
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bars window;
    window.resize(20, 20);
    window.show();
    return app.exec();
}
