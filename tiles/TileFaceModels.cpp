/*
 * Turns what a tile's face is given into the image URLs, rectangles and opacities that QML binds
 * to. The application, window, trash and divider updates share one path: return if the inputs
 * equal the stored ones, forget the file checks if the choice of images changed, take a snapshot,
 * store the inputs, compute anew and signal what differs. That order matters, since the
 * comparisons and snapshots read members that are overwritten right after. Application and trash
 * icons go through placeIcon(), which derives the shadow from the icon it has just stored.
 */
#include "tiles/TileFaceModels.h"

#include "dock_model/IconCacheService.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace palvo {

namespace {

// Works on a copy, so a face's stored request stays undarkened and its normal icon keeps its URL.
TileImageRequest withDarkening(TileImageRequest request)
{
    request.darkened = true;
    return request;
}

TileImageRequest fileRequest(const QUrl& url) { return { TileImageRequest::Source::file, IconCacheService::fileSystemPath(url) }; }

} // namespace

// A failed load is remembered just like a successful one, so the icon cache is asked once per URL
// until reset(). A file that changes on disk under the same URL is therefore judged anew only
// after a reset.
bool ImageFileCheck::loads(const QUrl& url)
{
    if (auto it = results_.constFind(url); it != results_.cend())
        return *it;
    const bool loads = IconCacheService::shared().imageFromFile(url).has_value();
    results_.insert(url, loads);
    return loads;
}

// An empty result means that no shadow is drawn. The guard also keeps the division below away from
// a zero referenceSide, and the second test catches a ratio that quantizing has brought down to 0.
IconShadowImage iconShadowImage(const TileImageRequest& icon, const Rect& iconRect, const IconShadowStyle& style)
{
    if (qAlpha(style.tint) == 0 || style.radius <= 0 || style.referenceSide <= 0 || iconRect.isEmpty())
        return {};
    TileImageRequest request = icon;
    request.shadowRatio = TileImageRequest::quantizedRatio(std::min(style.radius / style.referenceSide, 1.0));
    request.shadowTint = style.tint;
    if (request.shadowRatio <= 0)
        return {};
    // The image is padded by the blur on every side, in proportion to the icon.
    const double margin = request.shadowRatio * std::max(iconRect.width(), iconRect.height());
    // With a radius of 6 and a referenceSide of 48 the ratio is 0.125, if quantizing keeps it: a
    // 64 by 64 icon gets a margin of 8 and a shadow of 80 by 80. At 128 by 128 the margin is 16,
    // but the request is the same.
    return { request.url(), iconRect.insetBy(-margin, -margin) };
}

// ---- Faces that draw one icon ----

IconFaceViewModel::IconFaceViewModel(QObject* parent)
    : QObject(parent)
{
}

// Emits nothing itself: the caller compares its snapshots afterwards and chooses the signals, so a
// call from elsewhere would leave QML with old values.
void IconFaceViewModel::placeIcon(const TileImageRequest& request, const Rect& rect, const IconShadowStyle& style)
{
    request_ = request;
    iconRect_ = rect;
    shadow_ = iconShadowImage(request_, iconRect_, style);
}

QUrl IconFaceViewModel::pressedIconSource() const { return withDarkening(request_).url(); }

// ---- Application face ----

AppTileViewModel::AppTileViewModel(QObject* parent)
    : IconFaceViewModel(parent)
{
}

void AppTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    // Only a change of either URL drops the remembered checks; a new size or shadow, as during
    // magnification, does not touch the files again.
    if (!hasInputs_ || inputs.iconOverrideURL != inputs_.iconOverrideURL || inputs.settingsIconURL != inputs_.settingsIconURL)
        files_.reset();
    const bool first = !hasInputs_;
    // The request stands for both icon sources (building their URLs costs more).
    auto look = [this] { return std::tuple(request_, fills(), iconOpacity(), showsGlass(), shadowSource()); };
    auto geometry = [this] { return std::tuple(iconRect(), glassRect(), shadowRect()); };
    // On the first call these snapshots hold default values, which the new ones could happen to
    // equal; `first` makes both signals go out regardless.
    const auto lookBefore = look();
    const auto geometryBefore = geometry();
    inputs_ = inputs;
    hasInputs_ = true;

    TileImageRequest request;
    // A source that is set but does not load falls through to the next one. The application's own
    // icon comes last and is not checked.
    if (inputs.iconOverrideURL && files_.loads(*inputs.iconOverrideURL))
        request = fileRequest(*inputs.iconOverrideURL);
    else if (inputs.settingsIconURL && files_.loads(*inputs.settingsIconURL))
        request = fileRequest(*inputs.settingsIconURL);
    else
        request = { TileImageRequest::Source::app, inputs.bundleIdentifier };

    AppTileFaceInputs face;
    face.offered = inputs.offered;
    face.clipShape = inputs.clipShape;
    face.transparencyCompensationInset = inputs.transparencyCompensationInset;
    face.hasOverride = inputs.iconOverrideURL.has_value() || inputs.settingsIconURL.has_value();
    face.paddingFraction = appTilePaddingFraction(inputs.iconOverridePaddingFraction, inputs.settingsIconURL.has_value(),
        inputs.userOverride ? inputs.userOverride->paddingFraction : std::nullopt);
    face.isApplicationHidden = inputs.isApplicationHidden;
    layout_ = appTileFaceLayout(face);

    // The circle is baked into the image when it cuts into it; a circle that clears the
    // image's corners changes nothing.
    Rect iconRect = layout_.imageRect;
    // A circle around a square's corners has a diameter of the side times the square root of 2,
    // about 1.414. With an image side of 40, a circle of 48 gives 1.2 and is baked in, and the
    // icon then takes the circle's rectangle; a circle of 60 gives 1.5 and leaves the request as
    // it is. A side of 0 gives a ratio of 0, which skips the circle.
    if (layout_.circleRect) {
        const double side = std::min(layout_.imageRect.width(), layout_.imageRect.height());
        const double ratio = side > 0 ? layout_.circleRect->width() / side : 0;
        if (ratio > 0 && ratio < std::sqrt(2.0)) {
            request.circleRatio = TileImageRequest::quantizedRatio(ratio);
            iconRect = *layout_.circleRect;
        }
    }
    placeIcon(request, iconRect, inputs.shadow);
    if (first || geometry() != geometryBefore)
        emit geometryChanged();
    if (first || look() != lookBefore)
        emit changed();
}

// ---- Minimized-window face ----

MinimizedWindowTileViewModel::MinimizedWindowTileViewModel(QObject* parent)
    : QObject(parent)
{
}

void MinimizedWindowTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    if (!hasInputs_ || inputs.settingsIconURL != inputs_.settingsIconURL)
        files_.reset();
    const bool first = !hasInputs_;
    // A magnified tile changes its layout at every frame, and rarely its pictures.
    auto look = [this] { return std::tuple(inputs_.hasPreview, inputs_.window.previewIdentifier(), inputs_.previewRevision, appIcon_); };
    const auto lookBefore = look();
    const MinimizedWindowFaceLayout layoutBefore = layout_;
    inputs_ = inputs;
    hasInputs_ = true;
    const bool settingsIcon = inputs.settingsIconURL && files_.loads(*inputs.settingsIconURL);
    appIcon_ = settingsIcon ? fileRequest(*inputs.settingsIconURL) : TileImageRequest { TileImageRequest::Source::app, inputs.window.bundleIdentifier };
    // Without a settings icon the user's padding is ignored and the layout gets 0.
    const double fraction = inputs.settingsIconURL && inputs.userOverride ? inputs.userOverride->paddingFraction.value_or(0) : 0;
    layout_ = minimizedWindowFaceLayout(inputs.offered, fraction);
    if (first || layout_ != layoutBefore)
        emit geometryChanged();
    if (first || look() != lookBefore)
        emit changed();
}

// Reads the same three values that update() compares in its snapshot, so changed() goes out
// whenever this result could differ.
QUrl MinimizedWindowTileViewModel::previewSource() const
{
    if (!inputs_.hasPreview)
        return {};
    TileImageRequest request { TileImageRequest::Source::minimizedWindow, inputs_.window.previewIdentifier() };
    request.revision = inputs_.previewRevision;
    return request.url();
}

// ---- Trash face ----

TrashTileViewModel::TrashTileViewModel(QObject* parent)
    : IconFaceViewModel(parent)
{
}

void TrashTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    if (!hasInputs_ || inputs.iconOverride != inputs_.iconOverride)
        files_.reset();
    const bool first = !hasInputs_;
    auto look = [this] { return std::tuple(inputs_.isEmpty, inputs_.isDropTarget, request_, shadow_.source); };
    auto geometry = [this] { return std::pair(iconRect_, shadow_.rect); };
    const auto lookBefore = look();
    const auto geometryBefore = geometry();
    inputs_ = inputs;
    hasInputs_ = true;
    const Size& offered = inputs.offered;
    std::optional<QUrl> overrideURL = inputs.iconOverride ? inputs.iconOverride->iconURL() : std::nullopt;
    if (overrideURL && files_.loads(*overrideURL)) {
        const double fraction = std::max(inputs.iconOverride->paddingFraction.value_or(0), 0.0);
        // The padding is taken from the shorter side. An offered size of 50 by 50 with a fraction
        // of 0.1 gives 5 on every side and an icon of 40 by 40; with 0.6 the width would be -10,
        // so it is held at 0.
        const double p = std::min(offered.width, offered.height) * fraction;
        placeIcon(fileRequest(*overrideURL), Rect(p, p, std::max(offered.width - 2 * p, 0.0), std::max(offered.height - 2 * p, 0.0)), inputs.shadow);
    } else {
        placeIcon({ TileImageRequest::Source::trash, inputs.isEmpty ? QStringLiteral("empty") : QStringLiteral("full") },
            Rect(0, 0, offered.width, offered.height), inputs.shadow);
    }
    if (first || geometry() != geometryBefore)
        emit geometryChanged();
    if (first || look() != lookBefore)
        emit changed();
}

// ---- Divider face ----

DividerTileViewModel::DividerTileViewModel(QObject* parent)
    : QObject(parent)
{
}

void DividerTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    if (!hasInputs_ || inputs.images != inputs_.images)
        files_.reset();
    // A divider moves at every step of magnification; what it draws rarely changes.
    auto shown = [this] { return std::tuple(layout_, image_, inputs_.color, inputs_.opacity); };
    const bool first = !hasInputs_;
    const auto before = shown();
    inputs_ = inputs;
    hasInputs_ = true;
    // Depends on where the divider stands on the canvas, so a divider that moves may change its
    // segment and with it the image. The segment is used as an index into the three images and
    // must lie between 0 and 2.
    segment_ = dividerSegment(inputs.windowFrame, inputs.canvasFrame, inputs.face.vertical);
    const auto& image = inputs.images[static_cast<int>(segment_)];
    // A copy, because the mirroring is set only for an image that loads, while inputs_ must keep
    // what the caller passed for the next comparison.
    DividerFaceInputs face = inputs.face;
    image_.reset();
    if (image && files_.loads(image->first)) {
        image_ = image->first;
        face.mirrored = image->second;
    }
    layout_ = dividerFaceLayout(face);
    if (first || shown() != before)
        emit changed();
}

QUrl DividerTileViewModel::imageSource() const { return image_ ? fileRequest(*image_).url() : QUrl(); }

// ---- Badge ----

DockBadgeViewModel::DockBadgeViewModel(QObject* parent)
    : QObject(parent)
{
}

void DockBadgeViewModel::update(const QString& text, const Rect& space)
{
    // Without a text no badge is drawn: a magnified tile's every new size would only lay
    // out a hidden capsule and its label again. The space is read when a text comes.
    if (hasInputs_ && text == text_ && (space == space_ || text.isEmpty()))
        return;
    text_ = text;
    space_ = space;
    hasInputs_ = true;
    layout_ = dockBadgeLayout(text, space.size);
    // Both signals are needed: the badge's width and leading edge also depend on the layout and
    // the space, yet they announce themselves through widthChanged() alone.
    emit changed();
    emit widthChanged();
}

// Written by the view after it has measured the text. A NaN would never equal the stored width and
// would signal at every call, so widths that are not finite become 0, as do negative ones. The
// comparison ends the round trip between view and model once the width settles.
void DockBadgeViewModel::setTextWidth(qreal width)
{
    const double next = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    if (next == textWidth_)
        return;
    textWidth_ = next;
    emit widthChanged();
}

// ---- Placeholders ----

PlaceholderTileViewModel::PlaceholderTileViewModel(QObject* parent)
    : QObject(parent)
{
}

// One signal covers all properties here, so a new size also makes QML read the icons and the title
// again.
void PlaceholderTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    inputs_ = inputs;
    hasInputs_ = true;
    emit changed();
}

QUrl PlaceholderTileViewModel::pressedIconSource() const { return inputs_.icon ? withDarkening(*inputs_.icon).url() : QUrl(); }

QList<QUrl> PlaceholderTileViewModel::memberIconSources() const
{
    QList<QUrl> urls;
    for (const TileImageRequest& request : inputs_.memberIcons)
        urls.append(request.url());
    return urls;
}

} // namespace palvo
