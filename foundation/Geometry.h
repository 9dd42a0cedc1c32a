#pragma once

#include <QDebug>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>

namespace palvo {

// Geometry in points with the platform's semantics. Screen space has its origin at
// the bottom left of the first screen with y growing upwards; the accessibility space
// has its origin at the top left with y growing downwards (see flipped()).
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    QPointF toQt() const { return { x, y }; }
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    QSizeF toQt() const { return { width, height }; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }
    Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }

    // The null rect: the result of intersecting rects that do not meet.
    static Rect null();
    static Rect zero() { return {}; }

    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }

    // Edges of the standardized rect (negative sizes measure the other way).
    double minX() const;
    double maxX() const;
    double midX() const;
    double minY() const;
    double maxY() const;
    double midY() const;

    bool isNull() const;
    // Null, or zero width or height.
    bool isEmpty() const;
    // The same rect with non-negative width and height.
    Rect standardized() const;
    // The shared area; null when the rects do not meet (touching edges give a zero-size rect).
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // The smallest rect holding both; a null rect contributes nothing.
    Rect united(const Rect& other) const;
    // Points on the min edges count as inside, on the max edges not.
    bool contains(const Point& point) const;
    bool contains(const Rect& other) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;

    // Converts between the top-left and the bottom-left spaces: y' = H - (y + height),
    // H being the first screen's height. The conversion is its own inverse.
    Rect flipped(double firstScreenHeight) const;

    QRectF toQt() const { return { origin.x, origin.y, size.width, size.height }; }
    static Rect fromQt(const QRectF& r) { return { r.x(), r.y(), r.width(), r.height() }; }
};

QDebug operator<<(QDebug debug, const Rect& rect);
std::ostream& operator<<(std::ostream& stream, const Rect& rect);
std::ostream& operator<<(std::ostream& stream, const Point& point);

} // namespace palvo
