/*
 * Turns the preferences and the Dock settings into the list of rows one appearance pane shows,
 * with labels, ranges, states and value texts already worked out. appearanceRows picks one builder
 * for the subsection, and the builder appends its rows in display order through small helpers that
 * each fill in one kind of row. Nothing here writes a setting or remembers a value between calls,
 * so current values are had by building the rows again. The id of a control row is also the key by
 * which AppearanceSettingWrites.cpp finds the setting to change, so the spellings in both files
 * must agree.
 */
#include "settings_window/AppearanceRows.h"

#include "foundation/Localization.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/ResolvedColor.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace palvo {

namespace {

using Row = AppearanceRow;
using K = AppearanceRow::Kind;
using Prefs = PalvoPreferences;

// A number a value text can show as a whole number; anything else reads as a dash.
std::optional<long long> wholeNumber(double value)
{
    // The bound lies just below the largest long long, about 9.22e18, so the cast that follows
    // cannot overflow. NaN and the infinities are turned away as well, since casting them is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return std::nullopt;
    // The cast drops the fraction toward zero, so 7.9 gives 7 and -7.9 gives -7. A caller that
    // wants rounding has to round before it calls.
    return static_cast<long long>(value);
}

QString dash() { return QStringLiteral("—"); }

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Judges by the lightness of the palette's window colour, which runs from 0 to 255: 127 counts as
// dark, 128 as light.
bool paneIsDark()
{
    // With no GUI application object there is no application palette to go by, so the pane counts
    // as light.
    if (!qGuiApp)
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Resolves against the palette as it is at the moment of the call, so a symbolic colour may come
// out differently when the rows are rebuilt after a change between light and dark.
QColor concrete(const SymbolicColor& color) { return resolveColor(color, paneIsDark()); }

Row header(const QString& id, const char* text) { return Row { .id = id, .kind = K::header, .label = localized(text) }; }
Row title(const QString& id, const char* text) { return Row { .id = id, .kind = K::title, .label = localized(text) }; }
Row help(const QString& id, const char* text) { return Row { .id = id, .kind = K::help, .label = localized(text) }; }

// The value text arrives ready made, so each caller decides how its number is rounded, and may
// even take the text from another value than the grip's position. The value is not clamped to the
// range here.
Row slider(const QString& id, const char* label, double value, double minimum, double maximum, double step, QString text, int width = 48)
{
    return Row { .id = id, .kind = K::slider, .label = localized(label), .value = value, .minimum = minimum, .maximum = maximum,
        .step = step, .valueText = std::move(text), .valueWidth = width };
}

Row toggle(const QString& id, const char* label, bool on) { return Row { .id = id, .kind = K::toggle, .label = localized(label), .checked = on }; }

// Lists the enum's cases in allCases order and keeps the position of the current one.
// setAppearanceChoice indexes the same list, so the number a picker sends back means the same
// case. A value that is not in the list leaves the choice at 0, the first option.
template <class E>
Row picker(const QString& id, const char* label, E value)
{
    Row row { .id = id, .kind = K::picker, .label = localized(label) };
    const auto cases = allCases<E>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Qualified so that it names the function that gives an enum case its text, not the row
        // helper called title above.
        row.options << palvo::title(cases[i]);
        if (cases[i] == value)
            row.choice = int(i);
    }
    return row;
}

// A null label is allowed and leaves the row unlabelled, as the indicator and window background
// images do beneath a heading or control that already names them.
Row imageRow(const QString& id, const char* label, const std::optional<QString>& path)
{
    Row row { .id = id, .kind = K::image, .label = label ? localized(label) : QString() };
    // Tests that a path is stored, not that it has any text. No path gives neither button nor
    // name, an empty one gives "Clear" alone, and "/a/b.png" gives "Clear" and "b.png".
    row.showsClear = path.has_value();
    if (path && !path->isEmpty())
        row.fileName = QFileInfo(*path).fileName();
    return row;
}

Row colorToggle(const QString& id, const char* label, bool on) { return Row { .id = id, .kind = K::colorToggle, .label = localized(label), .checked = on }; }
// A well has the same id as the switch above it, since both act on one setting. To find either
// row, the kind is needed along with the id.
Row colorWell(const QString& id, const char* label, const SymbolicColor& color, bool visible)
{
    return Row { .id = id, .kind = K::colorWell, .label = localized(label), .visible = visible, .color = concrete(color) };
}

// ---- Rows of each subsection ----

void generalRows(std::vector<Row>& rows, const Prefs& p)
{
    rows.push_back(header("glassHeader", "Glass"));
    rows.push_back(toggle("disablesGlassLook", "Disable Glass Look", p.disablesGlassLook()));
    rows.push_back(help("glassHelp", "Removes the main window's glossy gradient border and Liquid Glass material while keeping the existing blur and background tinting."));
    rows.push_back(header("resetHeader", "Reset Appearance"));
    rows.push_back(help("resetHelp", "Restores the appearance preferences (indicators, tile layout, window shape, window background, glass) to their defaults. App icons, behavior, widgets, launchpad, and window-management settings keep their current values."));
    // This id names no setting, and the write functions do nothing with it; the button leads to
    // the model's resetAppearance instead.
    rows.push_back(Row { .id = "reset", .kind = K::reset, .label = localized("Reset Appearance") });
}

void indicatorRows(std::vector<Row>& rows, const Prefs& p)
{
    using S = DockTileIndicatorShape;
    const S shape = p.activeIndicatorShape();
    // Only these three shapes take a colour. The image shape shows the image row instead, and any
    // further shape shows neither.
    const bool drawn = shape == S::dot || shape == S::pill || shape == S::underline;
    // The stored colour is tested because the effective one has a value in both cases and could
    // not tell whether the switch is on.
    const bool colorStored = p.activeIndicatorColor().has_value();

    rows.push_back(header("indicatorHeader", "Activity Indicator"));
    rows.push_back(picker("activeIndicatorShape", "Active Indicator Shape", shape));
    Row image = imageRow("activeIndicatorImagePath", nullptr, p.activeIndicatorImagePath());
    image.visible = shape == S::image;
    rows.push_back(image);
    Row colorSwitch = colorToggle("activeIndicatorColor", "Use Custom Indicator Color", colorStored);
    colorSwitch.visible = drawn;
    rows.push_back(colorSwitch);
    // Both conditions count. With a dot and a stored colour the well shows; after a change to the
    // image shape it hides, although the colour is still stored and returns with the dot.
    rows.push_back(colorWell("activeIndicatorColor", "Indicator Color", p.effectiveActiveIndicatorColor(), drawn && colorStored));
    rows.push_back(help("indicatorShapeHelp", "Choose whether running apps use no marker, the classic dot, a pill, or a custom image."));
    rows.push_back(slider("activeIndicatorOffset", "Inward Offset", p.activeIndicatorOffset(), -20, 20, 1, appearancePointsText(p.activeIndicatorOffset()), 64));
    rows.push_back(help("indicatorOffsetHelp", "Shifts the indicator further from or closer to the screen edge."));
    // Two decimals make each step of 0.05 readable: 0.5 shows as "0.50x" and the next step as
    // "0.55x".
    rows.push_back(slider("activeIndicatorScale", "Size", p.activeIndicatorScale(), 0.5, 2.0, 0.05, fixed(p.activeIndicatorScale(), 2) + u'x', 64));
    rows.push_back(help("indicatorSizeHelp", "Scales the indicator's rendered size."));

    rows.push_back(header("dividersHeader", "Dividers"));
    rows.push_back(title("dividerImageTitle", "Custom Divider Image"));
    rows.push_back(imageRow("dividerImagePath", "Center", p.dividerImagePath()));
    rows.push_back(imageRow("leftDividerImagePath", "Left Side", p.leftDividerImagePath()));
    rows.push_back(toggle("mirrorsLeftDividerOnRight", "Mirror Left Side", p.mirrorsLeftDividerOnRight()));
    Row right = imageRow("rightDividerImagePath", "Right Side", p.rightDividerImagePath());
    // Mirroring only hides this row. A right-hand path stored earlier is left in the settings and
    // shows again once mirroring is off.
    right.visible = !p.mirrorsLeftDividerOnRight();
    rows.push_back(right);
    rows.push_back(help("dividerImageHelp", "Use a custom image for dividers. The center image applies to dividers near the middle of the dock; the left and right overrides target dividers near each end. Mirror reuses the left image flipped on the right side. In vertical docks the image is rotated 90° to follow the dock's axis."));
    rows.push_back(slider("dividerPaddingFraction", "Padding", p.dividerPaddingFraction(), 0, 0.5, 0.01, appearancePercentText(p.dividerPaddingFraction()), 64));
    rows.push_back(help("dividerPaddingHelp", "Controls how much each divider is inset along its short axis, as a fraction of the tile size."));
    rows.push_back(slider("dividerOffset", "Vertical Offset", p.dividerOffset(), -20, 20, 1, appearancePointsText(p.dividerOffset()), 64));
    rows.push_back(help("dividerOffsetHelp", "Shifts dividers along the tile's short axis. Positive values move them up in horizontal docks or right in vertical docks."));
    rows.push_back(slider("dividerImageScale", "Image Size", p.dividerImageScale(), 0.5, 2.0, 0.05, fixed(p.dividerImageScale(), 2) + u'x', 64));
    rows.push_back(help("dividerScaleHelp", "Scales custom divider images. Has no effect on the default line."));
    rows.push_back(slider("dividerOpacity", "Opacity", p.dividerOpacity(), 0, 1, 0.05, appearancePercentText(p.dividerOpacity()), 64));
    rows.push_back(help("dividerOpacityHelp", "Controls how visible dividers are. 100% is fully opaque; 0% hides them entirely."));
    // Unlike the indicator colour, this one can be absent even as an effective value, so its
    // presence drives both the switch and the well. The label colour merely fills the hidden well.
    const auto divider = p.effectiveDividerColor();
    rows.push_back(colorToggle("dividerColor", "Use Custom Divider Color", divider.has_value()));
    rows.push_back(colorWell("dividerColor", "Divider Color", divider.value_or(SymbolicColor::system(SystemColor::label)), divider.has_value()));
    rows.push_back(help("dividerColorHelp", "Replaces the default text-tracking color of the plain divider line. Has no effect on dividers that use a custom image."));
}

// Builds the same five rows for the hover and the active background. The word in `which` goes into
// the ids while `hover` selects the getters and texts, so the two must agree: "Hover" with true,
// "Active" with false.
void backgroundBlock(std::vector<Row>& rows, const Prefs& p, const char* which, bool hover)
{
    // "Hover" gives tileHoverBackground, and the suffixes added below complete keys such as
    // tileHoverBackgroundCornerRadius. They must match the keys of the write tables letter for
    // letter.
    const QString prefix = QStringLiteral("tile%1Background").arg(QLatin1String(which));
    const auto effective = hover ? p.effectiveTileHoverBackgroundColor() : p.effectiveTileActiveBackgroundColor();
    const auto image = hover ? p.effectiveTileHoverBackgroundImageURL() : p.effectiveTileActiveBackgroundImageURL();
    const auto& stored = hover ? p.tileHoverBackgroundColor() : p.tileActiveBackgroundColor();
    // Opacity and corner radius have something to act on only when a colour or an image is in
    // effect. With neither, their rows stay visible but disabled.
    const bool fill = effective.has_value() || image.has_value();
    // The same two fallbacks stand in colorBindings, where they supply the colour stored when the
    // switch goes on with none in effect. Change them together, or the well and the stored colour
    // will differ.
    const SymbolicColor fallback = SymbolicColor::system(hover ? SystemColor::white : SystemColor::controlAccent);

    rows.push_back(colorToggle(prefix + "Color", hover ? "Use Hover Background" : "Use Active Background", effective.has_value()));
    rows.push_back(colorWell(prefix + "Color", hover ? "Hover Background Color" : "Active Background Color", effective.value_or(fallback), stored.has_value()));
    rows.push_back(imageRow(prefix + "ImagePath", hover ? "Hover Background Image" : "Active Background Image",
        hover ? p.tileHoverBackgroundImagePath() : p.tileActiveBackgroundImagePath()));
    const double opacity = hover ? p.effectiveTileHoverBackgroundOpacity() : p.effectiveTileActiveBackgroundOpacity();
    Row opacityRow = slider(prefix + "Opacity", "Background Opacity", opacity, 0, 1, 0.05, appearancePercentText(opacity), 56);
    opacityRow.enabled = fill;
    rows.push_back(opacityRow);
    const double radius = hover ? p.effectiveTileHoverBackgroundCornerRadius() : p.effectiveTileActiveBackgroundCornerRadius();
    Row radiusRow = slider(prefix + "CornerRadius", "Background Corner Radius", radius, 0, 32, 1, appearancePointsText(radius), 56);
    radiusRow.enabled = fill;
    rows.push_back(radiusRow);
}

void tileLayoutRows(std::vector<Row>& rows, const Prefs& p, const DockSettingsService& dock)
{
    rows.push_back(picker("tileClipShape", "Tile Clip Shape", p.tileClipShape()));
    rows.push_back(help("tileClipShapeHelp", "Choose whether Palvo tile chrome keeps the current rounded corners or uses a full circle or capsule clip."));
    rows.push_back(slider("tileVerticalPadding", "Tile Vertical Padding", p.tileVerticalPadding(), 8, 32, 1, appearancePointsText(p.tileVerticalPadding())));
    rows.push_back(help("tileVerticalPaddingHelp", "Controls the top and bottom inset inside each dock tile."));
    rows.push_back(slider("tileSpacing", "Tile Spacing", p.tileSpacing(), 0, 16, 1, appearancePointsText(p.tileSpacing())));
    rows.push_back(help("tileSpacingHelp", "Controls the horizontal gap between adjacent dock tiles."));
    // Tile size belongs to the Dock settings, not to the preferences. It is kept in a local
    // because it also sets the lower end of the magnified size further down.
    const double tileSize = dock.tileSize();
    rows.push_back(slider("tileSize", "Tile Size", tileSize, 16, 128, 1, appearanceRoundedPointsText(tileSize)));
    rows.push_back(help("tileSizeHelp", "Controls the base width and height of each dock tile."));
    // The grip stands at the stored padding while the text gives the effective one, so the two can
    // differ when the effective getter adjusts the stored number.
    rows.push_back(slider("tileIconPadding", "Tile Icon Padding", p.tileIconPadding(), 0, 24, 1, appearancePointsText(p.effectiveTileIconPadding())));
    rows.push_back(help("tileIconPaddingHelp", "Shrinks the rendered icon inside each tile without changing the tile's layout box. Useful for Windows-style chunky tile slots."));

    rows.push_back(title("hoverTitle", "Tile Hover Effect"));
    backgroundBlock(rows, p, "Hover", true);
    const double hoverScale = p.effectiveTileHoverScale();
    rows.push_back(slider("tileHoverScale", "Hover Scale", hoverScale, 0.8, 1.4, 0.01, fixed(hoverScale, 2) + QChar(0x00D7), 56));
    const double hoverOpacity = p.effectiveTileHoverOpacity();
    rows.push_back(slider("tileHoverOpacity", "Hover Opacity", hoverOpacity, 0, 1, 0.05, appearancePercentText(hoverOpacity), 56));
    rows.push_back(help("hoverHelp", "Layered hover treatment: a background fill (color or image), plus optional scale and opacity multipliers applied to the icon while hovered."));

    rows.push_back(title("activeBackgroundTitle", "Active App Background"));
    backgroundBlock(rows, p, "Active", false);
    rows.push_back(help("activeBackgroundHelp", "Background fill drawn under every running app tile, independent of hover. Useful for taskbar-style \"highlighted active app\" looks."));

    const auto shadow = p.effectiveIconShadowColor();
    rows.push_back(colorToggle("iconShadowColor", "Use Icon Shadow", shadow.has_value()));
    rows.push_back(colorWell("iconShadowColor", "Shadow Color", shadow.value_or(SymbolicColor::system(SystemColor::black)), shadow.has_value()));
    // As with the icon padding, position comes from the stored value and text from the effective
    // one. One decimal is enough for the step of 0.5, so 2.5 reads "2.5 pt".
    Row shadowRadius = slider("iconShadowRadius", "Radius", p.iconShadowRadius(), 0, 32, 0.5, fixed(p.effectiveIconShadowRadius(), 1) + QStringLiteral(" pt"), 56);
    shadowRadius.visible = shadow.has_value();
    rows.push_back(shadowRadius);
    Row shadowOpacity = slider("iconShadowOpacity", "Opacity", p.iconShadowOpacity(), 0, 1, 0.05, appearancePercentText(p.effectiveIconShadowOpacity()), 56);
    shadowOpacity.visible = shadow.has_value();
    rows.push_back(shadowOpacity);
    rows.push_back(help("iconShadowHelp", "Adds a drop shadow behind every icon-bearing tile. Has no visible effect on spacers and dividers."));

    Row magnification = toggle("magnification", "Magnification", dock.magnification());
    magnification.alphaBadge = true;
    rows.push_back(magnification);
    // The lower end follows the tile size, so the slider cannot offer a magnified size smaller
    // than a tile. The upper end is 256 or the tile size if that is larger, which keeps the range
    // from inverting: a tile size of 300 gives 300 to 300.
    Row large = slider("largeSize", "Magnified Size", dock.largeSize(), tileSize, std::max(256.0, tileSize), 1, appearanceRoundedPointsText(dock.largeSize()));
    large.visible = dock.magnification();
    rows.push_back(large);
    rows.push_back(help("magnificationHelp", "Tiles near the pointer grow toward the magnified size and smoothly fall off with distance. Alpha: known issues with certain tile types and during reorder."));
}

// Makes a row whose check box decides between an own value and an inherited one. The slider stands
// at the stored value, else at the fallback, else at 0. With 12 stored the row is checked and
// reads "12 pt"; with nothing stored and a fallback of 6 it is unchecked and reads "6 pt"; with
// neither it reads "inherited" or "0 pt", as inheritedWhenNone says.
Row overrideRow(const QString& id, const QString& label, const std::optional<double>& stored, std::optional<double> fallback,
    double maximum, bool inheritedWhenNone, int width)
{
    Row row { .id = id, .kind = K::override, .label = label, .checked = stored.has_value(), .maximum = maximum, .valueWidth = width };
    row.value = stored.value_or(fallback.value_or(0));
    // Locks the slider alone. The row as a whole stays enabled, since the check box must remain
    // usable for taking the value over.
    row.controlEnabled = stored.has_value();
    if (stored)
        row.valueText = appearancePointsText(*stored);
    else if (fallback)
        row.valueText = appearancePointsText(*fallback);
    else
        row.valueText = inheritedWhenNone ? localized("inherited") : appearancePointsText(0);
    return row;
}

void windowShapeRows(std::vector<Row>& rows, const Prefs& p, const DockSettingsService& dock)
{
    const bool circle = p.windowClipShape() == DockClipShape::circle;
    // One cap serves as the upper end of the uniform radius and of all four corner sliders, and it
    // moves with the tile padding and tile size.
    const double cap = appearanceRadiusCap(p, dock);

    rows.push_back(picker("windowClipShape", "Chrome Clip Shape", p.windowClipShape()));
    rows.push_back(help("windowClipShapeHelp", "Choose whether the dock chrome keeps the current rounded corners or uses a full circle or capsule clip."));
    const double radius = appearanceCappedCornerRadius(p, dock);
    Row radiusRow = slider("windowCornerRadius", "Window Corner Radius", radius, 0, cap, 1, appearancePointsText(radius));
    // In circle mode the radius is not the user's to choose, so this row and the corner rows below
    // are disabled, while their stored values are left as they are.
    radiusRow.enabled = !circle;
    rows.push_back(radiusRow);
    rows.push_back(circle ? help("windowCornerRadiusHelp", "Circle mode uses the maximum radius automatically, so square chrome becomes circular and wider chrome becomes a capsule.")
                          : help("windowCornerRadiusHelp", "Controls the roundness of the main dock window and its border, up to a full capsule."));

    rows.push_back(title("cornersTitle", "Per-Corner Radii"));
    // Ties each corner's id to its stored setting and its effective getter through member
    // pointers, so one loop can build all the rows. A new entry also needs its id in
    // optionalDoubles and overrideFallback, or its controls would have nothing to write.
    const struct {
        const char* id;
        const char* label;
        const Setting<std::optional<double>> Prefs::* setting;
        double (Prefs::*effective)() const;
    } corners[] = {
        { "windowCornerRadiusTopLeading", "Top Leading", &Prefs::windowCornerRadiusTopLeading, &Prefs::effectiveWindowCornerRadiusTopLeading },
        { "windowCornerRadiusTopTrailing", "Top Trailing", &Prefs::windowCornerRadiusTopTrailing, &Prefs::effectiveWindowCornerRadiusTopTrailing },
        { "windowCornerRadiusBottomLeading", "Bottom Leading", &Prefs::windowCornerRadiusBottomLeading, &Prefs::effectiveWindowCornerRadiusBottomLeading },
        { "windowCornerRadiusBottomTrailing", "Bottom Trailing", &Prefs::windowCornerRadiusBottomTrailing, &Prefs::effectiveWindowCornerRadiusBottomTrailing },
    };
    for (const auto& corner : corners) {
        const double effective = (p.*corner.effective)();
        // The effective radius is passed as the fallback, so an unset corner's slider stands at
        // the radius in effect. Because that fallback is always present, the text for a missing
        // value is never reached here.
        Row row = overrideRow(corner.id, QString::fromLatin1(corner.label), (p.*corner.setting)(), effective, cap, false, 48);
        // Replaces the text overrideRow chose, which quotes the stored number when there is one.
        // The slider still stands at the stored number, so the two can differ if the effective
        // radius does.
        row.valueText = appearancePointsText(effective);
        row.enabled = !circle;
        rows.push_back(row);
    }
    rows.push_back(help("cornersHelp", "Each corner that's set overrides only itself; unset corners inherit the uniform radius above. Use this to flatten only the screen-facing edge (taskbar look)."));

    rows.push_back(title("insetsTitle", "Per-Edge Content Insets"));
    // The insets are plain numbers with no unset state, so they need neither a check box nor an
    // effective getter, and ordinary sliders will do.
    const struct {
        const char* id;
        const char* label;
        const Setting<double> Prefs::* setting;
    } insets[] = {
        { "windowContentInsetTop", "Top", &Prefs::windowContentInsetTop },
        { "windowContentInsetLeading", "Leading", &Prefs::windowContentInsetLeading },
        { "windowContentInsetBottom", "Bottom", &Prefs::windowContentInsetBottom },
        { "windowContentInsetTrailing", "Trailing", &Prefs::windowContentInsetTrailing },
    };
    for (const auto& inset : insets) {
        const double value = (p.*inset.setting)();
        Row row = slider(inset.id, "", value, 0, 16, 1, appearancePointsText(value));
        row.label = QString::fromLatin1(inset.label);
        rows.push_back(row);
    }
    rows.push_back(help("insetsHelp", "Padding between the dock panel and the chrome view, per edge. Full-axis mode forces these to 0 regardless."));

    // The effective border colour decides the switch, the well and the width row together, so the
    // width can only be seen while a border colour is in effect.
    const auto border = p.effectiveWindowBorderColor();
    rows.push_back(colorToggle("windowBorderColor", "Use Custom Border", border.has_value()));
    rows.push_back(colorWell("windowBorderColor", "Border Color", border.value_or(SymbolicColor::system(SystemColor::label)), border.has_value()));
    Row width = slider("windowBorderWidth", "Border Width", p.windowBorderWidth(), 0, 8, 0.5, fixed(p.effectiveWindowBorderWidth(), 1) + QStringLiteral(" pt"), 56);
    width.visible = border.has_value();
    rows.push_back(width);
    rows.push_back(help("borderHelp", "Override the chrome outline with a solid color. When off, Palvo uses its default glass stroke (or no stroke when Glass is disabled)."));
}

void windowBackgroundRows(std::vector<Row>& rows, const Prefs& p)
{
    // Asks for the image in effect, not for the stored path, because the tint gives way only to an
    // image that is really used. The three tint rows below are disabled on this condition.
    const bool hasImage = p.effectiveWindowBackgroundImageURL().has_value();
    rows.push_back(title("backgroundImageTitle", "Window Background Image"));
    rows.push_back(imageRow("windowBackgroundImagePath", nullptr, p.windowBackgroundImagePath()));
    rows.push_back(help("backgroundImageHelp", "Use an image with aspect fill behind the dock tiles. When set, it replaces the material tint and opacity until cleared."));
    Row mode = picker("windowBackgroundImageMode", "Background Image Mode", p.windowBackgroundImageMode());
    // Here the stored path decides, so the mode can be set as soon as a path is stored, whether or
    // not it yields an effective image.
    mode.enabled = p.windowBackgroundImagePath().has_value();
    rows.push_back(mode);
    rows.push_back(help("backgroundModeHelp", "Sprite mode keeps the leading and trailing thirds of the image pinned and stretches the middle along the dock's axis."));

    // There is an effective tint even when none is stored, so only the stored colour can tell
    // whether the switch is on. The well then shows the effective tint.
    const bool tintStored = p.windowTintColor().has_value();
    Row tint = colorToggle("windowTintColor", "Use Custom Window Tint", tintStored);
    tint.enabled = !hasImage;
    rows.push_back(tint);
    Row well = colorWell("windowTintColor", "Window Tint", p.effectiveWindowTintColor(), tintStored);
    well.enabled = !hasImage;
    rows.push_back(well);
    rows.push_back(help("tintHelp", "Override the translucent tint behind the main dock window. Leave this off to keep following the system material color."));
    const double opacity = p.effectiveWindowTintOpacity();
    // This percentage is cut, while the other opacities are rounded: 0.999 reads "99%" here and
    // would read "100%" through appearancePercentText.
    Row opacityRow = slider("windowTintOpacity", "Window Tint Opacity", opacity, 0, 1, 0.01, appearanceTruncatedPercentText(opacity));
    opacityRow.enabled = !hasImage;
    rows.push_back(opacityRow);
    rows.push_back(help("tintOpacityHelp", "Controls how strongly the tint color is laid over the window blur."));
}

void widgetRows(std::vector<Row>& rows, const Prefs& p)
{
    // Each span's own padding and corner radius, as stored.
    struct SpanOverrides {
        TileSpan span;
        Setting<std::optional<double>> Prefs::* contentPadding;
        Setting<std::optional<double>> Prefs::* cornerRadius;
    };
    // Built once, since it holds only member pointers and no values; the values are read through
    // `p` on each call. The order here is the order of the blocks in the pane.
    static const SpanOverrides spans[] = {
        { TileSpan::one, &Prefs::widget1xContentPadding, &Prefs::widget1xCornerRadius },
        { TileSpan::two, &Prefs::widget2xContentPadding, &Prefs::widget2xCornerRadius },
        { TileSpan::three, &Prefs::widget3xContentPadding, &Prefs::widget3xCornerRadius },
    };
    for (const SpanOverrides& overrides : spans) {
        const TileSpan span = overrides.span;
        const int n = rawValue(span);
        // The number becomes part of the ids, so span one must give widget1xContentPadding and
        // widget1xCornerRadius. The write tables spell these keys out, and overrideFallback builds
        // them by the same pattern.
        const QString prefix = QStringLiteral("widget%1x").arg(n);
        Row heading { .id = prefix + "Title", .kind = K::title, .label = QStringLiteral("%1x Widgets").arg(n) };
        rows.push_back(heading);
        const auto& padding = (p.*overrides.contentPadding)();
        // Both the stored and the effective padding are optional. If neither exists the slider
        // rests at 0 and the text says "inherited", so the 0 is not mistaken for a chosen value.
        rows.push_back(overrideRow(prefix + "ContentPadding", QStringLiteral("Content Padding"), padding, p.effectiveWidgetContentPadding(span), 32, true, 80));
        const auto& radius = (p.*overrides.cornerRadius)();
        rows.push_back(overrideRow(prefix + "CornerRadius", QStringLiteral("Corner Radius"), radius, p.effectiveWidgetCornerRadius(span), 32, true, 80));
    }
    rows.push_back(help("widgetsHelp", "Each rendering size can opt into its own content padding and corner radius. Unset values inherit the tile-chrome defaults, useful for letting wide widgets bleed edge-to-edge while keeping the 1x form rounded."));
}

} // namespace

// Returns a fresh list on each call. The position of a row in it is the row number the pane works
// with, so adding or moving a row shifts those after it.
std::vector<AppearanceRow> appearanceRows(AppearanceSubsection subsection, const PalvoPreferences& prefs, const DockSettingsService& dock)
{
    std::vector<Row> rows;
    switch (subsection) {
    case AppearanceSubsection::general: generalRows(rows, prefs); break;
    case AppearanceSubsection::indicators: indicatorRows(rows, prefs); break;
    case AppearanceSubsection::tileLayout: tileLayoutRows(rows, prefs, dock); break;
    case AppearanceSubsection::windowShape: windowShapeRows(rows, prefs, dock); break;
    case AppearanceSubsection::windowBackground: windowBackgroundRows(rows, prefs); break;
    case AppearanceSubsection::widgets: widgetRows(rows, prefs); break;
    }
    return rows;
}

QString appearancePercentText(double fraction)
{
    // Rounding comes first, so wholeNumber has no fraction left to cut and serves only as the
    // range check. A NaN passes through the rounding and ends as a dash; -0.001 becomes a negative
    // zero, which the integer turns into "0%".
    const double scaled = std::round(fraction * 100);
    const auto whole = wholeNumber(scaled);
    return whole ? QString::number(*whole) + u'%' : dash();
}

QString appearancePointsText(double points)
{
    // The cut toward zero happens inside wholeNumber. A value of 0.9 reads "0 pt", and so does
    // -0.9, because an integer zero has no sign.
    const auto whole = wholeNumber(points);
    return whole ? QString::number(*whole) + QStringLiteral(" pt") : dash();
}

QString appearanceRoundedPointsText(double points)
{
    const auto whole = wholeNumber(std::round(points));
    return whole ? QString::number(*whole) + QStringLiteral(" pt") : dash();
}

QString appearanceTruncatedPercentText(double fraction)
{
    // A hair above the product, so 0.29 (28.999… in binary) still reads 29%.
    const double scaled = fraction * 100;
    // The nudge goes away from zero on either side, so -0.29 reads "-29%" just as 0.29 reads
    // "29%". It is far too small to carry a real fraction over: 35.5 still cuts to 35.
    const auto whole = wholeNumber(scaled + (scaled >= 0 ? 1e-9 : -1e-9));
    return whole ? QString::number(*whole) + u'%' : dash();
}

double appearanceRadiusCap(const PalvoPreferences& prefs, const DockSettingsService& dock)
{
    // The padding counts twice, once for each side of the tile. With a padding of 8 and a tile
    // size of 48 the thickness is 64 and the cap 32. A sum that is not finite gives 0, so the
    // sliders get a usable range.
    const double cap = (prefs.tileVerticalPadding() * 2 + dock.effectiveTileSize()) * 0.5;
    return std::isfinite(cap) ? std::max(0.0, cap) : 0.0;
}

double appearanceCappedCornerRadius(const PalvoPreferences& prefs, const DockSettingsService& dock)
{
    // Caps only what is shown. With 40 stored and a cap of 32 the slider stands at 32, and the
    // stored 40 comes back into view if larger tiles raise the cap.
    return std::min(prefs.windowCornerRadius(), appearanceRadiusCap(prefs, dock));
}

std::optional<DockColor> appearanceDeviceRGB(const SymbolicColor& color)
{
    // The symbolic colour is fixed in the shade it has now, light or dark. Once the result is
    // stored it no longer follows the system.
    const QColor concreteColor = concrete(color).toRgb();
    if (!concreteColor.isValid())
        return std::nullopt;
    return DockColor { concreteColor.redF(), concreteColor.greenF(), concreteColor.blueF() };
}

} // namespace palvo
