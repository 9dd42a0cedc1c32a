// The dock's overlays in the pictures: the profile strip, an application folder's popover
// and the smart organizer's chip, the launchpad, and the editor of edit mode.

#include "tools/snapshot/SnapshotSteps.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockEditorOverlayWindowController.h"
#include "dock_window/DockWindowStartup.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "dock_window/ProfileSwitcherWindowController.h"
#include "dock_window/TileContainerViewModel.h"
#include "app_folders/AppFolderPopoverViewModel.h"
#include "app_folders/AppFolderPresenters.h"
#include "app_folders/SmartOrganizeProgressChip.h"
#include "folders/SmartOrganizeProgressService.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadOverlayWindowController.h"
#include "platform/DesktopPictures.h"
#include "platform/Platform.h"
#include "profiles/ProfileService.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace palvo::snapshot {

namespace {

// The demo desktop's picture: the wallpaper the pictures are drawn over, from a file.
class FileDesktopPictures final : public DesktopPictures {
public:
    // Only the path is kept, so the picture must stay on disk for as long as something may load
    // it.
    explicit FileDesktopPictures(QString path) : path_(std::move(path)) {}
    // The argument is ignored, so each caller gets the same picture, and the URL is returned
    // without looking whether the file exists.
    std::optional<QUrl> desktopImageURL(const QString&) const override { return QUrl::fromLocalFile(path_); }

private:
    QString path_;
};

} // namespace

// Two more profiles, one with triggers, and the strip beside the dock revealed.
void shootProfileStrip(Shots& shots)
{
    ProfileService& profiles = ProfileService::shared();
    // Created first, since both triggers are attached through the id of the profile returned here.
    const DockProfile work = profiles.createProfile(QStringLiteral("Work"), QStringLiteral("briefcase.fill"));
    profiles.addTrigger(TimeOfDayTrigger { QStringLiteral("snapshot-time"), 540, 1080, { 2, 3, 4, 5, 6 } }, work.id);
    profiles.addTrigger(FrontmostAppTrigger { QStringLiteral("snapshot-app"), QStringLiteral("com.apple.mail") }, work.id);
    profiles.createProfile(QStringLiteral("Evening"), QStringLiteral("moon.stars.fill"));
    settle(200);
    ProfileSwitcherWindowController& switcher = *shots.host.controller()->profileSwitcherWindowController();
    // The hover flag is set on the view model itself, so the strip is revealed with no pointer
    // event. It is cleared again below, or the strip would be left marked as hovered for the next
    // step.
    switcher.viewModel()->setHoveringZone(true);
    settle(400);
    const QString path = shots.pathOf(QStringLiteral("profile-strip.png"));
    // A window that stayed hidden is not grabbed at all: the report then counts the picture as
    // failed and sets the status.
    shots.report(switcher.window()->isVisible() && switcher.window()->grabWindow().save(path), path);
    switcher.viewModel()->setHoveringZone(false);
    shots.out.flush();
}

// An application folder: its tile's face, its popover opened by a click as a user
// opens it (then in reorder mode with an icon on its way), and the smart
// organizer's progress chip while the progress state says it shows.
void shootAppFolder(Shots& shots)
{
    MainWindow& window = shots.window;
    QTextStream& out = shots.out;
    DockSettingsService& dockSettings = DockSettingsService::shared();
    const TileContainerViewModel& tiles = *window.containerModel();
    // The pointer leaves and magnification goes off before the tile frames are read, so that no
    // tile is enlarged under a hover when the click point is worked out. The setting is still off
    // when this function returns.
    shots.pointerLeaves();
    dockSettings.magnification.set(false);
    // The three applications join the one behind the given tile id. This comes before the first
    // picture and before the search for a folder tile, which would otherwise find none.
    TileStore::shared().groupApps({ QStringLiteral("com.apple.reminders"), QStringLiteral("com.apple.iCal"), QStringLiteral("com.apple.Music") },
        QStringLiteral("pinned:app:com.apple.Notes"));
    shots.shoot(QStringLiteral("dock-app-folder.png"));
    const auto& visible = tiles.structure().tiles;
    const auto folderTile = std::find_if(visible.begin(), visible.end(), [](const DockLayoutTile& t) { return t.kind == DockTileKind::appFolder; });
    // The popover presenter is reached through the concrete type, so the cast gives null if
    // another implementation is installed. Without it, or without a visible folder tile, the whole
    // block is skipped and the status stays as it was.
    auto* surfaces = dynamic_cast<AppFolderSurfaces*>(&TileAppFolderSurfaces::shared());
    if (folderTile != visible.end() && surfaces) {
        // The position in the visible tiles is used as an index into the layout's frames, so both
        // lists must keep the same order.
        const Rect tile = tiles.layout().frames[folderTile - visible.begin()].frame;
        const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
        // The tile's frame counts from the canvas and the canvas from the window, so the two are
        // added: a canvas at x 40 and a tile centred at 100 give a click at x 140.
        const QPointF point(canvas.x() + tile.midX(), canvas.y() + tile.midY());
        QMouseEvent press(QEvent::MouseButtonPress, point, window.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        // The released button is named as the cause but is absent from the set of buttons still
        // held, which is how Qt describes a release.
        QMouseEvent release(QEvent::MouseButtonRelease, point, window.mapToGlobal(point), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
        settle(800);
        // The presenter is asked for by the store's tile id. The loop runs to the end, so the last
        // application folder wins, while the click went to the first visible one; the two agree as
        // long as there is a single folder.
        QString folderTileID;
        for (const Tile& t : TileStore::shared().tiles().get())
            if (t.content.appFolder())
                folderTileID = t.id;
        AppFolderPopoverPresenter* popover = surfaces->popoverPresenter(folderTileID);
        const QString path = shots.pathOf(QStringLiteral("app-folder-popover.png"));
        // The checks run from left to right: a missing presenter is never asked whether it is
        // shown, and a popover that is not shown is never drawn.
        if (popover && popover->isShown() && writePicture(window, path, popover->window())) {
            shots.wrote(path);
            AppFolderPopoverViewModel& model = *popover->viewModel();
            model.toggleReorderMode();
            // A copy, so that apps[0] still means the dragged icon when the drag is ended,
            // whatever order the model holds by then.
            const QList<AppTile> apps = model.tile().apps;
            // The drag goes from the first icon to the third, so a folder with fewer than three is
            // pictured in reorder mode without a drag.
            if (apps.size() >= 3) {
                const Rect from = model.cellFrames().value(apps[0].bundleIdentifier);
                const Rect over = model.cellFrames().value(apps[2].bundleIdentifier);
                // The first update puts the drag at the icon's own centre and the second carries
                // it close to the third icon's. A third icon centred at (200, 60) puts the dragged
                // one at (190, 72), a little off so that both can be seen.
                model.updateReorderDrag(apps[0], Point { from.midX(), from.midY() });
                model.updateReorderDrag(apps[0], Point { over.midX() - 10, over.midY() + 12 });
            }
            settle(500);
            const QString reorderPath = shots.pathOf(QStringLiteral("app-folder-popover-reorder.png"));
            if (writePicture(window, reorderPath, popover->window()))
                shots.wrote(reorderPath);
            // The same condition as above, so a drag is ended only if one was begun, and it is
            // over before the renaming starts.
            if (apps.size() >= 3)
                model.endReorderDrag(apps[0]);
            model.beginRename();
            settle(300);
            // The new title is typed after the wait that follows beginRename, and committed only
            // after the picture, which therefore shows the title still being edited.
            model.setEditingTitle(QStringLiteral("Planning"));
            const QString renamePath = shots.pathOf(QStringLiteral("app-folder-popover-rename.png"));
            if (writePicture(window, renamePath, popover->window()))
                shots.wrote(renamePath);
            model.commitRename();
            // Closed before the dock is drawn again, so the popover is gone when the stack picture
            // is taken.
            model.close();
        } else {
            out << "palvo-snapshot: the application folder's popover did not open\n";
            shots.status = 1;
        }
        settle(400);
        // The same folder as a pile of cards.
        TileStore::shared().setAppFolderDisplayMode(folderTileID, AppFolderTileDisplayMode::stack);
        shots.shoot(QStringLiteral("dock-app-folder-stack.png"));
        // Back to the grid once the picture is written, so that the stack does not carry over into
        // later steps.
        TileStore::shared().setAppFolderDisplayMode(folderTileID, AppFolderTileDisplayMode::grid);
    }
    // Setting the progress state is enough to show the chip; no organizing is started here.
    SmartOrganizeProgressService::shared().setPresented(true);
    settle(600);
    const QString chipPath = shots.pathOf(QStringLiteral("smart-organize-chip.png"));
    SmartOrganizeProgressChipWindowController* chip = shots.host.controller()->smartOrganizeProgressChipWindowController();
    // A missing chip controller ends the condition early and is reported as a picture that could
    // not be written.
    shots.report(chip && writePicture(window, chipPath, chip->window()), chipPath);
    SmartOrganizeProgressService::shared().setPresented(false);
    settle(400);
    out.flush();
}

// The launchpad over the demo's applications and the wallpaper.
bool shootLaunchpad(Shots& shots, const QTemporaryDir& pictures)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    const QString wallpaperPath = pictures.filePath(QStringLiteral("wallpaper.png"));
    // Saved before the provider is installed, so that the URL handed out already has a file behind
    // it. The directory belongs to the caller and must outlive the use of the launchpad.
    wallpaper(QSize(1440, 900)).save(wallpaperPath);
    Platform::install<DesktopPictures>(std::make_shared<FileDesktopPictures>(wallpaperPath));
    LaunchpadOverlayWindowController* launchpad = shots.host.controller()->launchpadOverlayWindowController();
    // Load errors are looked for before anything is presented. They go to the error stream, and
    // the false result, not the status in shots, tells the caller.
    if (!launchpad || !launchpad->window()->errors().isEmpty()) {
        std::fprintf(stderr, "palvo-snapshot: the launchpad window did not load\n");
        if (launchpad)
            for (const QQmlError& error : launchpad->window()->errors())
                std::fprintf(stderr, "palvo-snapshot: %s\n", qPrintable(error.toString()));
        return false;
    }
    // Waits before each grab so that the last change has time to be drawn. A failed save is
    // reported, and the remaining pages are still tried.
    auto shootPage = [&](const QString& name) {
        settle(900);
        const QString path = shots.pathOf(name);
        shots.report(launchpad->window()->grabWindow().save(path), path);
    };
    LaunchpadOverlayService::shared().present();
    settle(300);
    // A folder of three of the demo's applications, to show a folder card.
    if (const auto folderID = LaunchpadLayoutService::shared().createFolder(
            QStringLiteral("com.apple.Notes"), QStringLiteral("com.apple.iCal"), QStringLiteral("Productivity")))
        LaunchpadLayoutService::shared().addToFolder(QStringLiteral("com.apple.mail"), *folderID);
    settle(300);
    // The same size as the wallpaper made above, so the page layout does not depend on the screen
    // in use.
    launchpad->window()->setGeometry(0, 0, 1440, 900);
    shootPage(QStringLiteral("launchpad-page.png"));
    launchpad->viewModel()->setSearchText(QStringLiteral("ma"));
    shootPage(QStringLiteral("launchpad-search.png"));
    // The search is cleared first, or the paging pictures would show its results in place of the
    // pages.
    launchpad->viewModel()->setSearchText(QString());
    // Small pages, to show the page dots and arrows, on the second page.
    prefs.launchpadGridRowCount.set(1);
    // One row of five columns leaves five places on a page, so twelve entries, for example, would
    // need three pages.
    prefs.launchpadGridColumnCount.set(5);
    // The pages need time to be divided anew before one is chosen. Page numbers start at 0, so 1
    // below is the second.
    settle(100);
    launchpad->viewModel()->goToPage(1);
    shootPage(QStringLiteral("launchpad-pages.png"));
    // Five rows of seven columns give 35 places. These counts and the vertical axis remain set
    // when the function returns.
    prefs.launchpadGridRowCount.set(5);
    prefs.launchpadGridColumnCount.set(7);
    prefs.launchpadLayoutAxis.set(LaunchpadLayoutAxis::vertical);
    shootPage(QStringLiteral("launchpad-continuous.png"));
    LaunchpadOverlayService::shared().setPresented(false);
    settle(300);
    return true;
}

// Edit mode: the editor overlay with its gallery beside the dock, a search, a
// search that finds nothing, a left dock, and a palette item over the dock.
void shootEditor(Shots& shots)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // With no editor controller the step does nothing: no picture is written and the status is not
    // changed.
    if (DockEditorOverlayWindowController* editor = shots.host.controller()->dockEditorOverlayWindowController()) {
        // The dock is moved and given time to arrive before edit mode starts, so that the editor
        // opens beside a dock at rest.
        prefs.windowPosition.set(DockWindowPosition::bottom);
        settle(500);
        DockEditModeService::shared().setActive(true);
        settle(900);
        shots.shootWith(editor->window(), QStringLiteral("editor-bottom.png"));
        editor->viewModel()->setSearchText(QStringLiteral("cal"));
        settle(300);
        shots.shootWith(editor->window(), QStringLiteral("editor-search.png"));
        editor->viewModel()->setSearchText(QStringLiteral("zebra"));
        settle(300);
        shots.shootWith(editor->window(), QStringLiteral("editor-empty.png"));
        editor->viewModel()->setSearchText(QStringLiteral("utility"));
        settle(300);
        shots.shootWith(editor->window(), QStringLiteral("editor-utilities.png"));
        // Emptied before the dock moves, so that the left picture shows the gallery unfiltered.
        editor->viewModel()->setSearchText(QString());
        prefs.windowPosition.set(DockWindowPosition::left);
        // A longer wait than after a search, because the dock changes edges while the editor is
        // open.
        settle(900);
        shots.shootWith(editor->window(), QStringLiteral("editor-left.png"));
        prefs.windowPosition.set(DockWindowPosition::bottom);
        settle(600);
        // A two-tile calendar held over the pinned section, before its second tile.
        DockEditModeService::shared().setPaletteDrag(DockEditPaletteDrag {
            DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendar()), TileSpan::two, Point {} });
        // The drag and its destination are written straight into the service, with no pointer
        // involved: the drag says what is held, the destination where it would land. Both are
        // needed before the wait and the picture.
        DockEditModeService::shared().setPaletteDropDestination(DockEditDropDestination { DockEditDropSection::pinned, 2 });
        settle(900);
        shots.shootWith(editor->window(), QStringLiteral("editor-palette-drag.png"));
        DockEditModeService::shared().endEditing();
        settle(300);
    }
}

} // namespace palvo::snapshot
