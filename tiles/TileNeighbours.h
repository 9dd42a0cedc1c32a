#pragma once

#include "dock_editor/DockEditModeService.h"
#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// What the tile views ask of the subsystems around them that own a surface or a state
// of their own: the window previews, the widget expansion, the start menu, the
// launchpad, dock editing, the file manager and the widgets' data services. Each is a
// shared instance with the small behaviour the tile views rely on; the subsystem that
// owns the real thing installs its own subclass (SharedInstances::install) and tests
// install recording ones. Main thread only.

// An edge of a rectangle in the bottom-left screen space: `maxY` is the top edge.
enum class RectEdge { minX, minY, maxX, maxY };

// Holds that keep the dock window shown while a transient surface is open. The dock
// window connects its own begin and end; without one connected, holds are only counted.
//
// A hold is a token: it ends exactly once, when cancelled or destroyed. A hold taken
// on behalf of a tile also ends when that tile goes away (`endInteractions`), so a
// surface torn down with its tile can never leave the dock held for good.
class DockInteractionHolds final {
    PALVO_SHARED_INSTANCE(DockInteractionHolds)

public:
    ~DockInteractionHolds();

    // The dock window's begin and end, given each hold's number (one holder per hold);
    // holds already taken begin there at once.
    void connect(std::function<void(quint64 hold)> begin, std::function<void(quint64 hold)> end);

    [[nodiscard]] Cancellable beginInteraction(const QString& ownerTileID = {});
    // Ends every hold still taken on behalf of the tile.
    void endInteractions(const QString& ownerTileID);

    int activeCount() const { return static_cast<int>(holds_.size()); }
    int activeCount(const QString& ownerTileID) const;

private:
    DockInteractionHolds() = default;
    void end(quint64 hold);

    std::function<void(quint64)> begin_;
    std::function<void(quint64)> end_;
    quint64 nextHold_ = 1;
    QHash<quint64, QString> holds_; // hold -> owner tile
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The window preview panel shown beside a tile (window_previews). This base shows
// nothing (`showPreview` answers false); the window previews install the real panel.
class TileWindowPreviews {
    PALVO_SHARED_INSTANCE(TileWindowPreviews)

public:
    virtual ~TileWindowPreviews();

    // The tile whose preview is shown.
    const Published<std::optional<QString>>& activeSourceTileID() const { return activeSourceTileID_; }
    // Shows the windows of the applications beside the tile; true when it did.
    virtual bool showPreview(const QStringList& bundleIdentifiers, const QString& tileID, const Rect& anchorFrame, RectEdge edge);
    // Hides the preview when it belongs to the tile.
    virtual void dismissPreview(const QString& tileID);
    // Starts the pending dismissal when the preview belongs to the tile and the pointer
    // is not over it.
    virtual void scheduleDismiss(const QString& tileID);

protected:
    TileWindowPreviews() = default;
    Published<std::optional<QString>> activeSourceTileID_;
};

// Whether a tile of the dock is being dragged (the tile container tells). The hover
// surfaces (window previews, widget expansions) do not open while one is: the pointer
// crosses tiles on its way, and a delay that ends under the drag opens nothing.
class TileDragActivity {
    PALVO_SHARED_INSTANCE(TileDragActivity)

public:
    bool isDragging() const { return dragging_; }
    void setDragging(bool dragging) { dragging_ = dragging; }

private:
    TileDragActivity() = default;
    bool dragging_ = false;
};

// The expanded view of a widget beside its tile (widget_tiles). This base shows
// nothing; the widget tiles install the real expansion.
class TileWidgetExpansions {
    PALVO_SHARED_INSTANCE(TileWidgetExpansions)

public:
    virtual ~TileWidgetExpansions();

    const Published<std::optional<QString>>& activeSourceTileID() const { return activeSourceTileID_; }
    virtual void presentExpansion(const WidgetTile& widget, const QString& tileID, double cornerRadius, TileSpan span, const Rect& frame);
    virtual void dismissExpansion(const QString& tileID);
    virtual void scheduleDismiss(const QString& tileID);

protected:
    TileWidgetExpansions() = default;
    Published<std::optional<QString>> activeSourceTileID_;
};

// The start menu's presentation state (start_menu). The overlay that draws it observes
// `isPresented`.
class TileStartMenu {
    PALVO_SHARED_INSTANCE(TileStartMenu)

public:
    virtual ~TileStartMenu();

    const Published<bool>& isPresented() const { return isPresented_; }
    const Published<bool>& showsAllApps() const { return showsAllApps_; }
    virtual void setPresented(bool presented);
    virtual void setShowsAllApps(bool shows);
    // Presented: closes it and leaves the all-applications view; else presents it.
    virtual void toggle();

protected:
    TileStartMenu() = default;
    Published<bool> isPresented_ { false };
    Published<bool> showsAllApps_ { false };
};

// The launchpad overlay's presentation state (launchpad).
class TileLaunchpad {
    PALVO_SHARED_INSTANCE(TileLaunchpad)

public:
    virtual ~TileLaunchpad();

    const Published<bool>& isPresented() const { return isPresented_; }
    virtual void setPresented(bool presented);
    // Shows the overlay when the launchpad overlay setting is on; hides it otherwise.
    virtual void present();

protected:
    TileLaunchpad() = default;
    Published<bool> isPresented_ { false };
};

// Edit mode and the drag from outside, as far as a tile view follows them (dock_editor).
// Edit mode itself is the edit-mode service's.
class TileDockEditing {
    PALVO_SHARED_INSTANCE(TileDockEditing)

public:
    virtual ~TileDockEditing();

    const Published<bool>& isEditModeActive() const { return DockEditModeService::shared().isActive(); }
    // The tile a drag dwelt on long enough to spring-load it.
    const Published<std::optional<QString>>& springLoadedTileID() const { return springLoadedTileID_; }
    // On: edit mode starts ("Edit Dock..."); off: editing ends.
    void setEditModeActive(bool active)
    {
        if (active)
            DockEditModeService::shared().setActive(true);
        else
            DockEditModeService::shared().endEditing();
    }
    void setSpringLoadedTileID(std::optional<QString> tileID) { springLoadedTileID_.setIfChanged(std::move(tileID)); }

protected:
    TileDockEditing() = default;
    Published<std::optional<QString>> springLoadedTileID_;
};

// Actions a tap starts and does not wait for: the widgets' primary actions that belong
// to their data services (widget_data).
class TileActions {
    PALVO_SHARED_INSTANCE(TileActions)

public:
    // The web search engine's home page, opened by a one-tile search widget.
    static constexpr const char* defaultSearchHomePage = "https://duckduckgo.com/";

    virtual ~TileActions();

    virtual void openBatterySettings();
    // Whether the desktop has settings that show its power options; without them the
    // battery widget offers no entry that would open nothing.
    virtual bool canOpenBatterySettings() const;
    virtual void openWeatherApp();
    virtual void togglePlayPause(const QString& ownerBundleIdentifier);
    virtual void openSearchHomePage();

protected:
    TileActions() = default;
};

} // namespace palvo
