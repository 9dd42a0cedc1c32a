/*
 * Covers the names given to new and duplicated profiles and the pane that manages them. The naming
 * functions depend on nothing but their arguments, so they run from tables without a fixture. The
 * pane tests act through the view model and compare its rows with the shared ProfileService and
 * with the pinned items in the preferences. One pinned app is stored before the service is
 * fetched, which gives the first profile a layout that can be told from an empty one.
 */
#include "profiles/ProfileService.h"
#include "settings_store/PalvoPreferences.h"
#include "platform/symbols/SymbolImages.h"
#include "settings_window/ProfilesSettingsViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

TEST(ProfileNames, NewProfilesTakeTheFirstFreeName)
{
    struct Case {
        std::set<QString> taken;
        const char* expected;
    };
    // The plain name comes first, then the lowest free number from 2 upward: with "Profile" and
    // "Profile 3" taken, the gap at 2 is used. "Profile 1" is never tried, and the comparison
    // respects case, so "profile" does not block "Profile".
    const Case cases[] = {
        { { "Default" }, "Profile" },
        { { "Default", "Profile" }, "Profile 2" },
        { { "Default", "Profile", "Profile 3" }, "Profile 2" },
        { { "Default", "profile" }, "Profile" },
        { { "Profile", "Profile 2", "Profile 1" }, "Profile 3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextNewProfileName(c.taken), QString::fromUtf8(c.expected));
}

TEST(ProfileNames, DuplicatesAreNamedAfterTheirSource)
{
    struct Case {
        const char* source;
        std::set<QString> taken;
        const char* expected;
    };
    // " Copy" is added to the whole source name and a number follows only on a clash. A copy of
    // "Work Copy" is therefore "Work Copy Copy", not "Work Copy 2", and an empty name gives "
    // Copy" with its leading space.
    const Case cases[] = {
        { "Work", { "Work" }, "Work Copy" },
        { "Work", { "Work", "Work Copy" }, "Work Copy 2" },
        { "Work Copy", { "Work", "Work Copy" }, "Work Copy Copy" },
        { "", { "" }, " Copy" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextDuplicateProfileName(QString::fromUtf8(c.source), c.taken), QString::fromUtf8(c.expected));
}

class ProfilesPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        // Must come before the service is fetched, so that com.a belongs to the layout the first
        // profile starts with.
        test::storeDefaults({ { "palvo.pinnedAppBundleIdentifiers", PlistValue(QStringList { "com.a" }) } });
        service = &ProfileService::shared();
    }
    QString rowText(ProfilesSettingsViewModel& model, int row, int role) const { return model.data(model.index(row), role).toString(); }
    bool isActive(ProfilesSettingsViewModel& model, int row) const
    {
        return model.data(model.index(row), ProfilesSettingsViewModel::IsActiveRole).toBool();
    }
    ProfileService* service = nullptr;
};

TEST_F(ProfilesPane, ASingleProfileIsActiveAndCannotBeDeleted)
{
    ProfilesSettingsViewModel model;
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(isActive(model, 0));
    EXPECT_EQ(rowText(model, 0, ProfilesSettingsViewModel::NameRole), QStringLiteral("Default"));
    // The last profile must stay; deletion becomes possible once there is a second one, as the
    // next test shows.
    EXPECT_FALSE(model.canDelete());
    EXPECT_TRUE(model.introduction().contains(QStringLiteral("hover strip")));
}

TEST_F(ProfilesPane, AddingActivatesTheNewEmptyProfile)
{
    ProfilesSettingsViewModel model;
    model.addProfile();
    test::runUntilIdle();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(rowText(model, 1, ProfilesSettingsViewModel::NameRole), QStringLiteral("Profile"));
    EXPECT_EQ(rowText(model, 1, ProfilesSettingsViewModel::SymbolNameRole), QStringLiteral("circle.grid.3x3.fill"));
    EXPECT_TRUE(isActive(model, 1));
    // The mark has to leave the old row as well as reach the new one.
    EXPECT_FALSE(isActive(model, 0));
    // The first profile pins com.a, so an empty list proves that the active layout was switched.
    EXPECT_TRUE(PalvoPreferences::shared().pinnedItems().empty()) << "the dock shows the new, empty layout";
    EXPECT_TRUE(model.canDelete());
}

TEST_F(ProfilesPane, DuplicatingKeepsTheActiveProfile)
{
    ProfilesSettingsViewModel model;
    const QString source = service->activeProfileID();
    // Gives the source a trigger, without which the empty trigger list of the copy would prove
    // nothing.
    service->addTrigger(SpaceTrigger { QStringLiteral("s"), QStringLiteral("com.x") }, source);
    model.duplicateProfile(source);
    // No pending work runs between the two calls, so the second must already see the first copy's
    // name to arrive at "Default Copy 2".
    model.duplicateProfile(source);
    test::runUntilIdle();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(rowText(model, 1, ProfilesSettingsViewModel::NameRole), QStringLiteral("Default Copy"));
    EXPECT_EQ(rowText(model, 2, ProfilesSettingsViewModel::NameRole), QStringLiteral("Default Copy 2"));
    // The copy takes its source's symbol and not the one a newly added profile gets.
    EXPECT_EQ(rowText(model, 1, ProfilesSettingsViewModel::SymbolNameRole), QStringLiteral("house.fill"));
    EXPECT_EQ(service->activeProfileID(), source);
    const DockProfile& copy = service->profiles()[1];
    EXPECT_EQ(copy.pinnedItems, service->profiles()[0].pinnedItems);
    EXPECT_TRUE(copy.triggers.empty());
}

TEST_F(ProfilesPane, RenamingEveryKeystrokeUpdatesTheRowInPlace)
{
    ProfilesSettingsViewModel model;
    // A reset makes a view recreate its delegates, and a text field being typed in would lose its
    // focus. Renames therefore have to arrive as dataChanged.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const QString id = service->activeProfileID();
    // Running until idle after each text keeps the three changes apart, which gives three signals.
    // The empty text is accepted like the others, so a field can be cleared while typing.
    for (const QString& text : { QStringLiteral("W"), QStringLiteral("Wo"), QString() }) {
        model.renameProfile(id, text);
        test::runUntilIdle();
        EXPECT_EQ(rowText(model, 0, ProfilesSettingsViewModel::NameRole), text);
        EXPECT_EQ(service->profiles()[0].name, text);
    }
    EXPECT_EQ(resets.count(), 0) << "the name field's row is never rebuilt";
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(ProfilesPane, DeletingTheActiveProfileMovesTheMark)
{
    ProfilesSettingsViewModel model;
    model.addProfile();
    test::runUntilIdle();
    // Row 1 is the active profile here, because adding it activated it.
    model.deleteProfile(rowText(model, 1, ProfilesSettingsViewModel::ProfileIDRole));
    test::runUntilIdle();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(isActive(model, 0));
    // The remaining profile becomes active together with its layout, so com.a is back among the
    // pinned items.
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), std::vector { PinnedTileItem::makeApp(QStringLiteral("com.a")) });
}

TEST_F(ProfilesPane, TheSwitcherToggleWritesTheSetting)
{
    ProfilesSettingsViewModel model;
    QSignalSpy changed(&model, &ProfilesSettingsViewModel::hidesProfileStripChanged);
    model.setHidesProfileStrip(true);
    test::runUntilIdle();
    EXPECT_EQ(test::storedValue("palvo.hidesProfileStrip"), PlistValue(true));
    EXPECT_TRUE(model.hidesProfileStrip());
    // The write comes from the model itself and must be announced once, not a second time when the
    // preference reports it.
    EXPECT_EQ(changed.count(), 1);
}

TEST(ProfilesPaneSymbols, EveryProfileSymbolOnOfferHasAPicture)
{
    // The failing name is printed, since a loop over all choices would not otherwise tell which
    // symbol has no image.
    for (const QString& symbol : ProfilesSettingsViewModel::symbolChoices())
        EXPECT_TRUE(SymbolImages::isKnown(symbol)) << symbol.toStdString();
}

} // namespace
