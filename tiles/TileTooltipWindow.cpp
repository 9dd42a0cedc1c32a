#include "tiles/TileTooltipWindow.h"

#include "platform/Platform.h"
#include "platform/PopupWindowMover.h"

#include <QEvent>
#include <QExposeEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QSurfaceFormat>

#include <algorithm>

namespace palvo {

namespace {

// Titles come and go with the running applications and their windows; the measurements
// and pictures kept are bounded.
constexpr qsizetype maxMeasuredTexts = 256;
constexpr qsizetype maxPictures = 32;
// The backing store grows in steps, so that a few longer titles do not each grow it.
constexpr int storeStep = 64;

int roundedUp(int length) { return (length + storeStep - 1) / storeStep * storeStep; }

} // namespace

TileTooltipWindow::TileTooltipWindow()
    : store_(this)
    , font_(QGuiApplication::font())
{
    setSurfaceType(QSurface::RasterSurface);
    setObjectName(QStringLiteral("tileTooltip"));
    setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    // The plate's rounded corners show what lies behind them.
    QSurfaceFormat format = requestedFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    font_.setPixelSize(pixelSize);
}

void TileTooltipWindow::present(const QString& text, const QRect& target)
{
    if (target != placed_) {
        // Following its tile, the tooltip moves at every frame of a magnified dock: where
        // the platform can, without Qt's move and what comes with it.
        const auto mover = Platform::find<PopupWindowMover>();
        const bool moved = target.size() == placed_.size() && handle() && mover && mover->move(*this, target.topLeft());
        if (!moved)
            setGeometry(target);
        placed_ = target;
    }
    text_ = text;
    // A window that grows is exposed where it grew (and painted then); one that shrinks or
    // keeps its size is not.
    if (isVisible() && (text_ != paintedText_ || placed_.size() != paintedSize_))
        requestUpdate();
}

QSize TileTooltipWindow::plateSize() const { return placed_.isEmpty() ? size() : placed_.size(); }

QSizeF TileTooltipWindow::measure(const QString& text)
{
    auto known = measured_.constFind(text);
    if (known != measured_.constEnd())
        return *known;
    if (measured_.size() >= maxMeasuredTexts)
        measured_.clear();
    const QSizeF size = QFontMetricsF(font_).size(0, text);
    measured_.insert(text, size);
    return size;
}

QImage TileTooltipWindow::picture() const
{
    const qreal ratio = devicePixelRatio();
    QImage image(plateSize() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

bool TileTooltipWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        if (text_ != paintedText_ || plateSize() != paintedSize_)
            repaint();
        return true;
    }
    return QWindow::event(event);
}

void TileTooltipWindow::exposeEvent(QExposeEvent*)
{
    if (isExposed())
        repaint();
}

void TileTooltipWindow::repaint()
{
    const QSize size = plateSize();
    if (!isExposed() || size.isEmpty())
        return;
    auto cached = pictures_.constFind(text_);
    if (cached == pictures_.constEnd() || cached->size() != size * devicePixelRatio()
        || cached->devicePixelRatio() != devicePixelRatio()) {
        if (pictures_.size() >= maxPictures)
            pictures_.clear();
        cached = pictures_.insert(text_, picture());
    }
    const QSize stored = store_.size();
    if (stored.width() < size.width() || stored.height() < size.height())
        store_.resize(QSize(roundedUp(std::max(stored.width(), size.width())), roundedUp(std::max(stored.height(), size.height()))));
    const QRect area(QPoint(0, 0), size);
    store_.beginPaint(area);
    {
        QPainter painter(store_.paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), *cached);
    }
    store_.endPaint();
    store_.flush(area);
    paintedText_ = text_;
    paintedSize_ = size;
}

void TileTooltipWindow::paint(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the plate's edge.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(plateSize())).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 1));
    painter.setBrush(QColor::fromRgbF(0.16f, 0.16f, 0.17f, 0.94f));
    painter.drawRoundedRect(plate, cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(Qt::white);
    painter.setFont(font_);
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(plateSize())), Qt::AlignCenter, text_);
}

} // namespace palvo
