/*
 * Checks the JSON form of the stored records: what fromJson accepts, what toJson writes, and that
 * values survive the trip through both. One table drives the acceptance checks for several record
 * types, since decoder gives each type's fromJson the same signature. The later tests cover what a
 * yes-or-no table cannot express, such as the exact keys written, generated ids, the coding of
 * widget kinds and the lookup of icon files. A bad record is reported by throwing JsonError, which
 * the tests catch or expect.
 */
#include "dock_model/model/AppWidgetDisplay.h"
#include "dock_model/model/DockProfile.h"
#include "dock_model/model/WidgetPlacement.h"
#include "settings_store/model/DockColor.h"
#include "settings_store/model/IconOverrides.h"
#include "settings_store/model/KeyboardShortcut.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/TrailingTileItem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace palvo {
namespace {

using Decode = std::function<void(const QJsonValue&)>;

// Hides the record type behind one function type, so that rows for different records fit into one
// table. The decoded value is dropped on purpose: the table only asks whether fromJson threw.
template <class T>
Decode decoder()
{
    return [](const QJsonValue& value) { (void)T::fromJson(value); };
}

// accepted means that decoding ended without a JsonError; it says nothing about the decoded
// values, which the round-trip test covers.
struct JsonCase {
    const char* name;
    Decode decode;
    const char* json;
    bool accepted;
};

// The strict JSON forms: a missing required key, a wrong type or an enumeration text
// that names no case fails the record; optional keys may be missing or null.
TEST(StoredRecordJson, AcceptsAndRejects)
{
    const auto pinned = decoder<PinnedTileItem>();
    const auto trailing = decoder<TrailingTileItem>();
    // Most rejected rows differ from a valid record in a single point, so a failure names one
    // rule. Ranges are checked as well as types: spans 0 and 5 fail while 4 passes, 1.5 fails
    // although it is a number, and so do key code 70000 and negative flags. "fan" fails as an app
    // folder display mode because it belongs to another enumeration, whereas the number 3 passes
    // as a content view mode, since that field falls back to grid.
    const JsonCase cases[] = {
        { "pinned app", pinned, R"({"id":"app:a","kind":"app","bundleIdentifier":"a","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", true },
        { "pinned without folderBundleIdentifiers", pinned, R"({"id":"x","kind":"app","hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned without hidden owners", pinned, R"({"id":"x","kind":"app","folderBundleIdentifiers":[]})", false },
        { "pinned with a trailing kind", pinned, R"({"id":"x","kind":"folder","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with null optional", pinned, R"({"id":"x","kind":"app","bundleIdentifier":null,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", true },
        { "pinned with null id", pinned, R"({"id":null,"kind":"app","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with numeric bundle id", pinned, R"({"id":"x","kind":"app","bundleIdentifier":3,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with unknown display mode", pinned, R"({"id":"x","kind":"appFolder","appFolderDisplayMode":"fan","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with odd content view mode", pinned, R"({"id":"x","kind":"appFolder","folderContentViewMode":3,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", true },
        { "pinned with span 0", pinned, R"({"id":"x","kind":"widget","widgetSpan":0,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with span 5", pinned, R"({"id":"x","kind":"widget","widgetSpan":5,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with span 4", pinned, R"({"id":"x","kind":"widget","widgetSpan":4,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", true },
        { "pinned with empty external kind", pinned, R"({"id":"x","kind":"widget","widgetKind":"external:","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "pinned with unknown keys", pinned, R"({"id":"x","kind":"spacer","extra":1,"folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]})", true },
        { "trailing folder", trailing, R"({"id":"folder:1","kind":"folder","folderURL":"file:///Users/a/Downloads/","folderSortMode":"dateAdded","hiddenWidgetOwnerBundleIdentifiers":[]})", true },
        { "trailing with a pinned kind", trailing, R"({"id":"x","kind":"app","hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "trailing with an empty URL", trailing, R"({"id":"x","kind":"folder","folderURL":"","hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "trailing with an unknown sort mode", trailing, R"({"id":"x","kind":"folder","folderSortMode":"color","hiddenWidgetOwnerBundleIdentifiers":[]})", false },
        { "trailing without hidden owners", trailing, R"({"id":"trash","kind":"trash"})", false },
        { "app override", decoder<AppIconOverride>(), R"({"bundleIdentifier":"a","iconPath":"/i.png"})", true },
        { "app override with text padding", decoder<AppIconOverride>(), R"({"bundleIdentifier":"a","iconPath":"/i.png","paddingFraction":"0.1"})", false },
        { "trash override", decoder<TrashIconOverride>(), R"({"state":"full","iconPath":"/i.png","paddingFraction":0.2})", true },
        { "trash override with unknown state", decoder<TrashIconOverride>(), R"({"state":"half","iconPath":"/i.png"})", false },
        { "folder override without icon", decoder<FolderIconOverride>(), R"({"folderPath":"/f"})", false },
        { "colour", decoder<DockColor>(), R"({"red":1,"green":0.5,"blue":0})", true },
        { "colour without blue", decoder<DockColor>(), R"({"red":1,"green":0.5})", false },
        { "placement", decoder<WidgetPlacement>(), R"({"kind":"calendar","ownerBundleIdentifier":"com.apple.iCal","span":2})", true },
        { "placement with a title for a kind", decoder<WidgetPlacement>(), R"({"kind":"Calendar","ownerBundleIdentifier":"o","span":2})", false },
        { "placement without span", decoder<WidgetPlacement>(), R"({"kind":"calendar","ownerBundleIdentifier":"o"})", false },
        { "app widget display", decoder<AppWidgetDisplay>(), R"({"bundleIdentifier":"b","kind":"external:x.y","span":1})", true },
        { "app widget display with span 1.5", decoder<AppWidgetDisplay>(), R"({"bundleIdentifier":"b","kind":"weather","span":1.5})", false },
        { "shortcut", decoder<KeyboardShortcut>(), R"({"keyCode":48,"modifierFlagsRawValue":524288})", true },
        { "shortcut with key code 70000", decoder<KeyboardShortcut>(), R"({"keyCode":70000,"modifierFlagsRawValue":0})", false },
        { "shortcut with negative flags", decoder<KeyboardShortcut>(), R"({"keyCode":1,"modifierFlagsRawValue":-1})", false },
        { "shortcut without flags", decoder<KeyboardShortcut>(), R"({"keyCode":1})", false },
    };
    // A row counts as accepted until a JsonError says otherwise. Parsing happens inside the same
    // try, so keep the literals well formed: a JsonError from the parser would count as a
    // rejection too.
    for (const auto& c : cases) {
        bool accepted = true;
        try {
            c.decode(json::parse(QByteArray(c.json)));
        } catch (const JsonError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }
}

TEST(StoredRecordJson, RoundTripsAndWritesOnlyPresentOptionals)
{
    PinnedTileItem app = PinnedTileItem::makeApp(QStringLiteral("com.apple.Safari"));
    const QJsonObject appObject = app.toJson().toObject();
    // QJsonObject::keys returns the keys sorted, so the expected list is alphabetical. Both list
    // keys are present even for a plain app, because fromJson rejects a pinned record without
    // them; optionals that are not set leave no key at all.
    EXPECT_EQ(appObject.keys(), (QStringList { "bundleIdentifier", "folderBundleIdentifiers", "hiddenWidgetOwnerBundleIdentifiers", "id", "kind" }));
    EXPECT_EQ(appObject.value("id").toString(), QStringLiteral("app:com.apple.Safari"));
    EXPECT_EQ(PinnedTileItem::fromJson(app.toJson()), app);

    // Sets a text, a list and two enumerations, then goes through json::encode and json::parse, so
    // the values must survive as bytes and not just as a QJsonValue in memory. inline_ also covers
    // an enumerator whose stored text differs from its name.
    PinnedTileItem folder = PinnedTileItem::makeCustom(PinnedTileItemKind::appFolder);
    folder.folderDisplayName = QStringLiteral("Work");
    folder.folderBundleIdentifiers = { QStringLiteral("a"), QStringLiteral("b") };
    folder.appFolderDisplayMode = AppFolderTileDisplayMode::stack;
    folder.folderContentViewMode = FolderTileContentViewMode::inline_;
    EXPECT_EQ(PinnedTileItem::fromJson(json::parse(json::encode(folder.toJson()))), folder);

    TrailingTileItem stack = TrailingTileItem::makeSmartStack({ QStringLiteral("o") });
    // With no folder fields set, only the required keys are left. Trailing items have no
    // folderBundleIdentifiers key, unlike the pinned items above.
    EXPECT_EQ(stack.toJson().toObject().keys(), (QStringList { "hiddenWidgetOwnerBundleIdentifiers", "id", "kind" }));
    TrailingTileItem downloads;
    downloads.id = QStringLiteral("folder:5");
    downloads.kind = TrailingTileItemKind::folder;
    downloads.sourceTileID = QStringLiteral("5");
    // The space in the path has to be escaped in a URL's encoded form and the trailing slash has
    // to be kept, so this path shows whether the URL survives being written as text.
    downloads.folderURL = QUrl::fromLocalFile(QStringLiteral("/Users/a/My Downloads/"));
    downloads.folderSortMode = FolderTileSortMode::dateAdded;
    EXPECT_EQ(TrailingTileItem::fromJson(json::parse(json::encode(downloads.toJson()))), downloads);

    // A missing padding leaves the key out instead of writing null, and a missing key reads back
    // as no padding, so both directions agree.
    const AppIconOverride noPadding { QStringLiteral("a"), QStringLiteral("/i.png"), std::nullopt };
    EXPECT_FALSE(noPadding.toJson().toObject().contains("paddingFraction"));
    EXPECT_EQ(AppIconOverride::fromJson(noPadding.toJson()), noPadding);

    // Compares exact bytes, which also fixes the key order and the compact form without spaces.
    EXPECT_EQ(json::encode(KeyboardShortcut::optionTab().toJson()), QByteArray(R"({"keyCode":48,"modifierFlagsRawValue":524288})"));
}

TEST(StoredRecordJson, NewItemsGetFreshUpperCaseCustomIDs)
{
    const TrailingTileItem a = TrailingTileItem::makeSpacer();
    const TrailingTileItem b = TrailingTileItem::makeSpacer();
    // Two identical calls must give different items. The fresh id alone makes the spacers unequal,
    // so two of them in one list can be told apart.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.id.startsWith(QStringLiteral("custom:")));
    // "custom:" takes 7 characters and a UUID without braces takes 36, being 32 hexadecimal digits
    // and 4 hyphens, which makes 43. A UUID text with braces would give 45 and fail.
    EXPECT_EQ(a.id.size(), 7 + 36);
    // Digits and hyphens have no case, so comparing the text with its own upper-case form fails
    // only if a lower-case letter is left in it.
    EXPECT_EQ(a.id.mid(7), a.id.mid(7).toUpper());
    const PinnedTileItem widget = PinnedTileItem::makeWidget(WidgetKind::weather(), QStringLiteral("o"), TileSpan::two);
    EXPECT_EQ(widget.kind, PinnedTileItemKind::widget);
    EXPECT_EQ(widget.widgetSpan, TileSpan::two);
}

TEST(StoredRecordJson, WidgetKindCoding)
{
    // Written as a try block instead of EXPECT_THROW because the reason text is checked too. FAIL
    // ends the test if decoding succeeds, so the handler is the only way on.
    try {
        (void)WidgetKind::fromJson(QJsonValue(QStringLiteral("external:")));
        FAIL() << "an external kind without identifier decoded";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.reason(), QStringLiteral("Unknown WidgetKind rawValue: external:"));
    }
    // Only the first "external:" is the marker; the rest is the identifier, even if it looks like
    // a marker again. So "external:external:x" holds "external:x", and writing puts exactly one
    // prefix back.
    const WidgetKind nested = WidgetKind::fromJson(QJsonValue(QStringLiteral("external:external:x")));
    EXPECT_EQ(nested.externalIdentifier(), QStringLiteral("external:x"));
    EXPECT_EQ(nested.toJson().toString(), QStringLiteral("external:external:x"));
    EXPECT_EQ(WidgetKind::fromJson(QJsonValue(QStringLiteral("calendarDate"))), WidgetKind::calendarDate());
    // An external kind may carry the name of a built-in one and still be a different kind. The ids
    // must differ as well, or a lookup by id would mix the two up.
    EXPECT_NE(WidgetKind::external(QStringLiteral("weather")), WidgetKind::weather());
    EXPECT_NE(WidgetKind::external(QStringLiteral("weather")).id(), WidgetKind::weather().id());
    EXPECT_THROW((void)WidgetKind::fromJson(QJsonValue(1)), JsonError);
    const WidgetPlacement placement { WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::two };
    // The id joins owner and kind with a colon, so the same kind from two owners gives two ids.
    EXPECT_EQ(placement.id(), QStringLiteral("com.apple.iCal:calendar"));
    EXPECT_EQ(WidgetPlacement::fromJson(placement.toJson()), placement);
}

TEST(StoredRecordJson, OverrideIconURLNeedsAnExistingRegularFile)
{
    const QString image = test::writeFile(QDir(test::temporaryFolder()).filePath(QStringLiteral("icon.png")));
    // The same path gives a URL while the file exists and none once it is removed. The record
    // itself stays valid either way; only its icon cannot be offered.
    EXPECT_EQ(AppIconOverride({ QStringLiteral("a"), image, std::nullopt }).iconURL(), QUrl::fromLocalFile(image));
    // An empty path counts as no file, so the result is absent and not an empty URL.
    EXPECT_FALSE(AppIconOverride({ QStringLiteral("a"), QString(), std::nullopt }).iconURL());
    QFile::remove(image);
    EXPECT_FALSE(AppIconOverride({ QStringLiteral("a"), image, std::nullopt }).iconURL());
    // Whoever reads a pipe would wait forever; a folder is no picture.
    const QString pipe = test::makeNamedPipe(QDir(test::temporaryFolder()).filePath(QStringLiteral("pipe.png")));
    EXPECT_FALSE(AppIconOverride({ QStringLiteral("a"), pipe, std::nullopt }).iconURL());
    EXPECT_FALSE(AppIconOverride({ QStringLiteral("a"), test::temporaryFolder(), std::nullopt }).iconURL());
}

TEST(StoredRecordJson, NaNComponentsNeverCompareEqual)
{
    // NaN is unequal to itself under IEEE 754, and the comparison of colours keeps that: two
    // colours with the same NaN component differ, so a check for changes by equality would see a
    // change every time. The second comparison shows that ordinary components still compare equal.
    const double nan = std::nan("");
    EXPECT_NE((DockColor { nan, 0, 0 }), (DockColor { nan, 0, 0 }));
    EXPECT_EQ((DockColor { 1, 0, 0 }), (DockColor { 1, 0, 0 }));
}

} // namespace
} // namespace palvo
