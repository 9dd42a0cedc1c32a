/*
 * Works out sizes for window pictures, scales previews down and picks the shareable window that
 * belongs to an Accessibility window. The functions keep no state between calls, so their order is
 * free. Scaling goes through the fitted size and then drops the alpha channel where no pixel needs
 * it. Frames without area get a fallback or are left out of the comparison, so no ratio divides by
 * zero.
 */
#include "workspace/WindowPreviewCapture.h"

#include <QPainter>

#include <algorithm>
#include <utility>
#include <cmath>

namespace palvo::WindowPreviewCapture {

bool imageFitsWindowAspect(QSize imagePixels, const std::optional<Rect>& frame)
{
    // Written as a negated comparison so that a NaN side also counts as having no area.
    if (!frame || !(frame->width() > 0) || !(frame->height() > 0))
        return true;
    if (imagePixels.width() <= 0 || imagePixels.height() <= 0)
        return true;
    const double imageRatio = static_cast<double>(imagePixels.width()) / imagePixels.height();
    const double frameRatio = frame->width() / frame->height();
    // A 480 x 300 picture (1.6) against a 300 x 600 frame (0.5) gives 3.2 and is refused.
    const double ratio = imageRatio / frameRatio;
    return ratio > 1.0 / 3.0 && ratio < 3.0;
}

QSize fittedSize(QSize source, QSize limit)
{
    if (source.width() <= 0 || source.height() <= 0)
        return { 0, 0 };
    const double w = source.width();
    const double h = source.height();
    // The 1.0 prevents enlarging. For 1920 x 1200 into 480 x 300 the scale is 0.25; for 3000 x 10
    // it is 0.16, and the height of 1.6 is floored to 1.
    const double scale = std::min({ 1.0, limit.width() / w, limit.height() / h });
    return { std::max(static_cast<int>(std::floor(w * scale)), 1), std::max(static_cast<int>(std::floor(h * scale)), 1) };
}

namespace {

bool everyPixelOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    // The loop below reads each line as 32-bit `QRgb` values, so other formats are converted
    // first. Alpha sits in the same place in both accepted formats.
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Previews stay in memory for as long as their windows are open: a window's picture is
// nearly always opaque, and then three bytes a pixel keep exactly the same colours.
QImage kept(QImage image)
{
    // The format test comes first and spares the pixel scan for pictures already stored this way.
    // One pixel that is not fully opaque keeps the original format.
    if (image.format() != QImage::Format_RGB888 && everyPixelOpaque(image))
        return image.convertToFormat(QImage::Format_RGB888);
    return image;
}

} // namespace

QImage scaledPreviewImage(const QImage& image, QSize limit)
{
    const QSize target = fittedSize(image.size(), limit);
    if (target.isEmpty())
        return {};
    if (target == image.size())
        return kept(image);
    // One smooth scaling pass into an image of exactly the target size: no second
    // rounding of the aspect ratio by QImage::scaled's keep-aspect logic.
    QImage result(target, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Source mode writes the picture's own alpha into the result instead of blending it with the
    // transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), target), image);
    // The painter has to finish with `result` before the image is moved away.
    painter.end();
    return kept(std::move(result));
}

QSize screenshotRequestSize(const Rect& shareableFrame)
{
    const double w = shareableFrame.width();
    const double h = shareableFrame.height();
    if (!(w > 0) || !(h > 0))
        return screenshotFallbackSize;
    // A 1280 x 800 frame is halved to 640 x 400, while a 300 x 200 one is asked for at its own
    // size.
    const double scale = std::min({ 1.0, screenshotRequestLimit.width() / w, screenshotRequestLimit.height() / h });
    return { std::max(static_cast<int>(std::floor(w * scale)), 1), std::max(static_cast<int>(std::floor(h * scale)), 1) };
}

QSize fullResolutionPixelSize(const Rect& shareableFrame, double scale)
{
    const double w = shareableFrame.width();
    const double h = shareableFrame.height();
    if (!(w > 0) || !(h > 0))
        return { 1, 1 };
    // Sizes beyond any screen are held to what an image can be.
    auto side = [scale](double points) { return static_cast<int>(std::clamp(std::ceil(points * scale), 1.0, 32767.0)); };
    // Rounding up keeps a partly covered last pixel: 100.25 points at scale 2 are 200.5 and give
    // 201.
    return { side(w), side(h) };
}

double backingScaleFactor(const std::optional<Rect>& windowFrame, const QList<Screen>& screens)
{
    if (!windowFrame || screens.isEmpty())
        return screens.isEmpty() ? 2.0 : screens.front().backingScaleFactor;
    auto overlap = [&windowFrame](const Screen& screen) {
        const Rect shared = screen.frame.intersection(*windowFrame);
        // Screens that do not touch the window count as zero area instead of passing on an empty
        // rectangle's sides.
        return shared.isNull() ? 0.0 : shared.width() * shared.height();
    };
    const Screen* best = &screens.front();
    double bestArea = overlap(*best);
    for (qsizetype i = 1; i < screens.size(); ++i) {
        const double area = overlap(screens.at(i));
        // The comparison is strict, so on equal areas the earlier screen stays; with no overlap at
        // all the first one remains.
        if (area > bestArea) {
            best = &screens.at(i);
            bestArea = area;
        }
    }
    return best->backingScaleFactor;
}

std::optional<ShareableWindow> shareableWindow(const AppWindow& window, const QList<ShareableWindow>& windows, int position)
{
    // A matching number decides alone, without looking at owner, size or title. If no listed
    // window has it, the search goes on by application.
    if (window.cgWindowID) {
        for (const auto& candidate : windows)
            if (candidate.windowID == *window.cgWindowID)
                return candidate;
    }
    QList<ShareableWindow> candidates;
    for (const auto& candidate : windows) {
        if (!candidate.owningApplication)
            continue;
        if (candidate.owningApplication->processIdentifier == window.processIdentifier
            || candidate.owningApplication->bundleIdentifier == window.bundleIdentifier)
            candidates.append(candidate);
    }
    QList<ShareableWindow> sized;
    if (window.frame && window.frame->width() > 0 && window.frame->height() > 0) {
        const double w = window.frame->width();
        const double h = window.frame->height();
        for (const auto& candidate : candidates) {
            if (!(candidate.frame.width() > 0) || !(candidate.frame.height() > 0))
                continue;
            // The difference is relative to the Accessibility window: for a width of 1000, 810
            // passes (0.19) and 800 does not, as 0.2 is excluded.
            if (std::abs(candidate.frame.width() - w) / w < 0.2 && std::abs(candidate.frame.height() - h) / h < 0.2)
                sized.append(candidate);
        }
    }
    const QList<ShareableWindow>& pool = sized.isEmpty() ? candidates : sized;
    // Both titles are trimmed and normalized alike, so differently composed accents still match. A
    // candidate without a title is compared as empty text.
    const QString title = window.windowTitle.trimmed().normalized(QString::NormalizationForm_C);
    QList<ShareableWindow> titled;
    for (const auto& candidate : pool)
        if (candidate.title.value_or(QString()).trimmed().normalized(QString::NormalizationForm_C) == title)
            titled.append(candidate);
    // A negative position counts as 0, so it can be used as an index below.
    const int index = std::max(position, 0);
    // The position indexes the filtered list. With two equal titles, position 1 takes the second
    // and position 5 falls back to the first.
    if (titled.size() > index)
        return titled.at(index);
    if (!titled.isEmpty())
        return titled.front();
    // No title matched, so the position is applied to the whole pool, again with its first window
    // as the fallback. Nothing is returned only when the application has no shareable window.
    if (pool.size() > index)
        return pool.at(index);
    if (!pool.isEmpty())
        return pool.front();
    return std::nullopt;
}

} // namespace palvo::WindowPreviewCapture
