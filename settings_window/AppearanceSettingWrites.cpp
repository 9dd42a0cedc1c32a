/*
 * Carries a change made in an appearance pane back to the settings, given the id of the row and
 * its new value. Lookup tables map each id to a member of the preferences, and one function per
 * type of control finds the entry and writes it; ids with special needs are handled before the
 * tables are asked. Preference writes pass through userWrite or userWriteOptional, which set the
 * value and then mark its key as overridden. Tile size, magnified size and magnification go to the
 * Dock settings instead. An id that a function does not know changes nothing.
 */
#include "settings_window/AppearanceSettingWrites.h"

#include "foundation/Localization.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/AppearanceRows.h"

#include <cmath>
#include <functional>
#include <map>

namespace palvo {

namespace {

using Prefs = PalvoPreferences;

// ---- Bindings by setting ----

struct ColorBinding {
    // A pointer to the member rather than to a value, so one shared table works with whichever
    // preferences object the caller passes.
    Setting<std::optional<DockColor>> Prefs::* setting;
    std::function<std::optional<SymbolicColor>(const Prefs&)> effective;
    SystemColor fallback;
    bool storedTested; // the switch is on exactly while a colour is stored
};

const std::map<QString, ColorBinding>& colorBindings()
{
    static const std::map<QString, ColorBinding> bindings {
        { "activeIndicatorColor", { &Prefs::activeIndicatorColor, [](const Prefs& p) { return std::optional(p.effectiveActiveIndicatorColor()); }, SystemColor::label, true } },
        { "windowTintColor", { &Prefs::windowTintColor, [](const Prefs& p) { return std::optional(p.effectiveWindowTintColor()); }, SystemColor::windowBackground, true } },
        { "dividerColor", { &Prefs::dividerColor, [](const Prefs& p) { return p.effectiveDividerColor(); }, SystemColor::label, false } },
        { "windowBorderColor", { &Prefs::windowBorderColor, [](const Prefs& p) { return p.effectiveWindowBorderColor(); }, SystemColor::label, false } },
        { "iconShadowColor", { &Prefs::iconShadowColor, [](const Prefs& p) { return p.effectiveIconShadowColor(); }, SystemColor::black, false } },
        { "tileHoverBackgroundColor", { &Prefs::tileHoverBackgroundColor, [](const Prefs& p) { return p.effectiveTileHoverBackgroundColor(); }, SystemColor::white, false } },
        { "tileActiveBackgroundColor", { &Prefs::tileActiveBackgroundColor, [](const Prefs& p) { return p.effectiveTileActiveBackgroundColor(); }, SystemColor::controlAccent, false } },
    };
    return bindings;
}

// Holds the plain numbers that are stored just as the slider sends them. The window tint opacity
// is absent because setAppearanceValue clamps it first, and the tile and magnified sizes because
// they belong to the Dock settings.
const std::map<QString, Setting<double> Prefs::*>& storedDoubles()
{
    static const std::map<QString, Setting<double> Prefs::*> bindings {
        { "activeIndicatorOffset", &Prefs::activeIndicatorOffset },
        { "activeIndicatorScale", &Prefs::activeIndicatorScale },
        { "dividerPaddingFraction", &Prefs::dividerPaddingFraction },
        { "dividerOffset", &Prefs::dividerOffset },
        { "dividerImageScale", &Prefs::dividerImageScale },
        { "dividerOpacity", &Prefs::dividerOpacity },
        { "tileVerticalPadding", &Prefs::tileVerticalPadding },
        { "tileSpacing", &Prefs::tileSpacing },
        { "tileIconPadding", &Prefs::tileIconPadding },
        { "iconShadowRadius", &Prefs::iconShadowRadius },
        { "iconShadowOpacity", &Prefs::iconShadowOpacity },
        { "windowCornerRadius", &Prefs::windowCornerRadius },
        { "windowContentInsetTop", &Prefs::windowContentInsetTop },
        { "windowContentInsetLeading", &Prefs::windowContentInsetLeading },
        { "windowContentInsetBottom", &Prefs::windowContentInsetBottom },
        { "windowContentInsetTrailing", &Prefs::windowContentInsetTrailing },
        { "windowBorderWidth", &Prefs::windowBorderWidth },
    };
    return bindings;
}

// Optional reals: the effective ones (read through their getter) and the override rows
// (read as stored, else the fallback the row captured when it was built).
const std::map<QString, Setting<std::optional<double>> Prefs::*>& optionalDoubles()
{
    static const std::map<QString, Setting<std::optional<double>> Prefs::*> bindings {
        { "tileHoverBackgroundOpacity", &Prefs::tileHoverBackgroundOpacity },
        { "tileHoverBackgroundCornerRadius", &Prefs::tileHoverBackgroundCornerRadius },
        { "tileHoverScale", &Prefs::tileHoverScale },
        { "tileHoverOpacity", &Prefs::tileHoverOpacity },
        { "tileActiveBackgroundOpacity", &Prefs::tileActiveBackgroundOpacity },
        { "tileActiveBackgroundCornerRadius", &Prefs::tileActiveBackgroundCornerRadius },
        { "windowCornerRadiusTopLeading", &Prefs::windowCornerRadiusTopLeading },
        { "windowCornerRadiusTopTrailing", &Prefs::windowCornerRadiusTopTrailing },
        { "windowCornerRadiusBottomLeading", &Prefs::windowCornerRadiusBottomLeading },
        { "windowCornerRadiusBottomTrailing", &Prefs::windowCornerRadiusBottomTrailing },
        { "widget1xContentPadding", &Prefs::widget1xContentPadding },
        { "widget1xCornerRadius", &Prefs::widget1xCornerRadius },
        { "widget2xContentPadding", &Prefs::widget2xContentPadding },
        { "widget2xCornerRadius", &Prefs::widget2xCornerRadius },
        { "widget3xContentPadding", &Prefs::widget3xContentPadding },
        { "widget3xCornerRadius", &Prefs::widget3xCornerRadius },
    };
    return bindings;
}

// The value an override row's switch stores when checked: the corner or widget value in
// effect, 0 when a widget span has none.
std::optional<double> overrideFallback(const Prefs& p, const QString& id)
{
    if (id == u"windowCornerRadiusTopLeading")
        return p.effectiveWindowCornerRadiusTopLeading();
    if (id == u"windowCornerRadiusTopTrailing")
        return p.effectiveWindowCornerRadiusTopTrailing();
    if (id == u"windowCornerRadiusBottomLeading")
        return p.effectiveWindowCornerRadiusBottomLeading();
    if (id == u"windowCornerRadiusBottomTrailing")
        return p.effectiveWindowCornerRadiusBottomTrailing();
    // Rebuilds the two ids of each span as widgetRows does, so a change to the pattern there has
    // to be made here too. Either getter may return none, which the caller turns into 0.
    for (TileSpan span : { TileSpan::one, TileSpan::two, TileSpan::three }) {
        const QString prefix = QStringLiteral("widget%1x").arg(rawValue(span));
        if (id == prefix + QStringLiteral("ContentPadding"))
            return p.effectiveWidgetContentPadding(span);
        if (id == prefix + QStringLiteral("CornerRadius"))
            return p.effectiveWidgetCornerRadius(span);
    }
    return std::nullopt;
}

// A test by prefix, so it also accepts the uniform windowCornerRadius, which is no override row.
// That does no harm: the id is not in optionalDoubles, and the lookup that follows drops it.
bool isOverrideRow(const QString& id) { return id.startsWith(u"windowCornerRadius") || id.startsWith(u"widget"); }

const std::map<QString, Setting<std::optional<QString>> Prefs::*>& imagePaths()
{
    static const std::map<QString, Setting<std::optional<QString>> Prefs::*> bindings {
        { "activeIndicatorImagePath", &Prefs::activeIndicatorImagePath },
        { "dividerImagePath", &Prefs::dividerImagePath },
        { "leftDividerImagePath", &Prefs::leftDividerImagePath },
        { "rightDividerImagePath", &Prefs::rightDividerImagePath },
        { "tileHoverBackgroundImagePath", &Prefs::tileHoverBackgroundImagePath },
        { "tileActiveBackgroundImagePath", &Prefs::tileActiveBackgroundImagePath },
        { "windowBackgroundImagePath", &Prefs::windowBackgroundImagePath },
    };
    return bindings;
}

// The store marks a changed value; a value equal to the stored one changes nothing there,
// so the pane marks it itself: the user chose it, and it must win over a theme.
template <class T>
void userWrite(Prefs& prefs, Setting<T>& setting, T value)
{
    setting.set(value);
    prefs.markAppearanceKeyOverridden(setting.key());
}

// Works like userWrite for a setting that can be absent. Passing nullopt clears the setting, and
// this function then adds no mark of its own, since the user has given up a value and not chosen
// one.
template <class T>
void userWriteOptional(Prefs& prefs, Setting<std::optional<T>>& setting, std::optional<T> value)
{
    const bool present = value.has_value();
    setting.set(std::move(value));
    if (present)
        prefs.markAppearanceKeyOverridden(setting.key());
}
} // namespace

// What a switch does depends on the setting behind it: a plain bool is stored as it is, a colour
// or an override is filled in or cleared. The ids are tried in that order, and the first match
// ends the call.
void setAppearanceToggle(PalvoPreferences& prefs, DockSettingsService& dock, const QString& id, bool on)
{
    if (id == u"disablesGlassLook")
        return userWrite(prefs, prefs.disablesGlassLook, on);
    if (id == u"mirrorsLeftDividerOnRight")
        return userWrite(prefs, prefs.mirrorsLeftDividerOnRight, on);
    if (id == u"magnification") {
        // Saved and marked on every write, changed or not.
        dock.magnification.set(on);
        dock.save();
        prefs.markAppearanceKeyOverridden(QStringLiteral("palvo.dockSettings.magnification"));
        return;
    }
    if (const auto found = colorBindings().find(id); found != colorBindings().end()) {
        const ColorBinding& binding = found->second;
        auto& setting = prefs.*binding.setting;
        // Turning the switch off removes the stored colour altogether; it is not kept for the next
        // time the switch goes on.
        if (!on)
            return userWriteOptional<DockColor>(prefs, setting, std::nullopt);
        // A colour that is already stored is written again unchanged. The value stays the same,
        // but the write marks the key as the user's choice.
        if (binding.storedTested && setting().has_value())
            return userWriteOptional<DockColor>(prefs, setting, setting());
        // Switching on starts from the colour in effect, so the look does not jump. With no
        // divider colour in effect, the label colour is taken in its present light or dark shade.
        // If the colour cannot be made concrete, nullopt is written and the setting stays unset.
        const SymbolicColor source = binding.effective(prefs).value_or(SymbolicColor::system(binding.fallback));
        return userWriteOptional<DockColor>(prefs, setting, appearanceDeviceRGB(source));
    }
    if (isOverrideRow(id)) {
        // Checking the box stores the value now in effect: a corner that inherits 12 gets its own
        // 12 and then stops following the uniform radius. A widget span with nothing in effect
        // starts at 0. Unchecking clears the value, so the row inherits again.
        if (const auto found = optionalDoubles().find(id); found != optionalDoubles().end())
            userWriteOptional<double>(prefs, prefs.*found->second, on ? std::optional(overrideFallback(prefs, id).value_or(0)) : std::nullopt);
    }
}

void setAppearanceChoice(PalvoPreferences& prefs, const QString& id, int choice)
{
    // One generic lambda serves all the enums, each with its own list of cases. The choice is a
    // position in allCases order, as the picker built it; -1, or 3 in a list of three, is ignored
    // and leaves the setting alone.
    auto choose = [&]<class E>(Setting<E>& setting) {
        const auto cases = allCases<E>();
        if (choice >= 0 && choice < int(cases.size()))
            userWrite(prefs, setting, cases[std::size_t(choice)]);
    };
    if (id == u"activeIndicatorShape")
        choose(prefs.activeIndicatorShape);
    else if (id == u"tileClipShape")
        choose(prefs.tileClipShape);
    else if (id == u"windowClipShape")
        choose(prefs.windowClipShape);
    else if (id == u"windowBackgroundImageMode")
        choose(prefs.windowBackgroundImageMode);
}

void setAppearanceValue(PalvoPreferences& prefs, DockSettingsService& dock, const QString& id, double value)
{
    // Keeps NaN and the infinities out of both stores. No later step checks for them, and
    // std::clamp would let a NaN through.
    if (!std::isfinite(value))
        return;
    // The two sizes are handed to the Dock settings, so no preference is written or marked here
    // for them.
    if (id == u"tileSize")
        return dock.applyUserTileSize(value);
    if (id == u"largeSize")
        return dock.applyUserLargeSize(value);
    // The only value limited here: 1.2 is stored as 1. The others are stored as given, so their
    // limits rest on the slider ranges and on whatever the setting itself applies.
    if (id == u"windowTintOpacity")
        return userWrite(prefs, prefs.windowTintOpacity, std::clamp(value, 0.0, 1.0));
    if (const auto found = storedDoubles().find(id); found != storedDoubles().end())
        return userWrite(prefs, prefs.*found->second, value);
    if (const auto found = optionalDoubles().find(id); found != optionalDoubles().end())
        return userWriteOptional<double>(prefs, prefs.*found->second, value);
}

void setAppearanceColor(PalvoPreferences& prefs, const QString& id, const QColor& color)
{
    const auto found = colorBindings().find(id);
    if (found == colorBindings().end() || !color.isValid())
        return;
    // Colours picked in another model, such as HSV, are converted first. Only red, green and blue
    // are kept, as fractions from 0 to 1, so a chosen transparency is lost.
    const QColor rgb = color.toRgb();
    userWriteOptional<DockColor>(prefs, prefs.*found->second.setting, DockColor { rgb.redF(), rgb.greenF(), rgb.blueF() });
}

// Serves both choosing and clearing. No path and an empty path both remove the setting, so this
// function never stores an empty path.
void setAppearanceImage(PalvoPreferences& prefs, const QString& id, const std::optional<QString>& path)
{
    if (const auto found = imagePaths().find(id); found != imagePaths().end())
        userWriteOptional<QString>(prefs, prefs.*found->second, path && !path->isEmpty() ? path : std::nullopt);
}

AppearanceResetConfirmation appearanceResetConfirmation()
{
    // The texts fill the struct by position: the question, the explanation, the confirming button
    // and the cancelling one. They are looked up on each call, not cached.
    return {
        localized("Reset appearance settings?"),
        localized("Indicators, tile layout, window shape, window background, and the glass toggle will return to their defaults. App icons, behavior, widgets, and other settings are unaffected. This cannot be undone."),
        localized("Reset Appearance"),
        localized("Cancel"),
    };
}

} // namespace palvo
