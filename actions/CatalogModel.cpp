/*
 * Turns the bytes of the two catalog documents into typed values, and evaluates the conditions
 * those values carry. Control runs downwards: `fromJson` parses the bytes, the document's `decode`
 * hands each array element to the next type's `decode` together with its key path, and enumeration
 * texts end in `decodeCase`. A `JsonError` thrown at any depth leaves through all of these calls,
 * so a caller gets a complete document or none. The `rawValue` overloads hold the one spelling of
 * each case, which decoding compares against and diagnostics print. Conditions are built while
 * decoding and evaluated later against a `CatalogActionContext`.
 */
#include "actions/CatalogModel.h"

#include <array>
#include <utility>

namespace palvo {

namespace {

// Finds a case by comparing `text` with the `rawValue` of each candidate in turn, so no second
// table of spellings has to be kept in step. The comparison is case-sensitive: "trash" gives
// `MenuTileType::trash`, while "Trash" gives nothing.
template <class Enum, std::size_t N>
std::optional<Enum> caseNamed(const std::array<Enum, N>& cases, const QString& text)
{
    for (Enum candidate : cases)
        if (rawValue(candidate) == text)
            return candidate;
    return std::nullopt;
}

// These arrays decide what decoding accepts. A case added to an enumeration and to its `rawValue`,
// but not to its array here, is still refused as an unknown text.
constexpr std::array allActionKinds { CatalogActionKind::builtin, CatalogActionKind::applescript, CatalogActionKind::menuClick };
constexpr std::array allTileTypes { MenuTileType::app, MenuTileType::folder, MenuTileType::trash };
constexpr std::array allFlags { CatalogContextFlag::isRunning, CatalogContextFlag::isPinned, CatalogContextFlag::canTogglePin,
    CatalogContextFlag::isFinder, CatalogContextFlag::optionKey };
constexpr std::array allInputKeys { CatalogInputKey::bundleIdentifier, CatalogInputKey::displayName, CatalogInputKey::appBundlePath,
    CatalogInputKey::folderPath, CatalogInputKey::filePath };
constexpr std::array allRequirements { CatalogPermissionRequirement::finderAutomation, CatalogPermissionRequirement::accessibility,
    CatalogPermissionRequirement::systemEventsAutomation };
constexpr std::array allItemTypes { CatalogMenuItemType::action, CatalogMenuItemType::submenu, CatalogMenuItemType::divider };

// Decodes one enumeration text; an unknown text fails at `path`.
template <class Enum, std::size_t N>
Enum decodeCase(const std::array<Enum, N>& cases, const QJsonValue& value, const QString& path, const char* typeName)
{
    // Callers pass `object().value(key)`, which is an undefined value when the key is missing.
    // This conversion is therefore the step that meets a missing key, before any spelling is
    // compared.
    const QString text = json::toString(value, path);
    if (auto found = caseNamed(cases, text))
        return *found;
    throw JsonError(path, QStringLiteral("\"%1\" is not a %2").arg(text, QString::fromLatin1(typeName)));
}

// Decodes an array of enumeration texts, keeping its order and any repeated entries. Each element
// is decoded with its own path, so an error points at the one wrong entry and not at the array as
// a whole.
template <class Enum, std::size_t N>
QList<Enum> decodeCases(const JsonReader& reader, const QString& key, const std::array<Enum, N>& cases, const char* typeName)
{
    QList<Enum> result;
    for (Enum value : reader.arrayOf(key, [&](const QJsonValue& element, const QString& path) {
             return decodeCase(cases, element, path, typeName);
         }))
        result.append(value);
    return result;
}

// A missing or null key means "no condition". A key that is present but malformed still throws, so
// a broken condition cannot pass for an absent one.
std::optional<CatalogCondition> optionalCondition(const JsonReader& reader, const QString& key)
{
    if (!reader.hasValue(key))
        return std::nullopt;
    return CatalogCondition::decode(reader.object().value(key), reader.pathOf(key));
}

// Takes the vector by value so that its elements can be moved out: callers pass a temporary or an
// explicit `std::move`, and decoded trees are not copied on the way into the Qt container.
template <class T>
QList<T> toList(std::vector<T> values)
{
    QList<T> list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (auto& value : values)
        list.append(std::move(value));
    return list;
}

QJsonValue parseDocument(const QByteArray& bytes) { return json::parse(bytes); }

} // namespace

// The returned text is the JSON spelling, so changing it changes which documents decode. The
// switch has no default, which lets a compiler warn about an unhandled case; the empty text after
// it is reached only by a value outside the enumeration. The overloads below follow the same
// pattern.
QString rawValue(CatalogActionKind kind)
{
    switch (kind) {
    case CatalogActionKind::builtin: return QStringLiteral("builtin");
    case CatalogActionKind::applescript: return QStringLiteral("applescript");
    case CatalogActionKind::menuClick: return QStringLiteral("menuClick");
    }
    return {};
}

QString rawValue(MenuTileType type)
{
    switch (type) {
    case MenuTileType::app: return QStringLiteral("app");
    case MenuTileType::folder: return QStringLiteral("folder");
    case MenuTileType::trash: return QStringLiteral("trash");
    }
    return {};
}

QString rawValue(CatalogContextFlag flag)
{
    switch (flag) {
    case CatalogContextFlag::isRunning: return QStringLiteral("isRunning");
    case CatalogContextFlag::isPinned: return QStringLiteral("isPinned");
    case CatalogContextFlag::canTogglePin: return QStringLiteral("canTogglePin");
    case CatalogContextFlag::isFinder: return QStringLiteral("isFinder");
    case CatalogContextFlag::optionKey: return QStringLiteral("optionKey");
    }
    return {};
}

QString rawValue(CatalogInputKey key)
{
    switch (key) {
    case CatalogInputKey::bundleIdentifier: return QStringLiteral("bundleIdentifier");
    case CatalogInputKey::displayName: return QStringLiteral("displayName");
    case CatalogInputKey::appBundlePath: return QStringLiteral("appBundlePath");
    case CatalogInputKey::folderPath: return QStringLiteral("folderPath");
    case CatalogInputKey::filePath: return QStringLiteral("filePath");
    }
    return {};
}

QString rawValue(CatalogPermissionRequirement requirement)
{
    switch (requirement) {
    case CatalogPermissionRequirement::finderAutomation: return QStringLiteral("finderAutomation");
    case CatalogPermissionRequirement::accessibility: return QStringLiteral("accessibility");
    case CatalogPermissionRequirement::systemEventsAutomation: return QStringLiteral("systemEventsAutomation");
    }
    return {};
}

QString rawValue(CatalogMenuItemType type)
{
    switch (type) {
    case CatalogMenuItemType::action: return QStringLiteral("action");
    case CatalogMenuItemType::submenu: return QStringLiteral("submenu");
    case CatalogMenuItemType::divider: return QStringLiteral("divider");
    }
    return {};
}

Permission permission(CatalogPermissionRequirement requirement)
{
    switch (requirement) {
    case CatalogPermissionRequirement::finderAutomation: return Permission::finderAutomation;
    case CatalogPermissionRequirement::accessibility: return Permission::accessibility;
    case CatalogPermissionRequirement::systemEventsAutomation: return Permission::systemEventsAutomation;
    }
    // Reached only by a value outside the enumeration, since all three cases return above; the
    // function still has to return some permission.
    return Permission::accessibility;
}

// ---- Context ----

bool CatalogActionContext::flag(CatalogContextFlag flag) const
{
    switch (flag) {
    case CatalogContextFlag::isRunning: return isRunning;
    case CatalogContextFlag::isPinned: return isPinned;
    case CatalogContextFlag::canTogglePin: return canTogglePin;
    case CatalogContextFlag::isFinder: return isFinder;
    // The one flag that is computed and not stored: it tests a single bit of the modifier set.
    // With `modifierFlags` 0xA0000 the mask 0x80000 leaves 0x80000, so the flag holds; with
    // 0x20000 it leaves 0, so it does not.
    case CatalogContextFlag::optionKey: return (modifierFlags & catalogOptionKeyFlag) != 0;
    }
    return false;
}

QString CatalogActionContext::input(CatalogInputKey key) const
{
    // An absent field and an empty one give the same empty text here. A caller that has to tell
    // them apart must read the optional itself.
    switch (key) {
    case CatalogInputKey::bundleIdentifier: return bundleIdentifier.value_or(QString());
    case CatalogInputKey::displayName: return displayName;
    case CatalogInputKey::appBundlePath: return appBundlePath.value_or(QString());
    case CatalogInputKey::folderPath: return folderPath.value_or(QString());
    case CatalogInputKey::filePath: return filePath.value_or(QString());
    }
    return {};
}

// ---- Conditions ----

CatalogCondition CatalogCondition::flag(CatalogContextFlag flag) { return CatalogCondition(Kind(flag)); }
CatalogCondition CatalogCondition::bundleIdentifierEquals(QString bundleIdentifier) { return CatalogCondition(Kind(std::move(bundleIdentifier))); }
// Nested conditions sit behind a `shared_ptr` because `Kind` is declared before `All`, `Any` and
// `Not` are complete, and a condition could not hold another one by value. The pointee is const,
// so copies of a condition can share one node without seeing each other change.
CatalogCondition CatalogCondition::all(QList<CatalogCondition> conditions)
{
    return CatalogCondition(Kind(std::make_shared<const All>(All { std::move(conditions) })));
}
CatalogCondition CatalogCondition::any(QList<CatalogCondition> conditions)
{
    return CatalogCondition(Kind(std::make_shared<const Any>(Any { std::move(conditions) })));
}
CatalogCondition CatalogCondition::negation(CatalogCondition condition)
{
    return CatalogCondition(Kind(std::make_shared<const Not>(Not { std::move(condition) })));
}

// Recurses through "all", "any" and "not", extending the path at each level. `{"not": {"any":
// [{"flag": "isFinder"}, {"flag": "isRunning"}]}}` becomes a `Not` holding an `Any` with two flag
// leaves, and holds for a tile that is neither Finder nor running.
CatalogCondition CatalogCondition::decode(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(json::toObject(value, path), path);
    // Shared by "all" and "any". One child that fails to decode throws out of the whole list; it
    // is not skipped, since dropping a child would change what the condition means.
    const auto decodeList = [&](const QString& key) {
        return toList(reader.arrayOf(key, [](const QJsonValue& element, const QString& elementPath) { return decode(element, elementPath); }));
    };
    if (reader.hasValue(QStringLiteral("flag")))
        return flag(decodeCase(allFlags, reader.object().value(QStringLiteral("flag")), reader.pathOf(QStringLiteral("flag")), "catalog context flag"));
    if (reader.hasValue(QStringLiteral("bundleIdentifierEquals")))
        return bundleIdentifierEquals(reader.string(QStringLiteral("bundleIdentifierEquals")));
    if (reader.hasValue(QStringLiteral("all")))
        return all(decodeList(QStringLiteral("all")));
    if (reader.hasValue(QStringLiteral("any")))
        return any(decodeList(QStringLiteral("any")));
    if (reader.hasValue(QStringLiteral("not")))
        return negation(decode(reader.object().value(QStringLiteral("not")), reader.pathOf(QStringLiteral("not"))));
    // Also reached when the only known key is null, as in `{"flag": null}`, because `hasValue`
    // counts null as absent. The path is that of the condition object, there being no single key
    // to blame.
    throw JsonError(path, missingKeyDescription());
}

// `kind_` holds one alternative, so at most one branch below applies. The composite kinds recurse
// into their children with the same context.
bool CatalogCondition::isSatisfied(const CatalogActionContext& context) const
{
    if (const auto* named = std::get_if<CatalogContextFlag>(&kind_))
        return context.flag(*named);
    // A context without a bundle identifier fails this test, so a "not" around it holds for such a
    // tile, for example a folder or the Trash.
    if (const auto* identifier = std::get_if<QString>(&kind_))
        return context.bundleIdentifier && *context.bundleIdentifier == *identifier;
    if (const auto* every = std::get_if<std::shared_ptr<const All>>(&kind_)) {
        // Stops at the first child that fails. An empty list has none that fails, so an empty
        // "all" holds.
        for (const CatalogCondition& child : (*every)->conditions)
            if (!child.isSatisfied(context))
                return false;
        return true;
    }
    if (const auto* some = std::get_if<std::shared_ptr<const Any>>(&kind_)) {
        // Stops at the first child that holds. An empty list has none, so an empty "any" does not
        // hold, the opposite of an empty "all".
        for (const CatalogCondition& child : (*some)->conditions)
            if (child.isSatisfied(context))
                return true;
        return false;
    }
    if (const auto* negated = std::get_if<std::shared_ptr<const Not>>(&kind_))
        return !(*negated)->condition.isSatisfied(context);
    return false;
}

// ---- Actions document ----

CatalogActionDefinition CatalogActionDefinition::decode(const QJsonValue& value, const QString& path)
{
    // Checks the shape of the fields only. Whether they suit the action's kind, such as an
    // AppleScript action having a script, is left to `MenuCatalogService::actionRuleFailure`,
    // which can reject one action without losing the document.
    const JsonReader reader(json::toObject(value, path), path);
    CatalogActionDefinition action;
    action.id = reader.string(QStringLiteral("id"));
    action.title = reader.string(QStringLiteral("title"));
    action.alternateTitle = reader.optionalString(QStringLiteral("alternateTitle"));
    // Independent of `alternateTitle` at this stage: either may be given without the other.
    // Building a menu uses the alternate title only when both are present and the condition holds.
    action.alternateTitleWhen = optionalCondition(reader, QStringLiteral("alternateTitleWhen"));
    action.kind = decodeCase(allActionKinds, reader.object().value(QStringLiteral("kind")), reader.pathOf(QStringLiteral("kind")), "catalog action kind");
    action.tileTypes = decodeCases(reader, QStringLiteral("tileTypes"), allTileTypes, "menu tile type");
    action.destructive = reader.boolean(QStringLiteral("destructive"));
    action.destructiveWhen = optionalCondition(reader, QStringLiteral("destructiveWhen"));
    // `decodeCase` has no notion of an absent value, so presence is tested first. Without the
    // test, an action that is not a toggle would fail to decode.
    if (reader.hasValue(QStringLiteral("toggleFlag")))
        action.toggleFlag = decodeCase(allFlags, reader.object().value(QStringLiteral("toggleFlag")), reader.pathOf(QStringLiteral("toggleFlag")), "catalog context flag");
    action.when = optionalCondition(reader, QStringLiteral("when"));
    action.permissions = decodeCases(reader, QStringLiteral("permissions"), allRequirements, "catalog permission requirement");
    action.builtinIdentifier = reader.optionalString(QStringLiteral("builtinIdentifier"));
    action.targetApp = reader.optionalString(QStringLiteral("targetApp"));
    action.inputs = decodeCases(reader, QStringLiteral("inputs"), allInputKeys, "catalog input key");
    action.script = reader.optionalString(QStringLiteral("script"));
    // Stays an optional so that "no path" and "an empty path" remain distinct after decoding; the
    // rule check for `menuClick` refuses both.
    if (auto titles = reader.optionalArrayOf(QStringLiteral("path"), [](const QJsonValue& element, const QString& elementPath) { return json::toString(element, elementPath); }))
        action.path = toList(std::move(*titles));
    action.requiresFrontmost = reader.boolean(QStringLiteral("requiresFrontmost"));
    action.holdOption = reader.boolean(QStringLiteral("holdOption"));
    action.symbol = reader.optionalString(QStringLiteral("symbol"));
    return action;
}

CatalogActionPackage CatalogActionPackage::decode(const QJsonValue& value, const QString& path)
{
    // Of the package's fields read here, only the description may be missing. One malformed action
    // throws through this call and so costs the whole document, unlike an action that merely
    // breaks a rule later on.
    const JsonReader reader(json::toObject(value, path), path);
    CatalogActionPackage package;
    package.id = reader.string(QStringLiteral("id"));
    package.title = reader.string(QStringLiteral("title"));
    package.author = reader.string(QStringLiteral("author"));
    package.version = reader.string(QStringLiteral("version"));
    package.reviewStatus = reader.string(QStringLiteral("reviewStatus"));
    package.description = reader.optionalString(QStringLiteral("description"));
    package.actions = toList(reader.arrayOf(QStringLiteral("actions"), [](const QJsonValue& element, const QString& elementPath) {
        return CatalogActionDefinition::decode(element, elementPath);
    }));
    return package;
}

CatalogActionsDocument CatalogActionsDocument::decode(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(json::toObject(value, path), path);
    CatalogActionsDocument document;
    // Stored as read; decoding does not branch on it.
    document.version = reader.integer(QStringLiteral("version"));
    document.packages = toList(reader.arrayOf(QStringLiteral("packages"), [](const QJsonValue& element, const QString& elementPath) {
        return CatalogActionPackage::decode(element, elementPath);
    }));
    return document;
}

// Calls `decode` with its default empty path, so the key paths in errors start at the root of the
// document.
CatalogActionsDocument CatalogActionsDocument::fromJson(const QByteArray& bytes) { return decode(parseDocument(bytes)); }

// ---- Menus document ----

CatalogMenuItemDefinition CatalogMenuItemDefinition::decode(const QJsonValue& value, const QString& path)
{
    // Reads all fields alike, whatever the type is. A submenu without a title or an action item
    // without an action id passes here and is caught by `itemsRuleFailure`, which also knows the
    // accepted actions.
    const JsonReader reader(json::toObject(value, path), path);
    CatalogMenuItemDefinition item;
    item.type = decodeCase(allItemTypes, reader.object().value(QStringLiteral("type")), reader.pathOf(QStringLiteral("type")), "catalog menu item type");
    item.title = reader.optionalString(QStringLiteral("title"));
    item.action = reader.optionalString(QStringLiteral("action"));
    item.alternateAction = reader.optionalString(QStringLiteral("alternateAction"));
    item.alternateActionWhen = optionalCondition(reader, QStringLiteral("alternateActionWhen"));
    item.when = optionalCondition(reader, QStringLiteral("when"));
    // Recurses for nested submenus. Absent children stay `nullopt`, while an array, even an empty
    // one, gives a list.
    if (auto children = reader.optionalArrayOf(QStringLiteral("children"), [](const QJsonValue& element, const QString& elementPath) {
            return decode(element, elementPath);
        }))
        item.children = toList(std::move(*children));
    return item;
}

CatalogMenuDefinition CatalogMenuDefinition::decode(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(json::toObject(value, path), path);
    CatalogMenuDefinition menu;
    // Two menus for the same tile type are not noticed here, as each is decoded on its own;
    // `MenuCatalogService::reload` detects the duplicate.
    menu.tileType = decodeCase(allTileTypes, reader.object().value(QStringLiteral("tileType")), reader.pathOf(QStringLiteral("tileType")), "menu tile type");
    menu.items = toList(reader.arrayOf(QStringLiteral("items"), [](const QJsonValue& element, const QString& elementPath) {
        return CatalogMenuItemDefinition::decode(element, elementPath);
    }));
    return menu;
}

CatalogMenusDocument CatalogMenusDocument::decode(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(json::toObject(value, path), path);
    CatalogMenusDocument document;
    document.version = reader.integer(QStringLiteral("version"));
    // The order of the menus is kept, and it matters: when two claim the same tile type, `reload`
    // looks at the earlier one first.
    document.menus = toList(reader.arrayOf(QStringLiteral("menus"), [](const QJsonValue& element, const QString& elementPath) {
        return CatalogMenuDefinition::decode(element, elementPath);
    }));
    return document;
}

CatalogMenusDocument CatalogMenusDocument::fromJson(const QByteArray& bytes) { return decode(parseDocument(bytes)); }

} // namespace palvo
