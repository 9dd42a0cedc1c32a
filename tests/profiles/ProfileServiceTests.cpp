#include "profiles/ProfileService.h"

#include "settings_store/PalvoPreferences.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace palvo {
namespace {

using test::storedValue;

DockProfile makeProfile(const QString& id, QStringList hidden = {})
{
    DockProfile profile;
    profile.id = id;
    profile.name = id;
    profile.symbolName = QStringLiteral("star");
    profile.dateCreated = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    profile.pinnedItems = { PinnedTileItem::makeApp(id + QStringLiteral(".app")) };
    profile.hiddenAppBundleIdentifiers = std::move(hidden);
    return profile;
}

QByteArray encodeProfiles(const std::vector<QJsonValue>& elements)
{
    QJsonArray array;
    for (const auto& e : elements)
        array.append(e);
    return json::encode(array);
}

class Profiles : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }
    test::SystemDoubles system;
};

TEST_F(Profiles, TheFirstStartMakesADefaultProfileFromTheDock)
{
    test::storeDefaults({ { "palvo.pinnedAppBundleIdentifiers", PlistValue(QStringList { "com.a" }) },
        { "palvo.hiddenAppBundleIdentifiers", PlistValue(QStringList { "h" }) } });
    auto& service = ProfileService::shared();
    ASSERT_EQ(service.profiles().size(), 1u);
    const DockProfile& profile = service.profiles().front();
    EXPECT_EQ(profile.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.symbolName, QStringLiteral("house.fill"));
    EXPECT_EQ(profile.pinnedItems, std::vector { PinnedTileItem::makeApp(QStringLiteral("com.a")) });
    EXPECT_EQ(profile.hiddenAppBundleIdentifiers, QStringList { "h" });
    EXPECT_TRUE(profile.triggers.empty());
    EXPECT_EQ(service.activeProfileID(), profile.id);
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue(profile.id));
    EXPECT_TRUE(storedValue("palvo.profiles").isData());
}

TEST_F(Profiles, AnUnknownActiveIDFallsBackToTheFirstProfile)
{
    test::storeDefaults({ { "palvo.profiles", PlistValue(encodeProfiles({ makeProfile("A").toJson(), makeProfile("B").toJson() })) },
        { "palvo.activeProfileID", PlistValue("deleted") } });
    auto& service = ProfileService::shared();
    EXPECT_EQ(service.profiles().size(), 2u);
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("A"));
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue("deleted")) << "nothing is written at load";
}

// One profile that cannot be read (a trigger of a newer kind, say) does not cost the
// others, and it is written back as it was.
TEST_F(Profiles, AnUnreadableProfileIsKeptAsItWas)
{
    QJsonObject unreadable = makeProfile("C").toJson().toObject();
    unreadable.insert("triggers", QJsonArray { QJsonObject { { "weather", QJsonObject { { "_0", QJsonObject {} } } } } });
    test::storeDefaults({ { "palvo.profiles", PlistValue(encodeProfiles({ makeProfile("A").toJson(), unreadable, makeProfile("B").toJson() })) },
        { "palvo.activeProfileID", PlistValue("B") } });
    auto& service = ProfileService::shared();
    ASSERT_EQ(service.profiles().size(), 2u);
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("B"));
    ASSERT_EQ(service.unreadableProfiles().size(), 1u);

    PalvoPreferences::shared().setAppHidden(QStringLiteral("x"), true);
    const QJsonArray saved = json::parse(*storedValue("palvo.profiles").asData()).toArray();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(2).toObject(), unreadable);
    EXPECT_EQ(DockProfile::fromJson(saved.at(1)).hiddenAppBundleIdentifiers, QStringList { "x" });
    EXPECT_TRUE(DockProfile::fromJson(saved.at(0)).hiddenAppBundleIdentifiers.isEmpty());
}

TEST_F(Profiles, NothingReadableMakesTheDefaultProfileAndKeepsTheRest)
{
    QJsonObject unreadable = makeProfile("C").toJson().toObject();
    unreadable.remove("name");
    test::storeDefaults({ { "palvo.profiles", PlistValue(encodeProfiles({ unreadable })) } });
    auto& service = ProfileService::shared();
    ASSERT_EQ(service.profiles().size(), 1u);
    EXPECT_EQ(service.profiles().front().name, QStringLiteral("Default"));
    EXPECT_EQ(json::parse(*storedValue("palvo.profiles").asData()).toArray().size(), 2);
}

TEST_F(Profiles, ActivatingAProfileAppliesItWithoutWritingItBack)
{
    test::storeDefaults({ { "palvo.profiles",
                              PlistValue(encodeProfiles({ makeProfile("A").toJson(), makeProfile("B", { "z", "y" }).toJson() })) },
        { "palvo.activeProfileID", PlistValue("A") } });
    auto& service = ProfileService::shared();
    auto& prefs = PalvoPreferences::shared();
    const auto before = service.profiles.peek();
    const auto storedBefore = storedValue("palvo.profiles");

    service.activateProfile(QStringLiteral("B"));
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("B"));
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue("B"));
    EXPECT_EQ(prefs.pinnedItems(), before[1].pinnedItems);
    EXPECT_EQ(prefs.hiddenAppBundleIdentifiers(), (QStringList { "y", "z" }));
    EXPECT_EQ(service.profiles(), before);
    EXPECT_EQ(storedValue("palvo.profiles"), storedBefore);

    // The active profile is not applied again, even after the dock changed.
    prefs.pinnedItems.set({});
    service.activateProfile(QStringLiteral("B"));
    EXPECT_TRUE(prefs.pinnedItems().empty());
    service.activateProfile(QStringLiteral("unknown"));
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("B"));

    // Edits go to the active profile only.
    EXPECT_TRUE(service.profiles()[1].pinnedItems.empty());
    EXPECT_EQ(service.profiles()[0].pinnedItems, before[0].pinnedItems);
}

TEST_F(Profiles, SavingWritesTheListAndTheActiveID)
{
    auto& service = ProfileService::shared();
    auto all = service.profiles.peek();
    all.push_back(makeProfile("B"));
    all.back().triggers.push_back(TimeOfDayTrigger { QStringLiteral("t"), 540, 1080, { 2, 3 } });
    service.profiles.set(all);
    service.saveProfiles();
    const QJsonArray saved = json::parse(*storedValue("palvo.profiles").asData()).toArray();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(DockProfile::fromJson(saved.at(1)), all.back());
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue(service.activeProfileID()));
}

} // namespace
} // namespace palvo
