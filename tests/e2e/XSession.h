// One private X server for one test: `Xvfb -noreset -displayfd` on a free display, stopped by its
// pid. Moves the real pointer with xdotool, reads window geometry with xwininfo and captures
// the screen with ImageMagick's import.
#pragma once
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <optional>

namespace velmora::test {

class XSession {
public:
    XSession(int width, int height); // display() is empty when the server could not start
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    const QString &display() const { return display_; }

    // Moves the pointer (Qt/X coordinates, top-left origin); returns when xdotool has.
    void movePointer(int x, int y) const;
    // Moves the pointer there and clicks the left button.
    void click(int x, int y) const;
    // Presses and releases a key by its keysym name (e.g. "XF86AudioPlay").
    void key(const QString &keysym) const;
    // Holds a key down for `ms` milliseconds, then releases it.
    void holdKey(const QString &keysym, int ms) const;

    struct Window {
        QRect geometry;   // absolute, top-left origin
        bool viewable;    // mapped and shown
    };
    // The first top-level window with this exact title, if any.
    std::optional<Window> window(const QString &title) const;

    // Paints the desktop behind every window in one colour (xsetroot), as a user's wallpaper would.
    void setBackground(const QString &color) const;

    // What the screen shows in `area` (ImageMagick's import); a null image on failure.
    QImage capture(const QRect &area) const;

    // Runs an X tool (xdotool, xrandr, ...) against this display and returns its output.
    QString run(const QString &program, const QStringList &args) const;

private:

    QProcess server_;
    QString display_;
};

} // namespace velmora::test
