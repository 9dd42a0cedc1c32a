// The theme-aware values of the settings store.
#include "settings_store/PalvoPreferences.h"

#include "themes/ThemeManager.h"

namespace palvo {

namespace {

using Manifest = ThemeManifest;

// The sections of the active manifest; null when the theme (or a section on the way) is absent.
const ThemeTile* tileOf(const Manifest& m) { return m.appearance.tile ? &*m.appearance.tile : nullptr; }
// Each nested look-up goes through its parent's function, so a missing tile section gives null
// here instead of dereferencing an empty value. The result points into the manifest that was
// passed in and is valid only while that manifest lives.
const ThemeTileHover* hoverOf(const Manifest& m)
{
    const ThemeTile* tile = tileOf(m);
    return tile && tile->hover ? &*tile->hover : nullptr;
}
const ThemeTileActive* activeOf(const Manifest& m)
{
    const ThemeTile* tile = tileOf(m);
    return tile && tile->active ? &*tile->active : nullptr;
}
const ThemeWindow* windowOf(const Manifest& m) { return m.appearance.window ? &*m.appearance.window : nullptr; }
const ThemeCornerValues* cornersOf(const Manifest& m)
{
    const ThemeWindow* window = windowOf(m);
    return window && window->cornerRadii ? &*window->cornerRadii : nullptr;
}
const ThemeEdgeValues* insetsOf(const Manifest& m)
{
    const ThemeWindow* window = windowOf(m);
    return window && window->contentInsets ? &*window->contentInsets : nullptr;
}
const ThemeIndicators* indicatorsOf(const Manifest& m) { return m.appearance.indicators ? &*m.appearance.indicators : nullptr; }
const ThemeDivider* dividerOf(const Manifest& m)
{
    const ThemeIndicators* indicators = indicatorsOf(m);
    return indicators && indicators->divider ? &*indicators->divider : nullptr;
}
const ThemeShadow* shadowOf(const Manifest& m) { return m.appearance.iconShadow ? &*m.appearance.iconShadow : nullptr; }
const ThemeBehavior* behaviorOf(const Manifest& m) { return m.behavior ? &*m.behavior : nullptr; }

// One field of a section, absent when the section is.
template <class Section, class Field>
std::optional<Field> field(const Section* section, std::optional<Field> Section::*member)
{
    // The optional is returned by value, so it stays usable after the manifest is released. An
    // absent section and an empty field look the same to the caller, and both send the rule on to
    // its next source.
    return section ? section->*member : std::nullopt;
}

// A theme text counts only when it is exactly one of the case's raw texts.
template <class E>
std::optional<E> choice(const std::optional<QString>& text)
{
    // A text that matches no case is treated like a missing one, so a misspelt theme value leads
    // formA back to the stored setting.
    return text ? enumFromRawValue<E>(*text) : std::nullopt;
}

// A colour that is present but cannot be resolved ends as nullopt too, so callers handle it like a
// colour the theme never gave.
std::optional<SymbolicColor> resolved(const std::optional<ThemeColor>& color) { return color ? color->resolved() : std::nullopt; }

// The same bounds as the table's rules: a NaN ends at the lower bound.
double floorAt(double lower, double v) { return v >= lower ? v : lower; }
double unitInterval(double v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

} // namespace

// ---- The two forms of the rule ----

namespace {

// The getters build this as a temporary around themselves; it holds only a reference, so it must
// not outlive the preferences. Form A ends in a value because the setting has one, while form B
// can end empty and leaves the fallback to the getter. In each form the user's value goes before
// the theme's only when its key is marked as overridden.
struct Rule {
    const PalvoPreferences& prefs;

    // The pointer shares ownership, so a method that keeps it in a local holds the manifest alive
    // while it reads from it. It is null when no theme is active, hence the test before each use.
    std::shared_ptr<const ThemeManifest> theme() const { return ThemeManager::shared().activeTheme(); }
    bool marked(const QString& key) const { return prefs.isAppearanceKeyOverridden(key); }

    // Form A: the marked user value, else the theme's usable value, else the stored value.
    template <class T, class ThemeField>
    T formA(const Setting<T>& setting, ThemeField themeField) const
    {
        // With a stored spacing of 8 and a theme spacing of 4, the result is 4 while the key is
        // unmarked and 8 once it is marked. If the theme gives nothing, it is 8 either way.
        // Nothing is clamped here, so getters that need bounds apply them to the result.
        if (!marked(setting.key()))
            if (const auto manifest = theme())
                if (std::optional<T> value = themeField(*manifest))
                    return *value;
        return setting();
    }

    // Form B for optional reals.
    template <class ThemeField, class Clamp>
    std::optional<double> formB(const Setting<std::optional<double>>& setting, ThemeField themeField, Clamp clamp) const
    {
        // A marked key with an empty stored value does not end the search but goes on to the
        // theme. The reverse differs from form A: a stored value whose key is unmarked is ignored
        // even when no theme is active, and the result is nullopt. The clamp runs on whichever
        // source is used, so with unitInterval a theme's 1.4 gives 1.
        if (marked(setting.key()))
            if (const auto& stored = setting())
                return clamp(*stored);
        if (const auto manifest = theme())
            if (std::optional<double> value = themeField(*manifest))
                return clamp(*value);
        return std::nullopt;
    }

    // Form B for colours: the user's colour as opaque device RGB, else the theme's
    // colour when it resolves.
    template <class ThemeField>
    std::optional<SymbolicColor> formBColor(const Setting<std::optional<DockColor>>& setting, ThemeField themeField) const
    {
        // Once the user's colour is passed over, a theme colour that does not resolve gives
        // nullopt; the stored colour is not tried again.
        if (marked(setting.key()))
            if (const auto& stored = setting())
                return SymbolicColor::fromDockColor(*stored);
        if (const auto manifest = theme())
            return resolved(themeField(*manifest));
        return std::nullopt;
    }

    // Form B for images: the user's file when it exists, else the theme's image resolved
    // inside the theme's folder.
    template <class ThemeField>
    std::optional<QUrl> formBImage(const Setting<std::optional<QString>>& setting, ThemeField themeField) const
    {
        // A marked path whose file is gone falls through to the theme's image, so a moved or
        // deleted file does not hide an image the theme can supply. The theme's optional is handed
        // to assetURL as it is, which leaves the absent case to that call.
        if (marked(setting.key()))
            if (const auto& stored = setting())
                if (auto url = existingFileURL(*stored))
                    return url;
        if (const auto manifest = theme())
            return ThemeManager::shared().assetURL(themeField(*manifest));
        return std::nullopt;
    }

    // A colour for a theme export: the user's components, else the theme's colour as written.
    template <class ThemeField>
    std::optional<ThemeColor> themeColor(const Setting<std::optional<DockColor>>& setting, ThemeField themeField) const
    {
        // Unlike formBColor, this never calls resolved(), so a theme colour that would not resolve
        // is still returned in its written form. A user's colour carries just its three
        // components, with the fourth member left empty.
        if (marked(setting.key()))
            if (const auto& stored = setting())
                return ThemeColor { stored->red, stored->green, stored->blue, std::nullopt };
        if (const auto manifest = theme())
            return themeField(*manifest);
        return std::nullopt;
    }
};

} // namespace

// The lambda captures nothing, so the expression may use `m` and names from namespace scope but no
// locals; getters that need `span` or `member` write their lambda out. A comma outside parentheses
// would split the expression into two macro arguments, which is why the commas here all sit inside
// calls.
#define PALVO_THEME(expression) [](const ThemeManifest& m) { return expression; }

// ---- Behaviour ----

DockWindowAxisSizing PalvoPreferences::effectiveWindowAxisSizing() const
{
    return Rule { *this }.formA(windowAxisSizing, PALVO_THEME(choice<DockWindowAxisSizing>(field(behaviorOf(m), &ThemeBehavior::windowAxisSizing))));
}

bool PalvoPreferences::effectiveShowsActivePinnedSeparator() const
{
    return Rule { *this }.formA(showsActivePinnedSeparator, PALVO_THEME(field(behaviorOf(m), &ThemeBehavior::showsActivePinnedSeparator)));
}

// ---- Tiles and widgets ----

double PalvoPreferences::effectiveTileVerticalPadding() const
{
    return Rule { *this }.formA(tileVerticalPadding, PALVO_THEME(field(tileOf(m), &ThemeTile::verticalPadding)));
}

double PalvoPreferences::effectiveTileSpacing() const
{
    return Rule { *this }.formA(tileSpacing, PALVO_THEME(field(tileOf(m), &ThemeTile::spacing)));
}

DockClipShape PalvoPreferences::effectiveTileClipShape() const
{
    return Rule { *this }.formA(tileClipShape, PALVO_THEME(choice<DockClipShape>(field(tileOf(m), &ThemeTile::clipShape))));
}

double PalvoPreferences::effectiveTileIconPadding() const
{
    // The floor is applied outside formA, so it covers the theme's value and the stored one alike:
    // -3 from either becomes 0.
    return floorAt(0, Rule { *this }.formA(tileIconPadding, PALVO_THEME(field(tileOf(m), &ThemeTile::iconPadding))));
}

double PalvoPreferences::effectiveTileHoverOpacity() const
{
    // The 1 stands in only when neither a marked user value nor a theme value exists. A given 0 is
    // a value and stays 0.
    return Rule { *this }.formB(tileHoverOpacity, PALVO_THEME(field(hoverOf(m), &ThemeTileHover::opacity)), unitInterval).value_or(1);
}

double PalvoPreferences::effectiveTileHoverScale() const
{
    // The lower bound keeps a zero or negative scale from reaching the caller: 0.02 becomes 0.1,
    // while 1.3 passes unchanged because there is no upper bound.
    const auto atLeastATenth = [](double v) { return floorAt(0.1, v); };
    return Rule { *this }.formB(tileHoverScale, PALVO_THEME(field(hoverOf(m), &ThemeTileHover::scale)), atLeastATenth).value_or(1);
}

std::optional<SymbolicColor> PalvoPreferences::effectiveTileHoverBackgroundColor() const
{
    // No default is filled in, so callers must handle nullopt, which means that neither the user
    // nor the theme gives a usable colour.
    return Rule { *this }.formBColor(tileHoverBackgroundColor, PALVO_THEME(field(hoverOf(m), &ThemeTileHover::backgroundColor)));
}

std::optional<QUrl> PalvoPreferences::effectiveTileHoverBackgroundImageURL() const
{
    return Rule { *this }.formBImage(tileHoverBackgroundImagePath, PALVO_THEME(field(hoverOf(m), &ThemeTileHover::backgroundImage)));
}

double PalvoPreferences::effectiveTileHoverBackgroundOpacity() const
{
    return Rule { *this }
        .formB(tileHoverBackgroundOpacity, PALVO_THEME(field(hoverOf(m), &ThemeTileHover::backgroundOpacity)), unitInterval)
        .value_or(1);
}

double PalvoPreferences::effectiveTileHoverBackgroundCornerRadius() const
{
    // Only the lower side is bounded: -4 becomes 0 and 12 stays 12.
    const auto nonNegative = [](double v) { return floorAt(0, v); };
    return Rule { *this }
        .formB(tileHoverBackgroundCornerRadius, PALVO_THEME(field(hoverOf(m), &ThemeTileHover::backgroundCornerRadius)), nonNegative)
        .value_or(0);
}

std::optional<SymbolicColor> PalvoPreferences::effectiveTileActiveBackgroundColor() const
{
    return Rule { *this }.formBColor(tileActiveBackgroundColor, PALVO_THEME(field(activeOf(m), &ThemeTileActive::backgroundColor)));
}

std::optional<QUrl> PalvoPreferences::effectiveTileActiveBackgroundImageURL() const
{
    return Rule { *this }.formBImage(tileActiveBackgroundImagePath, PALVO_THEME(field(activeOf(m), &ThemeTileActive::backgroundImage)));
}

double PalvoPreferences::effectiveTileActiveBackgroundOpacity() const
{
    // The hover and active values are looked up separately, each with its own setting and theme
    // section, so a change to one is not carried over to the other.
    return Rule { *this }
        .formB(tileActiveBackgroundOpacity, PALVO_THEME(field(activeOf(m), &ThemeTileActive::backgroundOpacity)), unitInterval)
        .value_or(1);
}

double PalvoPreferences::effectiveTileActiveBackgroundCornerRadius() const
{
    const auto nonNegative = [](double v) { return floorAt(0, v); };
    return Rule { *this }
        .formB(tileActiveBackgroundCornerRadius, PALVO_THEME(field(activeOf(m), &ThemeTileActive::backgroundCornerRadius)), nonNegative)
        .value_or(0);
}

namespace {
std::optional<ThemeWidgetSpan> widgetSpanOf(const ThemeManifest& m, TileSpan span)
{
    // Without a widgets section the answer is nullopt for each span, the same as for a span the
    // theme leaves out.
    if (!m.appearance.widgets)
        return std::nullopt;
    const ThemeWidgets& widgets = *m.appearance.widgets;
    switch (span) {
    case TileSpan::one: return widgets.oneX;
    case TileSpan::two: return widgets.twoX;
    case TileSpan::three: return widgets.threeX;
    case TileSpan::four: return widgets.fourX;
    }
    // Reached only by a value outside the four cases. The switch has no default label, so a
    // compiler that checks enum switches can point out a span that was added but not handled.
    return std::nullopt;
}
} // namespace

std::optional<ThemeWidgetSpan> PalvoPreferences::activeThemeWidgetSpan(TileSpan span) const
{
    // Only the theme is read here. The user's marks and stored values play no part, and the entry
    // comes back as written, without the floor at 0 that effectiveWidgetContentPadding and
    // effectiveWidgetCornerRadius apply.
    const auto manifest = ThemeManager::shared().activeTheme();
    return manifest ? widgetSpanOf(*manifest, span) : std::nullopt;
}

std::optional<double> PalvoPreferences::effectiveWidgetContentPadding(TileSpan span) const
{
    // The index `rawValue(span) - 1` relies on raw values from 1 to 4 in the order of this array:
    // a raw value of 3 picks index 2, the widget3x setting. A further span needs an entry here, in
    // effectiveWidgetCornerRadius and in widgetSpanOf, otherwise the index runs past the end.
    const Setting<std::optional<double>>* settings[] = { &widget1xContentPadding, &widget2xContentPadding,
        &widget3xContentPadding, &widget4xContentPadding };
    const auto nonNegative = [](double v) { return floorAt(0, v); };
    return Rule { *this }.formB(*settings[rawValue(span) - 1], [span](const ThemeManifest& m) {
        const auto entry = widgetSpanOf(m, span);
        // An entry that exists but sets no padding counts as no theme value, so the getter returns
        // nullopt and the caller has to supply its own padding.
        return entry ? entry->contentPadding : std::nullopt;
    }, nonNegative);
}

std::optional<double> PalvoPreferences::effectiveWidgetCornerRadius(TileSpan span) const
{
    // The order must match the raw values here as well; swapping two entries would silently give
    // one span the radius of another.
    const Setting<std::optional<double>>* settings[] = { &widget1xCornerRadius, &widget2xCornerRadius,
        &widget3xCornerRadius, &widget4xCornerRadius };
    const auto nonNegative = [](double v) { return floorAt(0, v); };
    return Rule { *this }.formB(*settings[rawValue(span) - 1], [span](const ThemeManifest& m) {
        const auto entry = widgetSpanOf(m, span);
        return entry ? entry->cornerRadius : std::nullopt;
    }, nonNegative);
}

// ---- Window chrome ----

double PalvoPreferences::effectiveWindowCornerRadius() const
{
    // The four corner getters fall back on this radius, so a change here reaches each corner that
    // has no value of its own.
    return Rule { *this }.formA(windowCornerRadius, PALVO_THEME(field(windowOf(m), &ThemeWindow::cornerRadius)));
}

namespace {
// A corner's own value (the user's, else the theme's) is at least 0; without one the
// corner inherits the effective uniform radius unchanged.
double cornerRadius(const PalvoPreferences& prefs, const Setting<std::optional<double>>& corner,
    std::optional<double> ThemeCornerValues::*member)
{
    // With a uniform radius of 12 and a theme that sets only topLeading to 4, that corner gets 4
    // and the other three get 12. The corner's own key is the one checked, so if the user then
    // overrides the uniform radius with 20, the top leading corner still gets the theme's 4 and
    // the others get 20.
    const auto own = Rule { prefs }.formB(corner, [member](const ThemeManifest& m) { return field(cornersOf(m), member); },
        [](double v) { return floorAt(0, v); });
    // The test is for presence, not for a non-zero value, so a corner set to 0 stays square
    // instead of inheriting the uniform radius.
    return own ? *own : prefs.effectiveWindowCornerRadius();
}
} // namespace

double PalvoPreferences::effectiveWindowCornerRadiusTopLeading() const
{
    return cornerRadius(*this, windowCornerRadiusTopLeading, &ThemeCornerValues::topLeading);
}
double PalvoPreferences::effectiveWindowCornerRadiusTopTrailing() const
{
    return cornerRadius(*this, windowCornerRadiusTopTrailing, &ThemeCornerValues::topTrailing);
}
double PalvoPreferences::effectiveWindowCornerRadiusBottomLeading() const
{
    return cornerRadius(*this, windowCornerRadiusBottomLeading, &ThemeCornerValues::bottomLeading);
}
double PalvoPreferences::effectiveWindowCornerRadiusBottomTrailing() const
{
    return cornerRadius(*this, windowCornerRadiusBottomTrailing, &ThemeCornerValues::bottomTrailing);
}

double PalvoPreferences::effectiveWindowContentInsetTop() const
{
    // The edges are resolved one by one. An edge the theme leaves out falls back to its own stored
    // inset, even when the theme sets the other three.
    return Rule { *this }.formA(windowContentInsetTop, PALVO_THEME(field(insetsOf(m), &ThemeEdgeValues::top)));
}
double PalvoPreferences::effectiveWindowContentInsetLeading() const
{
    return Rule { *this }.formA(windowContentInsetLeading, PALVO_THEME(field(insetsOf(m), &ThemeEdgeValues::leading)));
}
double PalvoPreferences::effectiveWindowContentInsetBottom() const
{
    return Rule { *this }.formA(windowContentInsetBottom, PALVO_THEME(field(insetsOf(m), &ThemeEdgeValues::bottom)));
}
double PalvoPreferences::effectiveWindowContentInsetTrailing() const
{
    return Rule { *this }.formA(windowContentInsetTrailing, PALVO_THEME(field(insetsOf(m), &ThemeEdgeValues::trailing)));
}

DockClipShape PalvoPreferences::effectiveWindowClipShape() const
{
    return Rule { *this }.formA(windowClipShape, PALVO_THEME(choice<DockClipShape>(field(windowOf(m), &ThemeWindow::clipShape))));
}

SymbolicColor PalvoPreferences::effectiveWindowTintColor() const
{
    if (auto color = Rule { *this }.formBColor(windowTintColor, PALVO_THEME(field(windowOf(m), &ThemeWindow::tintColor))))
        return *color;
    // Reached when there is no marked user colour and no theme colour that resolves, so the window
    // always has a tint to draw with.
    return SymbolicColor::blend(SymbolicColor::system(SystemColor::windowBackground), 0.18, SymbolicColor::system(SystemColor::black));
}

double PalvoPreferences::effectiveWindowTintOpacity() const
{
    // formA does not clamp, so the bounds go around its result and cover both sources: a theme's
    // 1.5 gives 1.
    return unitInterval(Rule { *this }.formA(windowTintOpacity, PALVO_THEME(field(windowOf(m), &ThemeWindow::tintOpacity))));
}

bool PalvoPreferences::effectiveDisablesGlassLook() const
{
    // This flag sits directly in the appearance part of the manifest and is itself optional, so it
    // needs neither a section look-up nor field().
    return Rule { *this }.formA(disablesGlassLook, PALVO_THEME(m.appearance.disablesGlassLook));
}

std::optional<SymbolicColor> PalvoPreferences::effectiveWindowBorderColor() const
{
    return Rule { *this }.formBColor(windowBorderColor, PALVO_THEME(field(windowOf(m), &ThemeWindow::borderColor)));
}

double PalvoPreferences::effectiveWindowBorderWidth() const
{
    return Rule { *this }.formA(windowBorderWidth, PALVO_THEME(field(windowOf(m), &ThemeWindow::borderWidth)));
}

std::optional<SymbolicColor> PalvoPreferences::effectiveIconShadowColor() const
{
    return Rule { *this }.formBColor(iconShadowColor, PALVO_THEME(field(shadowOf(m), &ThemeShadow::color)));
}

double PalvoPreferences::effectiveIconShadowRadius() const
{
    return Rule { *this }.formA(iconShadowRadius, PALVO_THEME(field(shadowOf(m), &ThemeShadow::radius)));
}

double PalvoPreferences::effectiveIconShadowOpacity() const
{
    // The bounds again go around formA, so a NaN from either source gives an opacity of 0.
    return unitInterval(Rule { *this }.formA(iconShadowOpacity, PALVO_THEME(field(shadowOf(m), &ThemeShadow::opacity))));
}

std::optional<QUrl> PalvoPreferences::effectiveWindowBackgroundImageURL() const
{
    return Rule { *this }.formBImage(windowBackgroundImagePath, PALVO_THEME(field(windowOf(m), &ThemeWindow::backgroundImage)));
}

DockBackgroundImageMode PalvoPreferences::effectiveWindowBackgroundImageMode() const
{
    // The mode is resolved apart from the image, so a user's own image can be shown with the
    // theme's mode as long as the mode's key is unmarked.
    return Rule { *this }.formA(windowBackgroundImageMode,
        PALVO_THEME(choice<DockBackgroundImageMode>(field(windowOf(m), &ThemeWindow::backgroundImageMode))));
}

// ---- Running indicator and dividers ----

DockTileIndicatorShape PalvoPreferences::effectiveActiveIndicatorShape() const
{
    return Rule { *this }.formA(activeIndicatorShape,
        PALVO_THEME(choice<DockTileIndicatorShape>(field(indicatorsOf(m), &ThemeIndicators::shape))));
}

std::optional<QUrl> PalvoPreferences::effectiveActiveIndicatorImageURL() const
{
    return Rule { *this }.formBImage(activeIndicatorImagePath, PALVO_THEME(field(indicatorsOf(m), &ThemeIndicators::image)));
}

SymbolicColor PalvoPreferences::effectiveActiveIndicatorColor() const
{
    if (auto color = Rule { *this }.formBColor(activeIndicatorColor, PALVO_THEME(field(indicatorsOf(m), &ThemeIndicators::color))))
        return *color;
    // This covers a theme colour that is present but does not resolve as well as one that is
    // absent.
    return SymbolicColor::system(SystemColor::label);
}

double PalvoPreferences::effectiveActiveIndicatorOffset() const
{
    return Rule { *this }.formA(activeIndicatorOffset, PALVO_THEME(field(indicatorsOf(m), &ThemeIndicators::offset)));
}

double PalvoPreferences::effectiveActiveIndicatorScale() const
{
    return Rule { *this }.formA(activeIndicatorScale, PALVO_THEME(field(indicatorsOf(m), &ThemeIndicators::scale)));
}

std::optional<QUrl> PalvoPreferences::effectiveDividerImageURL() const
{
    // The centre image is also the last resort for the left and right dividers, so a change to
    // this look-up affects all three slots.
    return Rule { *this }.formBImage(dividerImagePath, PALVO_THEME(field(dividerOf(m), &ThemeDivider::center)));
}

std::optional<QUrl> PalvoPreferences::effectiveLeftDividerImageURL() const
{
    if (auto url = Rule { *this }.formBImage(leftDividerImagePath, PALVO_THEME(field(dividerOf(m), &ThemeDivider::left))))
        return url;
    // The centre image is asked for only after both left sources came up empty. A theme's left
    // image therefore goes before a centre image chosen by the user.
    return effectiveDividerImageURL();
}

std::optional<QUrl> PalvoPreferences::effectiveRightDividerImageURL() const
{
    // Mirroring is checked first, so while it is on the right divider's own path and theme image
    // are not read. The result can still be the centre image, because the left look-up falls back
    // to it.
    if (effectiveMirrorsLeftDividerOnRight())
        return effectiveLeftDividerImageURL();
    if (auto url = Rule { *this }.formBImage(rightDividerImagePath, PALVO_THEME(field(dividerOf(m), &ThemeDivider::right))))
        return url;
    return effectiveDividerImageURL();
}

bool PalvoPreferences::effectiveMirrorsLeftDividerOnRight() const
{
    return Rule { *this }.formA(mirrorsLeftDividerOnRight, PALVO_THEME(field(dividerOf(m), &ThemeDivider::mirrorLeftOnRight)));
}

double PalvoPreferences::effectiveDividerPaddingFraction() const
{
    return Rule { *this }.formA(dividerPaddingFraction, PALVO_THEME(field(dividerOf(m), &ThemeDivider::paddingFraction)));
}

double PalvoPreferences::effectiveDividerImageScale() const
{
    return Rule { *this }.formA(dividerImageScale, PALVO_THEME(field(dividerOf(m), &ThemeDivider::imageScale)));
}

double PalvoPreferences::effectiveDividerOffset() const
{
    return Rule { *this }.formA(dividerOffset, PALVO_THEME(field(dividerOf(m), &ThemeDivider::offset)));
}

double PalvoPreferences::effectiveDividerOpacity() const
{
    return Rule { *this }.formA(dividerOpacity, PALVO_THEME(field(dividerOf(m), &ThemeDivider::opacity)));
}

std::optional<SymbolicColor> PalvoPreferences::effectiveDividerColor() const
{
    return Rule { *this }.formBColor(dividerColor, PALVO_THEME(field(dividerOf(m), &ThemeDivider::color)));
}

std::optional<PalvoPreferences::DividerImage> PalvoPreferences::dividerImage(DividerSlot slot) const
{
    std::optional<QUrl> url;
    bool mirrored = false;
    switch (slot) {
    case DividerSlot::left:
        url = effectiveLeftDividerImageURL();
        break;
    case DividerSlot::center:
        url = effectiveDividerImageURL();
        break;
    case DividerSlot::right:
        if (effectiveMirrorsLeftDividerOnRight()) {
            url = effectiveLeftDividerImageURL();
            // The flag is set only when there is an image to mirror. It is also set when the left
            // look-up fell back to the centre image, so the right slot then shows the centre image
            // mirrored, whereas with mirroring off the same image comes back unmirrored.
            mirrored = url.has_value();
        }
        // This serves the case without mirroring. With mirroring on, the call asks for the left
        // image once more and `mirrored` stays false.
        if (!url)
            url = effectiveRightDividerImageURL();
        break;
    }
    return url ? std::optional(DividerImage { *url, mirrored }) : std::nullopt;
}

// ---- Colours for a theme export ----

std::optional<ThemeColor> PalvoPreferences::effectiveWindowTintThemeColor() const
{
    // The blended default of effectiveWindowTintColor is not used here. The result is nullopt when
    // neither side gives a colour, so an export can tell a chosen tint from the fallback.
    return Rule { *this }.themeColor(windowTintColor, PALVO_THEME(field(windowOf(m), &ThemeWindow::tintColor)));
}
std::optional<ThemeColor> PalvoPreferences::effectiveActiveIndicatorThemeColor() const
{
    // As with the tint, the system label colour that the drawing side falls back to is left out.
    return Rule { *this }.themeColor(activeIndicatorColor, PALVO_THEME(field(indicatorsOf(m), &ThemeIndicators::color)));
}
std::optional<ThemeColor> PalvoPreferences::effectiveWindowBorderThemeColor() const
{
    return Rule { *this }.themeColor(windowBorderColor, PALVO_THEME(field(windowOf(m), &ThemeWindow::borderColor)));
}
std::optional<ThemeColor> PalvoPreferences::effectiveIconShadowThemeColor() const
{
    return Rule { *this }.themeColor(iconShadowColor, PALVO_THEME(field(shadowOf(m), &ThemeShadow::color)));
}
std::optional<ThemeColor> PalvoPreferences::effectiveDividerThemeColor() const
{
    return Rule { *this }.themeColor(dividerColor, PALVO_THEME(field(dividerOf(m), &ThemeDivider::color)));
}

#undef PALVO_THEME

} // namespace palvo
