#include "tiles/TileTooltipWindow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QSurfaceFormat>

namespace palvo {

namespace {

// Titles come and go with the running applications and their windows; the measurements
// and pictures kept are bounded.
constexpr qsizetype maxMeasuredTexts = 256;
constexpr qsizetype maxPictures = 32;

} // namespace

TileTooltipWindow::TileTooltipWindow()
    : font_(QGuiApplication::font())
{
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
    const bool resized = target.size() != size();
    if (target != geometry())
        setGeometry(target);
    if (text == text_)
        return;
    text_ = text;
    if (isVisible() && !resized)
        update();
}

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
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

void TileTooltipWindow::paintEvent(QPaintEvent*)
{
    auto cached = pictures_.constFind(text_);
    if (cached == pictures_.constEnd() || cached->size() != size() * devicePixelRatio()
        || cached->devicePixelRatio() != devicePixelRatio()) {
        if (pictures_.size() >= maxPictures)
            pictures_.clear();
        cached = pictures_.insert(text_, picture());
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), *cached);
}

void TileTooltipWindow::paint(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the plate's edge.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(size())).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 1));
    painter.setBrush(QColor::fromRgbF(0.16f, 0.16f, 0.17f, 0.94f));
    painter.drawRoundedRect(plate, cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(Qt::white);
    painter.setFont(font_);
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(size())), Qt::AlignCenter, text_);
}

} // namespace palvo
