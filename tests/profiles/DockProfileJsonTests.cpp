/*
 * Checks how dock profiles and their triggers are read from JSON and written back. One valid
 * profile text is the base: the profile tests parse it as it is, or first remove a key, add one or
 * replace a value, then look at the decoded object or at the JsonError. The trigger test sends a
 * table of short texts through the same parse and decode steps, then checks round trips and
 * equality.
 */
#include "dock_model/model/DockProfile.h"

#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace palvo {
namespace {

// The %1 before the closing brace takes further members, so a tail must bring its own leading
// comma, as in ,"triggers":null. Without a tail the text holds just the nine required keys.
const char* const kProfile = R"({"id":"P","name":"Work","symbolName":"briefcase","dateCreated":700000000.25,
    "pinnedItems":[{"id":"app:a","kind":"app","bundleIdentifier":"a","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]}],
    "trailingItems":[],"widgetPlacements":[{"kind":"weather","ownerBundleIdentifier":"o","span":2}],"appWidgetDisplays":[],
    "hiddenAppBundleIdentifiers":["h"]%1})";

QByteArray profileJson(const char* tail = "") { return QString::fromLatin1(kProfile).arg(QLatin1StringView(tail)).toUtf8(); }

TEST(DockProfileJson, TriggersAreOptionalEverythingElseIsRequired)
{
    const DockProfile without = DockProfile::fromJson(json::parse(profileJson()));
    EXPECT_TRUE(without.triggers.empty());
    EXPECT_EQ(without.pinnedItems.size(), 1u);
    EXPECT_EQ(DockProfile::fromJson(json::parse(profileJson(R"(,"triggers":null)"))).triggers.size(), 0u);
    const QJsonObject written = without.toJson().toObject();
    EXPECT_EQ(written.value("triggers").toArray().size(), 0);
    // Triggers are written even when there are none: the nine required keys plus that one make
    // ten.
    EXPECT_EQ(written.keys().size(), 10);
    EXPECT_EQ(DockProfile::fromJson(without.toJson()), without);

    for (const char* key : { "id", "name", "symbolName", "dateCreated", "pinnedItems", "trailingItems", "widgetPlacements",
             "appWidgetDisplays", "hiddenAppBundleIdentifiers" }) {
        // Parsed afresh in each round, so exactly one key is missing and the error can only come
        // from that key.
        QJsonObject object = json::parse(profileJson()).toObject();
        object.remove(QLatin1StringView(key));
        EXPECT_THROW((void)DockProfile::fromJson(object), JsonError) << key;
    }
}

TEST(DockProfileJson, ABadPlacementFailsTheProfileNamingIt)
{
    // This local does not hide the namespace in json::parse, because name lookup before :: ignores
    // variables.
    QByteArray json = profileJson();
    json.replace(R"("kind":"weather")", R"("kind":"external:")");
    try {
        (void)DockProfile::fromJson(json::parse(json));
        FAIL();
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), QStringLiteral("widgetPlacements[0].kind"));
        EXPECT_EQ(error.reason(), QStringLiteral("Unknown WidgetKind rawValue: external:"));
    }
}

TEST(DockProfileJson, ProfilesDifferingOnlyInDateOrOrderAreNotEqual)
{
    const DockProfile profile = DockProfile::fromJson(json::parse(profileJson()));
    DockProfile later = profile;
    later.dateCreated = later.dateCreated.addSecs(1);
    EXPECT_NE(later, profile);
    DockProfile reordered = profile;
    // The two lists become [a, b] and [b, a]: the same items, so only their order can make the
    // profiles unequal.
    reordered.pinnedItems.push_back(PinnedTileItem::makeApp(QStringLiteral("b")));
    DockProfile other = reordered;
    std::reverse(other.pinnedItems.begin(), other.pinnedItems.end());
    EXPECT_NE(other, reordered);
}

TEST(ProfileTriggerJson, OneCaseKeyWrappingItsPayload)
{
    struct Case {
        const char* name;
        const char* json;
        bool accepted;
    };
    // An unknown key beside a known one does not count as a second case. Decoding checks no
    // ranges, so -5 and 5000 pass. In "two cases" the timeOfDay payload is itself incomplete; the
    // reason compared in the loop shows that the keys are counted before a payload is decoded.
    const Case cases[] = {
        { "time of day", R"({"timeOfDay":{"_0":{"id":"t","startMinuteOfDay":540,"endMinuteOfDay":1080,"weekdays":[6,2,2]}}})", true },
        { "frontmost app", R"({"frontmostApp":{"_0":{"id":"f","bundleIdentifier":"com.a"}}})", true },
        { "space plus an unknown key", R"({"space":{"_0":{"id":"s","bundleIdentifier":""}},"other":1})", true },
        { "two cases", R"({"timeOfDay":{"_0":{}},"space":{"_0":{"id":"s","bundleIdentifier":""}}})", false },
        { "no case", R"({})", false },
        { "payload without _0", R"({"space":{"id":"s","bundleIdentifier":""}})", false },
        { "missing weekdays", R"({"timeOfDay":{"_0":{"id":"t","startMinuteOfDay":1,"endMinuteOfDay":2}}})", false },
        { "empty weekdays", R"({"timeOfDay":{"_0":{"id":"t","startMinuteOfDay":-5,"endMinuteOfDay":5000,"weekdays":[]}}})", true },
    };
    for (const auto& c : cases) {
        bool accepted = true;
        try {
            (void)ProfileTrigger::fromJson(json::parse(QByteArray(c.json)));
        } catch (const JsonError& error) {
            accepted = false;
            if (QByteArray(c.name) == "two cases") {
                EXPECT_EQ(error.reason(), QStringLiteral("Invalid number of keys found, expected one."));
            }
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }

    const ProfileTrigger time = ProfileTrigger::fromJson(json::parse(cases[0].json));
    // The input [6,2,2] becomes the set {2, 6}, so repeated days collapse and their order carries
    // no meaning.
    EXPECT_EQ(time.timeOfDay()->weekdays, (std::set<qint64> { 2, 6 }));
    EXPECT_EQ(ProfileTrigger::fromJson(time.toJson()), time);
    const ProfileTrigger space = SpaceTrigger { QStringLiteral("same"), QStringLiteral("a") };
    const ProfileTrigger front = FrontmostAppTrigger { QStringLiteral("same"), QStringLiteral("a") };
    // Id and bundle identifier match on purpose: the case alone must keep the two triggers apart.
    EXPECT_NE(space, front);
    EXPECT_EQ(space.id(), front.id());
    EXPECT_EQ(ProfileTrigger::fromJson(space.toJson()), space);
}

} // namespace
} // namespace palvo
