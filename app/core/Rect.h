// Points and rectangles in global screen points, origin bottom-left, y up. Plain values only:
// nothing here knows about Qt's top-left coordinates (see ScreenCoordinates.h for the one flip).
#pragma once
#include <QString>
#include <algorithm>

namespace velmora {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point &) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    // Half-open: minimum edges are inside, maximum edges outside.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    bool intersects(const Rect &o) const
    {
        return !isEmpty() && !o.isEmpty() && x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
    }
    // The smallest rectangle holding both.
    Rect united(const Rect &o) const
    {
        const double l = std::min(x, o.x), b = std::min(y, o.y);
        return {l, b, std::max(maxX(), o.maxX()) - l, std::max(maxY(), o.maxY()) - b};
    }
    // Grown by `d` on every side (shrunk when negative).
    Rect grownBy(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
    // Made `d` taller, keeping the bottom edge.
    Rect tallerBy(double d) const { return {x, y, width, height + d}; }

    bool operator==(const Rect &) const = default;
};

// "{x, y}" and "{{x, y}, {w, h}}", the forms the log lines use.
QString describe(Point p);
QString describe(const Rect &r);

} // namespace velmora
