#pragma once

#include "dock_model/model/ContextAction.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayWindow.h"
#include "tiles/AppFolderSurfaces.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace palvo {

class AppFolderPopoverViewModel;

// The popover of one application folder's tile: one frameless window hosting
// `AppFolderPopoverView.qml`, made on the first opening and reused. While it shows it
// holds the dock shown (one hold at most), closes on a click in another window or
// another application, on Escape, after an application opened or files dropped, and
// 0.1 s after a dock drag that was under way when it opened has ended. Every close ends
// in `popoverDidClose`, which lets the dock go and tells the tile. Main thread only.
class AppFolderPopoverPresenter final : public QObject {
    Q_OBJECT

public:
    static constexpr double dragEndCloseDelay = 0.1;
    // Between the tile's edge and the popover.
    static constexpr double anchorGap = 8;
    // Kept inside the screen's visible frame by this much.
    static constexpr double screenMargin = 4;

    explicit AppFolderPopoverPresenter(QObject* parent = nullptr);
    ~AppFolderPopoverPresenter() override;

    // Shows the popover for the request; nothing when it already shows.
    void presentPopover(TileAppFolderSurfaces::Request request);
    // The host closed it (or goes away).
    void dismissPopover();
    void closeForOutsideClick();
    void applyPreferredSize(QSizeF size);

    bool isShown() const;
    bool isInterruptingAutohide() const { return hold_.has_value(); }
    bool isWatchingDragEnd() const { return dragEndSubscription_.isActive(); }
    bool hasClickMonitors() const { return clickMonitor_ != nullptr; }
    AppFolderPopoverViewModel* viewModel() const { return viewModel_; }
    QQuickView* window() const { return window_.get(); }

    // The 1 × 1 square inside the tile's frame (bottom-left space) on the preferred edge.
    static Rect anchorRect(const Rect& bounds, RectEdge edge);
    // The popover's frame beside the anchor on its edge, centred on it, kept inside the
    // visible frame (bottom-left space); an empty visible frame keeps nothing inside.
    static Rect popoverFrame(const Rect& anchor, Size content, RectEdge edge, const Rect& visibleFrame);

private:
    void ensureWindow();
    void placeWindow();
    void observeDragEnd();
    void removeClickMonitors();
    void beginInterruptingAutohide();
    void endInterruptingAutohide();
    void popoverDidClose();

    TileAppFolderSurfaces::Request request_;
    AppFolderPopoverViewModel* viewModel_ = nullptr;
    std::unique_ptr<QQuickView> window_;
    Size contentSize_;
    std::optional<Cancellable> hold_;
    QObject* clickMonitor_ = nullptr;
    ActivationLossWatch* activationLoss_;
    Cancellable dragEndSubscription_;
    Cancellable dragEndClose_;
};

// The list menu of one application folder's tile: its applications, "Open All" and a
// "Remove from Folder" submenu, shown by the dock's context-menu presenter (which holds
// the dock while it is open). A request while it shows is ignored. Main thread only.
class AppFolderListMenuPresenter final {
public:
    // The entries for the folder, in folder order.
    static QList<ContextAction> makeMenu(const QString& tileID, const AppFolderTile& folder);
    // The image key of an application's menu icon: its icon file, else its cached icon.
    static QString menuIcon(const QString& bundleIdentifier);

    bool presentMenu(TileAppFolderSurfaces::Request request);
    void resetPresentation();
    bool isShowing() const { return *isShowing_; }

private:
    std::shared_ptr<bool> isShowing_ = std::make_shared<bool>(false);
    std::function<void()> onClosed_;
};

// The real surfaces of application-folder tiles: one popover presenter and one list menu
// presenter per tile, made when first asked for.
class AppFolderSurfaces final : public TileAppFolderSurfaces {
public:
    AppFolderSurfaces();
    ~AppFolderSurfaces() override;

    bool presentPopover(Request request) override;
    void dismissPopover(const QString& tileID) override;
    bool presentListMenu(Request request) override;
    void dismissListMenu(const QString& tileID) override;

    AppFolderPopoverPresenter* popoverPresenter(const QString& tileID) const { return popovers_.value(tileID); }
    AppFolderListMenuPresenter* listMenuPresenter(const QString& tileID) const;

    // Installs these surfaces as the tiles' unless they already are.
    static void install();

private:
    QHash<QString, AppFolderPopoverPresenter*> popovers_;
    QHash<QString, std::shared_ptr<AppFolderListMenuPresenter>> listMenus_;
};

} // namespace palvo
