/*
 * Makes and keeps the blurred pictures that glass surfaces draw behind themselves. capture() takes
 * the screen area, blurs it, measures the luminance of the blurred result and stores all three
 * under the window's address. It stores before it emits changed(), so a listener that calls
 * picture() from its slot already gets the new one. An entry goes when forget() is called, when a
 * later capture fails or when its window is destroyed.
 */
#include "themes/GlassBackdrop.h"

#include "platform/Platform.h"
#include "platform/ScreenAreaCapture.h"
#include "platform/WindowBackgroundBlur.h"

#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace palvo {

namespace {

// Box blur of `radius` pixels along both axes, in place on a premultiplied image.
void boxBlur(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> line;
    // Blurs `count` lines of `length` pixels each; `pixel` maps a line and an index to an address,
    // so the same code serves rows and columns.
    const auto pass = [&](int count, int length, auto pixel) {
        line.resize(static_cast<size_t>(length));
        for (int c = 0; c < count; ++c) {
            // The line is copied first because results are written in place, while the window
            // still needs the original values of pixels already overwritten.
            for (int i = 0; i < length; ++i)
                line[static_cast<size_t>(i)] = *pixel(c, i);
            int sum[4] = { 0, 0, 0, 0 };
            const auto add = [&](int i, int sign) {
                // Indices beyond the ends repeat the edge pixel, so borders do not fade towards
                // transparent.
                const QRgb p = line[static_cast<size_t>(std::clamp(i, 0, length - 1))];
                sum[0] += sign * qRed(p);
                sum[1] += sign * qGreen(p);
                sum[2] += sign * qBlue(p);
                sum[3] += sign * qAlpha(p);
            };
            // Fills the sum for pixel 0. Each later step drops one pixel and adds one, so the cost
            // per pixel does not grow with the radius. With radius 1, the values 0, 0, 9 give sums
            // 0, 9, 18 and results 0, 3, 6.
            for (int i = -radius; i <= radius; ++i)
                add(i, 1);
            const int span = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                *pixel(c, i) = qRgba(sum[0] / span, sum[1] / span, sum[2] / span, sum[3] / span);
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
    pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
}

} // namespace

QImage blurredPicture(const QImage& picture, double radius, QSize size)
{
    if (picture.isNull())
        return picture;
    if (!size.isValid() || size.isEmpty())
        size = picture.size();
    if (radius <= 0)
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A quarter-radius box, three times, on an image shrunk by 4: about a Gaussian of the radius.
    const QSize small((size.width() + 3) / 4, (size.height() + 3) / 4);
    // The shrunken size is rounded up, so even a side of 1 pixel stays 1 and never becomes 0. The
    // 32-bit premultiplied format is what boxBlur() reads and writes.
    QImage work = picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Radius 30 gives 4.41, so a box of 4; radius 2 gives 0.29, which rounds to 0 and is raised to
    // 1 so that some blur remains.
    const int box = std::max(1, static_cast<int>(std::lround(radius / 4 / 1.7)));
    for (int i = 0; i < 3; ++i)
        boxBlur(work, box);
    return work.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double averagePictureLuminance(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    // This format fixes the byte order as red, green, blue, alpha on every platform, which the
    // indexing below relies on. Alpha is not counted.
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    double sums[3] = { 0, 0, 0 };
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += line[x * 4 + channel];
    }
    const double count = static_cast<double>(image.width()) * image.height();
    // The average is rendered into one 8-bit pixel before it is weighed.
    auto average = [&](int channel) { return std::round(sums[channel] / count) / 255.0; };
    // The weights add up to 1, so white gives 1. Half black and half white averages 127.5, rounds
    // to 128 and gives about 0.502.
    return 0.2126 * average(0) + 0.7152 * average(1) + 0.0722 * average(2);
}

GlassBackdrops::~GlassBackdrops() = default;

bool GlassBackdrops::windowServerBlurs()
{
    auto blur = Platform::find<WindowBackgroundBlur>();
    return blur && blur->blursBehindWindows();
}

bool GlassBackdrops::capture(QWindow& window, const QRect& area, int radius)
{
    auto screen = Platform::find<ScreenAreaCapture>();
    const QImage shot = screen && !area.isEmpty() ? screen->capture(area) : QImage();
    if (shot.isNull()) {
        forget(window);
        return false;
    }
    // Connects once per window, however often it is captured.
    if (!watched_.contains(&window)) {
        watched_.insert(&window);
        // The address serves only as a key and is not dereferenced. It leaves both containers,
        // since a later window may get the same address and needs its own connection.
        connect(&window, &QObject::destroyed, this, [this, key = &window] {
            pictures_.remove(key);
            watched_.remove(key);
        });
    }
    // The radius is the window server's, in the screen's own pixels.
    const QImage blurred = blurredPicture(shot, radius * shot.width() / double(area.width()));
    pictures_.insert(&window, { blurred, area, averagePictureLuminance(blurred) });
    emit changed(&window);
    return true;
}

void GlassBackdrops::forget(QWindow& window)
{
    // Silent when there was no picture, so a repeated failure to capture causes no repaints.
    if (pictures_.remove(&window) > 0)
        emit changed(&window);
}

std::optional<GlassBackdropPicture> GlassBackdrops::picture(const QWindow* window) const
{
    const auto found = pictures_.constFind(window);
    if (found == pictures_.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace palvo
