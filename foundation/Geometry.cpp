/*
 * Computes edges, overlaps, unions and insets of rects in doubles, and prints rects and points. A
 * null rect is marked by an infinite origin and a size may be negative, so the set operations test
 * isNull() first and then compare edges, which come from standardized(). No method changes its own
 * rect; results are returned as new values.
 */
#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace palvo {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

// Infinity equals itself, so two of these compare equal under the defaulted ==, which NaN would
// not allow.
Rect Rect::null() { return Rect(kInfinity, kInfinity, 0, 0); }

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

// A negative size is not empty: a width of -5 still spans 5 points.
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    Rect r = *this;
    // The origin moves while the width is still negative: x 10 with width -4 becomes x 6 with
    // width 4.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const { return standardized().origin.x; }
double Rect::maxX() const { auto r = standardized(); return r.origin.x + r.size.width; }
double Rect::midX() const { auto r = standardized(); return r.origin.x + r.size.width / 2; }
double Rect::minY() const { return standardized().origin.y; }
double Rect::maxY() const { auto r = standardized(); return r.origin.y + r.size.height; }
double Rect::midY() const { auto r = standardized(); return r.origin.y + r.size.height / 2; }

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const Rect a = standardized();
    const Rect b = other.standardized();
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    // Strict comparisons let touching rects through: spans 0 to 10 and 10 to 15 give x 10 with
    // width 0, not null.
    if (x1 < x0 || y1 < y0)
        return null();
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool Rect::intersects(const Rect& other) const
{
    const Rect r = intersection(other);
    return !r.isNull() && r.size.width > 0 && r.size.height > 0;
}

Rect Rect::united(const Rect& other) const
{
    // Null rects leave before the arithmetic, where max() would pick their infinite edge and make
    // the union infinitely wide.
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool Rect::contains(const Point& p) const
{
    if (isNull())
        return false;
    // Half-open on both axes, so of two rects side by side just one holds a point on their shared
    // edge.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A width of 10 with dx 5 shrinks to 0 and is kept; dx 6 gives -2 and a null result.
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    return { origin.x + dx, origin.y + dy, size.width, size.height };
}

Rect Rect::inset(const EdgeInsets& insets) const
{
    Rect r = standardized();
    return { r.origin.x + insets.left, r.origin.y + insets.top, r.size.width - insets.left - insets.right, r.size.height - insets.top - insets.bottom };
}

Rect Rect::flipped(double firstScreenHeight) const
{
    // With a height of 1000, y 100 and height 50 give 850, and 850 gives 100 again. Rect::null()
    // comes out with y at minus infinity: isNull() still holds, but == Rect::null() does not.
    return { origin.x, firstScreenHeight - (origin.y + size.height), size.width, size.height };
}

QDebug operator<<(QDebug debug, const Rect& rect)
{
    // Restores the caller's spacing setting on return, which nospace() would otherwise leave
    // changed.
    QDebugStateSaver saver(debug);
    debug.nospace() << "Rect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
    return debug;
}

std::ostream& operator<<(std::ostream& stream, const Rect& rect)
{
    return stream << "Rect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
}

std::ostream& operator<<(std::ostream& stream, const Point& point)
{
    return stream << "Point(" << point.x << ", " << point.y << ')';
}

} // namespace palvo
