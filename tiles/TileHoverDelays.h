#pragma once

#include "tiles/DelayTask.h"
#include "tiles/TileAppearance.h"
#include "tiles/TileViewState.h"

namespace palvo {

// The surfaces that appear after the pointer rests on a tile: the window preview of an
// application with windows, and the expansion of a widget. Each waits its delay from
// the settings, then shows only if the tile is still hovered and nothing blocks it
// (a context menu, edit mode); leaving the tile schedules their dismissal.
class TileHoverDelays {
public:
    TileHoverDelays(const TileViewState& state, const TileAppearance& appearance)
        : state_(state)
        , appearance_(appearance)
    {
    }

    // `blocked`: a surface of the tile itself stands where the preview would show.
    void scheduleWindowPreview(bool hovering, bool blocked);
    void updateWidgetExpansion(bool hovering);
    // The previews of all the application's windows beside the tile, at once and without
    // a hover ("Show All Windows" where the window manager has no exposé of its own).
    void showAllWindows(const QString& bundleIdentifier);
    // A context menu opened: nothing pending shows, and what is up goes.
    void dismissForContextMenu();
    void dismissWidgetExpansion();
    // The tile went away: end everything, also when the world is being torn down.
    void tileDisappeared();
    void cancelWindowPreview() { windowPreview_.cancel(); }

    bool hasPendingWindowPreview() const { return windowPreview_.isPending(); }
    bool hasPendingWidgetExpansion() const { return widgetExpansion_.isPending(); }

private:
    const TileViewState& state_;
    const TileAppearance& appearance_;
    DelayTask windowPreview_;
    DelayTask widgetExpansion_;
};

} // namespace palvo
