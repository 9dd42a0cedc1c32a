/*
 * Turns the shared menu catalog into plain lists that a QML pane can show: packages, indented menu
 * lines for three tile types, and diagnostics. The constructor builds the lists once and then
 * subscribes to the catalog's summaries and diagnostics. A published change only requests a
 * rebuild, which reads the catalog afresh, replaces the lists and emits catalogChanged. A reload
 * takes the same way back: what the service publishes reaches the pane through those
 * subscriptions.
 */
#include "settings_window/ActionCatalogSettingsViewModel.h"

#include "actions/MenuCatalogService.h"
#include "foundation/Localization.h"

namespace palvo {

namespace {

// Walks the menu depth first and appends to one list, so a submenu's entries directly follow its
// heading. Each level adds four spaces: an entry at depth 2 starts after eight.
void appendLines(const MenuCatalogService& catalog, const QList<CatalogMenuItemDefinition>& items, int depth, QStringList& lines)
{
    const QString indent(depth * 4, QLatin1Char(' '));
    for (const CatalogMenuItemDefinition& item : items) {
        switch (item.type) {
        case CatalogMenuItemType::divider:
            lines << indent + QStringLiteral("\u2014\u2014\u2014");
            break;
        case CatalogMenuItemType::action: {
            QString title = item.title.value_or(QString());
            // The item's own title wins, then the title of the action it refers to, then the bare
            // action id if the catalog does not know it. With neither title nor action the line is
            // only the indent.
            if (title.isEmpty() && item.action) {
                const auto it = catalog.actionsByID().constFind(*item.action);
                title = it != catalog.actionsByID().constEnd() ? it->title : *item.action;
            }
            lines << indent + title;
            break;
        }
        case CatalogMenuItemType::submenu:
            lines << indent + item.title.value_or(QString()) + QStringLiteral(" \u25B8");
            appendLines(catalog, item.children.value_or(QList<CatalogMenuItemDefinition>()), depth + 1, lines);
            break;
        }
    }
}

} // namespace

QString catalogPackageByline(const CatalogPackageSummary& summary)
{
    // All three values go into one arg call, which replaces the markers in a single pass: an
    // author's name that contains "%2" stays as it is.
    return localized("by %1 \u2022 %2 actions \u2022 %3").arg(summary.author, QString::number(summary.actionCount), summary.reviewStatus);
}

QStringList catalogMenuLines(const MenuCatalogService& catalog, int tileType)
{
    QStringList lines;
    // The number is cast unchecked, so it must be a MenuTileType value. A type without a menu
    // gives an empty list, which rebuild() replaces with a notice.
    if (const CatalogMenuDefinition* menu = catalog.menu(static_cast<MenuTileType>(tileType)))
        appendLines(catalog, menu->items, 0, lines);
    return lines;
}

ActionCatalogSettingsViewModel::ActionCatalogSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    MenuCatalogService& catalog = MenuCatalogService::shared();
    rebuild();
    // Both subscriptions request the same coalesced call, so summaries and diagnostics published
    // together need not cause two rebuilds.
    summaries_ = catalog.packageSummaries().sink([this](const QList<CatalogPackageSummary>&) { rebuildCall_.request(); });
    diagnosticsSink_ = catalog.diagnostics().sink([this](const QStringList&) { rebuildCall_.request(); });
}

// The property is declared CONSTANT and has no change signal, so these texts must not come to
// depend on the loaded catalog.
QStringList ActionCatalogSettingsViewModel::aboutTexts() const
{
    return {
        localized("Actions are menu items Palvo adds to a tile's right-click menu. A catalog package ships a curated bundle of them; once it's loaded, every action it defines is available on the matching tile type. Apps, folders, and the Trash each get their own set, with no per-tile setup needed; the other tiles keep Palvo's own menus."),
        localized("Action kinds Palvo will execute: built-in commands and its own file manager commands. Scripts for other apps and clicks on their menus are not available on this desktop; such an action says so when chosen."),
    };
}

void ActionCatalogSettingsViewModel::rebuild()
{
    MenuCatalogService& catalog = MenuCatalogService::shared();
    packages_.clear();
    for (const CatalogPackageSummary& summary : catalog.packageSummaries().get()) {
        packages_.append(QVariantMap {
            { QStringLiteral("id"), summary.id },
            { QStringLiteral("title"), summary.title },
            { QStringLiteral("version"), summary.version },
            { QStringLiteral("byline"), catalogPackageByline(summary) },
            { QStringLiteral("description"), summary.description.value_or(QString()) },
        });
    }
    menus_.clear();
    const std::pair<MenuTileType, QString> types[] = { { MenuTileType::app, localized("App tiles") }, { MenuTileType::folder, localized("Folder tiles") },
        { MenuTileType::trash, localized("Trash tile") } };
    for (const auto& [type, title] : types) {
        const QStringList lines = catalogMenuLines(catalog, int(type));
        menus_.append(QVariantMap {
            { QStringLiteral("title"), title },
            { QStringLiteral("lines"), lines.isEmpty() ? QStringList { localized("No catalog menu: Palvo's own menu is used.") } : lines },
        });
    }
    diagnostics_ = catalog.diagnostics().get();
    // Emitted last because the three list properties share this signal: a binding that reads them
    // in response finds them all up to date.
    emit catalogChanged();
}

void ActionCatalogSettingsViewModel::reloadCatalog() { MenuCatalogService::shared().reload(); }

} // namespace palvo
