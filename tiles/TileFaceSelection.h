#pragma once

#include "dock_model/Tile.h"
#include "settings_store/model/IconOverrides.h"
#include "tiles/TileAppearance.h"
#include "tiles/FolderTileViewModel.h"
#include "tiles/TileFaceModels.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <utility>

class QObject;

namespace palvo {

// What a tile's faces read of the settings for that tile: the icon settings of its
// application, the launchpad's and the start menu's icons, the Trash's icons and the
// divider's look. Read with tracking, so the tile redraws when one changes.
struct TileFaceSettings {
    std::optional<QUrl> appIconURL;
    std::optional<AppIconOverride> appIconOverride;
    std::optional<QUrl> iconOverrideURL;
    std::optional<double> iconOverridePaddingFraction;
    std::optional<TrashIconOverride> trashEmptyOverride;
    std::optional<TrashIconOverride> trashFullOverride;
    std::array<std::optional<std::pair<QUrl, bool>>, 3> dividerImages {};
    QColor dividerColor;
    double dividerOpacity = 1;
    double dividerOffset = 0;
    double dividerPaddingFraction = 0.25;
    double dividerImageScale = 1;

    bool operator==(const TileFaceSettings&) const = default;

    static TileFaceSettings read(const TileContent& content);
};

// Which face a tile shows: "app", "minimizedWindow", "trash", "divider", "spacer",
// "folder" or "placeholder" (application folders, widgets and applications showing a
// widget).
QString tileFaceKind(const TileContent& content);

// The application whose icon an icon face shows: the tile's own, the launchpad's
// stand-in, or this application's for the start menu.
QString tileFaceBundleIdentifier(const TileContent& content);

// Chooses a tile's face and feeds it, with the badge, what it draws. The faces are
// children of the view model that owns this, so QML can bind to them.
class TileFaceSelection {
public:
    static inline const QString launchpadIconBundleIdentifier = QStringLiteral("com.apple.Spotlight");

    explicit TileFaceSelection(QObject* owner);

    struct Inputs {
        const Tile* tile = nullptr;
        const TileViewInputs* view = nullptr;
        const TileAppearance* appearance = nullptr;
        const TileFaceSettings* settings = nullptr;
        const TileServiceState* services = nullptr;
        Rect windowFrame;
        // A folder's popover or fan is up.
        bool isFolderOpen = false;
    };
    void update(const Inputs& in);

    AppTileViewModel* appFace() const { return appFace_; }
    MinimizedWindowTileViewModel* minimizedWindowFace() const { return minimizedWindowFace_; }
    TrashTileViewModel* trashFace() const { return trashFace_; }
    DividerTileViewModel* dividerFace() const { return dividerFace_; }
    PlaceholderTileViewModel* placeholderFace() const { return placeholderFace_; }
    DockBadgeViewModel* badge() const { return badge_; }
    FolderTileViewModel* folderFace() const { return folderFace_; }

private:
    AppTileViewModel* appFace_;
    MinimizedWindowTileViewModel* minimizedWindowFace_;
    TrashTileViewModel* trashFace_;
    DividerTileViewModel* dividerFace_;
    PlaceholderTileViewModel* placeholderFace_;
    DockBadgeViewModel* badge_;
    FolderTileViewModel* folderFace_;
};

} // namespace palvo
