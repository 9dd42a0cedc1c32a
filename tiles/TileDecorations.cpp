/*
 * Decides which decorations a tile gets and where they go, keeping no state between calls. Running
 * applications and badges are looked up through callbacks. An application folder answers for its
 * members: one frontmost or running member is enough, while badges are added up. The indicator's
 * layout is built in steps, from scale to size to position, and the same scale also sets its edge
 * padding.
 */
#include "tiles/TileDecorations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace palvo {

using Case = TileContent::Case;

bool showsHoverBackground(const TileContent& content)
{
    switch (content.kindCase()) {
    case Case::app:
    case Case::appFolder:
    case Case::launchpad:
    case Case::startMenu:
    case Case::folder:
    case Case::trash:
        return true;
    // A kind not listed above gets no hover background until it is added.
    default:
        return false;
    }
}

bool isTileFrontmost(const TileContent& content, const std::optional<QString>& frontmost)
{
    if (!frontmost)
        return false;
    if (const AppTile* app = content.app())
        return app->bundleIdentifier == *frontmost;
    // An empty folder matches nothing, since any_of is false on an empty range.
    if (const AppFolderTile* folder = content.appFolder())
        return std::any_of(folder->apps.cbegin(), folder->apps.cend(), [&](const AppTile& member) { return member.bundleIdentifier == *frontmost; });
    return false;
}

bool showsRunningIndicator(const TileContent& content, const std::function<bool(const QString&)>& isRunning)
{
    if (const AppTile* app = content.app())
        return isRunning(app->bundleIdentifier);
    if (const AppFolderTile* folder = content.appFolder())
        return std::any_of(folder->apps.cbegin(), folder->apps.cend(), [&](const AppTile& member) { return isRunning(member.bundleIdentifier); });
    return false;
}

double indicatorScale(double setting, double tileSize)
{
    const double ratio = tileSize / 48;
    // Tiles of 48 and above keep factor 1, smaller ones shrink in proportion, and the factor stops
    // at 0.5: size 36 gives 0.75, size 12 gives 0.5 instead of 0.25. The setting's own minimum
    // applies before the factor, so the result can go down to 0.125.
    const double factor = ratio < 1 ? std::max(ratio, 0.5) : 1;
    return std::max(setting, 0.25) * factor;
}

Size indicatorSize(DockTileIndicatorShape shape, double s, double tileSize, bool vertical)
{
    // Lengths are given along and across the dock's edge, and a vertical dock swaps them: at scale
    // 1 a pill is 12 by 4 on a horizontal dock and 4 by 12 on a vertical one.
    auto oriented = [vertical](double along, double across) { return vertical ? Size { across, along } : Size { along, across }; };
    switch (shape) {
    case DockTileIndicatorShape::none: return {};
    case DockTileIndicatorShape::dot: return { 4 * s, 4 * s };
    case DockTileIndicatorShape::pill: return oriented(12 * s, 4 * s);
    // The length follows the tile and ignores the scale, which changes only the thickness.
    case DockTileIndicatorShape::underline: return oriented(tileSize, 4 * s);
    case DockTileIndicatorShape::image: return oriented(20 * s, 10 * s);
    }
    return {};
}

double indicatorOffsetDistance(const TileViewSettings& settings)
{
    // The minimum of 2 covers the padding part alone; the offset is added afterwards, so a
    // negative one can bring the distance below 2.
    return std::max(settings.tileVerticalPadding * settings.contentScale * 0.5, 2.0) + settings.indicatorOffset;
}

RunningIndicatorLayout runningIndicatorLayout(const TileViewSettings& settings, double tileSize, Size frame)
{
    RunningIndicatorLayout layout;
    layout.shape = settings.indicatorShape;
    const bool vertical = settings.vertical();
    const double s = indicatorScale(settings.indicatorScale, tileSize);
    const Size size = indicatorSize(layout.shape, s, tileSize, vertical);
    // std::round rounds halves away from zero.
    const double padding = std::max(std::round(2 * s), 1.0);
    const double d = indicatorOffsetDistance(settings);

    // Both axes start centred, and the switch replaces only the one across the dock. For a bottom
    // dock with frame height 64, a dot at scale 1 and distance 2, y is 64 - 2 - 4 - 2 = 56.
    double x = (frame.width - size.width) / 2;
    double y = (frame.height - size.height) / 2;
    switch (settings.edge) {
    case ResolvedDockWindowPosition::bottom: y = frame.height - padding - size.height - d; break;
    case ResolvedDockWindowPosition::top: y = padding + d; break;
    case ResolvedDockWindowPosition::left: x = padding + d; break;
    case ResolvedDockWindowPosition::right: x = frame.width - padding - size.width - d; break;
    }
    layout.rect = Rect(x, y, size.width, size.height);

    switch (layout.shape) {
    case DockTileIndicatorShape::dot:
    case DockTileIndicatorShape::pill:
        layout.cornerRadius = std::min(size.width, size.height) / 2;
        break;
    case DockTileIndicatorShape::image:
        // The box keeps its horizontal proportions whatever the dock, while the rectangle above is
        // already turned: at scale 1 on a vertical dock the box is 20 by 10 and the rectangle 10
        // by 20.
        layout.imageBox = { 20 * s, 10 * s };
        layout.imageRotation = vertical ? 90 : 0;
        break;
    default:
        break;
    }
    return layout;
}

std::optional<std::int64_t> parseBadgeInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Catches both an empty text and a sign with nothing after it.
    if (i == text.size())
        return std::nullopt;
    // Accumulate toward the sign so that the most negative value fits too.
    std::int64_t value = 0;
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Accepts ASCII digits only, so spaces, separators and other scripts' digits make the
        // whole text invalid.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (negative) {
            // Tests before multiplying, since signed overflow is undefined. Division truncates
            // toward zero, which makes the bound exact: with -922337203685477580 so far, a digit 8
            // still fits and gives the minimum, while a 9 is refused.
            if (value < (min + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            if (value > (max - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

std::int64_t appFolderBadgeSum(const AppFolderTile& folder, const std::function<std::optional<QString>(const QString&)>& badge)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t sum = 0;
    for (const AppTile& member : folder.apps) {
        const std::optional<QString> text = badge(member.bundleIdentifier);
        const std::int64_t value = text ? parseBadgeInteger(*text).value_or(0) : 0;
        // The room left is compared before adding, so the test itself cannot overflow. A sum held
        // at a limit still moves back when a later member has the opposite sign, so member order
        // can matter there.
        if (value > 0 && sum > max - value)
            sum = max;
        else if (value < 0 && sum < min - value)
            sum = min;
        else
            sum += value;
    }
    return sum;
}

std::optional<QString> tileBadgeText(const TileContent& content, bool showsAppBadges,
    const std::function<std::optional<QString>(const QString&)>& badge)
{
    if (!showsAppBadges)
        return std::nullopt;
    // An application's text is passed on unparsed, so it need not be a number.
    if (const AppTile* app = content.app())
        return badge(app->bundleIdentifier);
    if (const AppFolderTile* folder = content.appFolder()) {
        const std::int64_t sum = appFolderBadgeSum(*folder, badge);
        // Badges "3", "new" and "2" give "5"; a zero or negative sum shows nothing.
        if (sum >= 1)
            return QString::number(sum);
    }
    return std::nullopt;
}

IconShadow iconShadow(const TileViewSettings& settings)
{
    IconShadow shadow;
    // Without a colour the opacity and radius settings are ignored and both stay 0.
    if (!settings.iconShadowColor)
        return shadow;
    shadow.color = settings.iconShadowColor;
    shadow.opacity = settings.iconShadowOpacity;
    shadow.radius = settings.iconShadowRadius;
    return shadow;
}

} // namespace palvo
