#include "platform/WindowInputShape.h"

#include <QEvent>
#include <QPainterPath>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QVariant>

#ifdef PALVO_PLATFORM_HAS_XCB_SHAPE
#include "platform/linux/QtXcbConnection.h"

#include <xcb/shape.h>

#include <vector>
#endif

namespace palvo {

namespace {

// The window's shape hangs on the window itself, found again by this name.
constexpr char kShapeProperty[] = "palvoInputShape";

QRectF scaled(const QRectF& rect, qreal ratio) { return QRectF(rect.topLeft() * ratio, rect.size() * ratio); }

QRegion areaRegion(const InputShapeArea& area, qreal ratio)
{
    const QRectF rect = scaled(area.rect, ratio);
    QRegion region(rect.toAlignedRect());
    const qreal radius = std::min(area.radius * ratio, std::min(rect.width(), rect.height()) / 2);
    if (radius >= 1) {
        // Only the corners are cut: what lies outside the rounding is left to the windows
        // below; the straight edges keep every pixel they touch.
        QPainterPath rounded;
        rounded.addRoundedRect(rect, radius, radius);
        const QRegion shape(rounded.toFillPolygon().toPolygon(), Qt::WindingFill);
        const int r = int(std::ceil(radius));
        const QRect aligned = rect.toAlignedRect();
        QRegion corners;
        corners += QRect(aligned.left(), aligned.top(), r, r);
        corners += QRect(aligned.right() - r + 1, aligned.top(), r, r);
        corners += QRect(aligned.left(), aligned.bottom() - r + 1, r, r);
        corners += QRect(aligned.right() - r + 1, aligned.bottom() - r + 1, r, r);
        region = (region - corners) | (corners & shape);
    }
    if (area.clip)
        region &= scaled(*area.clip, ratio).toAlignedRect();
    return region;
}

} // namespace

QRegion inputShapeRegion(const QList<InputShapeArea>& areas, QSize windowSize, qreal devicePixelRatio)
{
    QRegion region;
    for (const InputShapeArea& area : areas)
        if (!area.rect.isEmpty())
            region |= areaRegion(area, devicePixelRatio);
    const QSizeF window = QSizeF(windowSize) * devicePixelRatio;
    return region & QRect(QPoint(0, 0), window.toSize());
}

#ifdef PALVO_PLATFORM_HAS_XCB_SHAPE

void setWindowInputShape(QWindow& window, const std::optional<QRegion>& devicePixels)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!extension || !extension->present)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!devicePixels) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> rectangles;
        rectangles.reserve(size_t(devicePixels->rectCount()));
        for (const QRect& rect : *devicePixels)
            rectangles.push_back({ int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()) });
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
            uint32_t(rectangles.size()), rectangles.data());
    }
    xcb_flush(connection);
}

#else

void setWindowInputShape(QWindow&, const std::optional<QRegion>&) {}

#endif

bool windowTakesPointerAt(const QWindow& window, QPoint globalPosition)
{
    if (!window.isVisible() || window.flags().testFlag(Qt::WindowTransparentForInput))
        return false;
    const QPoint local = globalPosition - window.geometry().topLeft();
    if (!QRect(QPoint(0, 0), window.size()).contains(local))
        return false;
    if (const QRegion mask = window.mask(); !mask.isEmpty() && !mask.contains(local))
        return false;
    if (const WindowInputShape* shape = WindowInputShape::find(window))
        return shape->contains(local);
    return true;
}

WindowInputShape& WindowInputShape::of(QQuickWindow& window)
{
    if (WindowInputShape* shape = find(window))
        return *shape;
    auto* shape = new WindowInputShape(window);
    window.setProperty(kShapeProperty, QVariant::fromValue(static_cast<QObject*>(shape)));
    return *shape;
}

WindowInputShape* WindowInputShape::find(const QWindow& window)
{
    return qobject_cast<WindowInputShape*>(window.property(kShapeProperty).value<QObject*>());
}

WindowInputShape::WindowInputShape(QQuickWindow& window)
    : QObject(&window)
    , window_(window)
{
    // Everything a drawn part does that moves it (an ancestor's move or fade, the
    // window's new size) comes with a frame.
    connect(&window, &QQuickWindow::afterAnimating, this, &WindowInputShape::update);
    window.installEventFilter(this);
}

void WindowInputShape::add(InputShapeSource* source)
{
    if (!source || sources_.contains(source))
        return;
    sources_.append(source);
    scheduleUpdate();
}

void WindowInputShape::remove(InputShapeSource* source)
{
    if (sources_.removeAll(source) > 0)
        scheduleUpdate();
}

void WindowInputShape::scheduleUpdate()
{
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        updateScheduled_ = false;
        update();
    }, Qt::QueuedConnection);
}

void WindowInputShape::update()
{
    QList<InputShapeArea> areas;
    for (const InputShapeSource* source : std::as_const(sources_))
        if (std::optional<InputShapeArea> area = source->inputShapeArea())
            areas.append(*area);
    const qreal ratio = window_.devicePixelRatio();
    const QSize size = window_.size();
    if (areas != areas_ || ratio != regionRatio_ || size != regionWindowSize_) {
        areas_ = std::move(areas);
        regionRatio_ = ratio;
        regionWindowSize_ = size;
        region_ = inputShapeRegion(areas_, size, ratio);
    }
    apply();
}

std::optional<QRegion> WindowInputShape::region() const
{
    if (sources_.isEmpty())
        return std::nullopt;
    return region_;
}

bool WindowInputShape::contains(QPointF position) const
{
    if (sources_.isEmpty())
        return true;
    return region_.contains((position * regionRatio_).toPoint());
}

void WindowInputShape::apply()
{
    const std::optional<QRegion> wanted = region();
    // Until the native window is made there is nothing to tell; it is told as it is made.
    if (!window_.handle() || (hasApplied_ && wanted == applied_))
        return;
    setWindowInputShape(window_, wanted);
    applied_ = wanted;
    hasApplied_ = true;
}

bool WindowInputShape::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::PlatformSurface) {
        // A native window made anew (or the first time) has no shape yet: it gets the
        // shape before it is mapped, so that no press reaches a part it leaves clear.
        hasApplied_ = false;
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            update();
    } else if (event->type() == QEvent::Expose) {
        // A window manager that frames the window learns of its input shape only from a
        // change it hears of while it manages the window, and it manages the window anew
        // at each showing: once shown, the window tells its shape again.
        const bool exposed = window_.isExposed();
        if (exposed && !exposed_) {
            hasApplied_ = false;
            update();
        }
        exposed_ = exposed;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace palvo
