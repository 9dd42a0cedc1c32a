/*
 * Puts tile tests on a simulated desktop, with recorders standing where the tiles ask for window
 * previews and widget expansions. TileWorld installs the desktop first, touches the shared
 * workspace and window services, lets pending work finish, and then installs the two recorders and
 * empties the desktop's request log. A test therefore starts with no requests left over from the
 * setup. The recorders write requests down as text such as "show" followed by the tile id, and
 * they set the active tile id that they inherit from their base classes.
 */
#pragma once

#include "foundation/Shared.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TileViewModel.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QStringList>

#include <memory>

namespace palvo::test {

// A window preview controller that records what the tile views ask and, like the real
// one, holds the dock shown while a preview is up.
class RecordingPreviews final : public TileWindowPreviews {
public:
    QStringList calls;
    QStringList lastBundleIdentifiers;
    Rect lastAnchor;
    // When false, showPreview acts as a refusal: the call and its arguments are still recorded,
    // but no tile becomes active and no hold is taken.
    bool answersShown = true;
    // Takes what beginInteraction returned, so it outlives the showPreview call; the next preview
    // shown overwrites it.
    Cancellable hold;

    bool showPreview(const QStringList& bundleIdentifiers, const QString& tileID, const Rect& anchorFrame, RectEdge) override
    {
        calls.append("show " + tileID);
        lastBundleIdentifiers = bundleIdentifiers;
        lastAnchor = anchorFrame;
        if (answersShown) {
            activeSourceTileID_.set(tileID);
            hold = DockInteractionHolds::shared().beginInteraction(tileID);
        }
        return answersShown;
    }
    void dismissPreview(const QString& tileID) override
    {
        calls.append("dismiss " + tileID);
        // Forwards after logging, so the base class's own handling of a dismissal still runs.
        TileWindowPreviews::dismissPreview(tileID);
    }
    // Logs and forwards nothing, so a test sees that the request was made without a dismissal
    // following from this call.
    void scheduleDismiss(const QString& tileID) override { calls.append("scheduleDismiss " + tileID); }
    // Sets the active tile directly, or clears it with nullopt, leaving no entry in calls and
    // taking no hold.
    void setActive(std::optional<QString> tileID) { activeSourceTileID_.set(std::move(tileID)); }
};

class RecordingExpansions final : public TileWidgetExpansions {
public:
    QStringList calls;
    TileSpan lastSpan = TileSpan::one;

    void presentExpansion(const WidgetTile&, const QString& tileID, double, TileSpan span, const Rect&) override
    {
        calls.append("present " + tileID);
        lastSpan = span;
        activeSourceTileID_.set(tileID);
    }
    void dismissExpansion(const QString& tileID) override
    {
        calls.append("dismiss " + tileID);
        TileWidgetExpansions::dismissExpansion(tileID);
    }
    void scheduleDismiss(const QString& tileID) override { calls.append("scheduleDismiss " + tileID); }
};

// An office desktop: a frontmost editor with two windows, a viewer with one, an
// installed mail application, a Finder and the applications the widgets open.
inline SimDesktopBuilder officeDesktop()
{
    // The order of the chain matters: windows, frontmost() and launchWindow() belong to the
    // application named just before them.
    return std::move(SimDesktopBuilder()
                         .app("com.apple.finder", "Finder")
                         .window("Home", { 40, 60, 700, 500 })
                         .app("com.example.editor", "Editor")
                         .frontmost()
                         .window("Draft", { 100, 100, 600, 400 })
                         .window("Notes", { 200, 150, 600, 400 })
                         .app("com.example.viewer", "Viewer")
                         .window("Photo", { 300, 200, 600, 400 })
                         .app("com.example.quiet", "Quiet")
                         .window(SimWindowSetup::titled("Minimized Report").setMinimized())
                         .installedApp("com.example.mail", "Mail")
                         .launchWindow(SimWindowSetup::titled("Inbox"))
                         .installedApp("com.apple.iCal", "Calendar")
                         .installedApp("com.apple.reminders", "Reminders")
                         .installedApp("com.apple.ActivityMonitor", "Activity Monitor"));
}

inline Tile appTile(const QString& bundle, const QString& name)
{
    return Tile { "pinned:" + bundle, AppTile { bundle, name, std::nullopt } };
}

// Builds the desktop, starts the workspace and installs the recording surfaces.
struct TileWorld {
    std::shared_ptr<SimDesktop> desktop;
    RecordingPreviews* previews = nullptr;
    RecordingExpansions* expansions = nullptr;

    explicit TileWorld(const SimDesktopBuilder& builder = officeDesktop())
    {
        desktop = builder.install();
        WorkspaceService::shared();
        WindowRegistry::shared();
        runUntilIdle();
        // The downcast holds because install is handed a RecordingPreviews here; the raw pointer
        // does not own it.
        previews = &static_cast<RecordingPreviews&>(SharedInstances::install<TileWindowPreviews>(std::make_unique<RecordingPreviews>()));
        expansions = &static_cast<RecordingExpansions&>(SharedInstances::install<TileWidgetExpansions>(std::make_unique<RecordingExpansions>()));
        desktop->clearRequests();
    }

    // A tile view model for the tile, framed as a bottom dock frames a 48-point tile.
    std::unique_ptr<TileViewModel> view(const Tile& tile, QSizeF frame = { 48, 64 })
    {
        auto model = std::make_unique<TileViewModel>();
        model->setTile(tile);
        model->setFrameSize(frame);
        // The rendered size is the shorter side, so the default frame of 48 by 64 gives a 48-point
        // tile.
        model->setRenderedTileSize(frame.width() < frame.height() ? frame.width() : frame.height());
        runUntilIdle();
        return model;
    }
};

} // namespace palvo::test
