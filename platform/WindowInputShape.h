#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QRegion>

#include <optional>

class QQuickWindow;
class QWindow;

namespace palvo {

// ---- Which parts of a window take the pointer ----
//
// A transparent window draws only some of its rectangle; the windowing system would still
// hand it every press inside that rectangle. Its input shape says where the pointer
// reaches it instead: elsewhere presses, clicks and the pointer's movements go to the
// windows below, as they do where nothing is drawn. (The input shape leaves drawing alone:
// shadows and soft edges stay visible.)

// One drawn part that takes the pointer: a rectangle with rounded corners in the window's
// coordinates, cut to the rectangles of the items that clip it.
struct InputShapeArea {
    QRectF rect;
    qreal radius = 0;
    std::optional<QRectF> clip;
    bool operator==(const InputShapeArea&) const = default;
};

// The window pixels the areas cover, for a window of `windowSize` (its own coordinates)
// drawn at `devicePixelRatio`: every pixel a rectangle touches, but the corners outside a
// rounding, cut to the clip and to the window.
QRegion inputShapeRegion(const QList<InputShapeArea>& areas, QSize windowSize, qreal devicePixelRatio);

// Gives the window's input shape to the windowing system: `devicePixels` only (nothing at
// all when empty), or the whole window without a shape. Only X11 shapes input; elsewhere
// this does nothing.
void setWindowInputShape(QWindow& window, const std::optional<QRegion>& devicePixels);

// Whether a press at `globalPosition` (Qt's screen coordinates) would reach the window:
// a shown window that takes input there (its mask and its input shape, when it has them).
bool windowTakesPointerAt(const QWindow& window, QPoint globalPosition);

// What one drawn part reports: its area now, none while it takes no pointer (hidden,
// disabled, fully transparent).
class InputShapeSource {
public:
    virtual ~InputShapeSource() = default;
    virtual std::optional<InputShapeArea> inputShapeArea() const = 0;
};

// The input shape of one Qt Quick window: the union of the areas its sources report. It is
// made when the first source joins, reads the sources again at every frame the window
// draws (a drawn part moves, grows, fades only in a frame) and when a source asks, and
// tells the windowing system only when the shape changed, and again whenever the window's
// native window is made. Without sources the whole window takes the pointer again. Main
// thread only.
class WindowInputShape final : public QObject {
    Q_OBJECT

public:
    // The shape of `window`, made on first use and owned by the window.
    static WindowInputShape& of(QQuickWindow& window);
    // The shape of `window` when it has one.
    static WindowInputShape* find(const QWindow& window);

    void add(InputShapeSource* source);
    void remove(InputShapeSource* source);
    bool hasSources() const { return !sources_.isEmpty(); }

    // Reads the sources and passes a changed shape on.
    void update();
    // An update on the next turn of the event loop (several requests make one).
    void scheduleUpdate();

    // The areas last read, and the shape made from them, in device pixels; none without
    // sources (the whole window).
    const QList<InputShapeArea>& areas() const { return areas_; }
    std::optional<QRegion> region() const;
    // Whether the shape takes the pointer at `position` (window coordinates).
    bool contains(QPointF position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowInputShape(QQuickWindow& window);
    void apply();

    QQuickWindow& window_;
    QList<InputShapeSource*> sources_;
    QList<InputShapeArea> areas_;
    QRegion region_;
    qreal regionRatio_ = 1;
    QSize regionWindowSize_;
    bool updateScheduled_ = false;
    // What the windowing system was last told (none: no shape).
    std::optional<QRegion> applied_;
    bool hasApplied_ = false;
    bool exposed_ = false;
};

} // namespace palvo
