/*
 * Implements the default surfaces, states and actions that tile views call on their surroundings.
 * Interaction holds are numbered and kept in a table, and the connected callbacks hear of each
 * beginning and end. The preview and expansion bases show nothing and only clear their source
 * tile, while the start menu and launchpad publish whether they are presented. Actions that open a
 * URL or web page post that work to the main queue, so a tap returns without waiting.
 */
#include "tiles/TileNeighbours.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/WebPages.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {

const Logger& tileLog()
{
    static const Logger logger(QStringLiteral("TileView"));
    return logger;
}

// Opens a URL through the workspace on a later turn of the main queue; the caller does
// not wait for it.
void openLater(const QUrl& url, const QString& what)
{
    // URL and text are captured by value because the caller's objects may be gone when this runs.
    // A missing workspace and a refused URL end in the same log line.
    postToMain([url, what] {
        auto workspace = Platform::find<Workspace>();
        if (!workspace || !workspace->openURL(url))
            tileLog().error(QStringLiteral("Could not open %1 (%2)").arg(what, url.toString()));
    });
}

} // namespace

// ---- DockInteractionHolds ----

DockInteractionHolds::~DockInteractionHolds() = default;

// Replaces any pair connected earlier. Holds 1 and 2 taken beforehand give one begin_ call each,
// in the hash's order rather than the order they were taken; a hold that has already ended gives
// none.
void DockInteractionHolds::connect(std::function<void(quint64 hold)> begin, std::function<void(quint64 hold)> end)
{
    begin_ = std::move(begin);
    end_ = std::move(end);
    // Holds taken before the dock window connected count from now on.
    if (begin_)
        for (auto it = holds_.cbegin(); it != holds_.cend(); ++it)
            begin_(it.key());
}

Cancellable DockInteractionHolds::beginInteraction(const QString& ownerTileID)
{
    const quint64 hold = nextHold_++;
    holds_.insert(hold, ownerTileID);
    if (begin_)
        begin_(hold);
    // The token may outlive this object. The weak pointer expires together with alive_, so a late
    // cancel then does not touch the destroyed object.
    std::weak_ptr<int> alive = alive_;
    return Cancellable([this, alive, hold] {
        if (alive.lock())
            end(hold);
    });
}

void DockInteractionHolds::end(quint64 hold)
{
    // remove() answers false for a number already gone, so a token cancelled after
    // endInteractions() has ended its hold does nothing, and end_ is not called twice for it.
    if (!holds_.remove(hold))
        return;
    if (end_)
        end_(hold);
}

void DockInteractionHolds::endInteractions(const QString& ownerTileID)
{
    // An empty owner marks holds taken for no tile; those end only through their own tokens.
    if (ownerTileID.isEmpty())
        return;
    // end() removes entries from holds_, which would invalidate a running iterator, so the numbers
    // are collected first.
    QList<quint64> owned;
    for (auto it = holds_.cbegin(); it != holds_.cend(); ++it)
        if (it.value() == ownerTileID)
            owned.append(it.key());
    for (quint64 hold : owned)
        end(hold);
}

int DockInteractionHolds::activeCount(const QString& ownerTileID) const
{
    int count = 0;
    for (const QString& owner : holds_)
        if (owner == ownerTileID)
            ++count;
    return count;
}

// ---- Surfaces without their subsystem ----

TileWindowPreviews::~TileWindowPreviews() = default;

bool TileWindowPreviews::showPreview(const QStringList&, const QString&, const Rect&, RectEdge) { return false; }

void TileWindowPreviews::dismissPreview(const QString& tileID)
{
    // A late dismissal from tile A leaves the mark alone once tile B has become the source.
    if (activeSourceTileID_.get() == tileID)
        activeSourceTileID_.set(std::nullopt);
}

void TileWindowPreviews::scheduleDismiss(const QString&) {}

TileWidgetExpansions::~TileWidgetExpansions() = default;

void TileWidgetExpansions::presentExpansion(const WidgetTile&, const QString&, double, TileSpan, const Rect&) {}

void TileWidgetExpansions::dismissExpansion(const QString& tileID)
{
    if (activeSourceTileID_.get() == tileID)
        activeSourceTileID_.set(std::nullopt);
}

void TileWidgetExpansions::scheduleDismiss(const QString&) {}

// ---- Overlays' states ----

TileStartMenu::~TileStartMenu() = default;

void TileStartMenu::setPresented(bool presented) { isPresented_.setIfChanged(presented); }
void TileStartMenu::setShowsAllApps(bool shows) { showsAllApps_.setIfChanged(shows); }

void TileStartMenu::toggle()
{
    // Closing also resets the all-applications view, so the next opening does not start there.
    // Opening leaves that flag as it is.
    if (isPresented_.get()) {
        setPresented(false);
        setShowsAllApps(false);
    } else {
        setPresented(true);
    }
}

TileLaunchpad::~TileLaunchpad() = default;

void TileLaunchpad::setPresented(bool presented) { isPresented_.setIfChanged(presented); }

void TileLaunchpad::present() { setPresented(PalvoPreferences::shared().enablesLaunchpadOverlay.peek()); }

TileDockEditing::~TileDockEditing() = default;

// ---- Actions ----

TileActions::~TileActions() = default;

void TileActions::openBatterySettings()
{
    openLater(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.battery")), QStringLiteral("the battery settings"));
}

bool TileActions::canOpenBatterySettings() const { return desktopNames()->settingsApp().has_value(); }

void TileActions::openWeatherApp()
{
    static const QString weather = QStringLiteral("com.apple.weather");
    auto workspace = Platform::find<Workspace>();
    // No workspace and no installed weather application both fall through to the web page.
    if (workspace && workspace->urlForApplication(weather)) {
        WorkspaceService::shared().activateApplication(weather);
        return;
    }
    postToMain([] { openWebPage(QUrl(QStringLiteral("https://weather.com/"))); });
}

void TileActions::togglePlayPause(const QString& ownerBundleIdentifier)
{
    tileLog().info(QStringLiteral("No player control for %1").arg(ownerBundleIdentifier));
}

void TileActions::openSearchHomePage()
{
    postToMain([] { openWebPage(QUrl(QString::fromLatin1(defaultSearchHomePage))); });
}

} // namespace palvo
