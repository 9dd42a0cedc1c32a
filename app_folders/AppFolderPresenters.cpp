/*
 * Shows two surfaces for a folder tile, a QML popover window and a context menu, each kept by tile
 * ID in a hash that gains a presenter on first request. Opening the popover stores the request,
 * fills the view model, takes a hold on the dock, places the window and starts watching for
 * outside presses, lost activation and the end of a drag. Those triggers queue or schedule the
 * close on the main loop, where it goes ahead if the popover still shows. Closes begun here also
 * run the request's `onClosed`; a dismissal by the host does not. Frames are computed with y up
 * and flipped before Qt gets them.
 */
#include "app_folders/AppFolderPresenters.h"

#include "dock_editor/DockDragService.h"
#include "dock_model/TileStore.h"
#include "app_folders/AppFolderPopoverViewModel.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "foundation/SharedQmlEngine.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileImages.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "workspace/WorkspaceService.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>

namespace palvo {

namespace {

// A mouse press in any window of this application other than the popover's own (and
// other than a menu's popup, which belongs to the popover's item menu). A press on the
// folder's own tile is left to the tile, whose click closes the popover.
class ClickMonitor final : public QObject {
public:
    // `ownTile` must be in Qt's global, y-down coordinates, because it is compared with the mouse
    // event's global position.
    ClickMonitor(QWindow* popover, QRectF ownTile, std::function<void()> outsideClick, QObject* parent)
        : QObject(parent)
        , popover_(popover)
        , ownTile_(ownTile)
        , outsideClick_(std::move(outsideClick))
    {
        // Installed on the application object, the filter sees events for windows it has no other
        // link to. Qt drops the filter when this object is destroyed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        // Items inside a window can receive the same press as well; the cast lets through just the
        // delivery to the window itself.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || window == popover_ || window->type() == Qt::Popup)
            return false;
        if (ownTile_.contains(static_cast<QMouseEvent*>(event)->globalPosition()))
            return false;
        // The handler may remove this monitor; the event passes on unchanged.
        postToMain([guard = QPointer<ClickMonitor>(this)] {
            // The monitor may have been deleted between the press and this queued call.
            if (guard)
                guard->outsideClick_();
        });
        return false;
    }

private:
    QPointer<QWindow> popover_;
    QRectF ownTile_;
    std::function<void()> outsideClick_;
};

// Finds the screen under the anchor's centre, then falls back to the main screen. The result is
// empty when there is no screen service, or when neither lookup gives a screen.
std::optional<Rect> visibleFrameAt(const Rect& anchor)
{
    auto screens = Platform::find<Screens>();
    if (!screens)
        return std::nullopt;
    const Point centre { anchor.midX(), anchor.midY() };
    // The full frame is tested, not the visible one, so a tile lying in a strip that the visible
    // frame leaves out still finds its screen.
    for (const Screen& screen : screens->screens())
        if (screen.frame.contains(centre))
            return screen.visibleFrame;
    if (const std::optional<Screen> main = screens->mainScreen())
        return main->visibleFrame;
    return std::nullopt;
}

} // namespace

// ---- Popover ----

AppFolderPopoverPresenter::AppFolderPopoverPresenter(QObject* parent)
    : QObject(parent)
    , viewModel_(new AppFolderPopoverViewModel(this))
    , activationLoss_(new ActivationLossWatch([this] { closeForOutsideClick(); }, this))
{
    connect(viewModel_, &AppFolderPopoverViewModel::preferredSizeChanged, this, &AppFolderPopoverPresenter::applyPreferredSize);
    connect(viewModel_, &AppFolderPopoverViewModel::closeRequested, this, [this] {
        // Queued: the view's own call finishes before the window goes.
        postToMain([guard = QPointer<AppFolderPopoverPresenter>(this)] {
            // Several closes can be queued for one opening. The first hides the window, so the
            // later ones stop here and `onClosed` is not run twice.
            if (guard && guard->isShown())
                guard->popoverDidClose();
        });
    });
}

AppFolderPopoverPresenter::~AppFolderPopoverPresenter()
{
    // Releases the hold and the watchers without running `onClosed`. The view model is still alive
    // here, since child objects are deleted later, in the QObject destructor.
    dismissPopover();
}

// For a tile at x 100, y 0, sized 60 × 60, the maxY edge gives x 130 - 0.5 = 129.5 and y 60 - 1 =
// 59: a square centred across the tile and touching its top edge from inside.
Rect AppFolderPopoverPresenter::anchorRect(const Rect& b, RectEdge edge)
{
    switch (edge) {
    case RectEdge::minX: return { b.minX(), b.midY() - 0.5, 1, 1 };
    case RectEdge::minY: return { b.midX() - 0.5, b.minY(), 1, 1 };
    case RectEdge::maxX: return { b.maxX() - 1, b.midY() - 0.5, 1, 1 };
    case RectEdge::maxY: break;
    }
    return { b.midX() - 0.5, b.maxY() - 1, 1, 1 };
}

// With that anchor (129.5, 59), a 200 × 150 popover on maxY gets x = 130 - 100 = 30 and y = 60 + 8
// = 68. On the min edges the popover's own width or height is subtracted too, so its far side ends
// at the gap.
Rect AppFolderPopoverPresenter::popoverFrame(const Rect& anchor, Size content, RectEdge edge, const Rect& visible)
{
    const double w = content.width;
    const double h = content.height;
    double x = 0;
    double y = 0;
    switch (edge) {
    case RectEdge::minX:
        x = anchor.minX() - anchorGap - w;
        y = anchor.midY() - h / 2;
        break;
    case RectEdge::maxX:
        x = anchor.maxX() + anchorGap;
        y = anchor.midY() - h / 2;
        break;
    case RectEdge::minY:
        x = anchor.midX() - w / 2;
        y = anchor.minY() - anchorGap - h;
        break;
    case RectEdge::maxY:
        x = anchor.midX() - w / 2;
        y = anchor.maxY() + anchorGap;
        break;
    }
    if (!visible.isEmpty()) {
        // The lower bound is applied last, so it wins when the popover does not fit. An 800 wide
        // popover in a visible frame from 0 to 600 gets min(x, -204), then max(-204, 4) = 4, and
        // runs off the right side.
        x = std::max(std::min(x, visible.maxX() - w - screenMargin), visible.minX() + screenMargin);
        y = std::max(std::min(y, visible.maxY() - h - screenMargin), visible.minY() + screenMargin);
    }
    return { std::round(x), std::round(y), w, h };
}

bool AppFolderPopoverPresenter::isShown() const
{
    return window_ && window_->isVisible();
}

void AppFolderPopoverPresenter::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setColor(Qt::transparent);
    // The window's geometry drives the root item's size; the size the content wants comes back
    // through the view model's `preferredSizeChanged`.
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    window_->setTitle(QStringLiteral("Palvo Folder"));
    TileImageProvider::registerWith(*window_->engine());
    // Initial properties are applied while the root object is created, so they have to be set
    // before the source is loaded.
    window_->setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
    window_->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/AppFolders/AppFolderPopoverView.qml")));
}

void AppFolderPopoverPresenter::presentPopover(TileAppFolderSurfaces::Request request)
{
    // The new request is dropped whole, its `onClosed` included; the opening in progress keeps its
    // own.
    if (isShown())
        return;
    // Stored first, because the hold, the placement and the later close all read `request_`.
    request_ = std::move(request);
    viewModel_->setFolder(request_.tileID, request_.folder);
    ensureWindow();
    beginInterruptingAutohide();
    // A size worked out from the number of applications lets the window be placed before it shows;
    // a later `preferredSizeChanged` replaces it.
    contentSize_ = AppFolderPopoverLayout::preferredSize(request_.folder.apps.size());
    placeWindow();
    // Deletes a monitor that is still there before the pointer is overwritten, so that two filters
    // do not run side by side.
    removeClickMonitors();
    const QRectF ownTile = request_.anchorFrame.flipped(firstScreenHeight()).toQt();
    clickMonitor_ = new ClickMonitor(window_.get(), ownTile, [guard = QPointer<AppFolderPopoverPresenter>(this)] {
        if (guard)
            guard->closeForOutsideClick();
    }, this);
    observeDragEnd();
    viewModel_->setPresented(true);
    window_->show();
    window_->raise();
    window_->requestActivate();
    // A click in another application takes the activation from this one.
    activationLoss_->arm(*window_);
}

void AppFolderPopoverPresenter::placeWindow()
{
    if (!window_)
        return;
    const Rect anchor = anchorRect(request_.anchorFrame, request_.preferredEdge);
    // When no screen is found an empty rectangle is passed, which `popoverFrame` takes as having
    // no bounds to keep to.
    const Rect frame = popoverFrame(anchor, contentSize_, request_.preferredEdge, visibleFrameAt(request_.anchorFrame).value_or(Rect()));
    const QRectF qtFrame = frame.flipped(firstScreenHeight()).toQt();
    // The aligned rectangle is the smallest whole-pixel one around the frame, so fractions grow
    // the window: a top of 681.5 and a bottom of 832 become 681 and 832, 151 pixels high instead
    // of 150.5.
    window_->setGeometry(qtFrame.toAlignedRect());
}

void AppFolderPopoverPresenter::applyPreferredSize(QSizeF size)
{
    // An empty size is ignored, which leaves the last usable one in place. A size that arrives
    // while the popover is hidden is stored, but the next opening replaces it with its own
    // estimate.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    contentSize_ = Size { size.width(), size.height() };
    if (isShown())
        placeWindow();
}

void AppFolderPopoverPresenter::removeClickMonitors()
{
    delete clickMonitor_;
    clickMonitor_ = nullptr;
    activationLoss_->disarm();
}

void AppFolderPopoverPresenter::closeForOutsideClick()
{
    // The watchers go before the close is queued, so a press that also costs the window its
    // activation does not start a second close.
    removeClickMonitors();
    postToMain([guard = QPointer<AppFolderPopoverPresenter>(this)] {
        if (guard && guard->isShown())
            guard->popoverDidClose();
    });
}

void AppFolderPopoverPresenter::observeDragEnd()
{
    dragEndSubscription_.cancel();
    dragEndClose_.cancel();
    const DockDragService& drags = DockDragService::shared();
    // Without a drag under way at the opening there is nothing to wait for, and drags begun later
    // do not close the popover.
    if (!drags.kind().get())
        return;
    QPointer<AppFolderPopoverPresenter> guard(this);
    dragEndSubscription_ = drags.kind().publisher().dropFirst().receiveOnMain().sink([guard](const std::optional<DockDragService::Kind>& kind) {
        // A value means a drag is still running; the empty optional marks its end.
        if (kind || !guard)
            return;
        guard->dragEndSubscription_.cancel();
        // The handle is kept so that `dismissPopover` can cancel the wait; otherwise a close left
        // over from one opening could hit the next one.
        guard->dragEndClose_ = RunLoop::main().schedule(dragEndCloseDelay, [guard] {
            if (guard && guard->isShown())
                guard->popoverDidClose();
        });
    });
}

void AppFolderPopoverPresenter::beginInterruptingAutohide()
{
    // An existing hold is kept, so repeated calls do not stack holds on the dock.
    if (!hold_)
        hold_ = DockInteractionHolds::shared().beginInteraction(request_.tileID);
}

void AppFolderPopoverPresenter::endInterruptingAutohide()
{
    hold_.reset();
}

// Can be called repeatedly and before the first opening, as each step tolerates having nothing to
// undo. The window is hidden, not destroyed, and the next opening reuses it.
void AppFolderPopoverPresenter::dismissPopover()
{
    removeClickMonitors();
    dragEndSubscription_.cancel();
    dragEndClose_.cancel();
    endInterruptingAutohide();
    if (window_)
        window_->hide();
    viewModel_->setPresented(false);
}

void AppFolderPopoverPresenter::popoverDidClose()
{
    // Dismissing comes first, so the tile's callback finds the window hidden and the hold
    // released.
    dismissPopover();
    if (request_.onClosed)
        request_.onClosed();
}

// ---- List menu ----

QString AppFolderListMenuPresenter::menuIcon(const QString& bundleIdentifier)
{
    if (const std::optional<QUrl> url = PalvoPreferences::shared().appIconURL(bundleIdentifier))
        return QStringLiteral("image:") + url->toLocalFile();
    return QStringLiteral("bundle:") + bundleIdentifier;
}

// Applications A and B give: A, B, divider, "Open All", divider, and a submenu holding A and B. An
// empty folder gives the disabled "Open All" alone.
QList<ContextAction> AppFolderListMenuPresenter::makeMenu(const QString& tileID, const AppFolderTile& folder)
{
    QList<ContextAction> menu;
    for (const AppTile& app : folder.apps) {
        // Copied so that the handler owns its string; it runs after this loop and possibly after
        // `folder` is gone.
        const QString bundleIdentifier = app.bundleIdentifier;
        menu << ContextAction::makeAction(app.displayName, [bundleIdentifier] { WorkspaceService::shared().activateApplication(bundleIdentifier); },
            menuIcon(bundleIdentifier));
    }
    if (!menu.isEmpty())
        menu << ContextAction::makeDivider();
    QStringList members;
    for (const AppTile& app : folder.apps)
        members << app.bundleIdentifier;
    ContextAction openAll = ContextAction::makeAction(QStringLiteral("Open All"), [members] {
        for (const QString& bundleIdentifier : members)
            WorkspaceService::shared().activateApplication(bundleIdentifier);
    });
    // A folder without applications has nothing to open: the entry shows, disabled (as an
    // entry without a handler is).
    if (folder.apps.isEmpty())
        openAll.handler = nullptr;
    menu << openAll;
    if (folder.apps.isEmpty())
        return menu;
    QList<ContextAction> removals;
    for (const AppTile& app : folder.apps) {
        const QString bundleIdentifier = app.bundleIdentifier;
        removals << ContextAction::makeAction(app.displayName, [tileID, bundleIdentifier] { TileStore::shared().removeAppFromFolder(tileID, bundleIdentifier); },
            menuIcon(bundleIdentifier));
    }
    menu << ContextAction::makeDivider();
    menu << ContextAction::makeSubmenu(localized("Remove from Folder"), removals, symbolImage(QStringLiteral("folder.badge.minus")));
    return menu;
}

bool AppFolderListMenuPresenter::presentMenu(TileAppFolderSurfaces::Request request)
{
    if (*isShowing_)
        return true;
    onClosed_ = request.onClosed;
    ContextMenuPresenter::Request menu;
    menu.actions = makeMenu(request.tileID, request.folder);
    menu.anchor = request.anchorFrame.flipped(firstScreenHeight()).toQt().toAlignedRect();
    menu.preferredEdge = request.preferredEdge;
    menu.ownerTileID = request.tileID;
    // The callback can outlive this presenter, so it holds the flag weakly and its own copy of the
    // close handler, and does not touch `this`.
    std::weak_ptr<bool> showing = isShowing_;
    std::function<void()> closed = request.onClosed;
    menu.onPresentationChanged = [showing, closed](bool presented) {
        if (presented)
            return;
        if (const auto flag = showing.lock())
            *flag = false;
        if (closed)
            closed();
    };
    *isShowing_ = true;
    // The flag is raised before the call, so a callback arriving during it can already clear it. A
    // refused menu lowers it again, and the caller learns of that from the result.
    if (!ContextMenuPresenter::shared().present(std::move(menu))) {
        *isShowing_ = false;
        return false;
    }
    return true;
}

void AppFolderListMenuPresenter::resetPresentation()
{
    *isShowing_ = false;
}

// ---- The tiles' surfaces ----

AppFolderSurfaces::AppFolderSurfaces() = default;

AppFolderSurfaces::~AppFolderSurfaces()
{
    // The popover presenters have no QObject parent, so this table owns them; deleting one also
    // dismisses its popover. The list menus are released by their shared pointers.
    qDeleteAll(popovers_);
}

void AppFolderSurfaces::install()
{
    // Surfaces of this class stay, along with their presenters; another implementation is
    // replaced.
    if (SharedInstances::exists<TileAppFolderSurfaces>() && dynamic_cast<AppFolderSurfaces*>(&TileAppFolderSurfaces::shared()))
        return;
    SharedInstances::install<TileAppFolderSurfaces>(std::make_unique<AppFolderSurfaces>());
}

bool AppFolderSurfaces::presentPopover(Request request)
{
    // The lookup inserts a null pointer for a new tile, and the reference lets the next lines fill
    // that same slot.
    AppFolderPopoverPresenter*& presenter = popovers_[request.tileID];
    if (!presenter)
        presenter = new AppFolderPopoverPresenter();
    presenter->presentPopover(std::move(request));
    return true;
}

void AppFolderSurfaces::dismissPopover(const QString& tileID)
{
    // `value` returns null for an unknown tile and adds no entry, so dismissing does not create a
    // presenter.
    if (AppFolderPopoverPresenter* presenter = popovers_.value(tileID))
        presenter->dismissPopover();
}

bool AppFolderSurfaces::presentListMenu(Request request)
{
    std::shared_ptr<AppFolderListMenuPresenter>& presenter = listMenus_[request.tileID];
    if (!presenter)
        presenter = std::make_shared<AppFolderListMenuPresenter>();
    return presenter->presentMenu(std::move(request));
}

void AppFolderSurfaces::dismissListMenu(const QString& tileID)
{
    if (const auto presenter = listMenus_.value(tileID))
        presenter->resetPresentation();
}

AppFolderListMenuPresenter* AppFolderSurfaces::listMenuPresenter(const QString& tileID) const
{
    return listMenus_.value(tileID).get();
}

} // namespace palvo
