#pragma once

#include "actions/CatalogModel.h"
#include "dock_model/Tile.h"
#include "dock_model/model/ContextAction.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace palvo {

// The catalog part of the context menus of application, folder and Trash tiles. On
// creation it reads the actions and menus documents, tests every action and menu
// against the catalog's rules, keeps what passes and reports the rest as diagnostics.
// The user may add a catalog of their own, documents of the same two kinds in
// `userCatalogFolder()`: its packages join the carried ones (an action cannot take the
// identifier of one already accepted), and each of its menus adds its items below a
// divider at the end of the carried menu of its tile type.
// On request it builds one tile's menu as context actions whose handlers run the chosen
// action through ActionExecutionService. Main thread.
class MenuCatalogService {
    PALVO_SHARED_INSTANCE(MenuCatalogService)

public:
    // The documents' folder inside the application's resources.
    static constexpr const char* defaultResourceRoot = ":/palvo";
    static constexpr const char* resourceFolder = "MenuCatalog";
    // "Missing menu definition" lines are recorded at every request while a tile type
    // has no menu; only the newest this many of them are kept, next to the load's own.
    static constexpr qsizetype maxMissingMenuDiagnostics = 100;

    // Reads the documents "<root>/MenuCatalog/<name>.json", else "<root>/<name>.json".
    explicit MenuCatalogService(QString resourceRoot);
    ~MenuCatalogService();
    MenuCatalogService(const MenuCatalogService&) = delete;
    MenuCatalogService& operator=(const MenuCatalogService&) = delete;

    // Where the user's own catalog lives: "MenuCatalog" in Application Support.
    static QString userCatalogFolder();

    // Reads and tests both documents again and replaces everything held, in one pass.
    void reload();

    // The catalog menu of the tile, or none when the catalog has none for it (any tile
    // that is not an application, folder or Trash tile; or a tile type without an
    // accepted menu, which also records a diagnostic). The list may be empty.
    std::optional<QList<ContextAction>> contextActions(const Tile& tile, quint64 modifierFlags);

    const Published<QList<CatalogPackageSummary>>& packageSummaries() const { return packageSummaries_; }
    const Published<QStringList>& diagnostics() const { return diagnostics_; }

    const QHash<QString, CatalogActionDefinition>& actionsByID() const { return actionsByID_; }
    const CatalogMenuDefinition* menu(MenuTileType tileType) const;

    // The menu type of a tile's content; none for every tile without a catalog menu.
    static std::optional<MenuTileType> tileType(const Tile& tile);
    // The facts about the tile that conditions, toggles and script inputs read.
    static CatalogActionContext makeContext(const Tile& tile, quint64 modifierFlags);

    // The rule an action breaks, or none. Exposed for the pane's and the tests' sake.
    static std::optional<QString> actionRuleFailure(const CatalogActionDefinition& action);

private:
    MenuCatalogService();

    void recordMissingMenu(MenuTileType tileType);
    QList<ContextAction> buildEntries(const QList<CatalogMenuItemDefinition>& items, const CatalogActionContext& context) const;

    QString resourceRoot_;
    Published<QList<CatalogPackageSummary>> packageSummaries_;
    Published<QStringList> diagnostics_;
    QHash<QString, CatalogActionDefinition> actionsByID_;
    std::map<MenuTileType, CatalogMenuDefinition> menusByTileType_;
};

} // namespace palvo
