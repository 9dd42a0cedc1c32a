/*
 * Turns a symbol name, a size and a colour into a one-colour image and keeps the results in a
 * shared cache. A request tries the icon theme first and falls back to the SVG picture in the
 * resources. On both paths the picture serves only as a shape: its alpha is kept and filled with
 * the colour.
 */
#include "platform/symbols/SymbolImages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace palvo {

namespace {

QString shippedPath(const QString& name) { return QStringLiteral(":/palvo/symbols/") + name + QStringLiteral(".svg"); }

// The picture in one colour: its shape (alpha) kept, every pixel painted `color`, as a
// symbolic icon is drawn.
QImage tinted(QImage image, const QColor& color)
{
    QPainter painter(&image);
    // SourceIn scales the fill by the alpha already in the image, so a half-transparent edge pixel
    // stays half transparent in the new colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// A shipped picture draws its shape in black and cuts details out of it in white (the
// hands of a clock on a badge): white becomes see-through before the picture is tinted.
QImage whiteCutOut(QImage image)
{
    // In this format the colour values are not multiplied by alpha. With premultiplied data a
    // faint white pixel would read as dark grey and would not be cut out fully.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Opaque black keeps its alpha of 255, opaque white drops to 0, and an opaque grey of
            // 128 gets 255 * 127 / 255 = 127.
            const int alpha = qAlpha(pixel) * (255 - qGray(pixel)) / 255;
            line[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One pixel of alpha 128 or more is enough; a picture with nothing but fainter pixels counts as
// empty.
bool drawsAnything(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                return true;
    return false;
}

QImage blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is drawn
    // over it.
    image.fill(Qt::transparent);
    return image;
}

// Rendered pictures by name, size and colour: the views draw the same few again and again.
QHash<QString, QImage>& cache()
{
    static QHash<QString, QImage> images;
    return images;
}

} // namespace

QStringList SymbolImages::names()
{
    static const QStringList all = [] {
        QStringList found;
        // completeBaseName() cuts off just the last suffix, so "play.fill.svg" gives "play.fill";
        // baseName() would stop at "play".
        for (const QFileInfo& info : QDir(QStringLiteral(":/palvo/symbols")).entryInfoList({ QStringLiteral("*.svg") }, QDir::Files, QDir::Name))
            found << info.completeBaseName();
        return found;
    }();
    return all;
}

bool SymbolImages::isKnown(const QString& name) { return QFileInfo::exists(shippedPath(name)); }

std::optional<QString> SymbolImages::themeIconName(const QString& name)
{
    // Symbolic icons of the freedesktop naming, where one means the same.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> n;
        const std::pair<const char*, const char*> table[] = {
            { "play.fill", "media-playback-start" }, { "pause.fill", "media-playback-pause" },
            { "backward.fill", "media-skip-backward" }, { "forward.fill", "media-skip-forward" },
            { "xmark", "window-close" }, { "magnifyingglass", "system-search" }, { "gearshape", "emblem-system" },
            { "folder", "folder" }, { "power", "system-shutdown" }, { "envelope", "mail-unread" },
            { "arrow.trianglehead.clockwise", "view-refresh" }, { "eye", "view-reveal" }, { "eye.slash", "view-conceal" },
            { "battery.100percent", "battery-full" }, { "laptopcomputer", "computer" }, { "keyboard", "input-keyboard" },
            { "computermouse", "input-mouse" }, { "headphones", "audio-headphones" },
            { "rectangle.filled.and.hand.point.up.left", "input-touchpad" },
            { "sun.max.fill", "weather-clear" }, { "moon.stars.fill", "weather-clear-night" }, { "cloud.fill", "weather-overcast" },
            { "cloud.sun.fill", "weather-few-clouds" }, { "cloud.moon.fill", "weather-few-clouds-night" },
            { "cloud.rain.fill", "weather-showers" }, { "cloud.drizzle.fill", "weather-showers-scattered" },
            { "cloud.snow.fill", "weather-snow" }, { "cloud.fog.fill", "weather-fog" }, { "cloud.bolt.rain.fill", "weather-storm" },
            { "clock", "preferences-system-time" }, { "chevron.left", "go-previous" }, { "chevron.right", "go-next" },
            { "location.slash", "location-services-disabled" }, { "location.circle", "location-services-active" },
            { "music.note", "audio-x-generic" }, { "film.fill", "video-x-generic" }, { "airplane", "airplane-mode" },
            { "person.fill", "avatar-default" }, { "house.fill", "user-home" }, { "checkmark.circle", "emblem-ok" },
            { "square.grid.3x3.fill", "view-app-grid" }, { "list.bullet.rectangle", "view-list" },
        };
        // The suffix is added here, so "play.fill" yields "media-playback-start-symbolic". Whether
        // the current theme has that icon is not checked here but in image().
        for (const auto& [symbol, icon] : table)
            n.insert(QString::fromLatin1(symbol), QString::fromLatin1(icon) + QStringLiteral("-symbolic"));
        return n;
    }();
    const auto found = names.constFind(name);
    return found == names.cend() ? std::nullopt : std::optional<QString>(*found);
}

QImage SymbolImages::shippedImage(const QString& name, int size, const QColor& color)
{
    size = std::max(1, size);
    QSvgRenderer renderer(shippedPath(isKnown(name) ? name : QStringLiteral("circle")));
    QImage image = blank(size);
    // When the SVG cannot be read the image stays transparent, so the caller gets an empty picture
    // of the right size, not a null one. The painter's scope ends before the image is moved on.
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return tinted(whiteCutOut(std::move(image)), color);
}

QImage SymbolImages::image(const QString& name, int size, const QColor& color)
{
    size = std::max(1, size);
    // The theme name is part of the key, so pictures from the previous theme are not served after
    // a theme change. rgba() includes the alpha, which keeps translucent variants apart.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(color.rgba()).arg(QIcon::themeName());
    if (const auto cached = cache().constFind(key); cached != cache().cend())
        return *cached;
    QImage image;
    if (const std::optional<QString> icon = themeIconName(name); icon && !QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(*icon)) {
        const QPixmap pixmap = QIcon::fromTheme(*icon).pixmap(size, size);
        if (!pixmap.isNull()) {
            image = blank(size);
            QPainter painter(&image);
            // The pixmap may differ in size from the request and is centred without scaling: 16
            // pixels in an image of 24 leave (24 - 16) / 2 = 4 on each side.
            painter.drawImage(QRectF((size - pixmap.width()) / 2.0, (size - pixmap.height()) / 2.0, pixmap.width(), pixmap.height()), pixmap.toImage());
            // This painter must be finished before the image is moved into tinted(), which opens
            // its own painter on it.
            painter.end();
            image = tinted(std::move(image), color);
        }
    }
    // A theme icon Qt cannot draw (an SVG beyond what it reads, nothing left but a haze)
    // is as good as none.
    if (image.isNull() || !drawsAnything(image))
        image = shippedImage(name, size, color);
    // Keeps the cache bounded: an insert that finds 513 entries drops them all first, and pictures
    // still in use are rendered again on demand.
    if (cache().size() > 512)
        cache().clear();
    cache().insert(key, image);
    return image;
}

} // namespace palvo
