/*
 * Feeds the start menu view by joining what the launchpad, recent-files and recent-apps services
 * publish with one search text. A change of a source or of the query leads to a rebuild, which
 * filters copies of the lists into members and then emits a single signal; the getters turn those
 * members into maps for QML. Actions travel the other way: rows are looked up in the same filtered
 * members, and the work is handed to StartMenuActions. Whether the all-applications column shows
 * is not stored here but read from and written to StartMenuService.
 */
#include "start_menu/StartMenuViewModel.h"

#include "foundation/RunLoop.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "start_menu/RecentAppsService.h"
#include "start_menu/RecentFilesService.h"
#include "start_menu/StartMenuActions.h"
#include "start_menu/StartMenuPlacement.h"
#include "start_menu/StartMenuService.h"

#include <QPointer>
#include <QVariantMap>

namespace palvo {

namespace {

QVariantList tilesToList(const QList<AppTile>& tiles)
{
    QVariantList list;
    list.reserve(tiles.size());
    for (const AppTile& tile : tiles)
        list.append(QVariantMap { { QStringLiteral("bundleIdentifier"), tile.bundleIdentifier }, { QStringLiteral("name"), tile.displayName },
            { QStringLiteral("iconSource"), LaunchpadIconProvider::appIconURL(tile.bundleIdentifier, {}) } });
    return list;
}

} // namespace

StartMenuViewModel::StartMenuViewModel(QObject* parent)
    : QObject(parent)
{
    // The sinks and the deferred calls hold this weak pointer, so a delivery that finds the view
    // model destroyed does nothing.
    QPointer<StartMenuViewModel> self(this);
    const auto later = [self] {
        if (self)
            self->rebuild();
    };
    LaunchpadOverlayService::shared().entries().publisher().receiveOnMain().sink([self](const auto&) {
        if (!self)
            return;
        // Must come before the rebuild, which filters the two application lists refreshed here and
        // would otherwise show the previous launchpad contents.
        self->takeEntries();
        self->rebuild();
    }).storeIn(cancellables_);
    RecentFilesService::shared().recentURLs().publisher().receiveOnMain().sink([later](const auto&) { later(); }).storeIn(cancellables_);
    RecentAppsService::shared().recentBundleIdentifiers().publisher().receiveOnMain().sink([later](const auto&) { later(); }).storeIn(cancellables_);
    StartMenuService::shared().showsAllApps().publisher().receiveOnMain().sink([self](const bool&) {
        if (self)
            emit self->showsAllAppsChanged();
    }).storeIn(cancellables_);
    takeEntries();
    rebuild();
}

StartMenuViewModel::~StartMenuViewModel() = default;

void StartMenuViewModel::takeEntries()
{
    // The name-sorted list is derived from the flattened one, so the flattening goes first.
    // Keeping both lets a keystroke filter them without flattening or sorting again.
    flattened_ = StartMenuCatalog::flattenedAppTiles(LaunchpadOverlayService::shared().entries().get());
    sorted_ = StartMenuCatalog::sortedByName(flattened_);
}

void StartMenuViewModel::setQuery(const QString& query)
{
    // Writing back the same text ends here without a signal, so a two-way binding with the search
    // field cannot go round in circles.
    if (query == query_)
        return;
    // The rebuild reads the stored query, so it is assigned first. A handler of queryChanged still
    // sees the old lists; the new ones are announced by listsChanged.
    query_ = query;
    emit queryChanged();
    rebuild();
}

bool StartMenuViewModel::showsAllApps() const { return StartMenuService::shared().showsAllApps().get(); }

void StartMenuViewModel::rebuild()
{
    visibleRecentFiles_ = StartMenuCatalog::visibleRecentFiles(RecentFilesService::shared().recentURLs().get(), query_);
    visibleHomeFolders_ = StartMenuCatalog::filteredHomeShortcuts(StartMenuCatalog::homeFolderShortcuts(), query_);
    visibleApps_ = StartMenuCatalog::visibleApps(RecentAppsService::shared().recentBundleIdentifiers().get(), flattened_, query_,
        StartMenuCatalog::workspaceApplicationLocator());
    visibleAllApps_ = StartMenuCatalog::matching(sorted_, query_);
    // Emitted once, after all four lists are replaced, so a binding that reads several of them
    // never mixes old and new results.
    emit listsChanged();
}

QVariantList StartMenuViewModel::recentFiles() const
{
    QVariantList list;
    for (const QUrl& url : visibleRecentFiles_)
        list.append(QVariantMap { { QStringLiteral("title"), StartMenuCatalog::recentFileTitle(url) },
            { QStringLiteral("folder"), StartMenuCatalog::recentFileFolder(url) }, { QStringLiteral("fileName"), url.fileName() },
            { QStringLiteral("iconSource"), LaunchpadIconProvider::fileIconURL(url.toLocalFile()) } });
    return list;
}

QVariantList StartMenuViewModel::homeFolders() const
{
    QVariantList list;
    for (const HomeFolderShortcut& shortcut : visibleHomeFolders_)
        list.append(QVariantMap { { QStringLiteral("name"), shortcut.name },
            { QStringLiteral("iconSource"), LaunchpadIconProvider::fileIconURL(shortcut.url.toLocalFile()) } });
    return list;
}

QVariantList StartMenuViewModel::apps() const { return tilesToList(visibleApps_); }
QVariantList StartMenuViewModel::allApps() const { return tilesToList(visibleAllApps_); }

QVariantList StartMenuViewModel::powerCommands() const
{
    QVariantList list;
    // The divider flag is true for logOut alone, which sets it apart from the three commands
    // before it.
    for (PowerCommand command : { PowerCommand::sleep, PowerCommand::restart, PowerCommand::shutDown, PowerCommand::logOut })
        list.append(QVariantMap { { QStringLiteral("title"), StartMenuActions::powerCommandTitle(command) },
            { QStringLiteral("command"), int(command) }, { QStringLiteral("dividerBefore"), command == PowerCommand::logOut } });
    return list;
}

double StartMenuViewModel::mainWidth() const { return StartMenuPlacement::mainPanelWidth; }
double StartMenuViewModel::allAppsWidth() const { return StartMenuPlacement::sidePanelWidth; }

void StartMenuViewModel::openRecentFile(int row)
{
    // The row counts within the filtered list, not the service's full one. A row that no longer
    // exists after a rebuild is ignored.
    if (row >= 0 && row < visibleRecentFiles_.size())
        StartMenuActions::openRecentFile(visibleRecentFiles_.at(row));
}

void StartMenuViewModel::openHomeFolder(int index)
{
    if (index >= 0 && index < visibleHomeFolders_.size())
        StartMenuActions::openHomeFolder(visibleHomeFolders_.at(index));
}

void StartMenuViewModel::openApplication(const QString& bundleIdentifier) { StartMenuActions::openApplication(bundleIdentifier); }

void StartMenuViewModel::toggleAllApps()
{
    StartMenuService& service = StartMenuService::shared();
    service.setShowsAllApps(!service.showsAllApps().get());
}

void StartMenuViewModel::hideAllApps() { StartMenuService::shared().setShowsAllApps(false); }

void StartMenuViewModel::openSettings() { StartMenuActions::openSettings(); }

bool StartMenuViewModel::performPowerCommand(int command)
{
    // QML passes a plain integer, so it is checked before the cast. The test relies on sleep being
    // the lowest enumerator and logOut the highest.
    if (command < int(PowerCommand::sleep) || command > int(PowerCommand::logOut))
        return false;
    // The confirmation runs an event loop of its own: never inside the menu item's click,
    // whose window the loop may close.
    postToMain([command] { StartMenuActions::performPowerCommand(PowerCommand(command)); });
    return true;
}

} // namespace palvo
