/*
 * Routes one click by the kind of the tile's content. A start menu that is up and not aimed at is
 * closed first, then a switch hands the tile to the workspace service, the window registry, the
 * folder presentation or a shared overlay, and widgets go through a second switch on their own
 * kind. The tiles that open the start menu are spared the early closing because they toggle it:
 * closed beforehand, it would open again on the click meant to dismiss it.
 */
#include "tiles/TileTap.h"

#include "actions/AppleScriptService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "tiles/TileNeighbours.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {

using Case = TileContent::Case;

const Logger& tapLog()
{
    static const Logger logger(QStringLiteral("TileTap"));
    return logger;
}

} // namespace

bool TileTap::startMenuOpensFromFinder(const TileViewSettings& settings)
{
    // Both settings are needed: with the overlay switched off, the Finder tile activates the
    // Finder even if it is set to open the start menu.
    return settings.opensStartMenuFromFinderTile && settings.enablesStartMenuOverlay;
}

void TileTap::closeStartMenuUnlessTargeted(const Tile& tile, const TileViewSettings& settings)
{
    TileStartMenu& startMenu = TileStartMenu::shared();
    if (!startMenu.isPresented().get())
        return;
    const AppTile* app = tile.content.app();
    const bool targeted = tile.content.is(Case::startMenu)
        || (app && app->bundleIdentifier == finderBundleIdentifier && startMenuOpensFromFinder(settings));
    if (targeted)
        return;
    // The all-apps flag is cleared along with the presentation, so that it does not carry over
    // from this showing to the next.
    startMenu.setPresented(false);
    startMenu.setShowsAllApps(false);
}

void TileTap::perform(const Tile& tile, const TileViewSettings& settings)
{
    const TileContent& content = tile.content;
    tapLog().info(QStringLiteral("handleTap tileID=%1 contentKind=%2").arg(tile.id, tileContentKindName(content)));
    closeStartMenuUnlessTargeted(tile, settings);

    switch (content.kindCase()) {
    case Case::app: {
        // The case decides which accessor may be dereferenced. A widget displayed in the app's
        // tile is not looked at here, so a click on it activates the app as well.
        const AppTile& app = *content.app();
        if (app.bundleIdentifier == finderBundleIdentifier && startMenuOpensFromFinder(settings))
            TileStartMenu::shared().toggle();
        else
            WorkspaceService::shared().activateApplication(app.bundleIdentifier);
        break;
    }
    case Case::minimizedWindow:
        WindowRegistry::shared().focus(*content.minimizedWindow());
        break;
    case Case::appFolder:
        folders_.tapAppFolder(tile.id, *content.appFolder());
        break;
    case Case::launchpad:
        // With the overlay switched off, the click does nothing.
        if (settings.enablesLaunchpadOverlay) {
            TileLaunchpad& launchpad = TileLaunchpad::shared();
            if (launchpad.isPresented().get())
                launchpad.setPresented(false);
            else
                launchpad.present();
        }
        break;
    case Case::startMenu:
        if (settings.enablesStartMenuOverlay)
            TileStartMenu::shared().toggle();
        break;
    case Case::widget:
        performWidgetPrimaryAction(*content.widget());
        break;
    case Case::folder:
        folders_.tapFolder(tile.id, *content.folder());
        break;
    case Case::trash:
        // As the file manager shows the Trash (its items can be restored there). The
        // handler does not wait for it.
        postToMain([] { AppleScriptService::runFinderCommand(FinderCommand::openTrash()); });
        break;
    case Case::smartStack:
    case Case::spacer:
    case Case::flexibleSpacer:
    case Case::divider:
        break;
    }
}

void TileTap::performWidgetPrimaryAction(const WidgetTile& widget)
{
    WorkspaceService& workspace = WorkspaceService::shared();
    switch (widget.kind.kindCase()) {
    case WidgetKind::Case::calendar:
    case WidgetKind::Case::calendarDate:
        workspace.activateApplication(QStringLiteral("com.apple.iCal"));
        break;
    case WidgetKind::Case::reminders:
        workspace.activateApplication(QStringLiteral("com.apple.reminders"));
        break;
    case WidgetKind::Case::batteries:
        // Where there are no settings to show, a tap does nothing rather than fail.
        if (TileActions::shared().canOpenBatterySettings())
            TileActions::shared().openBatterySettings();
        break;
    case WidgetKind::Case::systemStatus:
        workspace.activateApplication(QStringLiteral("com.apple.ActivityMonitor"));
        break;
    case WidgetKind::Case::nowPlaying: {
        // The identifier is copied into the closure: the widget is a reference into the caller's
        // tile, which may be gone when the posted call runs.
        const QString owner = widget.ownerBundleIdentifier;
        postToMain([owner] { TileActions::shared().togglePlayPause(owner); });
        break;
    }
    case WidgetKind::Case::weather:
        TileActions::shared().openWeatherApp();
        break;
    case WidgetKind::Case::search:
        // Only a search widget one span wide opens the home page from here; at a wider span the
        // click has no effect in this switch.
        if (widget.resolvedSpan() == TileSpan::one)
            TileActions::shared().openSearchHomePage();
        break;
    case WidgetKind::Case::external:
        break;
    }
}

} // namespace palvo
