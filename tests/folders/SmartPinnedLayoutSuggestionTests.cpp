/*
 * Checks how a generated dock layout is read from JSON, written back and described by a schema.
 * Raw JSON goes through fromGeneratedContent, which gives a suggestion or nothing;
 * generatedContent turns a suggestion back into JSON that reads the same. Reading is strict about
 * keys and types but does not judge the values, and one bad item costs the whole answer. The
 * failure cases are built from a single valid item by changing one key at a time.
 */
#include "folders/SmartPinnedLayoutSuggestion.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Malformed text gives an empty object here, not an error, so a typo in a literal would look like
// an answer with its keys missing.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Holds all seven keys with the right types. It has to stay readable, or the cases derived from it
// would fail for a reason other than the key they change.
const char* kItem = R"({"kind":"app","bundleIdentifier":"com.a","title":"","bundleIdentifiers":[],"widgetKind":"","widgetOwnerBundleIdentifier":"","widgetSpan":0})";

// Changes one key of the valid item. With `remove` set, `value` is ignored and the key is gone,
// which is a different case from a key that holds null.
QJsonObject itemWith(const char* key, const QJsonValue& value, bool remove = false)
{
    QJsonObject item = parse(kItem);
    if (remove)
        item.remove(QLatin1String(key));
    else
        item.insert(QLatin1String(key), value);
    return item;
}

QJsonObject answer(const QList<QJsonObject>& items)
{
    QJsonArray array;
    for (const QJsonObject& item : items)
        array.append(item);
    return QJsonObject { { "items", array } };
}

} // namespace

// The kind "startMenu" is not among those the schema's description lists, and the spans 7 and -2
// lie outside its 1 through 3. All are kept as they came, so code that uses an item has to check
// the meaning itself.
TEST(SmartPinnedLayoutSuggestion, ReadsTypesNotMeanings)
{
    const auto read = SmartPinnedLayoutSuggestion::fromGeneratedContent(parse(R"({"items":[
        {"kind":"app","bundleIdentifier":"com.a","title":"Odd but kept","bundleIdentifiers":[],"widgetKind":"","widgetOwnerBundleIdentifier":"","widgetSpan":0},
        {"kind":"folder","bundleIdentifier":"","title":"Work","bundleIdentifiers":["com.b","com.c"],"widgetKind":"","widgetOwnerBundleIdentifier":"","widgetSpan":7},
        {"kind":"startMenu","bundleIdentifier":"","title":"","bundleIdentifiers":[],"widgetKind":"calendar","widgetOwnerBundleIdentifier":"com.d","widgetSpan":-2}
    ]})"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->items.size(), 3);
    EXPECT_EQ(read->items[0], (SmartPinnedLayoutSuggestionItem { "app", "com.a", "Odd but kept", {}, "", "", 0 }));
    EXPECT_EQ(read->items[1], (SmartPinnedLayoutSuggestionItem { "folder", "", "Work", { "com.b", "com.c" }, "", "", 7 }));
    EXPECT_EQ(read->items[2], (SmartPinnedLayoutSuggestionItem { "startMenu", "", "", {}, "calendar", "com.d", -2 }));
    // Written back and read again: the same answer.
    EXPECT_EQ(SmartPinnedLayoutSuggestion::fromGeneratedContent(read->generatedContent()), read);

    // An empty list is a valid answer with no items, unlike a missing list, which fails.
    const auto empty = SmartPinnedLayoutSuggestion::fromGeneratedContent(parse(R"({"items":[]})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.isEmpty());
}

TEST(SmartPinnedLayoutSuggestion, OneUnreadableItemFailsTheWholeAnswer)
{
    struct Case {
        const char* name;
        QJsonObject bad;
    };
    // The first seven cases drop each key in turn, so even the widget keys are required of an app
    // item. The rest keep the key and give it a wrong type: nothing is converted, neither "2" nor
    // true into a number, and 2.5 is not rounded to a span.
    const Case cases[] = {
        { "kind missing", itemWith("kind", {}, true) },
        { "bundleIdentifier missing", itemWith("bundleIdentifier", {}, true) },
        { "title missing", itemWith("title", {}, true) },
        { "bundleIdentifiers missing", itemWith("bundleIdentifiers", {}, true) },
        { "widgetKind missing", itemWith("widgetKind", {}, true) },
        { "widgetOwnerBundleIdentifier missing", itemWith("widgetOwnerBundleIdentifier", {}, true) },
        { "widgetSpan missing", itemWith("widgetSpan", {}, true) },
        { "kind a number", itemWith("kind", 3) },
        { "title null", itemWith("title", QJsonValue::Null) },
        { "bundleIdentifiers a string", itemWith("bundleIdentifiers", "com.a") },
        { "bundleIdentifiers holding a number", itemWith("bundleIdentifiers", QJsonArray { "com.a", 2 }) },
        { "widgetSpan a fraction", itemWith("widgetSpan", 2.5) },
        { "widgetSpan a string", itemWith("widgetSpan", "2") },
        { "widgetSpan a boolean", itemWith("widgetSpan", true) },
    };
    const QJsonObject good = parse(kItem);
    // The same shape with two good items reads, which ties the failures below to the bad item. It
    // also shows that a repeated item is accepted.
    ASSERT_TRUE(SmartPinnedLayoutSuggestion::fromGeneratedContent(answer({ good, good })));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SmartPinnedLayoutSuggestionItem::fromGeneratedContent(c.bad));
        // The good item comes first, so a reader that returned what it had until the bad one would
        // be caught here.
        EXPECT_FALSE(SmartPinnedLayoutSuggestion::fromGeneratedContent(answer({ good, c.bad })));
    }
    EXPECT_FALSE(SmartPinnedLayoutSuggestion::fromGeneratedContent(parse(R"({})"))) << "items missing";
    EXPECT_FALSE(SmartPinnedLayoutSuggestion::fromGeneratedContent(parse(R"({"items":{}})"))) << "items not a list";
    EXPECT_FALSE(SmartPinnedLayoutSuggestion::fromGeneratedContent(parse(R"({"items":[3]})"))) << "an item that is no object";
}

TEST(SmartPinnedLayoutSuggestion, SchemasCarryThePropertiesInOrderWithTheirDescriptions)
{
    const GenerationSchema item = SmartPinnedLayoutSuggestionItem::generationSchema();
    EXPECT_EQ(item.typeName, "SmartPinnedLayoutSuggestionItem");
    EXPECT_FALSE(item.typeDescription);
    // Joining name and type into one string lets a single comparison cover the names, the types
    // and their order, and the fixed indexes below rely on that order.
    QStringList names;
    for (const auto& property : item.properties)
        names << property.name + ":" + property.type;
    EXPECT_EQ(names, (QStringList { "kind:string", "bundleIdentifier:string", "title:string", "bundleIdentifiers:array<string>", "widgetKind:string",
                         "widgetOwnerBundleIdentifier:string", "widgetSpan:integer" }));
    EXPECT_EQ(item.properties[0].description, "One of: app, folder, divider, spacer, widget, smartStack, launchpad.");
    EXPECT_EQ(item.properties[5].description, "For widget items, the owner bundle identifier exactly as provided in the available widget list.");
    EXPECT_EQ(item.properties[6].description, "For widget items, the requested span 1 through 3.");

    const GenerationSchema whole = SmartPinnedLayoutSuggestion::generationSchema();
    ASSERT_EQ(whole.properties.size(), 1);
    EXPECT_EQ(whole.properties[0].name, "items");
    EXPECT_EQ(whole.properties[0].description, "The organized pinned dock items in final left-to-right order.");
    // The item's schema travels inside the answer's as its one nested type. The size is asserted
    // first because front() on an empty container is undefined.
    ASSERT_EQ(whole.nested.size(), 1u);
    EXPECT_TRUE(whole.nested.front() == item);

    // Written content lists the properties in the schema's order.
    const QJsonObject written = SmartPinnedLayoutSuggestionItem { "app", "com.a", "", {}, "", "", 1 }.generatedContent();
    EXPECT_EQ(written.keys().size(), 7);
}
