// The baseline for the idle-CPU benchmark: a Qt Widgets program that shows one small window and
// otherwise only runs its event loop.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(200, 20);
    window.show();
    return app.exec();
}
