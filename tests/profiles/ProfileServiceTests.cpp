/*
 * Tests the profile service against stored defaults: what it loads or creates at start, how it
 * applies a profile to the dock preferences, and how edits travel back into the active profile and
 * the stored list. State passes through three places that must agree: the service's list and
 * active ID, the preferences singleton, and the palvo.* keys. A test that needs particular stored
 * values writes them before it first asks for the shared service, because loading happens from
 * them. Later checks compare the live objects with what was stored.
 */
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

// The result depends on the arguments alone, the date being fixed, so a second call with the same
// id gives an equal profile that tests can compare against. Pins are derived from the id: "A" pins
// "A.app", which tells whose layout the dock shows.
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

// Builds the form in which the service keeps its list under palvo.profiles: one JSON array,
// encoded to bytes.
QByteArray encodeProfiles(const std::vector<QJsonValue>& elements)
{
    QJsonArray array;
    for (const auto& e : elements)
        array.append(e);
    return json::encode(array);
}

// The doubles are installed before each test body, and the service is left untouched here so that
// a test can still choose what it will find in the defaults.
class Profiles : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }
    test::SystemDoubles system;
};

TEST_F(Profiles, TheFirstStartMakesADefaultProfileFromTheDock)
{
    // Only the dock's own keys are stored, with no profile list and no active ID, which is what
    // makes this a first start.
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
    // The new profile is stored at once, without a call to saveProfiles, so the next start finds
    // it with the same ID.
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue(profile.id));
    EXPECT_TRUE(storedValue("palvo.profiles").isData());
}

// The dock shows a layout of no known profile: the first profile is applied, so that the
// next edit does not write that other layout into it.
TEST_F(Profiles, AnUnknownActiveIDAppliesTheFirstProfile)
{
    // The active ID matches neither A nor B, and the dock's pins (com.other) differ from those of
    // both.
    test::storeDefaults({ { "palvo.profiles", PlistValue(encodeProfiles({ makeProfile("A").toJson(), makeProfile("B").toJson() })) },
        { "palvo.activeProfileID", PlistValue("deleted") },
        { "palvo.pinnedAppBundleIdentifiers", PlistValue(QStringList { "com.other" }) } });
    auto& service = ProfileService::shared();
    EXPECT_EQ(service.profiles().size(), 2u);
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("A"));
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue("A"));
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), service.profiles()[0].pinnedItems);

    // Hiding an app is an edit, which makes the service copy the dock's layout into the active
    // profile. Had A only been marked active without being applied, com.other would now replace
    // A.app in it.
    PalvoPreferences::shared().setAppHidden(QStringLiteral("x"), true);
    EXPECT_EQ(service.profiles()[0].pinnedItems, makeProfile("A").pinnedItems) << "the other layout never reaches A";
}

// A stored list that is not a list at all is set aside, never destroyed.
void expectSetAside(const PlistValue& value)
{
    test::storeDefaults({ { "palvo.profiles", value } });
    auto& service = ProfileService::shared();
    ASSERT_EQ(service.profiles().size(), 1u);
    EXPECT_EQ(service.profiles().front().name, QStringLiteral("Default"));
    // The whole value is compared, so the copy set aside must keep its type as well as its
    // content: data stays data and text stays text.
    EXPECT_EQ(storedValue("palvo.profiles.unreadable"), value);
    EXPECT_TRUE(storedValue("palvo.profiles").isData());
}

// This is well-formed JSON of the wrong shape; the next test stores a value that is not even data.
// Both must end in the same fallback.
TEST_F(Profiles, AStoredObjectInsteadOfAListIsSetAside) { expectSetAside(PlistValue(QByteArray("{\"future\": 1}"))); }
TEST_F(Profiles, AStoredTextInsteadOfDataIsSetAside) { expectSetAside(PlistValue(QStringLiteral("text"))); }

TEST_F(Profiles, ActivatingAProfileAppliesItWithoutWritingItBack)
{
    test::storeDefaults({ { "palvo.profiles",
                              PlistValue(encodeProfiles({ makeProfile("A").toJson(), makeProfile("B", { "z", "y" }).toJson() })) },
        { "palvo.activeProfileID", PlistValue("A") } });
    auto& service = ProfileService::shared();
    auto& prefs = PalvoPreferences::shared();
    // Both snapshots are copies, since auto drops references, and so they keep the state from
    // before the activation.
    const auto before = service.profiles.peek();
    const auto storedBefore = storedValue("palvo.profiles");

    service.activateProfile(QStringLiteral("B"));
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("B"));
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue("B"));
    EXPECT_EQ(prefs.pinnedItems(), before[1].pinnedItems);
    // B lists z before y, while the preferences give them back sorted. That makes a write-back
    // visible: if applying counted as an edit, B would now hold y, z and the two comparisons below
    // would fail.
    EXPECT_EQ(prefs.hiddenAppBundleIdentifiers(), (QStringList { "y", "z" }));
    EXPECT_EQ(service.profiles(), before);
    EXPECT_EQ(storedValue("palvo.profiles"), storedBefore);

    // The active profile is not applied again, even after the dock changed.
    prefs.pinnedItems.set({});
    // B is already active, so the call does nothing and the emptied pins stay; applying B again
    // would bring B.app back.
    service.activateProfile(QStringLiteral("B"));
    EXPECT_TRUE(prefs.pinnedItems().empty());
    service.activateProfile(QStringLiteral("unknown"));
    EXPECT_EQ(service.activeProfileID(), QStringLiteral("B"));

    // Edits go to the active profile only.
    EXPECT_TRUE(service.profiles()[1].pinnedItems.empty());
    // The emptied pins went into B, the active profile, while A keeps A.app.
    EXPECT_EQ(service.profiles()[0].pinnedItems, before[0].pinnedItems);
}

TEST_F(Profiles, SavingWritesTheListAndTheActiveID)
{
    auto& service = ProfileService::shared();
    // Nothing was stored beforehand, so the list starts with the default profile and B lands at
    // index 1.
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

namespace palvo {
namespace {

// Starts each test with two stored profiles: A, active, with one hidden app and the trigger t1,
// and B with neither. The order in SetUp matters: doubles first, then the stored values, and only
// then the service that loads them.
class ProfileOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = test::installSystemDoubles();
        DockProfile a = makeProfile("A", { "ha" });
        a.triggers = { FrontmostAppTrigger { QStringLiteral("t1"), QStringLiteral("com.x") } };
        test::storeDefaults({ { "palvo.profiles", PlistValue(encodeProfiles({ a.toJson(), makeProfile("B").toJson() })) },
            { "palvo.activeProfileID", PlistValue("A") } });
        service = &ProfileService::shared();
    }
    // The profiles as a restart would read them.
    std::vector<DockProfile> stored() const
    {
        // Decodes the stored bytes instead of asking the service, so an operation that changes the
        // list in memory but forgets to save it fails the test. Data that cannot be decoded throws
        // JsonError.
        std::vector<DockProfile> result;
        for (const QJsonValue& v : json::parse(*storedValue("palvo.profiles").asData()).toArray())
            result.push_back(DockProfile::fromJson(v));
        return result;
    }
    test::SystemDoubles system;
    ProfileService* service = nullptr;
};

TEST_F(ProfileOperations, CreatingCopiesTheTemplatesListsButNotItsTriggers)
{
    // Moves the test clock on, so that a date taken when the service started would not equal the
    // wall clock compared below.
    test::advance(30);
    // A copy, so the template and the later comparisons stay fixed while createProfile extends the
    // list.
    const DockProfile a = *service->profile("A");
    const DockProfile created = service->createProfile(QStringLiteral("Work"), QStringLiteral("briefcase"), &a);
    EXPECT_NE(created.id, a.id);
    EXPECT_EQ(created.name, QStringLiteral("Work"));
    EXPECT_EQ(created.symbolName, QStringLiteral("briefcase"));
    EXPECT_EQ(created.pinnedItems, a.pinnedItems);
    EXPECT_EQ(created.hiddenAppBundleIdentifiers, a.hiddenAppBundleIdentifiers);
    EXPECT_TRUE(created.triggers.empty());
    EXPECT_EQ(created.dateCreated, test::runLoop().wallClock());
    // Creating a profile does not switch to it.
    EXPECT_EQ(service->activeProfileID(), QStringLiteral("A"));
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored().back(), created);

    const DockProfile empty = service->createProfile(QStringLiteral("Empty"), QStringLiteral("star"));
    EXPECT_TRUE(empty.pinnedItems.empty());
    EXPECT_EQ(stored().back(), empty);
}

TEST_F(ProfileOperations, RenamingAndSymbolsStoreTheValueAsGiven)
{
    // An empty name is neither refused nor replaced by a default.
    service->renameProfile("B", QString());
    service->setProfileSymbol("B", QStringLiteral("moon"));
    EXPECT_EQ(stored()[1].name, QString());
    EXPECT_EQ(stored()[1].symbolName, QStringLiteral("moon"));

    const auto before = storedValue("palvo.profiles");
    // The stored value alone would not reveal a save that writes the same bytes again, so the
    // writes are counted too. The four calls cover an unknown profile and, in the last one, an
    // unknown trigger in a known profile.
    const int writes = test::writeCount();
    service->renameProfile("missing", QStringLiteral("x"));
    service->addTrigger(SpaceTrigger { QStringLiteral("s"), QStringLiteral("com.y") }, "missing");
    service->removeTrigger("t1", "missing");
    service->updateTrigger(SpaceTrigger { QStringLiteral("nope"), QStringLiteral("com.y") }, "A");
    EXPECT_EQ(test::writeCount(), writes) << "unknown ids save nothing";
    EXPECT_EQ(storedValue("palvo.profiles"), before);
}

TEST_F(ProfileOperations, TriggerEditsFollowTheirIds)
{
    // A already has a trigger t1, and the second one is accepted. A now holds t1, t1, t2, which
    // the update and the removal below need in order to show how they treat duplicates.
    service->addTrigger(SpaceTrigger { QStringLiteral("t1"), QStringLiteral("com.dup") }, "A");
    service->addTrigger(SpaceTrigger { QStringLiteral("t2"), QStringLiteral("com.z") }, "A");
    // Only the first trigger with the id is replaced, and its case may change.
    service->updateTrigger(TimeOfDayTrigger { QStringLiteral("t1"), 1, 2, { 3 } }, "A");
    auto triggers = stored()[0].triggers;
    ASSERT_EQ(triggers.size(), 3u);
    EXPECT_EQ(triggers[0], ProfileTrigger(TimeOfDayTrigger { QStringLiteral("t1"), 1, 2, { 3 } }));
    EXPECT_EQ(triggers[1], ProfileTrigger(SpaceTrigger { QStringLiteral("t1"), QStringLiteral("com.dup") }));

    // Removing takes every trigger with the id and keeps the order of the rest.
    service->removeTrigger("t1", "A");
    triggers = stored()[0].triggers;
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].id(), QStringLiteral("t2"));
    EXPECT_TRUE(stored()[1].triggers.empty());
}

TEST_F(ProfileOperations, DeletingTheActiveProfileAppliesTheFirstRemaining)
{
    service->deleteProfile("A");
    EXPECT_EQ(service->activeProfileID(), QStringLiteral("B"));
    // The dock must show B.app: moving the active ID alone would leave A's layout in place, and
    // the next edit would store it in B.
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), makeProfile("B").pinnedItems);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].id, QStringLiteral("B"));
    EXPECT_EQ(storedValue("palvo.activeProfileID"), PlistValue("B"));

    // The last profile stays.
    service->deleteProfile("B");
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(service->profiles().size(), 1u);
}

TEST_F(ProfileOperations, DeletingAnotherProfileLeavesTheDockAlone)
{
    const auto pinned = PalvoPreferences::shared().pinnedItems.peek();
    service->deleteProfile("B");
    EXPECT_EQ(service->activeProfileID(), QStringLiteral("A"));
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), pinned);
    EXPECT_EQ(stored().size(), 1u);
}

} // namespace
} // namespace palvo
