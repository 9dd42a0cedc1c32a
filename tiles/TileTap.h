#pragma once

#include "dock_model/Tile.h"
#include "tiles/TileFolderPresentation.h"
#include "tiles/TileViewMetrics.h"

#include <QString>

namespace palvo {

// What a single click on a tile does: activate its application or window, toggle the
// launchpad or the start menu, open the folder's surface, run the widget's primary
// action or open the Trash. A start menu that is up closes unless this tile opens it.
class TileTap {
public:
    static inline const QString finderBundleIdentifier = QStringLiteral("com.apple.finder");

    explicit TileTap(TileFolderPresentation& folders)
        : folders_(folders)
    {
    }

    void perform(const Tile& tile, const TileViewSettings& settings);

    // Whether the Finder tile opens the start menu instead of the Finder.
    static bool startMenuOpensFromFinder(const TileViewSettings& settings);

private:
    void closeStartMenuUnlessTargeted(const Tile& tile, const TileViewSettings& settings);
    void performWidgetPrimaryAction(const WidgetTile& widget);

    TileFolderPresentation& folders_;
};

} // namespace palvo
