#include "tiles/TileImages.h"

#include "dock_model/IconCacheService.h"
#include "platform/DesktopIcons.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileFaceSelection.h"
#include "workspace/WorkspaceService.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace palvo {

namespace {

// Pairs a source with its spelling in the URL, the path segment right after the provider's name.
struct SourceName {
    TileImageRequest::Source source;
    const char* name;
};
// Read in both directions, by nameOf() and by parse(), so a new source needs its entry here.
// Without one, url() writes an empty name, and parse() turns that URL down.
constexpr SourceName sourceNames[] = {
    { TileImageRequest::Source::app, "app" },
    { TileImageRequest::Source::file, "file" },
    { TileImageRequest::Source::fileIcon, "fileicon" },
    { TileImageRequest::Source::trash, "trash" },
    { TileImageRequest::Source::minimizedWindow, "minimized" },
    { TileImageRequest::Source::item, "item" },
    { TileImageRequest::Source::preview, "preview" },
};

QString nameOf(TileImageRequest::Source source)
{
    for (const auto& entry : sourceNames)
        if (entry.source == source)
            return QString::fromLatin1(entry.name);
    return {};
}

} // namespace

// ---- Requests ----

double TileImageRequest::quantizedRatio(double ratio) { return std::round(ratio * 100) / 100; }

// Options at their defaults are left out, so a plain request has a plain URL. Ratios are rounded
// on the way: a circleRatio of 0.7149 is written as 0.71, and parse() gives back 0.71, not the
// original value.
QUrl TileImageRequest::url() const
{
    // One arg() call with three values replaces the three markers in a single step, so the "%2F"
    // of an encoded slash in the payload is not taken for a marker. Encoding also hides a "?" in a
    // path, which parse() would read as the start of the options.
    QString path = QStringLiteral("image://%1/%2/%3")
                       .arg(QLatin1String(TileImageProvider::providerID), nameOf(source),
                           QString::fromLatin1(QUrl::toPercentEncoding(payload)));
    QStringList options;
    if (circleRatio > 0)
        options.append(QStringLiteral("circle=%1").arg(quantizedRatio(circleRatio)));
    if (darkened)
        options.append(QStringLiteral("dark=1"));
    if (shadowRatio > 0) {
        options.append(QStringLiteral("shadow=%1").arg(quantizedRatio(shadowRatio)));
        // Eight hexadecimal digits with leading zeros, alpha first: opaque black is "ff000000",
        // half-clear black "80000000".
        options.append(QStringLiteral("tint=%1").arg(shadowTint, 8, 16, QLatin1Char('0')));
    }
    if (revision != 0)
        options.append(QStringLiteral("rev=%1").arg(revision));
    if (!options.isEmpty())
        path += u'?' + options.join(u'&');
    return QUrl(path);
}

// Takes the part of the URL after the provider's name, such as "trash/full?dark=1". A missing
// slash or an unknown source name gives nullopt; an option that is missing or out of range is
// dropped instead, and the field keeps its default.
std::optional<TileImageRequest> TileImageRequest::parse(const QString& providerID)
{
    const qsizetype queryStart = providerID.indexOf(u'?');
    const QString path = queryStart < 0 ? providerID : providerID.left(queryStart);
    // The first slash ends the source name; later ones belong to the payload, so a path written
    // with bare slashes is read whole.
    const qsizetype slash = path.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    TileImageRequest request;
    const QString name = path.left(slash);
    bool known = false;
    for (const auto& entry : sourceNames)
        if (name == QLatin1String(entry.name)) {
            request.source = entry.source;
            known = true;
        }
    if (!known)
        return std::nullopt;
    request.payload = QUrl::fromPercentEncoding(path.mid(slash + 1).toUtf8());
    if (queryStart >= 0) {
        const QUrlQuery query(providerID.mid(queryStart + 1));
        bool ok = false;
        // An absent option reads as an empty string, which fails to convert and clears `ok`. The
        // comparisons below also turn down "nan", which does convert.
        const double ratio = query.queryItemValue(QStringLiteral("circle")).toDouble(&ok);
        if (ok && ratio > 0 && ratio <= 4)
            request.circleRatio = ratio;
        request.darkened = query.queryItemValue(QStringLiteral("dark")) == QStringLiteral("1");
        const double shadow = query.queryItemValue(QStringLiteral("shadow")).toDouble(&ok);
        // The limit of 1 bounds the canvas: the padding is at most the picture's longer side, so a
        // square picture grows to three times its width at the most.
        if (ok && shadow > 0 && shadow <= 1) {
            request.shadowRatio = shadow;
            // Without a "tint" this is 0, fully transparent, and the shadow comes out invisible.
            request.shadowTint = query.queryItemValue(QStringLiteral("tint")).toUInt(nullptr, 16);
        }
        // image() does not look at the revision; it serves to make the URL differ when the picture
        // behind the same payload has changed.
        request.revision = query.queryItemValue(QStringLiteral("rev")).toInt();
    }
    return request;
}

// ---- Provider ----

TileImageProvider::TileImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage TileImageProvider::image(const TileImageRequest& request)
{
    QImage result;
    // No default case, so that the compiler can warn when a new source is not handled here.
    switch (request.source) {
    case TileImageRequest::Source::app:
        result = appImage(request.payload);
        break;
    case TileImageRequest::Source::file:
        result = IconCacheService::shared().imageFromFile(QUrl::fromLocalFile(request.payload)).value_or(QImage());
        break;
    case TileImageRequest::Source::fileIcon:
        result = IconCacheService::shared().iconForFile(QUrl::fromLocalFile(request.payload));
        break;
    case TileImageRequest::Source::trash:
        // A payload other than "full" gives the empty bin.
        result = trashImage(request.payload == QStringLiteral("full"), IconCacheService::largestDrawnPixelSize);
        break;
    case TileImageRequest::Source::item: {
        // Decided when the picture is drawn, so a folder's cells cost nothing until shown.
        const QUrl url = QUrl::fromLocalFile(request.payload);
        std::optional<QImage> picture;
        if (IconCacheService::isImageFile(url))
            picture = IconCacheService::shared().imageFromFile(url);
        // Both a file that could not be read and a null picture fall back to the file's icon.
        result = picture && !picture->isNull() ? *picture : IconCacheService::shared().iconForFile(url);
        break;
    }
    case TileImageRequest::Source::preview: {
        // Asked off the main thread (the preview loads without blocking): the desktop's
        // thumbnail reads the disk there.
        const auto desktop = Platform::find<DesktopIcons>();
        std::optional<QImage> thumbnail = desktop ? desktop->thumbnail(request.payload, TileImageRequest::previewPixelSize) : std::nullopt;
        result = thumbnail ? *thumbnail : IconCacheService::shared().iconForFile(QUrl::fromLocalFile(request.payload));
        break;
    }
    case TileImageRequest::Source::minimizedWindow: {
        const auto& previews = WorkspaceService::shared().minimizedWindowPreviews().get();
        result = previews.value(request.payload).image();
        break;
    }
    }
    // Leaves before the treatments: shadow() pads whatever it gets, so a null picture would come
    // out as a small transparent one and no longer count as missing.
    if (result.isNull())
        return result;
    // The circle comes first, so that the shadow below is that of the round picture. Darkening
    // leaves alpha alone and so has no effect on a shadow, which is made from alpha.
    if (request.circleRatio > 0)
        result = clippedToCircle(result, request.circleRatio);
    if (request.darkened)
        result = darkened(result);
    if (request.shadowRatio > 0) {
        // For a 128 by 96 picture and a ratio of 0.08, the radius is 10 (10.24 rounded) and the
        // result 148 by 116. Tiny pictures still get a radius of 1.
        const int side = std::max(result.width(), result.height());
        result = shadow(result, std::max(1, static_cast<int>(std::lround(request.shadowRatio * side))), request.shadowTint);
    }
    return result;
}

QImage TileImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage result = load(id, requestedSize);
    if (size)
        *size = result.size();
    return result;
}

// An ID that does not parse gives a null image, just as a source without a picture does.
QImage TileImageProvider::load(const QString& id, const QSize& requestedSize)
{
    QImage result;
    if (const auto request = TileImageRequest::parse(id))
        result = image(*request);
    // Pictures are shrunk but not enlarged. Both sides of the requested size must be above zero
    // for it to count. The aspect is kept: 512 by 256 asked for at 128 by 128 becomes 128 by 64.
    if (!result.isNull() && requestedSize.isValid() && !requestedSize.isEmpty()
        && (result.width() > requestedSize.width() || result.height() > requestedSize.height()))
        result = result.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

QImage TileImageProvider::clippedToCircle(const QImage& source, double ratio)
{
    // The source fills a square first (its centre square), as the circle's content mode is fill.
    const int side = std::min(source.width(), source.height());
    if (side <= 0 || ratio <= 0)
        return source;
    const QImage square = source.copy((source.width() - side) / 2, (source.height() - side) / 2, side, side);
    // Up to a ratio of 1 the output shrinks with the circle, so the picture keeps its scale; above
    // 1 the output keeps the square's side and the picture is drawn smaller.
    const int out = std::max(1, static_cast<int>(std::lround(side * std::min(ratio, 1.0))));
    QImage result(out, out, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, out, out));
    painter.setClipPath(circle);
    // The square drawn so that the circle covers `ratio` of its side, centred.
    const double drawn = out / ratio;
    painter.drawImage(QRectF((out - drawn) / 2, (out - drawn) / 2, drawn, drawn), square);
    painter.end();
    return result;
}

// Takes the same amount off red, green and blue, stopping at zero. Alpha stays, so the outline
// does not change, and since channels only fall they remain within alpha, as the premultiplied
// format requires.
QImage TileImageProvider::darkened(const QImage& source, double amount)
{
    // The result may share its pixels with the source when the format already matches; the
    // non-const scanLine() below detaches it first, so the source is not written to.
    QImage result = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int shift = static_cast<int>(std::lround(amount * 255));
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            // Brightness lowers each channel by the amount, in premultiplied terms.
            const int d = shift * a / 255;
            line[x] = qRgba(std::max(qRed(p) - d, 0), std::max(qGreen(p) - d, 0), std::max(qBlue(p) - d, 0), a);
        }
    }
    return result;
}

// Works from alpha alone; the source's colours play no part. The canvas is padded before the blur,
// so that the blur has room to spread past the outline.
QImage TileImageProvider::shadow(const QImage& source, int radius, QRgb tint)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width() + 2 * radius;
    const int h = image.height() + 2 * radius;
    // The alpha of the padded silhouette, blurred by three box passes each way (close
    // to a Gaussian of the radius).
    std::vector<float> alpha(static_cast<size_t>(w) * h, 0.f);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            alpha[static_cast<size_t>(y + radius) * w + x + radius] = qAlpha(line[x]) / 255.f;
    }
    const int box = std::max(1, radius / 2);
    // Holds one blurred line, a row or a column, hence the longer of the two sides.
    std::vector<float> scratch(std::max(w, h));
    // Blurs `lines` lines of `count` samples in place; `stride` is the step between samples and
    // `lineStride` the step between lines, so the same code does rows and columns. A running sum
    // makes the cost per sample independent of the box's width.
    auto pass = [&](int count, int stride, int lines, int lineStride) {
        for (int l = 0; l < lines; ++l) {
            float* data = alpha.data() + static_cast<size_t>(l) * lineStride;
            float sum = 0;
            // The window for sample 0. Samples outside the line count as zero while the divisor
            // below stays the full width, so the shadow fades towards the edges.
            for (int i = -box; i <= box; ++i)
                sum += (i >= 0 && i < count) ? data[static_cast<size_t>(i) * stride] : 0;
            for (int i = 0; i < count; ++i) {
                scratch[i] = sum / (2 * box + 1);
                const int out = i - box;
                const int in = i + box + 1;
                // Moves the window on by one. The sample leaving it must still be the unblurred
                // one, which is why results wait in `scratch` until the line is done.
                sum -= (out >= 0) ? data[static_cast<size_t>(out) * stride] : 0;
                sum += (in < count) ? data[static_cast<size_t>(in) * stride] : 0;
            }
            for (int i = 0; i < count; ++i)
                data[static_cast<size_t>(i) * stride] = scratch[i];
        }
    };
    for (int i = 0; i < 3; ++i) {
        // Rows first: samples lie side by side and lines are `w` apart. For the columns below the
        // two steps swap.
        pass(w, 1, h, w);
        pass(h, w, w, 1);
    }
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    const float ta = qAlpha(tint) / 255.f;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The running sum gathers small rounding errors, so the value is held to 0..1 before
            // it becomes a byte.
            const float a = std::clamp(alpha[static_cast<size_t>(y) * w + x] * ta, 0.f, 1.f);
            // The tint is not premultiplied, so its channels are multiplied by the final alpha,
            // which already includes the tint's own.
            line[x] = qRgba(static_cast<int>(qRed(tint) * a), static_cast<int>(qGreen(tint) * a), static_cast<int>(qBlue(tint) * a),
                static_cast<int>(a * 255));
        }
    }
    return result;
}

// With a desktop service its answer is final: a null icon leads straight to the drawn bin, and
// Qt's icon theme is not asked. That theme is used when there is no such service.
QImage TileImageProvider::trashImage(bool full, int size)
{
    // The desktop's own Trash pictures when its icon theme has them; the drawn bin else.
    const QString name = full ? QStringLiteral("user-trash-full") : QStringLiteral("user-trash");
    if (const auto desktop = Platform::find<DesktopIcons>()) {
        const QImage themed = desktop->namedIcon(name, size);
        return themed.isNull() ? trashArtwork(full, size) : themed;
    }
    if (QIcon::hasThemeIcon(name)) {
        const QImage themed = QIcon::fromTheme(name).pixmap(size, size).toImage();
        // A theme can list the name and still yield no pixels, so the picture itself is checked
        // too.
        if (!themed.isNull())
            return themed;
    }
    return trashArtwork(full, size);
}

// Sizes are fractions of `size`, so the bin looks alike at any scale. The painting order matters:
// the paper goes over the body, then the ribs and the rim go over the paper, which makes it appear
// to stick out of the bin.
QImage TileImageProvider::trashArtwork(bool full, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // A wire-mesh bin in light grey, with crumpled paper showing when it holds something.
    const QRectF body(s * 0.22, s * 0.24, s * 0.56, s * 0.66);
    QPainterPath bin;
    bin.moveTo(body.left(), body.top());
    bin.lineTo(body.right(), body.top());
    bin.lineTo(body.right() - s * 0.05, body.bottom());
    bin.lineTo(body.left() + s * 0.05, body.bottom());
    bin.closeSubpath();
    QLinearGradient shade(body.topLeft(), body.topRight());
    shade.setColorAt(0, QColor(0xe8, 0xea, 0xee, 235));
    shade.setColorAt(0.5, QColor(0xfa, 0xfb, 0xfc, 245));
    shade.setColorAt(1, QColor(0xd2, 0xd5, 0xdb, 235));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawPath(bin);
    if (full) {
        painter.setBrush(QColor(0xff, 0xff, 0xff));
        painter.setPen(QPen(QColor(0xb8, 0xbc, 0xc4), s * 0.012));
        painter.drawEllipse(QRectF(s * 0.26, s * 0.13, s * 0.24, s * 0.2));
        painter.drawEllipse(QRectF(s * 0.44, s * 0.1, s * 0.26, s * 0.22));
        painter.drawEllipse(QRectF(s * 0.36, s * 0.17, s * 0.22, s * 0.16));
    }
    // The mesh: vertical ribs.
    painter.setPen(QPen(QColor(0x9a, 0x9f, 0xa8, 200), s * 0.014));
    // Five ribs, evenly spaced along the top and along the narrower bottom, so they lean with the
    // sides. At size 100 the first runs from x 31.3 at the top to 34.7 at the bottom, and the
    // middle one is upright at 50.
    for (int i = 1; i < 6; ++i) {
        const double t = i / 6.0;
        painter.drawLine(QPointF(body.left() + t * body.width(), body.top() + s * 0.06),
            QPointF(body.left() + s * 0.05 + t * (body.width() - s * 0.1), body.bottom() - s * 0.03));
    }
    // The rim.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc4, 0xc8, 0xcf));
    painter.drawRoundedRect(QRectF(s * 0.19, s * 0.21, s * 0.62, s * 0.06), s * 0.03, s * 0.03);
    painter.end();
    return image;
}

QImage TileImageProvider::appImage(const QString& bundleIdentifier)
{
    const bool launchpad = bundleIdentifier == TileFaceSelection::launchpadIconBundleIdentifier;
    // These two identifiers get drawn artwork unless the desktop knows an application for them; if
    // it does, they go to the icon cache like the others.
    if (launchpad || bundleIdentifier == PalvoPreferences::ownBundleIdentifier()) {
        const auto workspace = Platform::find<Workspace>();
        if (!workspace || !workspace->urlForApplication(bundleIdentifier)) {
            // Drawn once each (the first caller may be any thread); copies share the pixels.
            static const QImage launchpadPicture = launchpadArtwork(IconCacheService::largestDrawnPixelSize);
            // Both pictures are made on the first call that gets here, whichever is asked for.
            // Initialization of local statics is thread-safe in C++, so no lock is needed.
            static const QImage startMenuPicture = startMenuArtwork(IconCacheService::largestDrawnPixelSize);
            return launchpad ? launchpadPicture : startMenuPicture;
        }
    }
    return IconCacheService::shared().cachedAppIconNow(bundleIdentifier);
}

QImage TileImageProvider::launchpadArtwork(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // A dark tile holding a three-by-three grid of small application squares.
    const QRectF tile(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, QColor(0x4a, 0x4d, 0x57));
    shade.setColorAt(1, QColor(0x22, 0x23, 0x29));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, s * 0.18, s * 0.18);
    static const QColor colours[] = { QColor(0xff, 0x5f, 0x57), QColor(0xff, 0xbd, 0x2e), QColor(0x28, 0xc8, 0x40), QColor(0x34, 0xc7, 0xf5),
        QColor(0x5e, 0x8b, 0xff), QColor(0xaf, 0x52, 0xde), QColor(0xff, 0x7a, 0xb8), QColor(0x64, 0xd2, 0xb4), QColor(0xff, 0x9f, 0x0a) };
    const double cell = s * 0.14;
    const double gap = s * 0.07;
    // Centres the grid: three cells and two gaps take 0.56 of the size, so at size 100 it runs
    // from 22 to 78, with cells at 22, 43 and 64.
    const double start = s * 0.5 - 1.5 * cell - gap;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Row by row, indices 0 to 8; the table must hold a colour for each of the nine cells.
            painter.setBrush(colours[row * 3 + column]);
            painter.drawRoundedRect(QRectF(start + column * (cell + gap), start + row * (cell + gap), cell, cell), cell * 0.28, cell * 0.28);
        }
    painter.end();
    return image;
}

QImage TileImageProvider::startMenuArtwork(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // A blue tile holding a menu: three rows, each an entry's square and its title.
    const QRectF tile(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, QColor(0x4f, 0xa3, 0xff));
    shade.setColorAt(1, QColor(0x1f, 0x5f, 0xd6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, s * 0.18, s * 0.18);
    painter.setBrush(QColor(255, 255, 255, 240));
    for (int row = 0; row < 3; ++row) {
        // Rows start at 0.27, 0.44 and 0.61 of the size and the last ends at 0.73, which centres
        // the menu on the tile. The title bar's offset of 0.035 puts its middle level with that of
        // the square.
        const double y = s * (0.27 + row * 0.17);
        painter.drawRoundedRect(QRectF(s * 0.26, y, s * 0.12, s * 0.12), s * 0.03, s * 0.03);
        painter.drawRoundedRect(QRectF(s * 0.44, y + s * 0.035, s * 0.3, s * 0.05), s * 0.025, s * 0.025);
    }
    painter.end();
    return image;
}

// ---- Registration ----

void TileImageProvider::registerWith(QQmlEngine& engine)
{
    const QString id = QString::fromLatin1(providerID);
    // The engine takes ownership of the provider, hence the bare `new`. The check lets this be
    // called repeatedly for one engine without replacing the provider in use.
    if (!engine.imageProvider(id))
        engine.addImageProvider(id, new TileImageProvider);
}

} // namespace palvo
