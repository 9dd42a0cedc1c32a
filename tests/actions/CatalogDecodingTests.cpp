/*
 * Checks which catalog JSON is accepted, where a rejected document is reported to be wrong, and
 * how decoded conditions evaluate. Small builders produce a document that is known to decode; a
 * case then changes one detail, so a failure can only come from that detail. Decoding either
 * returns the whole document or throws a JsonError, whose path leads from the root to the bad
 * value. Conditions go one step further: they are decoded from text and then evaluated against a
 * context that the case fills in.
 */
#include "actions/CatalogModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/actions/QtPrinting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;

namespace {

// The baseline that the cases alter, so it must itself decode. It holds each required key plus a
// few optional ones such as targetApp; a new required key has to be added here, or unrelated cases
// start to fail.
QJsonObject validAction()
{
    return QJsonObject {
        { "id", "a" }, { "title", "Do It" }, { "kind", "applescript" }, { "tileTypes", QJsonArray { "app", "folder" } },
        { "destructive", false }, { "permissions", QJsonArray { "finderAutomation" } }, { "inputs", QJsonArray { "displayName" } },
        { "requiresFrontmost", false }, { "holdOption", true }, { "targetApp", "com.apple.finder" }, { "script", "x" },
    };
}

// Wraps the action as the only one in the only package, which is why the expected paths begin with
// packages[0].actions[0].
QJsonObject actionsDocumentWith(const QJsonObject& action)
{
    const QJsonObject package { { "id", "p" }, { "title", "P" }, { "author", "me" }, { "version", "1.0" }, { "reviewStatus", "ok" },
        { "actions", QJsonArray { action } } };
    return QJsonObject { { "version", 1 }, { "packages", QJsonArray { package } } };
}

using Mutation = std::function<void(QJsonObject&)>;

struct ActionCase {
    const char* name;
    // Edits a fresh copy of the valid action in place, so cases cannot affect one another.
    Mutation mutate;
    bool decodes;
    const char* failingPath; // the path the error names
};

class ActionDecoding : public ::testing::TestWithParam<ActionCase> {};

// One bad value is enough to reject the document; there is no skipping of single actions. The
// error path is compared as well, since a throw for some other reason would otherwise pass.
TEST_P(ActionDecoding, AcceptsOrRejectsTheWholeDocument)
{
    const ActionCase& c = GetParam();
    QJsonObject action = validAction();
    c.mutate(action);
    const QJsonObject document = actionsDocumentWith(action);
    if (c.decodes) {
        EXPECT_NO_THROW(CatalogActionsDocument::decode(document));
        return;
    }
    try {
        CatalogActionsDocument::decode(document);
        // Records the failure and leaves the test when decoding did not throw. An exception of
        // another type is not caught here and is reported by gtest as a failure.
        FAIL() << "decoded";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), QString::fromLatin1(c.failingPath)) << error.description().toStdString();
    }
}

// The lambda keeps only the pointer, so the key must be a string literal or something else that
// outlives the case table.
Mutation remove(const char* key) { return [key](QJsonObject& o) { o.remove(QString::fromLatin1(key)); }; }
// insert replaces a key that exists and adds one that does not, so the same helper serves for
// wrong values, nulls and extra keys.
Mutation set(const char* key, QJsonValue value) { return [key, value](QJsonObject& o) { o.insert(QString::fromLatin1(key), value); }; }

// Null counts as absent: fine for the optional alternateTitle, an error for the required title.
// Names are matched with their exact case, so "AppleScript" fails where "applescript" decodes. A
// bad array element is reported with its index: in the tile types app, launchpad the second is
// unknown, giving tileTypes[1]. Decoding does not check that fields fit together, so a builtin
// that carries a script, or a script without a target, is accepted.
INSTANTIATE_TEST_SUITE_P(Cases, ActionDecoding,
    ::testing::Values(
        ActionCase { "Valid", [](QJsonObject&) {}, true, "" },
        ActionCase { "ExtraKeyIgnored", set("comment", "hello"), true, "" },
        ActionCase { "OptionalNullIsNoValue", set("alternateTitle", QJsonValue::Null), true, "" },
        ActionCase { "BuiltinWithScriptDecodes", set("kind", "builtin"), true, "" },
        ActionCase { "ApplescriptWithoutTargetDecodes", remove("targetApp"), true, "" },
        ActionCase { "MissingId", remove("id"), false, "packages[0].actions[0].id" },
        ActionCase { "NullTitle", set("title", QJsonValue::Null), false, "packages[0].actions[0].title" },
        ActionCase { "MissingKind", remove("kind"), false, "packages[0].actions[0].kind" },
        ActionCase { "MissingTileTypes", remove("tileTypes"), false, "packages[0].actions[0].tileTypes" },
        ActionCase { "MissingDestructive", remove("destructive"), false, "packages[0].actions[0].destructive" },
        ActionCase { "MissingPermissions", remove("permissions"), false, "packages[0].actions[0].permissions" },
        ActionCase { "MissingInputs", remove("inputs"), false, "packages[0].actions[0].inputs" },
        ActionCase { "MissingRequiresFrontmost", remove("requiresFrontmost"), false, "packages[0].actions[0].requiresFrontmost" },
        ActionCase { "MissingHoldOption", remove("holdOption"), false, "packages[0].actions[0].holdOption" },
        ActionCase { "KindInOtherCase", set("kind", "MenuClick"), false, "packages[0].actions[0].kind" },
        ActionCase { "KindAppleScriptCapitalised", set("kind", "AppleScript"), false, "packages[0].actions[0].kind" },
        ActionCase { "UnknownTileType", set("tileTypes", QJsonArray { "app", "launchpad" }), false, "packages[0].actions[0].tileTypes[1]" },
        ActionCase { "UnknownPermission", set("permissions", QJsonArray { "camera" }), false, "packages[0].actions[0].permissions[0]" },
        ActionCase { "UnknownInput", set("inputs", QJsonArray { "path" }), false, "packages[0].actions[0].inputs[0]" },
        ActionCase { "UnknownToggleFlag", set("toggleFlag", "isHidden"), false, "packages[0].actions[0].toggleFlag" },
        ActionCase { "StringForBoolean", set("destructive", "false"), false, "packages[0].actions[0].destructive" },
        ActionCase { "NumberForString", set("title", 3), false, "packages[0].actions[0].title" },
        ActionCase { "ObjectForArray", set("path", QJsonObject {}), false, "packages[0].actions[0].path" },
        ActionCase { "NumberInPath", set("path", QJsonArray { "File", 2 }), false, "packages[0].actions[0].path[1]" },
        ActionCase { "ConditionWithoutKey", set("when", QJsonObject {}), false, "packages[0].actions[0].when" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogDecoding, KeepsEveryFieldOfAnAction)
{
    // Starts from the baseline and adds optional keys, so that values from required and optional
    // fields are both followed through to the decoded struct.
    QJsonObject object = validAction();
    object.insert("alternateTitle", "Do It Now");
    object.insert("alternateTitleWhen", QJsonObject { { "flag", "optionKey" } });
    object.insert("toggleFlag", "isPinned");
    object.insert("path", QJsonArray { "File", "Export" });
    object.insert("symbol", "star");
    const CatalogActionDefinition action = CatalogActionDefinition::decode(object);
    EXPECT_EQ(action.kind, CatalogActionKind::applescript);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    EXPECT_EQ(action.tileTypes, (QList<MenuTileType> { MenuTileType::app, MenuTileType::folder }));
    EXPECT_EQ(action.permissions, QList<CatalogPermissionRequirement> { CatalogPermissionRequirement::finderAutomation });
    EXPECT_EQ(action.inputs, QList<CatalogInputKey> { CatalogInputKey::displayName });
    EXPECT_EQ(action.alternateTitle, QStringLiteral("Do It Now"));
    // Only the presence of the condition is checked here; what conditions mean is covered by the
    // tests further down.
    ASSERT_TRUE(action.alternateTitleWhen.has_value());
    EXPECT_EQ(action.toggleFlag, CatalogContextFlag::isPinned);
    EXPECT_EQ(action.path, (QStringList { "File", "Export" }));
    EXPECT_TRUE(action.holdOption);
    EXPECT_FALSE(action.requiresFrontmost);
    EXPECT_EQ(action.symbol, QStringLiteral("star"));
    // A key that is absent from the JSON must stay without a value and not turn into some default.
    EXPECT_FALSE(action.builtinIdentifier.has_value());
}

struct DocumentCase {
    const char* name;
    // A QJsonValue and not an object, so that a case can pass an array as the top level.
    QJsonValue document;
    // There is no path in this table: the test checks only that a JsonError is thrown, not where
    // it points.
    bool decodes;
};

class ActionsDocumentDecoding : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ActionsDocumentDecoding, ChecksTheTopLevelAndPackages)
{
    const DocumentCase& c = GetParam();
    if (c.decodes)
        EXPECT_NO_THROW(CatalogActionsDocument::decode(c.document));
    else
        EXPECT_THROW(CatalogActionsDocument::decode(c.document), JsonError);
}

// Without an argument this gives a complete package, which packageWith builds on. Naming a key
// leaves out exactly that one. The empty actions array is deliberate, as a package with no actions
// decodes.
QJsonObject package(const QString& dropKey = {})
{
    QJsonObject object { { "id", "p" }, { "title", "P" }, { "author", "me" }, { "version", "1.0" }, { "reviewStatus", "ok" }, { "actions", QJsonArray {} } };
    object.remove(dropKey);
    return object;
}

// Replaces a value, as with version, or adds one that the base package lacks, as with description.
QJsonObject packageWith(const char* key, const QJsonValue& value)
{
    QJsonObject object = package();
    object.insert(QString::fromLatin1(key), value);
    return object;
}

// The document version must be a whole number but is not limited to a range: 0 and 99 decode,
// while 1.5 and the string "1" fail. The package version is the opposite, a string, so the number
// 1 is rejected there. A description may be missing, yet if it is present it must still be a
// string.
INSTANTIATE_TEST_SUITE_P(Cases, ActionsDocumentDecoding,
    ::testing::Values(
        DocumentCase { "EmptyPackages", QJsonObject { { "version", 1 }, { "packages", QJsonArray {} } }, true },
        DocumentCase { "VersionZero", QJsonObject { { "version", 0 }, { "packages", QJsonArray {} } }, true },
        DocumentCase { "VersionNinetyNine", QJsonObject { { "version", 99 }, { "packages", QJsonArray {} } }, true },
        DocumentCase { "VersionAsString", QJsonObject { { "version", "1" }, { "packages", QJsonArray {} } }, false },
        DocumentCase { "VersionFraction", QJsonObject { { "version", 1.5 }, { "packages", QJsonArray {} } }, false },
        DocumentCase { "MissingPackages", QJsonObject { { "version", 1 } }, false },
        DocumentCase { "NotAnObject", QJsonArray {}, false },
        DocumentCase { "PackageWithoutDescription", QJsonObject { { "version", 1 }, { "packages", QJsonArray { package() } } }, true },
        DocumentCase { "PackageWithoutAuthor", QJsonObject { { "version", 1 }, { "packages", QJsonArray { package("author") } } }, false },
        DocumentCase { "PackageWithoutReviewStatus", QJsonObject { { "version", 1 }, { "packages", QJsonArray { package("reviewStatus") } } }, false },
        DocumentCase { "PackageWithoutActions", QJsonObject { { "version", 1 }, { "packages", QJsonArray { package("actions") } } }, false },
        DocumentCase { "PackageVersionAsNumber", QJsonObject { { "version", 1 }, { "packages", QJsonArray { packageWith("version", 1) } } }, false },
        DocumentCase { "DescriptionAsNumber", QJsonObject { { "version", 1 }, { "packages", QJsonArray { packageWith("description", 2) } } }, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogDecoding, FailsOnTextThatIsNoJson)
{
    // Text that breaks off in the middle gives the same exception type as a wrong value, so a
    // caller needs to catch only JsonError for both syntax and content errors.
    EXPECT_THROW(CatalogActionsDocument::fromJson("{\"version\": 1,"), JsonError);
    EXPECT_THROW(CatalogMenusDocument::fromJson(""), JsonError);
}

// ---- Menus document ----

QJsonObject menusDocumentWith(const QJsonArray& items, const QString& tileType = QStringLiteral("app"))
{
    // The items go into the single menu, so errors in them are reported below menus[0].items. The
    // tile type is a parameter only so that one case can pass an unsupported one.
    return QJsonObject { { "version", 1 }, { "menus", QJsonArray { QJsonObject { { "tileType", tileType }, { "items", items } } } } };
}

struct MenuCase {
    const char* name;
    // Holds the complete document and not a change to a baseline, since the faults sit at
    // different depths, from a missing version to a child of a submenu.
    QJsonObject document;
    bool decodes;
    // Empty for the cases that decode, where it is not read.
    const char* failingPath;
};

class MenuDecoding : public ::testing::TestWithParam<MenuCase> {};

// Follows the same pattern as the action test: success means no exception, and a rejection must
// also name the expected place.
TEST_P(MenuDecoding, AcceptsOrRejectsTheWholeDocument)
{
    const MenuCase& c = GetParam();
    if (c.decodes) {
        EXPECT_NO_THROW(CatalogMenusDocument::decode(c.document));
        return;
    }
    try {
        CatalogMenusDocument::decode(c.document);
        FAIL() << "decoded";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), QString::fromLatin1(c.failingPath)) << error.description().toStdString();
    }
}

// Item fields are checked for their type but not for whether they suit the item: a submenu without
// children, an action with children and a divider with a title all decode. Code that uses the
// result must cope with such items. Faults in nested items still reject everything, and the path
// grows with the nesting: a bad type in the first child of the first item gives
// menus[0].items[0].children[0].type. A fault at the root, such as a missing version, has just the
// key as its path.
INSTANTIATE_TEST_SUITE_P(Cases, MenuDecoding,
    ::testing::Values(
        MenuCase { "Valid", menusDocumentWith({ QJsonObject { { "type", "action" }, { "action", "a" } }, QJsonObject { { "type", "divider" } } }), true, "" },
        MenuCase { "SubmenuWithoutChildrenDecodes", menusDocumentWith({ QJsonObject { { "type", "submenu" }, { "title", "More" } } }), true, "" },
        MenuCase { "ActionWithChildrenDecodes",
            menusDocumentWith({ QJsonObject { { "type", "action" }, { "action", "a" }, { "children", QJsonArray { QJsonObject { { "type", "divider" } } } } } }), true, "" },
        MenuCase { "DividerWithTitleDecodes", menusDocumentWith({ QJsonObject { { "type", "divider" }, { "title", "x" } } }), true, "" },
        MenuCase { "LaunchpadTileType", menusDocumentWith({}, QStringLiteral("launchpad")), false, "menus[0].tileType" },
        MenuCase { "UnknownItemType", menusDocumentWith({ QJsonObject { { "type", "separator" } } }), false, "menus[0].items[0].type" },
        MenuCase { "MissingItemType", menusDocumentWith({ QJsonObject { { "action", "a" } } }), false, "menus[0].items[0].type" },
        MenuCase { "MissingItems", QJsonObject { { "version", 1 }, { "menus", QJsonArray { QJsonObject { { "tileType", "app" } } } } }, false, "menus[0].items" },
        MenuCase { "MissingVersion", QJsonObject { { "menus", QJsonArray {} } }, false, "version" },
        MenuCase { "NumberForAction", menusDocumentWith({ QJsonObject { { "type", "action" }, { "action", 1 } } }), false, "menus[0].items[0].action" },
        MenuCase { "BadChildFailsDocument",
            menusDocumentWith({ QJsonObject { { "type", "submenu" }, { "title", "T" }, { "children", QJsonArray { QJsonObject { { "type", "nope" } } } } } }), false,
            "menus[0].items[0].children[0].type" },
        MenuCase { "UnknownFlagInWhen", menusDocumentWith({ QJsonObject { { "type", "divider" }, { "when", QJsonObject { { "flag", "isHidden" } } } } }), false,
            "menus[0].items[0].when.flag" },
        MenuCase { "EmptyConditionInAlternate",
            menusDocumentWith({ QJsonObject { { "type", "action" }, { "action", "a" }, { "alternateActionWhen", QJsonObject {} } } }), false,
            "menus[0].items[0].alternateActionWhen" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Conditions ----

CatalogCondition condition(const char* json) { return CatalogCondition::decode(QJsonDocument::fromJson(json).object(), {}); }

// Compares the reason and not the path, as these conditions are decoded on their own, outside a
// document.
TEST(CatalogConditionDecoding, AnObjectWithoutAnyKeyFailsWithTheConditionText)
{
    // Three ways to have no usable key: none at all, known keys that are null, and only an unknown
    // key. Null and unknown keys count as absent, so all three end in the same error.
    for (const char* json : { "{}", "{\"flag\": null, \"all\": null}", "{\"other\": 1}" }) {
        try {
            // The helper takes the object out of the parsed JSON, and Qt gives an empty object
            // when parsing fails. A typing mistake in one of these literals would therefore also
            // show up as this error.
            condition(json);
            FAIL() << json;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.reason(), QStringLiteral("Catalog condition must define exactly one condition key.")) << json;
        }
    }
}

TEST(CatalogConditionDecoding, TheFirstKeyWithAValueDecidesAndLaterKeysAreNotRead)
{
    // Although the error text speaks of exactly one key, a second key does not cause an error; the
    // order in which the decoder looks at the keys decides.
    CatalogActionContext pinned;
    pinned.isPinned = true;
    // "not" holds a number, which is no condition; it is never read.
    EXPECT_TRUE(condition("{\"flag\": \"isPinned\", \"not\": 3}").isSatisfied(pinned));
    // A null "flag" passes on to "any".
    EXPECT_FALSE(condition("{\"flag\": null, \"any\": [], \"not\": {\"all\": []}}").isSatisfied(pinned));
    // Flag names must match in case as well, so a wrong spelling is an error at decoding time and
    // not a flag that is quietly false.
    EXPECT_THROW(condition("{\"flag\": \"ispinned\"}"), JsonError);
    // Conditions inside a list are decoded at once and under the same rules, so an empty one makes
    // the outer condition fail too.
    EXPECT_THROW(condition("{\"all\": [{}]}"), JsonError);
}

struct TruthCase {
    const char* name;
    // Given as JSON text, so each case runs through decoding and evaluation together.
    const char* condition;
    // Sets only the fields that matter to the case; the rest keep the values of a newly built
    // context.
    std::function<void(CatalogActionContext&)> context;
    bool expected;
};

class ConditionTruth : public ::testing::TestWithParam<TruthCase> {};

TEST_P(ConditionTruth, EvaluatesAgainstTheContext)
{
    const TruthCase& c = GetParam();
    // Built anew for each case, so no flag set by one case can leak into another.
    CatalogActionContext context;
    c.context(context);
    EXPECT_EQ(condition(c.condition).isSatisfied(context), c.expected);
}

auto none() { return [](CatalogActionContext&) {}; }
// Returns its argument unchanged. Its use is the parameter type, which turns a lambda with an auto
// parameter into a function on CatalogActionContext and keeps the table easy to read.
auto with(std::function<void(CatalogActionContext&)> f) { return f; }

// Empty lists follow the usual logic: all of nothing is true, any of nothing is false. For
// optionKey only the bit 0x80000 counts: 0x80000 with 0x100000 is true, while 0x100000, 0x20000
// and 0x40000 together are false. IsRunningFalse sets the other flags on purpose, to catch a flag
// name tied to the wrong field. In NestedNotAny the app is running and is not Finder, so both
// parts of any are false and the outer not makes the result true.
INSTANTIATE_TEST_SUITE_P(Cases, ConditionTruth,
    ::testing::Values(
        TruthCase { "EmptyAllIsTrue", "{\"all\": []}", none(), true },
        TruthCase { "EmptyAnyIsFalse", "{\"any\": []}", none(), false },
        TruthCase { "NotEmptyAllIsFalse", "{\"not\": {\"all\": []}}", none(), false },
        TruthCase { "BundleEqualsExact", "{\"bundleIdentifierEquals\": \"com.apple.finder\"}", with([](auto& c) { c.bundleIdentifier = "com.apple.finder"; }), true },
        TruthCase { "BundleEqualsOtherCase", "{\"bundleIdentifierEquals\": \"com.apple.finder\"}", with([](auto& c) { c.bundleIdentifier = "com.apple.Finder"; }), false },
        TruthCase { "BundleEqualsWithoutBundle", "{\"bundleIdentifierEquals\": \"\"}", none(), false },
        TruthCase { "IsRunningTrue", "{\"flag\": \"isRunning\"}", with([](auto& c) { c.isRunning = true; }), true },
        TruthCase { "IsRunningFalse", "{\"flag\": \"isRunning\"}", with([](auto& c) { c.isPinned = c.canTogglePin = c.isFinder = true; }), false },
        TruthCase { "IsPinned", "{\"flag\": \"isPinned\"}", with([](auto& c) { c.isPinned = true; }), true },
        TruthCase { "CanTogglePin", "{\"flag\": \"canTogglePin\"}", with([](auto& c) { c.canTogglePin = true; }), true },
        TruthCase { "IsFinderFalse", "{\"flag\": \"isFinder\"}", with([](auto& c) { c.isRunning = true; }), false },
        TruthCase { "OptionKeyHeld", "{\"flag\": \"optionKey\"}", with([](auto& c) { c.modifierFlags = 0x80000 | 0x100000; }), true },
        TruthCase { "OtherModifiersOnly", "{\"flag\": \"optionKey\"}", with([](auto& c) { c.modifierFlags = 0x100000 | 0x20000 | 0x40000; }), false },
        TruthCase { "AllShortCircuitsFalse", "{\"all\": [{\"flag\": \"isRunning\"}, {\"flag\": \"isPinned\"}]}", with([](auto& c) { c.isPinned = true; }), false },
        TruthCase { "AllEveryTrue", "{\"all\": [{\"flag\": \"isRunning\"}, {\"flag\": \"isPinned\"}]}", with([](auto& c) { c.isPinned = c.isRunning = true; }), true },
        TruthCase { "AnyOneTrue", "{\"any\": [{\"flag\": \"isRunning\"}, {\"flag\": \"isPinned\"}]}", with([](auto& c) { c.isPinned = true; }), true },
        TruthCase { "NestedNotAny", "{\"not\": {\"any\": [{\"flag\": \"isFinder\"}, {\"not\": {\"flag\": \"isRunning\"}}]}}", with([](auto& c) { c.isRunning = true; }), true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
