#pragma once

#include "dock_model/Tile.h"

#include <functional>

namespace palvo {

// Which of a folder tile's surfaces is up (the popover or the list menu, of a folder or
// of an application folder) and what a tap on the folder does to them. A click right
// after the folder popover closed (the click that closed it) does not reopen it.
class TileFolderPresentation {
public:
    enum class Surface { folderPopover, folderListMenu, appFolderPopover, appFolderListMenu };

    // A click within this time after the folder popover closed does nothing.
    static constexpr double folderReopenGuard = 0.25;

    // `changed` hears every change of a surface, after it was stored.
    explicit TileFolderPresentation(std::function<void(Surface, bool presented)> changed);

    bool isPresented(Surface surface) const { return presented_[index(surface)]; }
    bool anyPresented() const;
    void setPresented(Surface surface, bool presented);
    // Closes every surface without telling (the tile went away).
    void reset();

    void tapFolder(const QString& tileID, const FolderTile& folder);
    void tapAppFolder(const QString& tileID, const AppFolderTile& folder);
    // A drag rests on the folder: its popover opens.
    void springLoad(const TileContent& content);

private:
    static int index(Surface surface) { return static_cast<int>(surface); }

    std::function<void(Surface, bool)> changed_;
    bool presented_[4] = { false, false, false, false };
    double lastFolderPopoverDismissedAt_ = 0;
};

} // namespace palvo
