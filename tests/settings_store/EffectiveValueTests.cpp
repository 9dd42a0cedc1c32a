// The theme-aware values: the user's marked value, else the active theme's usable value,
// else the stored value (form A) or a fixed fallback (form B).
#include "settings_store/PalvoPreferences.h"

#include "tests/settings_store/SettingsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace palvo {
namespace {

// Every test gets its own system doubles. Tests call fresh() before they read a value, and the
// table tests call it again for each row so that marks, stored values and themes do not carry
// over.
class EffectiveValues : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }

    // A fresh store and theme manager over empty defaults and no themes.
    PalvoPreferences& fresh()
    {
        // The order matters: the old instances go first, then the defaults are emptied and the
        // theme folder is deleted, and only then does shared() build a store that loads from this
        // state.
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        test::storeDefaults({});
        QDir(ThemeManager::userThemesDirectory()).removeRecursively();
        return PalvoPreferences::shared();
    }

    test::SystemDoubles system;
};

// One row of the table below. The theme is activated first, then `arrange` makes the user's
// changes, then `read` fetches one effective value as a double.
struct RealCase {
    const char* name;
    const char* themeAppearance; // none: no active theme
    std::function<void(PalvoPreferences&)> arrange;
    std::function<double(const PalvoPreferences&)> read;
    double expected;
};

TEST_F(EffectiveValues, RealsFollowTheRuleAndTheirClamps)
{
    // A setter marks its key as the user's choice. Clearing the marks afterwards leaves a value
    // that is stored but not chosen, which is the only difference between the "user" and the
    // "stored" rows.
    const auto clearMarks = [](PalvoPreferences& p) { p.clearAppearanceOverrides(); };
    // Spacing shows form A: an unmarked 4 still counts when the theme has no value. Hover opacity
    // shows form B: an unmarked 0.5 is ignored and the fixed 1 is used. Where a value has bounds,
    // they apply to its result whatever its source, so an icon padding of -3 gives 0 with or
    // without a mark, and a theme's hover scale of 0.05 gives 0.1.
    const RealCase cases[] = {
        { "theme spacing", R"({"tile":{"spacing":6}})", [](auto&) {}, [](auto& p) { return p.effectiveTileSpacing(); }, 6 },
        { "user spacing over theme", R"({"tile":{"spacing":6}})", [](auto& p) { p.tileSpacing.set(4); },
            [](auto& p) { return p.effectiveTileSpacing(); }, 4 },
        { "cleared user spacing", R"({"tile":{"spacing":6}})", [&](auto& p) { p.tileSpacing.set(4); clearMarks(p); },
            [](auto& p) { return p.effectiveTileSpacing(); }, 6 },
        { "stored spacing without theme", nullptr, [&](auto& p) { p.tileSpacing.set(4); clearMarks(p); },
            [](auto& p) { return p.effectiveTileSpacing(); }, 4 },
        { "stored spacing, theme without the field", R"({"tile":{}})", [&](auto& p) { p.tileSpacing.set(4); clearMarks(p); },
            [](auto& p) { return p.effectiveTileSpacing(); }, 4 },
        { "user icon padding -3", nullptr, [](auto& p) { p.tileIconPadding.set(-3); },
            [](auto& p) { return p.effectiveTileIconPadding(); }, 0 },
        { "unmarked stored icon padding -3", nullptr, [&](auto& p) { p.tileIconPadding.set(-3); clearMarks(p); },
            [](auto& p) { return p.effectiveTileIconPadding(); }, 0 },
        { "hover opacity fallback", nullptr, [](auto&) {}, [](auto& p) { return p.effectiveTileHoverOpacity(); }, 1 },
        { "user hover opacity", R"({"tile":{"hover":{"opacity":0.3}}})", [](auto& p) { p.tileHoverOpacity.set(0.5); },
            [](auto& p) { return p.effectiveTileHoverOpacity(); }, 0.5 },
        { "hover opacity set back to none", R"({"tile":{"hover":{"opacity":0.3}}})",
            [](auto& p) { p.tileHoverOpacity.set(0.5); p.tileHoverOpacity.set(std::nullopt); },
            [](auto& p) { return p.effectiveTileHoverOpacity(); }, 0.3 },
        { "unmarked stored hover opacity is ignored", nullptr, [&](auto& p) { p.tileHoverOpacity.set(0.5); clearMarks(p); },
            [](auto& p) { return p.effectiveTileHoverOpacity(); }, 1 },
        { "theme hover opacity 1.7", R"({"tile":{"hover":{"opacity":1.7}}})", [](auto&) {},
            [](auto& p) { return p.effectiveTileHoverOpacity(); }, 1 },
        { "theme hover opacity -0.2", R"({"tile":{"hover":{"opacity":-0.2}}})", [](auto&) {},
            [](auto& p) { return p.effectiveTileHoverOpacity(); }, 0 },
        { "theme hover scale 0.05", R"({"tile":{"hover":{"scale":0.05}}})", [](auto&) {},
            [](auto& p) { return p.effectiveTileHoverScale(); }, 0.1 },
        { "theme active corner -2", R"({"tile":{"active":{"backgroundCornerRadius":-2}}})", [](auto&) {},
            [](auto& p) { return p.effectiveTileActiveBackgroundCornerRadius(); }, 0 },
        { "theme tint opacity 1.5", R"({"window":{"tintOpacity":1.5}})", [](auto&) {},
            [](auto& p) { return p.effectiveWindowTintOpacity(); }, 1 },
        { "stored tint opacity -0.2", nullptr, [](auto& p) { p.windowTintOpacity.set(-0.2); },
            [](auto& p) { return p.effectiveWindowTintOpacity(); }, 0 },
        { "theme shadow opacity 3", R"({"iconShadow":{"opacity":3}})", [](auto&) {},
            [](auto& p) { return p.effectiveIconShadowOpacity(); }, 1 },
        // Theme values are not subject to the load rules.
        { "theme indicator scale 0.1", R"({"indicators":{"scale":0.1}})", [](auto&) {},
            [](auto& p) { return p.effectiveActiveIndicatorScale(); }, 0.1 },
        { "theme divider opacity 2", R"({"indicators":{"divider":{"opacity":2}}})", [](auto&) {},
            [](auto& p) { return p.effectiveDividerOpacity(); }, 2 },
        { "default insets", nullptr, [](auto&) {}, [](auto& p) { return p.effectiveWindowContentInsetLeading(); }, 2 },
        { "theme inset", R"({"window":{"contentInsets":{"bottom":9}}})", [](auto&) {},
            [](auto& p) { return p.effectiveWindowContentInsetBottom(); }, 9 },
    };
    for (const auto& c : cases) {
        auto& p = fresh();
        // A null appearance means no theme is active at all, which is a different case from an
        // active theme that lacks the field.
        if (c.themeAppearance)
            test::activateTheme(QStringLiteral("theme"), c.themeAppearance);
        c.arrange(p);
        EXPECT_EQ(c.read(p), c.expected) << c.name;
    }
}

TEST_F(EffectiveValues, WidgetValuesBySpan)
{
    // Widget values have no built-in fallback: without a theme or a user's value the result is
    // none, and the caller has to handle that.
    auto& p = fresh();
    EXPECT_EQ(p.effectiveWidgetCornerRadius(TileSpan::three), std::nullopt);
    // Both negative values are floored to 0. The theme has no entry for a span of one, so its
    // padding stays none rather than 0.
    test::activateTheme(QStringLiteral("theme"), R"({"widgets":{"threeX":{"cornerRadius":-4},"twoX":{"contentPadding":-4,"ignoresAddedPaddings":true}}})");
    EXPECT_EQ(p.effectiveWidgetCornerRadius(TileSpan::three), 0);
    EXPECT_EQ(p.effectiveWidgetContentPadding(TileSpan::two), 0);
    EXPECT_EQ(p.effectiveWidgetContentPadding(TileSpan::one), std::nullopt);
    EXPECT_EQ(p.activeThemeWidgetSpan(TileSpan::two)->ignoresAddedPaddings, true);
    // The user's 7 replaces the theme's padding for a span of two only; the span of four still has
    // no value.
    p.widget2xContentPadding.set(7);
    EXPECT_EQ(p.effectiveWidgetContentPadding(TileSpan::two), 7);
    EXPECT_EQ(p.effectiveWidgetContentPadding(TileSpan::four), std::nullopt);
}

TEST_F(EffectiveValues, CornersInheritTheUniformRadiusUnlessTheyHaveAValueOfTheirOwn)
{
    // Without a value for any corner, all four take the built-in uniform radius of 24.
    auto& p = fresh();
    for (double corner : { p.effectiveWindowCornerRadiusTopLeading(), p.effectiveWindowCornerRadiusTopTrailing(),
             p.effectiveWindowCornerRadiusBottomLeading(), p.effectiveWindowCornerRadiusBottomTrailing() })
        EXPECT_EQ(corner, 24);

    // The 0 for one corner is a value of its own and not a missing one, so that corner is square
    // while the others inherit 40.
    test::activateTheme(QStringLiteral("theme"), R"({"window":{"cornerRadius":40,"cornerRadii":{"topLeading":0}}})");
    EXPECT_EQ(p.effectiveWindowCornerRadiusTopLeading(), 0);
    EXPECT_EQ(p.effectiveWindowCornerRadiusTopTrailing(), 40);
    EXPECT_EQ(p.effectiveWindowCornerRadiusBottomTrailing(), 40);

    p.windowCornerRadiusTopLeading.set(8);
    EXPECT_EQ(p.effectiveWindowCornerRadiusTopLeading(), 8);
    // Setting the corner back to none removes its stored value but keeps the mark. A mark without
    // a value does not block the theme, so the corner returns to the theme's 0 and not to the
    // uniform 40.
    p.windowCornerRadiusTopLeading.set(std::nullopt);
    EXPECT_FALSE(test::storedValue("palvo.windowCornerRadiusTopLeading").isValid());
    EXPECT_TRUE(p.isAppearanceKeyOverridden("palvo.windowCornerRadiusTopLeading"));
    EXPECT_EQ(p.effectiveWindowCornerRadiusTopLeading(), 0);

    // The floor belongs to a corner's own value: -5 set on the corner itself gives 0, while -5 set
    // as the uniform radius reaches an inheriting corner unchanged.
    p.windowCornerRadiusBottomLeading.set(-5);
    EXPECT_EQ(p.effectiveWindowCornerRadiusBottomLeading(), 0);
    p.windowCornerRadius.set(-5);
    EXPECT_EQ(p.effectiveWindowCornerRadiusBottomTrailing(), -5) << "an inherited uniform radius is not floored";
}

TEST_F(EffectiveValues, ColoursByNameComponentsOrFallback)
{
    // The tint has a fallback that depends on the system's window background, so it is compared as
    // a symbolic blend and not as fixed components.
    const SymbolicColor tintFallback = SymbolicColor::blend(SymbolicColor::system(SystemColor::windowBackground), 0.18,
        SymbolicColor::system(SystemColor::black));
    struct Case {
        const char* name;
        const char* themeAppearance;
        std::function<void(PalvoPreferences&)> arrange;
        SymbolicColor expected;
    };
    // A known name wins over the components, whatever its letter case: "SystemBlue" gives the
    // system blue although r, g and b describe pure red. An unknown name falls through to the
    // components, and these count only when all three are present.
    const Case cases[] = {
        { "no theme", nullptr, [](auto&) {}, tintFallback },
        { "name in other letter case", R"({"window":{"tintColor":{"name":"SystemBlue","r":1,"g":0,"b":0}}})", [](auto&) {},
            SymbolicColor::system(SystemColor::systemBlue) },
        { "unknown name with components", R"({"window":{"tintColor":{"name":"crimson","r":1,"g":0,"b":0}}})", [](auto&) {},
            SymbolicColor::deviceRGB(1, 0, 0) },
        { "incomplete components", R"({"window":{"tintColor":{"r":1,"g":0}}})", [](auto&) {}, tintFallback },
        { "the user's colour", R"({"window":{"tintColor":{"name":"white"}}})",
            [](auto& p) { p.windowTintColor.set(DockColor { 0, 0.5, 1 }); }, SymbolicColor::deviceRGB(0, 0.5, 1) },
    };
    for (const auto& c : cases) {
        auto& p = fresh();
        if (c.themeAppearance)
            test::activateTheme(QStringLiteral("theme"), c.themeAppearance);
        c.arrange(p);
        EXPECT_EQ(p.effectiveWindowTintColor(), c.expected) << c.name;
    }

    auto& p = fresh();
    // Fallbacks differ by colour: the indicator uses the label colour, while the border and the
    // shadow report none.
    EXPECT_EQ(p.effectiveActiveIndicatorColor(), SymbolicColor::system(SystemColor::label));
    EXPECT_EQ(p.effectiveWindowBorderColor(), std::nullopt);
    EXPECT_EQ(p.effectiveIconShadowColor(), std::nullopt);
    // A stored colour whose mark was cleared gives way to the theme, or to none.
    p.dividerColor.set(DockColor { 1, 1, 1 });
    p.clearAppearanceOverrides();
    EXPECT_EQ(p.effectiveDividerColor(), std::nullopt);
    test::activateTheme(QStringLiteral("theme"), R"({"indicators":{"divider":{"color":{"name":"systemRed"}}}})");
    EXPECT_EQ(p.effectiveDividerColor(), SymbolicColor::system(SystemColor::systemRed));
}

TEST_F(EffectiveValues, ColoursForAThemeExport)
{
    auto& p = fresh();
    // The tint's built-in fallback is not reported here, so an export can tell a colour that
    // somebody chose from one that nobody did.
    EXPECT_EQ(p.effectiveWindowTintThemeColor(), std::nullopt);
    test::activateTheme(QStringLiteral("theme"), R"({"window":{"tintColor":{"name":"nonsense","r":0.5}}})");
    // The theme's colour as written, even when it does not resolve.
    EXPECT_EQ(p.effectiveWindowTintThemeColor(), (ThemeColor { 0.5, std::nullopt, std::nullopt, QStringLiteral("nonsense") }));
    // The user's colour replaces the theme's as a whole: the theme's name does not survive beside
    // the new components.
    p.windowTintColor.set(DockColor { 0.1, 0.2, 0.3 });
    EXPECT_EQ(p.effectiveWindowTintThemeColor(), (ThemeColor { 0.1, 0.2, 0.3, std::nullopt }));
}

TEST_F(EffectiveValues, ChoicesCountOnlyWhenSpelledExactly)
{
    auto& p = fresh();
    // "Circle", "Dot" and "FullAxis" differ from the valid spellings by letter case only and are
    // treated as missing. The tile's "circle" is exact and counts.
    test::activateTheme(QStringLiteral("theme"), R"({"window":{"clipShape":"Circle"},"indicators":{"shape":"Dot"},"tile":{"clipShape":"circle"}})",
        R"({"windowAxisSizing":"FullAxis"})");
    // The stored pill differs from the built-in dot, so the check below shows that an unusable
    // theme value falls back to the stored value and not straight to the default.
    p.activeIndicatorShape.set(DockTileIndicatorShape::pill);
    p.clearAppearanceOverrides();
    EXPECT_EQ(p.effectiveWindowClipShape(), DockClipShape::rounded);
    EXPECT_EQ(p.effectiveActiveIndicatorShape(), DockTileIndicatorShape::pill);
    EXPECT_EQ(p.effectiveTileClipShape(), DockClipShape::circle);
    EXPECT_EQ(p.effectiveWindowAxisSizing(), DockWindowAxisSizing::fitContent);
}

TEST_F(EffectiveValues, TheThemesAxisSizingUntilTheUserChoosesOne)
{
    auto& p = fresh();
    test::activateTheme(QStringLiteral("theme"), "{}", R"({"windowAxisSizing":"fullAxis","showsActivePinnedSeparator":false})");
    EXPECT_EQ(p.effectiveWindowAxisSizing(), DockWindowAxisSizing::fullAxis);
    EXPECT_FALSE(p.effectiveShowsActivePinnedSeparator());
    // The stored value is already fitContent, so this assignment is no change and the theme's
    // fullAxis stays in effect. To choose the value it already holds, a user has to move away and
    // back, as the next two lines do.
    p.windowAxisSizing.set(DockWindowAxisSizing::fitContent);
    EXPECT_FALSE(p.isAppearanceKeyOverridden("palvo.windowAxisSizing")) << "an equal value marks nothing";
    p.windowAxisSizing.set(DockWindowAxisSizing::fullAxis);
    p.windowAxisSizing.set(DockWindowAxisSizing::fitContent);
    EXPECT_EQ(p.effectiveWindowAxisSizing(), DockWindowAxisSizing::fitContent);
}

TEST_F(EffectiveValues, ImagesNeedAnExistingFileAndStayInTheTheme)
{
    auto& p = fresh();
    // The images are written after the theme is activated, into the folder that the call returns.
    // That works because files are looked for when the value is read.
    const QString folder = test::activateTheme(QStringLiteral("theme"),
        R"({"window":{"backgroundImage":"assets/bg.png"},"tile":{"hover":{"backgroundImage":"../outside.png"}}})");
    const QUrl themeImage = QUrl::fromLocalFile(test::writeFile(QDir(folder).filePath("assets/bg.png")));
    // This file really exists, so the missing hover image below comes from the path leaving the
    // theme's folder and not from an absent file.
    test::writeFile(QDir(folder).filePath("../outside.png"));
    EXPECT_EQ(p.effectiveWindowBackgroundImageURL(), themeImage);
    EXPECT_EQ(p.effectiveTileHoverBackgroundImageURL(), std::nullopt);

    const QString mine = test::writeFile(test::temporaryPath("mine.png"));
    p.windowBackgroundImagePath.set(mine);
    EXPECT_EQ(p.effectiveWindowBackgroundImageURL(), QUrl::fromLocalFile(mine));
    // Neither the setting nor its mark changes here. The file alone decides, on each read, whether
    // the user's image or the theme's is used.
    QFile::remove(mine);
    EXPECT_EQ(p.effectiveWindowBackgroundImageURL(), themeImage) << "the user's file is gone";
    test::writeFile(mine);
    EXPECT_EQ(p.effectiveWindowBackgroundImageURL(), QUrl::fromLocalFile(mine)) << "and back";

    // An empty path means no image: it removes both the stored key and the mark, unlike a deleted
    // file, which leaves them in place.
    p.windowBackgroundImagePath.set(QString());
    EXPECT_FALSE(test::storedValue("palvo.windowBackgroundImagePath").isValid());
    EXPECT_FALSE(p.isAppearanceKeyOverridden("palvo.windowBackgroundImagePath"));
    EXPECT_EQ(p.effectiveWindowBackgroundImageURL(), themeImage);
}

TEST_F(EffectiveValues, DividerImagesBySlot)
{
    using Slot = PalvoPreferences::DividerSlot;
    using Image = PalvoPreferences::DividerImage;
    // The three files have to exist on disk, because a path to a missing file is passed over when
    // a slot picks its image.
    const QUrl left = QUrl::fromLocalFile(test::writeFile(test::temporaryPath("left.png")));
    const QUrl right = QUrl::fromLocalFile(test::writeFile(test::temporaryPath("right.png")));
    const QUrl center = QUrl::fromLocalFile(test::writeFile(test::temporaryPath("center.png")));

    auto& p = fresh();
    // Without images a slot has nothing to show and reports none. Otherwise it reports the image's
    // URL together with whether to draw it flipped.
    EXPECT_EQ(p.dividerImage(Slot::left), std::nullopt);
    EXPECT_EQ(p.dividerImage(Slot::right), std::nullopt);

    // Mirroring on with a left and a right image: the right slot shows the left image flipped.
    p.leftDividerImagePath.set(left.toLocalFile());
    p.rightDividerImagePath.set(right.toLocalFile());
    p.mirrorsLeftDividerOnRight.set(true);
    // Mirroring takes precedence over the right slot's own setting: the right image is stored and
    // its file exists, but the left one is used.
    EXPECT_EQ(p.effectiveRightDividerImageURL(), left);
    EXPECT_EQ(p.dividerImage(Slot::right), (Image { left, true }));
    EXPECT_EQ(p.dividerImage(Slot::left), (Image { left, false }));

    // Mirroring on with only a centre image: every slot shows it, the right one flipped.
    p.leftDividerImagePath.set(std::nullopt);
    p.rightDividerImagePath.set(std::nullopt);
    p.dividerImagePath.set(center.toLocalFile());
    EXPECT_EQ(p.dividerImage(Slot::left), (Image { center, false }));
    EXPECT_EQ(p.dividerImage(Slot::center), (Image { center, false }));
    EXPECT_EQ(p.dividerImage(Slot::right), (Image { center, true }));

    // Mirroring off and the right image's file gone: the centre image.
    p.mirrorsLeftDividerOnRight.set(false);
    p.rightDividerImagePath.set(right.toLocalFile());
    EXPECT_EQ(p.dividerImage(Slot::right), (Image { right, false }));
    // The path is still stored when its file goes, and the slot moves on to the centre image. With
    // mirroring off, that image is not flipped.
    QFile::remove(right.toLocalFile());
    EXPECT_EQ(p.dividerImage(Slot::right), (Image { center, false }));
}

TEST_F(EffectiveValues, ReadsAreTrackedThroughTheSettingTheMarksAndTheTheme)
{
    auto& p = fresh();
    // The second activation leaves sand active with a spacing of 9, so the switch to ocean below
    // is a real change from 9 to 6.
    test::activateTheme(QStringLiteral("ocean"), R"({"tile":{"spacing":6}})");
    test::activateTheme(QStringLiteral("sand"), R"({"tile":{"spacing":9}})");
    // The read depends on three sources, the setting, the marks and the active theme. The steps
    // below change them one after another and expect a notification from each.
    test::ChangeCounter observed([&] { p.effectiveTileSpacing(); });

    ThemeManager::shared().activateTheme(QStringLiteral("ocean"));
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), 1);
    EXPECT_EQ(p.effectiveTileSpacing(), 6);

    p.tileSpacing.set(4); // the value, then the mark
    test::runUntilIdle();
    EXPECT_GE(observed.count(), 2);
    EXPECT_EQ(p.effectiveTileSpacing(), 4);

    // The number of notifications so far is not fixed, because the assignment above changes two
    // sources. The later steps are counted from here.
    const int before = observed.count();
    p.clearAppearanceOverrides();
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), before + 1);
    EXPECT_EQ(p.effectiveTileSpacing(), 6);

    // Without a theme the spacing returns to the stored 4, although its mark was cleared: spacing
    // falls back to the stored value and not to a constant.
    ThemeManager::shared().deactivateTheme();
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), before + 2);
    EXPECT_EQ(p.effectiveTileSpacing(), 4);
}

} // namespace
} // namespace palvo
