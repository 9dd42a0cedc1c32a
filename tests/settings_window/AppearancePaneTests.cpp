/*
 * Exercises the appearance settings pane from both ends. Most tests bring preferences, Dock
 * settings or a theme into some state, build the rows of a subsection and check what a row
 * reports: value, text, checked, visible, enabled. Writes go through the free functions behind the
 * controls and are read back from the stores or from newly built rows; the last test takes the
 * same path through the list model. Preferences, Dock settings and the theme manager are shared
 * singletons, so within a test each write stays in force for the lines after it. A key's override
 * mark is kept apart from its value and decides whether the user's value or the theme's takes
 * effect.
 */
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/AppearancePaneModel.h"
#include "settings_window/AppearanceRows.h"
#include "settings_window/AppearanceSettingWrites.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "themes/ThemeManager.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace palvo;

namespace {

using AppearanceSub = AppearanceSubsection;
using K = AppearanceRow::Kind;

// The helpers are static because they reach shared singletons; the fixture object itself owns
// nothing but the system doubles.
class AppearancePane : public ::testing::Test {
protected:
    // The doubles are installed before the themes directory is looked up and deleted, so theme
    // files left there by an earlier test cannot be picked up. Deleting a directory that does not
    // exist does no harm.
    void SetUp() override
    {
        // Held in a member so that the doubles last as long as the test body that relies on them.
        system = test::installSystemDoubles();
        QDir(ThemeManager::userThemesDirectory()).removeRecursively();
    }

    static PalvoPreferences& prefs() { return PalvoPreferences::shared(); }
    static DockSettingsService& dock() { return DockSettingsService::shared(); }
    // Finds a row by id and kind together, because an id can occur more than once:
    // "windowTintColor" names both a switch and a colour well. The rows are built anew on each
    // call and the match is returned as a copy, so a test must call this again after a write to
    // see its effect. A missing row records a failure but does not stop the test, which goes on
    // with a default row.
    static AppearanceRow row(AppearanceSub subsection, const char* id, K kind)
    {
        for (const AppearanceRow& r : appearanceRows(subsection, prefs(), dock()))
            if (r.id == QLatin1StringView(id) && r.kind == kind)
                return r;
        ADD_FAILURE() << "no row " << id;
        return {};
    }
    // Takes the full storage key, such as "palvo.windowTintColor", where the row helpers take the
    // bare id.
    static bool marked(const char* key) { return prefs().isAppearanceKeyOverridden(QLatin1StringView(key)); }
    // Both stores are passed because the id decides where the write lands: "magnification" belongs
    // to the Dock settings, "windowTintColor" to the preferences.
    static void toggle(const char* id, bool on) { setAppearanceToggle(prefs(), dock(), QLatin1StringView(id), on); }
    static void value(const char* id, double v) { setAppearanceValue(prefs(), dock(), QLatin1StringView(id), v); }

    test::SystemDoubles system;
};

// Pins the rounding rule of each formatter. appearancePercentText rounds, so 0.125 becomes 13%.
// appearancePointsText cuts toward zero, so -7.9 gives -7 where a floor would give -8. The rounded
// variant turns 47.5 into 48.
TEST_F(AppearancePane, ValueTextsFormatAsTheRowsSay)
{
    // The formatters share one signature, so std::function lets them sit in a single table.
    struct Case {
        std::function<QString(double)> format;
        double value;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The 0.29 case guards against binary rounding: 0.29 * 100 comes out just below 29, so a bare
    // truncation would print 28%. 0.355 and 0.999 show that the same formatter still does not
    // round up. NaN and 1e300 have no usable whole number and must give a dash.
    const Case cases[] = {
        { appearancePercentText, 0.125, "13%" },
        { appearancePercentText, 0.25, "25%" },
        { appearancePercentText, 1.5, "150%" },
        { appearancePercentText, 0, "0%" },
        { appearancePointsText, -7, "-7 pt" },
        { appearancePointsText, -7.9, "-7 pt" },
        { appearancePointsText, 2.9, "2 pt" },
        { appearancePointsText, 12.7, "12 pt" },
        { appearancePointsText, nan, "—" },
        { appearancePointsText, 1e300, "—" },
        { appearanceRoundedPointsText, 47.5, "48 pt" },
        { appearanceRoundedPointsText, 47.4, "47 pt" },
        { appearanceTruncatedPercentText, 0.355, "35%" },
        { appearanceTruncatedPercentText, 0.29, "29%" },
        { appearanceTruncatedPercentText, 0.999, "99%" },
    };
    // The expected texts hold characters outside ASCII, such as the dash, so they must be read as
    // UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// Checks that each slider row is wired to the right formatter, since neighbours differ: tileSize
// rounds 47.5 to 48 while tileVerticalPadding cuts 12.7 to 12, and dividerPaddingFraction rounds
// where windowTintOpacity cuts 0.355 to 35%.
TEST_F(AppearancePane, SlidersShowTheirFormattedValues)
{
    struct Case {
        AppearanceSub subsection;
        const char* id;
        std::function<void()> arrange;
        const char* expected;
    };
    // An empty arrange step reads the default value. dividerOpacity at 1.5 shows 150%, so the text
    // is not limited to the 0 to 100% range. The two scale suffixes differ on purpose in these
    // expectations: a plain letter x for indicators, a multiplication sign for tiles.
    const Case cases[] = {
        { AppearanceSub::indicators, "activeIndicatorOffset", [] { prefs().activeIndicatorOffset.set(-20); }, "-20 pt" },
        { AppearanceSub::indicators, "activeIndicatorScale", [] { prefs().activeIndicatorScale.set(2); }, "2.00x" },
        { AppearanceSub::indicators, "dividerPaddingFraction", [] { prefs().dividerPaddingFraction.set(0.125); }, "13%" },
        { AppearanceSub::indicators, "dividerImageScale", [] { prefs().dividerImageScale.set(0.55); }, "0.55x" },
        { AppearanceSub::indicators, "dividerOpacity", [] { prefs().dividerOpacity.set(1.5); }, "150%" },
        { AppearanceSub::tileLayout, "tileSize", [] { dock().tileSize.set(47.5); }, "48 pt" },
        { AppearanceSub::tileLayout, "tileVerticalPadding", [] { prefs().tileVerticalPadding.set(12.7); }, "12 pt" },
        { AppearanceSub::tileLayout, "tileHoverScale", [] { prefs().tileHoverScale.set(1.234); }, "1.23×" },
        { AppearanceSub::tileLayout, "tileHoverOpacity", [] {}, "100%" },
        { AppearanceSub::tileLayout, "tileHoverBackgroundCornerRadius", [] {}, "0 pt" },
        { AppearanceSub::windowBackground, "windowTintOpacity", [] { prefs().windowTintOpacity.set(0.355); }, "35%" },
    };
    // Nothing is reset between cases, so the settings pile up; this works because each case sets,
    // or leaves at its default, the one value its own row shows.
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(row(c.subsection, c.id, K::slider).valueText, QString::fromUtf8(c.expected)) << c.id;
    }
    // The shadow radius is read with a shadow colour in place. Unlike the other point values it
    // keeps a decimal, so 4.5 must not turn into 4 or 5.
    prefs().iconShadowColor.set(DockColor { 0, 0, 0 });
    prefs().iconShadowRadius.set(4.5);
    EXPECT_EQ(row(AppearanceSub::tileLayout, "iconShadowRadius", K::slider).valueText, QStringLiteral("4.5 pt"));
}

// The limit applies when the value is written: 1.3 is stored as 1.0 and -0.2 as 0.0, and the row
// then shows the stored number.
TEST_F(AppearancePane, TintOpacityWritesAreClampedToAFraction)
{
    const struct {
        double written;
        double stored;
    } cases[] = { { 1.3, 1.0 }, { -0.2, 0.0 }, { 0.4, 0.4 }, { 1.0, 1.0 } };
    for (const auto& c : cases) {
        value("windowTintOpacity", c.written);
        EXPECT_DOUBLE_EQ(prefs().windowTintOpacity(), c.stored) << c.written;
        EXPECT_DOUBLE_EQ(row(AppearanceSub::windowBackground, "windowTintOpacity", K::slider).value, c.stored);
    }
    // NaN passes through ordinary comparisons as false, so a simple clamp could let it into the
    // store. The setting must still read 1.0, the value the last case left there.
    value("windowTintOpacity", std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(prefs().windowTintOpacity(), 1.0);
}

// The cap equals half of the tile size plus the padding on both sides, and never drops below 0.
// For padding 8 and size 48 that is (48 + 16) / 2 = 32, so a stored 40 shows as 32. For padding 16
// and size 64 it is 48, and the same 40 shows in full.
TEST_F(AppearancePane, TheCornerRadiusIsShownCappedAndStoredUncapped)
{
    struct Case {
        double padding;
        double tileSize;
        double stored;
        double cap;
        double shown;
    };
    const Case cases[] = {
        { 8, 48, 40, 32, 32 },
        { 8, 48, 20, 32, 20 },
        { 16, 64, 40, 48, 40 },
        // A padding that outweighs the tile size leaves no negative range.
        { -40, 48, 10, 0, 0 },
    };
    for (const Case& c : cases) {
        // The cap depends on both padding and tile size, so all three values are set before the
        // row is built.
        prefs().tileVerticalPadding.set(c.padding);
        dock().tileSize.set(c.tileSize);
        prefs().windowCornerRadius.set(c.stored);
        const AppearanceRow radius = row(AppearanceSub::windowShape, "windowCornerRadius", K::slider);
        EXPECT_DOUBLE_EQ(radius.maximum, c.cap);
        EXPECT_DOUBLE_EQ(radius.value, c.shown);
        EXPECT_EQ(radius.valueText, appearancePointsText(c.shown));
        // Building the row must not write the capped number back. The user's 40 has to survive a
        // spell of small tiles and return when the tiles grow.
        EXPECT_DOUBLE_EQ(prefs().windowCornerRadius(), c.stored);
        // The per-corner override rows use the same upper limit as the main slider.
        EXPECT_DOUBLE_EQ(row(AppearanceSub::windowShape, "windowCornerRadiusTopLeading", K::override).maximum, c.cap);
    }
}

// This switch looks only at the user's stored colour. The theme supplies a tint, yet the switch
// reads off and the colour well stays hidden until the user turns it on.
TEST_F(AppearancePane, StoredTestedColourSwitchesFollowTheStoredColour)
{
    test::activateTheme(QStringLiteral("tinted"), R"({"window":{"tintColor":{"r":0.2,"g":0.4,"b":0.6}}})");
    EXPECT_FALSE(row(AppearanceSub::windowBackground, "windowTintColor", K::colorToggle).checked);
    EXPECT_FALSE(row(AppearanceSub::windowBackground, "windowTintColor", K::colorWell).visible);

    // Turning the switch on copies the theme's tint into the user's setting, so the colour does
    // not jump. The tolerance of 0.01 is wider than one step of an 8-bit channel, about 0.004.
    toggle("windowTintColor", true);
    ASSERT_TRUE(prefs().windowTintColor().has_value());
    EXPECT_NEAR(prefs().windowTintColor()->red, 0.2, 0.01);
    EXPECT_NEAR(prefs().windowTintColor()->blue, 0.6, 0.01);
    EXPECT_TRUE(marked("palvo.windowTintColor"));
    EXPECT_TRUE(row(AppearanceSub::windowBackground, "windowTintColor", K::colorWell).visible);

    // On again keeps the user's colour rather than taking the theme's.
    setAppearanceColor(prefs(), QStringLiteral("windowTintColor"), QColor(255, 0, 0, 10));
    toggle("windowTintColor", true);
    // Comparing with a colour built from three components shows that the alpha of 10 passed in
    // above is not kept.
    EXPECT_EQ(prefs().windowTintColor(), (DockColor { 1, 0, 0 }));

    // Off removes both the value and its mark, which hands the tint back to the theme. The corner
    // overrides behave differently and keep their mark when switched off.
    toggle("windowTintColor", false);
    EXPECT_FALSE(prefs().windowTintColor().has_value());
    EXPECT_FALSE(marked("palvo.windowTintColor"));
    EXPECT_FALSE(row(AppearanceSub::windowBackground, "windowTintColor", K::colorToggle).checked);
}

// Unlike the tint switch, these switches read on whenever some colour is in effect, whether it
// comes from the user or the theme.
TEST_F(AppearancePane, EffectiveTestedColourSwitchesFollowTheColourInEffect)
{
    // No colour anywhere: on stores the fallback.
    const struct {
        const char* id;
        AppearanceSub subsection;
        DockColor fallback;
    } fallbacks[] = {
        { "tileHoverBackgroundColor", AppearanceSub::tileLayout, { 1, 1, 1 } },
        { "iconShadowColor", AppearanceSub::tileLayout, { 0, 0, 0 } },
    };
    // No theme is active here, so the switch can go back to off once the stored colour is removed.
    for (const auto& c : fallbacks) {
        EXPECT_FALSE(row(c.subsection, c.id, K::colorToggle).checked) << c.id;
        toggle(c.id, true);
        EXPECT_TRUE(row(c.subsection, c.id, K::colorToggle).checked) << c.id;
        EXPECT_TRUE(marked(qPrintable(QStringLiteral("palvo.") + QLatin1StringView(c.id))));
        toggle(c.id, false);
        EXPECT_FALSE(row(c.subsection, c.id, K::colorToggle).checked) << c.id;
    }
    // Switched on once more to read the stored white itself, then off so that the theme part below
    // starts with no hover colour of the user's.
    toggle("tileHoverBackgroundColor", true);
    EXPECT_EQ(prefs().tileHoverBackgroundColor(), (DockColor { 1, 1, 1 }));
    toggle("tileHoverBackgroundColor", false);

    // A theme's border: the switch reads on, off stores none and it stays on.
    test::activateTheme(QStringLiteral("bordered"), R"({"window":{"borderColor":{"r":0,"g":0.5,"b":1}}})");
    // The width slider follows the colour in effect too, so a border that comes from the theme
    // alone is enough to show it.
    EXPECT_TRUE(row(AppearanceSub::windowShape, "windowBorderColor", K::colorToggle).checked);
    EXPECT_TRUE(row(AppearanceSub::windowShape, "windowBorderWidth", K::slider).visible);
    toggle("windowBorderColor", false);
    EXPECT_FALSE(prefs().windowBorderColor().has_value());
    EXPECT_TRUE(row(AppearanceSub::windowShape, "windowBorderColor", K::colorToggle).checked);
    // On takes the theme's colour as the user's.
    toggle("windowBorderColor", true);
    ASSERT_TRUE(prefs().windowBorderColor().has_value());
    EXPECT_NEAR(prefs().windowBorderColor()->green, 0.5, 0.01);
    EXPECT_TRUE(marked("palvo.windowBorderColor"));
}

// Combines the two rules: the hover switch follows the colour in effect, while its colour well
// needs a colour stored by the user. With the theme's red alone, the switch is on, the well is
// hidden and the opacity slider can be used.
TEST_F(AppearancePane, TheHoverWellShowsOnlyForTheUsersOwnColour)
{
    test::activateTheme(QStringLiteral("hover"), R"({"tile":{"hover":{"backgroundColor":{"r":1,"g":0,"b":0}}}})");
    EXPECT_TRUE(row(AppearanceSub::tileLayout, "tileHoverBackgroundColor", K::colorToggle).checked);
    EXPECT_FALSE(row(AppearanceSub::tileLayout, "tileHoverBackgroundColor", K::colorWell).visible);
    EXPECT_TRUE(row(AppearanceSub::tileLayout, "tileHoverBackgroundOpacity", K::slider).enabled);
    toggle("tileHoverBackgroundColor", false);
    EXPECT_TRUE(row(AppearanceSub::tileLayout, "tileHoverBackgroundColor", K::colorToggle).checked);

    // Without the theme there is neither a hover colour nor an image, so opacity and corner radius
    // have nothing to act on and grey out.
    ThemeManager::shared().deactivateTheme();
    EXPECT_FALSE(row(AppearanceSub::tileLayout, "tileHoverBackgroundOpacity", K::slider).enabled);
    EXPECT_FALSE(row(AppearanceSub::tileLayout, "tileHoverBackgroundCornerRadius", K::slider).enabled);
    setAppearanceImage(prefs(), QStringLiteral("tileHoverBackgroundImagePath"), test::temporaryPath(QStringLiteral("hover.png")));
    // The file is written and closed before the rows are read. Its single byte is not a decodable
    // picture, so enabling the sliders must not depend on loading the image.
    QFile image(test::temporaryPath(QStringLiteral("hover.png")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("x");
    image.close();
    EXPECT_TRUE(row(AppearanceSub::tileLayout, "tileHoverBackgroundOpacity", K::slider).enabled);
    const AppearanceRow chooser = row(AppearanceSub::tileLayout, "tileHoverBackgroundImagePath", K::image);
    EXPECT_TRUE(chooser.showsClear);
    EXPECT_EQ(chooser.fileName, QStringLiteral("hover.png"));
    // Passing no path clears the setting along with its mark. The sliders grey out again even
    // though the file is still on disk, since it is the setting that counts.
    setAppearanceImage(prefs(), QStringLiteral("tileHoverBackgroundImagePath"), std::nullopt);
    EXPECT_FALSE(marked("palvo.tileHoverBackgroundImagePath"));
    EXPECT_FALSE(row(AppearanceSub::tileLayout, "tileHoverBackgroundImagePath", K::image).showsClear);
    EXPECT_FALSE(row(AppearanceSub::tileLayout, "tileHoverBackgroundOpacity", K::slider).enabled);
}

// Covers a write that changes no stored number but still changes what is in effect.
TEST_F(AppearancePane, AUsersSliderChoiceWinsEvenWhenItEqualsTheHiddenStoredValue)
{
    prefs().tileHoverOpacity.set(0.8);
    prefs().dividerOpacity.set(0.4);
    // Clearing the marks leaves 0.8 and 0.4 stored but hidden, so the theme's 0.5 and 0.9 take
    // effect. This has to come after the two sets, or their marks could remain.
    prefs().clearAppearanceOverrides();
    test::activateTheme(QStringLiteral("faded"), R"({"tile":{"hover":{"opacity":0.5}},"indicators":{"divider":{"opacity":0.9}}})");
    EXPECT_DOUBLE_EQ(row(AppearanceSub::tileLayout, "tileHoverOpacity", K::slider).value, 0.5);

    // 0.8 is already the stored value. If the write were skipped as unchanged, the key would stay
    // unmarked and the theme's 0.5 would go on winning.
    value("tileHoverOpacity", 0.8);
    EXPECT_DOUBLE_EQ(prefs().effectiveTileHoverOpacity(), 0.8);
    EXPECT_DOUBLE_EQ(row(AppearanceSub::tileLayout, "tileHoverOpacity", K::slider).value, 0.8);

    value("dividerOpacity", 0.4);
    EXPECT_TRUE(marked("palvo.dividerOpacity"));
    EXPECT_DOUBLE_EQ(prefs().effectiveDividerOpacity(), 0.4);
}

// An unchecked override row previews the inherited value with its control greyed out. Checking it
// stores that same value, so nothing moves until the user edits it.
TEST_F(AppearancePane, OverrideRowsCaptureTheValueInEffect)
{
    prefs().windowCornerRadius.set(20);
    const AppearanceRow corner = row(AppearanceSub::windowShape, "windowCornerRadiusTopLeading", K::override);
    EXPECT_FALSE(corner.checked);
    EXPECT_FALSE(corner.controlEnabled);
    EXPECT_DOUBLE_EQ(corner.value, 20);
    EXPECT_EQ(corner.valueText, QStringLiteral("20 pt"));

    // The optional now holds 20, copied from the general corner radius; the later write of 6
    // changes this corner alone.
    toggle("windowCornerRadiusTopLeading", true);
    EXPECT_EQ(prefs().windowCornerRadiusTopLeading(), std::optional(20.0));
    value("windowCornerRadiusTopLeading", 6);
    EXPECT_EQ(row(AppearanceSub::windowShape, "windowCornerRadiusTopLeading", K::override).valueText, QStringLiteral("6 pt"));
    // Unchecking empties the optional but keeps the key marked, so having no override remains the
    // user's own choice.
    toggle("windowCornerRadiusTopLeading", false);
    EXPECT_FALSE(prefs().windowCornerRadiusTopLeading().has_value());
    EXPECT_TRUE(marked("palvo.windowCornerRadiusTopLeading"));

    // Widgets: nothing anywhere reads "inherited" and checking stores 0.
    const AppearanceRow widget = row(AppearanceSub::widgets, "widget2xCornerRadius", K::override);
    EXPECT_EQ(widget.valueText, QStringLiteral("inherited"));
    EXPECT_DOUBLE_EQ(widget.value, 0);
    // A stored 0 is not the same as no value, which is why the text changes from "inherited" to "0
    // pt" while the number stays 0.
    toggle("widget2xCornerRadius", true);
    EXPECT_EQ(prefs().widget2xCornerRadius(), std::optional(0.0));
    EXPECT_EQ(row(AppearanceSub::widgets, "widget2xCornerRadius", K::override).valueText, QStringLiteral("0 pt"));

    test::activateTheme(QStringLiteral("widgets"), R"({"widgets":{"threeX":{"contentPadding":9}}})");
    // The unchecked row already shows the theme's 9, and checking it then stores 9 instead of the
    // 0 used when nothing is inherited.
    EXPECT_EQ(row(AppearanceSub::widgets, "widget3xContentPadding", K::override).valueText, QStringLiteral("9 pt"));
    toggle("widget3xContentPadding", true);
    EXPECT_EQ(prefs().widget3xContentPadding(), std::optional(9.0));
}

// The magnified size may never be smaller than the tile size. Raising tiles to 100 lifts largeSize
// from 64 to 100, and a later attempt to set 40 leaves it at 100.
TEST_F(AppearancePane, DockSettingsWritesKeepTheirRules)
{
    dock().largeSize.set(64);
    value("tileSize", 100);
    EXPECT_DOUBLE_EQ(dock().largeSize(), 100);
    value("largeSize", 40);
    EXPECT_DOUBLE_EQ(dock().largeSize(), 100);

    // The row is built with its limits even while magnification is off and it is hidden. Its
    // minimum follows the current tile size.
    const AppearanceRow large = row(AppearanceSub::tileLayout, "largeSize", K::slider);
    EXPECT_FALSE(large.visible);
    EXPECT_DOUBLE_EQ(large.minimum, 100);
    EXPECT_DOUBLE_EQ(large.maximum, 256);

    toggle("magnification", true);
    EXPECT_TRUE(row(AppearanceSub::tileLayout, "largeSize", K::slider).visible);
    // Removes the mark left by the first toggle, so the mark checked below can only come from the
    // second one.
    prefs().clearAppearanceOverrides();
    // Equal writes still save and mark.
    toggle("magnification", true);
    EXPECT_TRUE(marked("palvo.dockSettings.magnification"));
}

// Walks through the conditions that hide or disable rows: hidden when a choice makes a row
// meaningless, greyed out when it is only ineffective for now.
TEST_F(AppearancePane, RowsAppearAndGreyOutWithTheirConditions)
{
    using Shape = DockTileIndicatorShape;
    // An image shape needs an image chooser and no colour, drawn shapes need the reverse, and no
    // indicator needs neither.
    const struct {
        Shape shape;
        bool image;
        bool colour;
    } shapes[] = { { Shape::none, false, false }, { Shape::dot, false, true }, { Shape::image, true, false }, { Shape::underline, false, true } };
    for (const auto& c : shapes) {
        setAppearanceChoice(prefs(), QStringLiteral("activeIndicatorShape"), int(c.shape));
        EXPECT_EQ(prefs().activeIndicatorShape(), c.shape);
        EXPECT_EQ(row(AppearanceSub::indicators, "activeIndicatorImagePath", K::image).visible, c.image);
        EXPECT_EQ(row(AppearanceSub::indicators, "activeIndicatorColor", K::colorToggle).visible, c.colour);
    }
    // 9 matches no shape, so the underline chosen by the last loop pass must remain.
    setAppearanceChoice(prefs(), QStringLiteral("activeIndicatorShape"), 9);
    EXPECT_EQ(prefs().activeIndicatorShape(), Shape::underline);

    toggle("mirrorsLeftDividerOnRight", true);
    EXPECT_FALSE(row(AppearanceSub::indicators, "rightDividerImagePath", K::image).visible);

    // A circle makes every corner radius pointless, but the content insets still apply and stay
    // enabled.
    setAppearanceChoice(prefs(), QStringLiteral("windowClipShape"), int(DockClipShape::circle));
    EXPECT_FALSE(row(AppearanceSub::windowShape, "windowCornerRadius", K::slider).enabled);
    EXPECT_FALSE(row(AppearanceSub::windowShape, "windowCornerRadiusBottomTrailing", K::override).enabled);
    EXPECT_TRUE(row(AppearanceSub::windowShape, "windowContentInsetTop", K::slider).enabled);
    EXPECT_TRUE(row(AppearanceSub::windowShape, "windowCornerRadiusHelp", K::help).label.startsWith(QStringLiteral("Circle mode")));

    EXPECT_FALSE(row(AppearanceSub::windowBackground, "windowBackgroundImageMode", K::picker).enabled);
    // A path that is set but empty still counts as set: the clear button appears so the user can
    // remove it, though there is no file name to show.
    prefs().windowBackgroundImagePath.set(QString());
    const AppearanceRow chooser = row(AppearanceSub::windowBackground, "windowBackgroundImagePath", K::image);
    EXPECT_TRUE(chooser.showsClear);
    EXPECT_TRUE(chooser.fileName.isEmpty());
    EXPECT_TRUE(row(AppearanceSub::windowBackground, "windowTintOpacity", K::slider).enabled);
}

// Checks that a single edit redraws a single row, and that a reset brings back both values and
// marks.
TEST_F(AppearancePane, TheModelRedrawsChangedRowsAndResets)
{
    AppearancePaneModel model;
    model.setPaneID(QStringLiteral("appearanceIndicators"));
    ASSERT_GT(model.rowCount(), 0);
    // The spy is attached after the pane is chosen, so filling the list cannot add to the count.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const int offset = model.rowIndex(QStringLiteral("activeIndicatorOffset"), QStringLiteral("slider"));
    model.setValue(offset, 5);
    // Change signals arrive through the event loop, so it must run before they are counted. The
    // count is asserted because reading the first entry of an empty spy would be invalid.
    test::runUntilIdle();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), offset);
    EXPECT_EQ(model.data(model.index(offset), AppearancePaneModel::ValueTextRole).toString(), QStringLiteral("5 pt"));

    model.resetAppearance();
    EXPECT_DOUBLE_EQ(prefs().activeIndicatorOffset(), 0);
    EXPECT_TRUE(prefs().userOverriddenAppearanceKeys().empty());

    AppearancePaneModel other;
    // An id outside the appearance panes gives an empty list, not an error.
    other.setPaneID(QStringLiteral("behaviorGeneral"));
    EXPECT_EQ(other.rowCount(), 0);
}

} // namespace
