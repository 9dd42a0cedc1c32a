#include "tiles/TileFaceModels.h"

#include "dock_model/IconCacheService.h"

#include <cmath>

namespace palvo {

namespace {

TileImageSpec withDarkening(TileImageSpec spec)
{
    spec.darkened = true;
    return spec;
}

TileImageSpec fileSpec(const QUrl& url) { return { TileImageSpec::Source::file, IconCacheService::fileSystemPath(url) }; }

} // namespace

bool ImageFileCheck::loads(const QUrl& url)
{
    if (auto it = results_.constFind(url); it != results_.cend())
        return *it;
    const bool loads = IconCacheService::shared().imageFromFile(url).has_value();
    results_.insert(url, loads);
    return loads;
}

IconShadowImage iconShadowImage(const TileImageSpec& icon, const Rect& iconRect, const IconShadowStyle& style)
{
    if (qAlpha(style.tint) == 0 || style.radius <= 0 || style.referenceSide <= 0 || iconRect.isEmpty())
        return {};
    TileImageSpec spec = icon;
    spec.shadowRatio = TileImageSpec::quantizedRatio(std::min(style.radius / style.referenceSide, 1.0));
    spec.shadowTint = style.tint;
    if (spec.shadowRatio <= 0)
        return {};
    // The image is padded by the blur on every side, in proportion to the icon.
    const double margin = spec.shadowRatio * std::max(iconRect.width(), iconRect.height());
    return { spec.url(), iconRect.insetBy(-margin, -margin) };
}

// ---- Application face ----

AppTileViewModel::AppTileViewModel(QObject* parent)
    : QObject(parent)
{
}

void AppTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    if (!hasInputs_ || inputs.iconOverrideURL != inputs_.iconOverrideURL || inputs.settingsIconURL != inputs_.settingsIconURL)
        files_.reset();
    inputs_ = inputs;
    hasInputs_ = true;

    if (inputs.iconOverrideURL && files_.loads(*inputs.iconOverrideURL))
        spec_ = fileSpec(*inputs.iconOverrideURL);
    else if (inputs.settingsIconURL && files_.loads(*inputs.settingsIconURL))
        spec_ = fileSpec(*inputs.settingsIconURL);
    else
        spec_ = { TileImageSpec::Source::app, inputs.bundleIdentifier };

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
    iconRect_ = layout_.imageRect;
    if (layout_.circleRect) {
        const double side = std::min(layout_.imageRect.width(), layout_.imageRect.height());
        const double ratio = side > 0 ? layout_.circleRect->width() / side : 0;
        if (ratio > 0 && ratio < std::sqrt(2.0)) {
            spec_.circleRatio = TileImageSpec::quantizedRatio(ratio);
            iconRect_ = *layout_.circleRect;
        }
    }
    shadow_ = iconShadowImage(spec_, iconRect_, inputs.shadow);
    emit changed();
}

QUrl AppTileViewModel::pressedIconSource() const { return withDarkening(spec_).url(); }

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
    inputs_ = inputs;
    hasInputs_ = true;
    const bool settingsIcon = inputs.settingsIconURL && files_.loads(*inputs.settingsIconURL);
    appIcon_ = settingsIcon ? fileSpec(*inputs.settingsIconURL) : TileImageSpec { TileImageSpec::Source::app, inputs.window.bundleIdentifier };
    const double fraction = inputs.settingsIconURL && inputs.userOverride ? inputs.userOverride->paddingFraction.value_or(0) : 0;
    layout_ = minimizedWindowFaceLayout(inputs.offered, fraction);
    emit changed();
}

QUrl MinimizedWindowTileViewModel::previewSource() const
{
    if (!inputs_.hasPreview)
        return {};
    TileImageSpec spec { TileImageSpec::Source::minimizedWindow, inputs_.window.previewIdentifier() };
    spec.revision = inputs_.previewRevision;
    return spec.url();
}

// ---- Trash face ----

TrashTileViewModel::TrashTileViewModel(QObject* parent)
    : QObject(parent)
{
}

void TrashTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    if (!hasInputs_ || inputs.iconOverride != inputs_.iconOverride)
        files_.reset();
    inputs_ = inputs;
    hasInputs_ = true;
    const Size& offered = inputs.offered;
    std::optional<QUrl> overrideURL = inputs.iconOverride ? inputs.iconOverride->iconURL() : std::nullopt;
    if (overrideURL && files_.loads(*overrideURL)) {
        spec_ = fileSpec(*overrideURL);
        const double fraction = std::max(inputs.iconOverride->paddingFraction.value_or(0), 0.0);
        const double p = std::min(offered.width, offered.height) * fraction;
        iconRect_ = Rect(p, p, std::max(offered.width - 2 * p, 0.0), std::max(offered.height - 2 * p, 0.0));
    } else {
        spec_ = { TileImageSpec::Source::trash, inputs.isEmpty ? QStringLiteral("empty") : QStringLiteral("full") };
        iconRect_ = Rect(0, 0, offered.width, offered.height);
    }
    shadow_ = iconShadowImage(spec_, iconRect_, inputs.shadow);
    emit changed();
}

QUrl TrashTileViewModel::pressedIconSource() const { return withDarkening(spec_).url(); }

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
    inputs_ = inputs;
    hasInputs_ = true;
    segment_ = dividerSegment(inputs.windowFrame, inputs.canvasFrame, inputs.face.vertical);
    const auto& image = inputs.images[static_cast<int>(segment_)];
    DividerFaceInputs face = inputs.face;
    image_.reset();
    if (image && files_.loads(image->first)) {
        image_ = image->first;
        face.mirrored = image->second;
    }
    layout_ = dividerFaceLayout(face);
    emit changed();
}

QUrl DividerTileViewModel::imageSource() const { return image_ ? fileSpec(*image_).url() : QUrl(); }

// ---- Badge ----

DockBadgeViewModel::DockBadgeViewModel(QObject* parent)
    : QObject(parent)
{
}

void DockBadgeViewModel::update(const QString& text, const Rect& space)
{
    if (hasInputs_ && text == text_ && space == space_)
        return;
    text_ = text;
    space_ = space;
    hasInputs_ = true;
    layout_ = dockBadgeLayout(text, space.size);
    emit changed();
}

// ---- Placeholders ----

PlaceholderTileViewModel::PlaceholderTileViewModel(QObject* parent)
    : QObject(parent)
{
}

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
    for (const TileImageSpec& spec : inputs_.memberIcons)
        urls.append(spec.url());
    return urls;
}

} // namespace palvo
