#pragma once

#include "dock_window/DockWindowFrame.h"
#include "dock_window/PointerMovePacing.h"
#include "foundation/Cancellable.h"
#include "platform/Screens.h"
#include "workspace/DockWindowGeometry.h"

#include <QList>
#include <QPointer>
#include <QQuickView>
#include <QRegion>
#include <QVariantAnimation>

#include <memory>
#include <optional>

namespace palvo {

class DockDropTarget;
class DockVisibility;
class MainWindowViewModel;
class TileContainerViewModel;

// Whether the dock window may take the keyboard focus: false, except while the search
// widget's field is being typed into (the widget sets it).
extern bool dockWindowCanBecomeKey;

// The dock itself: one frameless, always-on-top window on an edge of one screen that
// never takes the focus when clicked. It hosts `MainWindowView.qml`, computes its frame
// from the settings and the tiles whenever one of them changes, hands the content scale,
// widget compaction and chrome size to `DockLayoutService`, and turns the pointer over
// its content into the magnification's pointer and strength.
//
// Its frame lives in the screen space (origin at the bottom left of the first screen);
// it becomes a Qt geometry only where it is applied. Main thread only.
class MainWindow final : public QQuickView {
    Q_OBJECT

public:
    using VisibilityState = DockWindowGeometry::VisibilityState;

    // Radius of the compositor's background blur behind the window, where it offers one.
    static constexpr int backgroundBlurRadius = 10;
    // Points of a hidden dock that stay on screen along its edge.
    static constexpr double hiddenRevealThickness = 2;
    // Base of the default show/hide animation, times the system Dock's time modifier.
    static constexpr double baseAutohideAnimationDuration = 0.22;
    // Frame animations caused by tile, drag, edit-mode and layout-setting changes.
    static constexpr double tileMutationAnimationDuration = 0.18;
    // The length of a bottom dock when no positive length is available.
    static constexpr double minimumWidth = 120;
    // The collection behaviours (all Spaces, active Space) as the window server knows them.
    static constexpr int allSpacesCollectionBehavior = 337;
    static constexpr int activeSpaceCollectionBehavior = 82;

    explicit MainWindow(QWindow* parent = nullptr);
    ~MainWindow() override;

    // ---- Frame and placement ----

    // Computes the frame and applies it; animated (over `duration`, else the default
    // duration) only once a first frame was applied.
    void updateFrame(bool animated, std::optional<double> duration = std::nullopt);
    std::optional<Screen> targetScreen() const;
    // One pointer event while the dock follows the pointer's display: recomputes the
    // frame on the next turn of the main queue when the pointer changed screens.
    void followPointerScreen();
    // The pointer's location on the desktop (screen space), where the system tells it.
    std::optional<Point> pointerLocation() const;
    // The chrome's rectangle on screen, for overlays that anchor to it.
    std::optional<Rect> chromeScreenFrame() const;
    void applyFrame(bool animated, std::optional<double> duration, const Rect& frame);

    // The frame last applied (the target of a running animation), in the screen space.
    Rect dockFrame() const { return frame_; }
    const DockFrame& lastFrameComputation() const { return computation_; }
    bool hasResolvedInitialFrame() const { return hasResolvedInitialFrame_; }
    std::optional<Rect> lastPointerScreenFrame() const { return lastPointerScreenFrame_; }
    std::optional<Screen> currentScreen() const;

    // ---- Visibility ----

    // Whether the dock stands on its edge or hides beyond it, and everything that decides it.
    DockVisibility* visibility() const { return visibility_; }
    VisibilityState visibilityState() const;
    // Moves the dock out or back in along its edge (animated only when it changed).
    void setVisibilityState(VisibilityState state, bool animated);
    bool isAutohideActive() const;
    void scheduleAutohide();
    // Holds of transient surfaces (menus, popovers, overlays) that keep the dock shown:
    // one per holder, however often it begins; never below 0.
    void beginInteraction(quint64 holder);
    void endInteraction(quint64 holder);
    int activeInteractionCount() const;

    // ---- Window behaviour ----

    int collectionBehavior() const { return collectionBehavior_; }
    // Whether the window manager keeps the dock's band free (it can be told so through the
    // platform's screen-space reservation). Where it cannot (it ignores reserved space, or
    // the dock stands on a monitor edge with another monitor beyond it), the window
    // reservation service moves maximized windows out of the band instead.
    bool reservesBandThroughWindowManager() const { return reservesBand_; }
    bool hasLocalPointerMonitor() const { return localPointerMonitor_; }
    bool hasGlobalPointerMonitor() const { return globalPointerMonitor_.isActive(); }
    // Whether the pointer is followed over the desktop to find the covered dock's strip.
    bool watchesCoveredEdge() const { return coveredEdgeMonitor_.isActive(); }
    // The part of the window that takes the pointer and is drawn (window coordinates, y
    // down): the chrome down to the screen edge while the dock stands shown and nothing is
    // magnified; else (magnified, hidden, sliding in or out) the whole window (an empty
    // region). A window that reaches across its screen's edge onto another screen (a dock
    // hidden, or sliding, towards a neighbouring screen) is cut to its own screen there.
    QRegion inputRegion() const { return inputRegion_; }

    // ---- Content ----

    MainWindowViewModel* viewModel() const { return viewModel_; }
    TileContainerViewModel* containerModel() const { return containerModel_; }
    DockDropTarget* dropTarget() const { return dropTarget_; }

    // The pointer over the content at `windowPoint` (window coordinates, y down): inside
    // the chrome's band it becomes the magnification's pointer and the strength eases
    // in; outside it eases out.
    void trackMagnification(QPointF windowPoint);
    // Whether a point of the hosting area (y down) lies within the chrome's thickness
    // measured from the screen edge; everything counts before a chrome size exists.
    bool isPointInsideChromeBand(Point hostPoint, Size hostSize) const;
    void pointerEntered();
    void pointerExited();

protected:
    bool event(QEvent* event) override;

private:
    void setUp();
    void subscribeToLayoutSources();
    void subscribeToSystemNotifications();
    void subscribeToScreenSources();
    void installPointerMonitors();
    void applyCollectionBehavior();
    void applyGeometry(const Rect& frame);
    void windowResized();
    void updateInputRegion(bool keepPrevious);
    // The part of the window, standing at `geometry` (Qt's space), that lies on its own
    // screen, in window coordinates: only where the window reaches onto another screen.
    std::optional<QRect> partOnOwnScreen(const QRect& geometry) const;
    // The frame `progress` of the way from `from` to `to` (Qt's space): the origin and the
    // size each rounded on their own, so that a window sliding without changing its size
    // keeps it at every step. (Rounding its edges instead, as rectangles interpolate, gives
    // a window moving across 0 a column less on the way, and a window manager that keeps
    // windows on screen takes the last step, which only grows the window leftwards again,
    // for a resize it must keep there: a left dock never got past the screen's edge.)
    static QRect slidingGeometry(const QRect& from, const QRect& to, double progress);
    void applyQtGeometry(const QRect& geometry);
    // The menu window open now, if any.
    static QWindow* openPopupWindow();
    // Shapes the window again once the menu has closed.
    void awaitPopupClosing(QWindow& popup);
    void stopAwaitingPopup();
    // Keeps the dock's band free of other windows while maximized windows are to leave
    // it (and the dock stands shown), where the platform reserves screen space.
    void updateScreenReservation();
    // While a covering window hides the dock, its strip lies under that window, which
    // takes the pointer's events: the pointer is followed over the whole desktop, and
    // reaching the strip counts as entering the dock.
    void updateCoveredEdgeMonitor();
    void followPointerAtCoveredEdge(Point location);
    // The chrome's rectangle in the window's coordinates (y down).
    Rect chromeInWindow() const;

    MainWindowViewModel* viewModel_ = nullptr;
    TileContainerViewModel* containerModel_ = nullptr;
    DockDropTarget* dropTarget_ = nullptr;
    DockVisibility* visibility_ = nullptr;
    std::unique_ptr<DockWindowGeometry> geometry_;
    Cancellable announcement_;

    Rect frame_;
    DockFrame computation_;
    bool hasCompletedSetup_ = false;
    bool hasResolvedInitialFrame_ = false;
    std::optional<Rect> lastPointerScreenFrame_;
    int collectionBehavior_ = allSpacesCollectionBehavior;
    bool localPointerMonitor_ = false;
    Cancellable globalPointerMonitor_;
    Cancellable coveredEdgeMonitor_;
    bool pointerAtCoveredEdge_ = false;
    bool standsAboveFullScreen_ = false;
    bool reservesBand_ = false;
    QVariantAnimation frameAnimation_;
    // Where the window stands now (Qt's space): the animation's step or the frame applied.
    QRect standing_;
    QRect animationFrom_;
    QRect animationTo_;
    bool cutToOwnScreen_ = false;
    // The running frame animation moves the dock in or out along its edge.
    bool slidesForVisibility_ = false;
    bool wasExposed_ = false;
    QRegion inputRegion_;
    Cancellable inputRegionSettle_;
    // The open menu the window waits for before it takes its new shape.
    QPointer<QWindow> awaitedPopup_;
    QList<QMetaObject::Connection> awaitedPopupConnections_;
    // The scene takes the pointer's moves at most once a frame; the waiting one goes
    // straight to the scene, past this window's own handling (it had that on arrival).
    PointerMovePacing movePacing_ { [this](QMouseEvent& move) { QQuickView::event(&move); } };
    CancellableSet cancellables_;
};

} // namespace palvo
