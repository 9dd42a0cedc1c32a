/*
 * Opens the folder list menu of a folder tile and keeps the tile's "presented" flag in step with
 * it. The flag is set before this code runs and acts as the request; it is cleared when the menu
 * closes or could not be shown. The item limit comes from the tile's screen and the dock window's
 * size.
 */
#include "tiles/TileViewModel.h"

#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/FileMenus.h"

#include <QPointer>

namespace palvo {

namespace {

// The visible height of the screen that shows the tile: the screen holding its centre,
// else the main screen; none without screens.
std::optional<double> visibleHeightAt(const Rect& tileFrame)
{
    auto screens = Platform::find<Screens>();
    if (!screens)
        return std::nullopt;
    const Point centre { tileFrame.midX(), tileFrame.midY() };
    // The first screen that contains the centre wins, so a tile across two screens counts for one.
    for (const Screen& screen : screens->screens())
        if (screen.frame.contains(centre))
            return screen.visibleFrame.height();
    if (const std::optional<Screen> main = screens->mainScreen())
        return main->visibleFrame.height();
    return std::nullopt;
}

} // namespace

void TileViewModel::presentFolderListMenu()
{
    const FolderTile* folder = state_.tile.content.folder();
    if (!folder || state_.hasDisappeared || !isFolderListMenuPresented() || ContextMenuPresenter::shared().openMenu())
        return;
    const Rect& window = state_.windowFrame;
    // A window without width or height has no usable size yet; passing none makes the limit ignore
    // the dock.
    const std::optional<QSizeF> dockSize = window.width() > 0 && window.height() > 0 ? std::optional(QSizeF(window.width(), window.height())) : std::nullopt;
    const int limit = FileMenus::inlineItemLimit(visibleHeightAt(state_.globalTileFrame), dockSize);

    ContextMenuPresenter::Request request;
    request.actions = FileMenus::folderListLevel(folder->url, folder->sortMode, limit);
    // The frame is flipped about the first screen's height to match Qt's downward y axis, then
    // widened to whole pixels.
    request.anchor = state_.globalTileFrame.flipped(firstScreenHeight()).toQt().toAlignedRect();
    request.preferredEdge = ContextMenuPresenter::preferredEdge(resolvedDockWindowPosition());
    request.ownerTileID = state_.tile.id;
    // Clearing the flag is posted, not done inside the presenter's callback. The tile may vanish
    // or the flag change before it runs, hence the second check.
    request.onPresentationChanged = [self = QPointer<TileViewModel>(this)](bool presented) {
        if (!presented && self)
            postToMain([self] {
                if (self && self->isFolderListMenuPresented())
                    self->setFolderListMenuPresented(false);
            });
    };
    if (!ContextMenuPresenter::shared().present(std::move(request)))
        setFolderListMenuPresented(false);
}

} // namespace palvo
