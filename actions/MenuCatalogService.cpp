/*
 * Loads the menu catalog, checks it against rules that decoding cannot express, and builds a
 * tile's context menu from it. `reload` reads the carried documents and then the user's, keeps
 * what passes, and publishes the result together with a diagnostic for each thing refused.
 * `contextActions` picks the menu for the tile's type, gathers the tile's facts with `makeContext`
 * and lets `buildEntries` filter the items against them. Loading and building are both asserted to
 * run on the main thread, as they share the same unlocked tables.
 */
#include "actions/MenuCatalogService.h"

#include "actions/ActionExecutionService.h"
#include "actions/ScriptPlaceholders.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "workspace/WorkspaceService.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace palvo {

namespace {

const QString kFinder = QStringLiteral("com.apple.finder");
// Used both to write a missing-menu line and to recognise one in `recordMissingMenu`, so the text
// has to stay a prefix of the message.
const QString kMissingMenuPrefix = QStringLiteral("Missing menu definition for tile type '");

// A load failure with the description the diagnostic shows.
struct LoadError : std::runtime_error {
    // Deriving from `std::runtime_error` lets the `catch` blocks in `reload` treat it like other
    // load errors. The text travels as UTF-8 through `toStdString` and back through
    // `fromStdString`, so its curly quotes survive.
    explicit LoadError(const QString& description)
        : std::runtime_error(description.toStdString())
    {
    }
};

// Looks in the resource subfolder of `root` first and then in `root` itself. The second place
// serves the user's catalog, whose folder already ends in the subfolder's name.
QByteArray readDocument(const QString& root, const QString& name)
{
    const QString fileName = name + QStringLiteral(".json");
    QString path = root + QLatin1Char('/') + QString::fromLatin1(MenuCatalogService::resourceFolder) + QLatin1Char('/') + fileName;
    if (!QFile::exists(path))
        path = root + QLatin1Char('/') + fileName;
    if (!QFile::exists(path))
        throw LoadError(QStringLiteral("Missing resource ") + QString::fromLatin1(MenuCatalogService::resourceFolder) + QLatin1Char('/') + fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LoadError(QStringLiteral("The file “%1” couldn’t be read: %2").arg(fileName, file.errorString()));
    return file.readAll();
}

// Returns the first broken rule in document order, or nothing when the menu is sound. One failure
// at any depth rejects the whole menu, so `actions` must already hold all the actions the menu may
// refer to.
std::optional<QString> itemsRuleFailure(const QList<CatalogMenuItemDefinition>& items, MenuTileType tileType,
                                        const QHash<QString, CatalogActionDefinition>& actions)
{
    const QString type = rawValue(tileType);
    // An unknown id yields a default definition with no tile types and so reads as unsupported.
    // That is why each caller tests `contains` first: the message then names the real cause.
    const auto supports = [&](const QString& id) { return actions.value(id).tileTypes.contains(tileType); };
    for (const CatalogMenuItemDefinition& item : items) {
        switch (item.type) {
        case CatalogMenuItemType::submenu:
            if (!item.title || item.title->isEmpty())
                return QStringLiteral("submenu is missing title");
            if (!item.children || item.children->isEmpty())
                return QStringLiteral("submenu '") + *item.title + QStringLiteral("' is empty");
            // Passes the same tile type down, so an action nested in a submenu must support the
            // tile just like one at the top level.
            if (auto failure = itemsRuleFailure(*item.children, tileType, actions))
                return failure;
            break;
        case CatalogMenuItemType::divider:
            break;
        case CatalogMenuItemType::action: {
            // A missing action id is reported as the unknown id '', through the same message as a
            // misspelt one.
            const QString id = item.action.value_or(QString());
            if (!item.action || !actions.contains(id))
                return QStringLiteral("references unknown action id '") + id + QLatin1Char('\'');
            if (!supports(id))
                return QStringLiteral("action '") + id + QStringLiteral("' does not support tile type '") + type + QLatin1Char('\'');
            // The alternate action is checked even if its condition would rarely hold, so a bad
            // reference shows up at load time and not when a menu opens.
            if (item.alternateAction) {
                if (!actions.contains(*item.alternateAction))
                    return QStringLiteral("references unknown alternate action id '") + *item.alternateAction + QLatin1Char('\'');
                if (!supports(*item.alternateAction))
                    return QStringLiteral("alternate action '") + *item.alternateAction + QStringLiteral("' does not support tile type '") + type
                        + QLatin1Char('\'');
            }
            break;
        }
        }
    }
    return std::nullopt;
}

// The catalog's titles name this desktop's facilities as "{fileManager}" and the like
// (`withDesktopNames`): the carried catalog says "Open in {fileManager}", which reads
// "Open in Finder" or "Open in Files" as the desktop calls its file manager.
void fillDesktopNames(CatalogActionDefinition& action)
{
    action.title = withDesktopNames(action.title);
    if (action.alternateTitle)
        action.alternateTitle = withDesktopNames(*action.alternateTitle);
}

// Works in place and descends into submenus, so callers pass their own copy of the decoded items.
void fillDesktopNames(QList<CatalogMenuItemDefinition>& items)
{
    for (CatalogMenuItemDefinition& item : items) {
        if (item.title)
            item.title = withDesktopNames(*item.title);
        if (item.children)
            fillDesktopNames(*item.children);
    }
}

} // namespace

MenuCatalogService::MenuCatalogService()
    : MenuCatalogService(QString::fromLatin1(defaultResourceRoot))
{
}

MenuCatalogService::MenuCatalogService(QString resourceRoot)
    : resourceRoot_(std::move(resourceRoot))
{
    assertMainThread("MenuCatalogService");
    // Loading happens inside the constructor, so a new service can answer `contextActions` at
    // once. A failed load does not throw; it leaves an empty catalog and a diagnostic.
    reload();
}

MenuCatalogService::~MenuCatalogService() = default;

QString MenuCatalogService::userCatalogFolder()
{
    return paths::applicationSupportDirectory() + QLatin1Char('/') + QString::fromLatin1(resourceFolder);
}

// Checks the fields that decoding leaves optional but the action's kind needs. Fields belonging to
// another kind are not looked at, so a `script` on a `menuClick` action is no reason to reject it.
std::optional<QString> MenuCatalogService::actionRuleFailure(const CatalogActionDefinition& action)
{
    switch (action.kind) {
    case CatalogActionKind::builtin:
        if (!action.builtinIdentifier || !ActionExecutionService::isBuiltinIdentifier(*action.builtinIdentifier))
            return QStringLiteral("unknown builtin identifier");
        return std::nullopt;
    case CatalogActionKind::applescript: {
        if (!action.targetApp || action.targetApp->isEmpty())
            return QStringLiteral("AppleScript actions require targetApp");
        if (!action.script || action.script->isEmpty())
            return QStringLiteral("AppleScript actions require script");
        // A script may use only the placeholders that the action declares in `inputs`. With
        // `inputs` holding `filePath` and a script that names `filePath` and `displayName`, the
        // failure reads "unknown placeholders: displayName", although `displayName` is a valid
        // key.
        QStringList listed;
        for (CatalogInputKey key : action.inputs)
            listed.append(rawValue(key));
        QStringList unknown;
        for (const QString& name : placeholders::names(*action.script))
            if (!listed.contains(name) && !unknown.contains(name))
                unknown.append(name);
        if (!unknown.isEmpty()) {
            // Sorting makes the message independent of where the names stand in the script;
            // repeats were already dropped while collecting.
            std::sort(unknown.begin(), unknown.end());
            return QStringLiteral("unknown placeholders: ") + unknown.join(QStringLiteral(", "));
        }
        // An inserted value is escaped for a string literal only; outside one it would
        // become part of the script's code.
        if (const QStringList outside = placeholders::namesOutsideStrings(*action.script); !outside.isEmpty())
            return QStringLiteral("placeholders outside quoted strings: ") + outside.join(QStringLiteral(", "));
        return std::nullopt;
    }
    case CatalogActionKind::menuClick:
        if (!action.targetApp || action.targetApp->isEmpty())
            return QStringLiteral("menuClick actions require targetApp");
        if (!action.path || action.path->isEmpty())
            return QStringLiteral("menuClick actions require a non-empty path");
        return std::nullopt;
    }
    return std::nullopt;
}

// Rebuilds everything from disk. Pointers obtained from `menu` before this call must not be used
// after it, because the table they point into is cleared.
void MenuCatalogService::reload()
{
    assertMainThread("MenuCatalogService");
    // The old state is emptied before anything is read, so the early return below leaves an empty
    // catalog and not a stale one.
    diagnostics_.set({});
    packageSummaries_.set({});
    actionsByID_.clear();
    menusByTileType_.clear();

    CatalogActionsDocument actionsDocument;
    CatalogMenusDocument menusDocument;
    // Both carried documents must load, since menus are of no use without their actions and the
    // reverse. If either fails, the single message is published and the user's catalog is not read
    // either.
    try {
        actionsDocument = CatalogActionsDocument::fromJson(readDocument(resourceRoot_, QStringLiteral("actions")));
        menusDocument = CatalogMenusDocument::fromJson(readDocument(resourceRoot_, QStringLiteral("menus")));
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("Failed to load menu catalog: ") + QString::fromStdString(error.what());
        diagnostic(message);
        diagnostics_.set({ message });
        return;
    }

    // Results are collected in locals and moved into the members at the end, once the user's
    // documents have been merged in as well.
    QStringList recorded;
    QList<CatalogPackageSummary> summaries;
    QHash<QString, CatalogActionDefinition> accepted;
    // Runs first for the carried packages and later for the user's, adding to the same `accepted`
    // table. That order gives the carried catalog precedence: a user action that reuses a carried
    // id is recorded as a duplicate.
    const auto acceptPackages = [&](const CatalogActionsDocument& document) {
        for (const CatalogActionPackage& package : document.packages) {
            // The count is that of the actions the package declares, including those refused
            // below, so it can exceed the number available to menus.
            summaries.append({ package.id, package.title, package.author, package.version, package.reviewStatus, package.description,
                package.actions.size() });
            for (const CatalogActionDefinition& action : package.actions) {
                // Only accepted actions occupy an id. If the first of two actions with the same id
                // breaks a rule, the second is still examined and may be taken.
                if (accepted.contains(action.id)) {
                    recorded.append(QStringLiteral("Duplicate action id '") + action.id + QStringLiteral("' in package '") + package.id + QStringLiteral("'."));
                    continue;
                }
                if (auto failure = actionRuleFailure(action)) {
                    recorded.append(QStringLiteral("Action '") + action.id + QStringLiteral("' rejected: ") + *failure);
                    continue;
                }
                CatalogActionDefinition named = action;
                fillDesktopNames(named);
                accepted.insert(action.id, std::move(named));
            }
        }
    };
    // Must run before the menus are checked, since `itemsRuleFailure` looks up action ids in
    // `accepted`. The user's actions are not in it yet, so a carried menu cannot depend on them.
    acceptPackages(actionsDocument);
    std::map<MenuTileType, CatalogMenuDefinition> menus;
    for (const CatalogMenuDefinition& menu : menusDocument.menus) {
        const QString type = rawValue(menu.tileType);
        // A rejected menu is not in `menus`, so a later definition for the same tile type still
        // gets its chance. The user's menus below are handled differently.
        if (menus.contains(menu.tileType)) {
            recorded.append(QStringLiteral("Duplicate menu definition for tile type '") + type + QStringLiteral("'."));
            continue;
        }
        if (auto failure = itemsRuleFailure(menu.items, menu.tileType, accepted)) {
            recorded.append(QStringLiteral("Menu '") + type + QStringLiteral("' rejected: ") + *failure);
            continue;
        }
        CatalogMenuDefinition named = menu;
        fillDesktopNames(named.items);
        menus.emplace(menu.tileType, std::move(named));
    }

    // The user's own catalog adds to the carried one and never takes anything from it: a
    // document that fails leaves the carried catalog as it is.
    const QString userFolder = userCatalogFolder();
    CatalogActionsDocument userActions;
    CatalogMenusDocument userMenus;
    try {
        const QString actionsPath = userFolder + QStringLiteral("/actions.json");
        const QString menusPath = userFolder + QStringLiteral("/menus.json");
        // Each user file is optional: its absence leaves an empty document and is not an error,
        // whereas a missing carried file is.
        if (QFile::exists(actionsPath))
            userActions = CatalogActionsDocument::fromJson(readDocument(userFolder, QStringLiteral("actions")));
        if (QFile::exists(menusPath))
            userMenus = CatalogMenusDocument::fromJson(readDocument(userFolder, QStringLiteral("menus")));
    } catch (const std::exception& error) {
        recorded.append(QStringLiteral("Failed to load your menu catalog: ") + QString::fromStdString(error.what()));
        // Both are dropped even if only one failed. When the actions decode but the menus do not,
        // the actions already assigned must go too, so that no half of the user's catalog is used.
        userActions = {};
        userMenus = {};
    }
    // From here on `accepted` holds carried and user actions together, so the user's menus may
    // place either.
    acceptPackages(userActions);
    // A separate record is needed because `menus` already holds the carried definitions, which
    // would make each user menu for those types look like a duplicate. `operator[]` creates a
    // missing entry as false.
    std::map<MenuTileType, bool> userMenuSeen;
    for (const CatalogMenuDefinition& menu : userMenus.menus) {
        const QString type = rawValue(menu.tileType);
        if (userMenuSeen[menu.tileType]) {
            recorded.append(QStringLiteral("Duplicate menu definition for tile type '") + type + QStringLiteral("' in your menu catalog."));
            continue;
        }
        // Set before the rules are checked, so the first user menu for a tile type uses up the
        // place even when it is rejected, and a second one is reported as a duplicate.
        userMenuSeen[menu.tileType] = true;
        if (auto failure = itemsRuleFailure(menu.items, menu.tileType, accepted)) {
            recorded.append(QStringLiteral("Your menu '") + type + QStringLiteral("' rejected: ") + *failure);
            continue;
        }
        CatalogMenuDefinition named = menu;
        fillDesktopNames(named.items);
        // Your items follow the carried ones, after a divider.
        auto [entry, created] = menus.try_emplace(menu.tileType, CatalogMenuDefinition { menu.tileType, {} });
        // A default `CatalogMenuItemDefinition` is a divider. Five carried items and two of the
        // user's make eight entries; with no carried menu for the tile type the entry was just
        // created, and the list starts directly with the user's items.
        if (!created)
            entry->second.items.append(CatalogMenuItemDefinition {});
        entry->second.items.append(named.items);
    }

    // The tables are replaced before the summaries and diagnostics are set, so code that reacts to
    // either of those finds the new catalog in place.
    actionsByID_ = std::move(accepted);
    menusByTileType_ = std::move(menus);
    packageSummaries_.set(std::move(summaries));
    // The log is written first because the next statement moves `recorded` away.
    for (const QString& message : recorded)
        diagnostic(message);
    diagnostics_.set(std::move(recorded));
}

// The pointer refers into the service's own table and stays valid until the next `reload`; null
// means that no menu was accepted for this tile type.
const CatalogMenuDefinition* MenuCatalogService::menu(MenuTileType tileType) const
{
    auto it = menusByTileType_.find(tileType);
    return it == menusByTileType_.end() ? nullptr : &it->second;
}

// Tiles of other kinds have no catalog menu, which `contextActions` passes on as `nullopt` without
// recording a diagnostic.
std::optional<MenuTileType> MenuCatalogService::tileType(const Tile& tile)
{
    switch (tile.content.kindCase()) {
    case TileContent::Case::app: return MenuTileType::app;
    case TileContent::Case::folder: return MenuTileType::folder;
    case TileContent::Case::trash: return MenuTileType::trash;
    default: return std::nullopt;
    }
}

// Takes a snapshot of the tile's facts. Conditions, titles and the actions started from the menu
// all use this copy, so they agree with each other even if the application starts or quits while
// the menu is open.
CatalogActionContext MenuCatalogService::makeContext(const Tile& tile, quint64 modifierFlags)
{
    CatalogActionContext context;
    context.tile = tile;
    context.modifierFlags = modifierFlags;
    if (const AppTile* app = tile.content.app()) {
        context.bundleIdentifier = app->bundleIdentifier;
        context.displayName = app->displayName;
        auto workspace = Platform::find<Workspace>();
        // Without a workspace service, or when it knows no location for the application,
        // `appBundlePath` stays absent, and `filePath`, copied from it below, does too.
        if (auto url = workspace ? workspace->urlForApplication(app->bundleIdentifier) : std::nullopt)
            context.appBundlePath = url->toLocalFile();
        context.filePath = context.appBundlePath;
        context.isRunning = WorkspaceService::shared().isRunning(app->bundleIdentifier);
        // Pinning is read from the tile's id: one that begins with "pinned:" is pinned, and any
        // other id means the application is not.
        context.isPinned = tile.id.startsWith(QStringLiteral("pinned:"));
        context.isFinder = app->bundleIdentifier == kFinder;
        // Finder's pin cannot be toggled. Folders and the Trash never reach this line and keep the
        // default of false.
        context.canTogglePin = !context.isFinder;
    } else if (const FolderTile* folder = tile.content.folder()) {
        context.displayName = folder->displayName;
        context.folderPath = folder->url.toLocalFile();
        context.filePath = context.folderPath;
        context.isPinned = true;
    } else {
        // Within `contextActions` this branch means the Trash, as other kinds were turned away by
        // `tileType`. No path or bundle identifier is set, so inputs that ask for one give an
        // empty text.
        context.displayName = QStringLiteral("Trash");
        context.isPinned = true;
    }
    return context;
}

void MenuCatalogService::recordMissingMenu(MenuTileType tileType)
{
    const QString message = kMissingMenuPrefix + rawValue(tileType) + QStringLiteral("'.");
    diagnostic(message);
    QStringList lines = diagnostics_.get();
    const auto isMissingLine = [](const QString& line) { return line.startsWith(kMissingMenuPrefix); };
    // Caps the missing-menu lines, as one is added each time such a menu is asked for. At the
    // limit the oldest goes, which is the first match because new lines are appended, and the
    // count stays the same. Messages from loading do not count and are kept.
    if (std::count_if(lines.cbegin(), lines.cend(), isMissingLine) >= maxMissingMenuDiagnostics)
        lines.erase(std::find_if(lines.begin(), lines.end(), isMissingLine));
    lines.append(message);
    diagnostics_.set(std::move(lines));
}

// `nullopt` means that the catalog has no menu for the tile, while an empty list means that there
// is a menu whose items are all hidden for this tile.
std::optional<QList<ContextAction>> MenuCatalogService::contextActions(const Tile& tile, quint64 modifierFlags)
{
    assertMainThread("MenuCatalogService");
    const auto type = tileType(tile);
    if (!type)
        return std::nullopt;
    const CatalogMenuDefinition* definition = menu(*type);
    if (!definition) {
        recordMissingMenu(*type);
        return std::nullopt;
    }
    return buildEntries(definition->items, makeContext(tile, modifierFlags));
}

// Walks the items in order and recurses for submenus. Dividers are kept only between visible
// entries: divider, A, divider, hidden item, divider, B, divider comes out as A, divider, B.
QList<ContextAction> MenuCatalogService::buildEntries(const QList<CatalogMenuItemDefinition>& items, const CatalogActionContext& context) const
{
    QList<ContextAction> result;
    // An absent condition counts as not holding here, the reverse of `when`, where absence means
    // visible. An alternate title or action without its condition is therefore not used.
    const auto holds = [&](const std::optional<CatalogCondition>& condition) { return condition && condition->isSatisfied(context); };
    for (const CatalogMenuItemDefinition& item : items) {
        if (item.when && !item.when->isSatisfied(context))
            continue;
        switch (item.type) {
        case CatalogMenuItemType::submenu:
            if (item.title && item.children) {
                QList<ContextAction> children = buildEntries(*item.children, context);
                // A submenu whose children are all hidden is left out, so no empty submenu opens.
                if (!children.isEmpty())
                    result.append(ContextAction::makeSubmenu(*item.title, std::move(children)));
            }
            break;
        case CatalogMenuItemType::divider:
            // Looks at the entries built so far and not at the definitions, so a divider is also
            // dropped when the items before it were hidden.
            if (!result.isEmpty() && result.last().kind != ContextAction::Kind::divider)
                result.append(ContextAction::makeDivider());
            break;
        case CatalogMenuItemType::action: {
            // The choice is final: if the alternate action is chosen and its own `when` then fails
            // below, the item disappears and the primary action is not tried instead.
            const std::optional<QString> id = item.alternateAction && holds(item.alternateActionWhen) ? item.alternateAction : item.action;
            if (!id)
                break;
            auto found = actionsByID_.constFind(*id);
            if (found == actionsByID_.cend())
                break;
            const CatalogActionDefinition& action = *found;
            // Both conditions must hold for an entry to appear: the item's `when`, tested above
            // for this place in the menu, and the action's own, which applies wherever it is
            // placed.
            if (action.when && !action.when->isSatisfied(context))
                break;
            const QString title = action.alternateTitle && holds(action.alternateTitleWhen) ? *action.alternateTitle : action.title;
            const QString image = action.symbol && !action.symbol->isEmpty() ? symbolImage(*action.symbol) : QString();
            const bool destructive = action.destructive || holds(action.destructiveWhen);
            const bool isOn = action.toggleFlag && context.flag(*action.toggleFlag);
            // Captures the definition and the context by value. `found` points into
            // `actionsByID_`, which `reload` clears, and the entry may be chosen after that.
            result.append(ContextAction::makeAction(title, [action, context] {
                // The menu never waits for an action; the result is not needed.
                postToMain([action, context] { ActionExecutionService::execute(action, context); });
            }, image, isOn, destructive));
            break;
        }
        }
    }
    // Removes a divider left at the end because the items after it were hidden. This has to wait
    // until the whole list is built, since a later item could still have followed it.
    while (!result.isEmpty() && result.last().kind == ContextAction::Kind::divider)
        result.removeLast();
    return result;
}

} // namespace palvo
