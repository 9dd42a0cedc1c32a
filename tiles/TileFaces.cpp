/*
 * Works out where the parts of a tile's face go: icon, window preview, badge, divider line or
 * image. Each layout function fills a new struct from its arguments alone and keeps no state, so
 * the calls need no order among themselves. Where padding or an inset is taken off a size, the
 * result is held at zero or above, so a tiny space yields empty rectangles, not negative ones. The
 * badge's layout passes its text through the shortening first, which counts characters as the user
 * sees them.
 */
#include "tiles/TileFaces.h"

#include "tiles/TileDecorations.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// A size larger than the container gives a negative origin, so the rectangle overhangs both sides
// equally: 67 in 64 starts at -1.5.
Rect centred(const Size& container, double width, double height)
{
    return Rect((container.width - width) / 2, (container.height - height) / 2, width, height);
}

// The text's characters as the user sees them (grapheme clusters).
QStringList characters(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0, so the first step already lands on the end of the first character.
    // An empty text has no further boundary and gives an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

// ---- Application face ----

std::optional<double> appTilePaddingFraction(std::optional<double> iconOverridePaddingFraction, bool settingsHaveIconURL,
    std::optional<double> userOverridePaddingFraction)
{
    // A zero from the tile still counts as given and hides the user's value; appTileFaceLayout
    // then treats it as no padding.
    if (iconOverridePaddingFraction)
        return iconOverridePaddingFraction;
    if (settingsHaveIconURL && userOverridePaddingFraction)
        return userOverridePaddingFraction;
    return std::nullopt;
}

AppTileFaceLayout appTileFaceLayout(const AppTileFaceInputs& in)
{
    AppTileFaceLayout layout;
    const double w = in.offered.width;
    const double h = in.offered.height;
    const bool circle = in.clipShape == DockClipShape::circle;
    const double i = in.transparencyCompensationInset;
    layout.fills = circle;
    layout.opacity = in.isApplicationHidden ? 0.5 : 1.0;

    if (in.paddingFraction && *in.paddingFraction > 0) {
        // The padding follows the shorter side of the whole space, even with the circle. For a 64
        // square, inset 4 and fraction 0.1 it is 6.4: the circle is 56 wide and the icon in it
        // 43.2.
        const double p = std::min(w, h) * *in.paddingFraction;
        // With the circle the padded icon sits in the circle, which the inset keeps off
        // the face's edges.
        const Rect content = circle ? Rect(i, i, std::max(w - 2 * i, 0.0), std::max(h - 2 * i, 0.0)) : Rect(0, 0, w, h);
        layout.imageRect = Rect(content.x() + p, content.y() + p, std::max(content.width() - 2 * p, 0.0), std::max(content.height() - 2 * p, 0.0));
        if (circle) {
            const double d = std::min(content.width(), content.height());
            layout.circleRect = centred(in.offered, d, d);
        }
        return layout;
    }

    // Compensated icon: an application's own icon is enlarged past its transparent margin
    // with the circle; an override image is drawn 2i smaller than the square.
    const double a = in.hasOverride ? -4 * i : (circle ? i + 2 : 0);
    // Half of a is added to the size, so each edge moves by a quarter of a. For a 64 square with
    // inset 4, the application's own icon in the circle has a = 6 and is 67 wide; an override
    // image has a = -16 and is 56 wide.
    layout.imageRect = centred(in.offered, std::max(w + a / 2, 0.0), std::max(h + a / 2, 0.0));
    if (circle) {
        // Here a comes off each side in full: the same application icon gets a circle of 64 - 12 =
        // 52, so the clip cuts away its outer part.
        const double d = std::max(std::min(w - 2 * a, h - 2 * a), 0.0);
        layout.circleRect = centred(in.offered, d, d);
    }
    return layout;
}

// ---- Minimized-window face ----

MinimizedWindowFaceLayout minimizedWindowFaceLayout(Size offered, double f)
{
    MinimizedWindowFaceLayout layout;
    const double inset = 4;
    const double w = std::max(offered.width - 2 * inset, 0.0);
    const double h = offered.height;
    const double ph = 0.8 * h;
    layout.previewLayerRect = Rect(inset, (h - ph) / 2, w, ph);
    layout.previewCornerRadius = 0.06 * std::min(ph, w);
    layout.previewImageRect = Rect(inset + 2, (h - ph) / 2 + 2, std::max(w - 4, 0.0), std::max(ph - 4, 0.0));
    layout.symbolSize = 0.42 * ph;
    const double symbolHeight = layout.symbolSize * 0.78;
    layout.symbolRect = Rect(layout.previewLayerRect.x() + (layout.previewLayerRect.width() - layout.symbolSize) / 2,
        layout.previewLayerRect.y() + (layout.previewLayerRect.height() - symbolHeight) / 2, layout.symbolSize, symbolHeight);
    layout.symbolCornerRadius = layout.symbolSize * 0.12;
    layout.symbolBorderWidth = std::max(1.0, layout.symbolSize * 0.08);
    layout.symbolInnerInset = 2 * layout.symbolBorderWidth;
    layout.symbolInnerCornerRadius = layout.symbolCornerRadius * 0.5;

    const double s = 0.32 * w;
    const double pad = s * f + 5;
    // The extra 2 offsets part of the fixed 5 in the padding. The icon's right edge ends s * f + 3
    // inside the preview layer, and its bottom edge the same distance above the bottom of the
    // whole space, which is lower than the preview's own bottom.
    layout.appIconRect = Rect(inset + w - pad - s + 2, h - pad - s + 2, s, s);
    layout.appIconCornerRadius = s * 0.22;
    return layout;
}

// ---- Badge ----

QString dockBadgeDisplayText(const QString& text)
{
    // Length is judged before value, so "1000" has four characters and is returned as it is, while
    // "12345" becomes "999+".
    const QStringList chars = characters(text);
    if (chars.size() < 5)
        return text;
    // A number too large for 64 bits is still a number above 999.
    bool digitsOnly = !text.isEmpty();
    qsizetype start = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (start == text.size())
        digitsOnly = false;
    // Only the digits 0 to 9 count after the optional sign. "1,234" is therefore no number here
    // and is cut to "1,23".
    for (qsizetype i = start; digitsOnly && i < text.size(); ++i)
        digitsOnly = text[i] >= u'0' && text[i] <= u'9';
    if (digitsOnly && !text.startsWith(u'-')) {
        const std::optional<std::int64_t> value = parseBadgeInteger(text);
        if (!value || *value > 999)
            return QStringLiteral("999+");
    }
    // Negative numbers come here too, sign included: "-12345" shows as "-123". Joining whole
    // characters never splits an emoji or an accented letter.
    return chars.mid(0, 4).join(QString());
}

DockBadgeLayout dockBadgeLayout(const QString& text, Size offered)
{
    DockBadgeLayout layout;
    const double d = std::min(offered.width, offered.height);
    // The 8 takes over when the shorter side is below about 28, which keeps the badge readable on
    // small tiles; at 64 the height is 18.24.
    const double b = std::max(0.285 * d, 8.0);
    layout.displayText = dockBadgeDisplayText(text);
    layout.height = b;
    layout.fontSize = 0.62 * b;
    layout.horizontalPadding = 0.28 * b;
    layout.topTrailing = { offered.width + 0.05 * b, 0.3 * b };
    layout.shadowRadius = std::max(0.08 * b, 1.0);
    layout.shadowOffsetY = std::max(0.03 * b, 0.5);
    return layout;
}

// ---- Divider face ----

DividerSegment dividerSegment(const Rect& divider, const Rect& canvas, bool vertical)
{
    // Written as a negated test so that a NaN size also ends here, before the division.
    if (!(canvas.width() > 0 && canvas.height() > 0))
        return DividerSegment::center;
    // The divider's middle as a fraction of the canvas length. In a vertical dock left means the
    // top third. A middle at 90 of 300 gives 0.3 and so left; one beyond either end falls into
    // that end's segment.
    const double f = vertical ? (divider.midY() - canvas.minY()) / canvas.height() : (divider.midX() - canvas.minX()) / canvas.width();
    if (f < 1.0 / 3)
        return DividerSegment::left;
    if (f < 2.0 / 3)
        return DividerSegment::center;
    return DividerSegment::right;
}

DividerFaceLayout dividerFaceLayout(const DividerFaceInputs& in)
{
    DividerFaceLayout layout;
    const double fraction = std::clamp(in.paddingFraction, 0.0, 0.5);
    const double pad = in.effectiveTileSize * in.contentScale * (fraction > 0 ? fraction : 0);
    layout.crossAxisPadding = pad;
    const double w = in.frame.width;
    const double h = in.frame.height;
    if (in.vertical) {
        layout.lineRect = Rect(pad, (h - 1) / 2, std::max(w - 2 * pad, 0.0), 1);
        layout.offset = { in.offset, 0 };
        // The image is laid out for a horizontal dock in a box whose width is the space's
        // height, then turned a quarter turn.
        const double innerW = std::max(w - 2 * pad, 0.0);
        // Box and space share one centre, so the turn lands the image on the padded area. For a 64
        // by 16 space with padding 12 the box is 16 by 40 at (24, -12); turned about its centre
        // (32, 8) it covers 40 by 16.
        layout.imageBox = Rect(pad + (innerW - h) / 2, (h - innerW) / 2, h, innerW);
        layout.imageRotation = 90;
    } else {
        layout.lineRect = Rect((w - 1) / 2, pad, 1, std::max(h - 2 * pad, 0.0));
        // y grows downwards, so the minus makes a positive offset move the divider up; in a
        // vertical dock it moves right.
        layout.offset = { 0, -in.offset };
        layout.imageBox = Rect(0, pad, w, std::max(h - 2 * pad, 0.0));
    }
    layout.lineRect = layout.lineRect.offsetBy(layout.offset.x, layout.offset.y);
    layout.imageBox = layout.imageBox.offsetBy(layout.offset.x, layout.offset.y);
    // The floor is applied before the sign, so mirroring flips the image without changing its
    // size, and a zero or negative scale still draws at a quarter.
    const double s = std::max(in.imageScale, 0.25);
    layout.imageScaleX = in.mirrored ? -s : s;
    layout.imageScaleY = s;
    return layout;
}

} // namespace palvo
