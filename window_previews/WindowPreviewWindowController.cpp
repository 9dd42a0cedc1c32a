/*
 * Runs a single preview panel that moves between dock tiles. Showing a preview records the tile,
 * its applications and its anchor, rebuilds the model's cards, places the window and then presents
 * it; changes in the window registry or the picture caches update the same panel while a tile is
 * current. The current tile identifier is the central state: it decides which dismissals count and
 * whether updates are handled at all. Leaving the tile or the panel starts a delayed dismissal,
 * which returning cancels. Everything runs on the main thread, and delayed callbacks check a
 * liveness token first.
 */
#include "window_previews/WindowPreviewWindowController.h"

#include "app/services/PermissionsService.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/PalvoPreferences.h"
#include "window_previews/WindowPreviewImageProvider.h"
#include "window_previews/WindowPreviewPanelModel.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QQmlEngine>
#include <QQuickView>

namespace palvo {

namespace {

WindowPreviewWindowController* installedController = nullptr;

QList<Screen> allScreens()
{
    auto screens = Platform::find<Screens>();
    return screens ? screens->screens() : QList<Screen> {};
}

} // namespace

WindowPreviewWindowController& WindowPreviewWindowController::install(bool makesWindow)
{
    auto& controller = SharedInstances::install<TileWindowPreviews>(std::unique_ptr<TileWindowPreviews>(new WindowPreviewWindowController(makesWindow)));
    return static_cast<WindowPreviewWindowController&>(controller);
}

WindowPreviewWindowController* WindowPreviewWindowController::installed() { return installedController; }

// The panel is the last member declared, so the members its option callbacks read are initialised
// before it and outlive it. The model is a QObject child and is deleted later still, by the base
// class.
WindowPreviewWindowController::WindowPreviewWindowController(bool makesWindow)
    : makesWindow_(makesWindow)
    , model_(new WindowPreviewPanelModel(this))
    , panel_(panelOptions())
{
    installedController = this;
    model_->onActivate = [this](int index) { activate(index); };
    model_->onPointerInside = [this](bool inside) { setPointerInside(inside); };

    // Callbacks hold a weak reference to this token and do nothing once the destructor has reset
    // it, so a delivery that arrives late does not touch a destroyed controller.
    std::weak_ptr<int> weak = alive_;
    auto& workspace = WorkspaceService::shared();
    auto refreshImages = [this, weak] {
        if (!weak.lock() || !currentTileID_)
            return;
        model_->refreshImages(WorkspaceService::shared().appWindowPreviews().get(), WorkspaceService::shared().minimizedWindowPreviews().get());
    };
    workspace.appWindowPreviews().publisher().receiveOnMain().sink([refreshImages](const WorkspaceService::PreviewImages&) { refreshImages(); }).storeIn(observers_);
    workspace.minimizedWindowPreviews().publisher().receiveOnMain().sink([refreshImages](const WorkspaceService::PreviewImages&) { refreshImages(); }).storeIn(observers_);
    WindowRegistry::shared().windows().publisher().receiveOnMain().sink([this, weak](const QList<AppWindow>&) {
        // Without a current tile there are no cards to keep up to date; the next showPreview
        // builds them afresh.
        if (weak.lock() && currentTileID_)
            rebuildCards();
    }).storeIn(observers_);
}

WindowPreviewWindowController::~WindowPreviewWindowController()
{
    // A newer controller may already have registered itself in its constructor, and that
    // registration must survive the destruction of the older one.
    if (installedController == this)
        installedController = nullptr;
    alive_.reset();
    observers_.clear();
}

// Returns false before changing anything when the applications have no window to show, so a
// preview already up for another tile stays as it is.
bool WindowPreviewWindowController::showPreview(const QStringList& bundleIdentifiers, const QString& tileID, const Rect& anchorFrame, RectEdge edge)
{
    const bool includesMinimized = PalvoPreferences::shared().includesMinimizedWindows.peek();
    if (WindowPreviewCards::windowsFor(bundleIdentifiers, includesMinimized).isEmpty())
        return false;
    // Coming back to the tile within the dismiss delay must keep the panel, so the running timer
    // is stopped first.
    pendingDismissal_.cancel();
    // Also true on the first showing, since an empty optional differs from any identifier. Showing
    // the same tile again keeps its hold and the pointer state; another tile gets a new hold, and
    // the pointer counts as outside until the view reports it again.
    if (currentTileID_ != tileID) {
        hold_.cancel();
        hold_ = DockInteractionHolds::shared().beginInteraction(tileID);
        pointerInside_ = false;
    }
    currentTileID_ = tileID;
    bundleIdentifiers_ = bundleIdentifiers;
    anchorFrame_ = anchorFrame;
    edge_ = edge;
    // Reads the identifiers, anchor and edge stored just above, so those assignments have to come
    // first. It also places the window, which is why present follows it.
    rebuildCards();
    activeSourceTileID_.setIfChanged(tileID);
    present();
    return true;
}

OverlayPanel::Options WindowPreviewWindowController::panelOptions()
{
    OverlayPanel::Options options;
    options.objectName = QStringLiteral("windowPreviewPanel");
    options.title = QStringLiteral("Window Previews");
    options.flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    options.alphaBuffer = true;
    options.setUp = [this](QQuickView& view) {
        // Registers the provider once per engine; the engine takes ownership of it. It has to be
        // there before the source is set, or the first cards could not load their pictures.
        if (!view.engine()->imageProvider(QLatin1String(WindowPreviewImageProvider::providerID)))
            view.engine()->addImageProvider(QLatin1String(WindowPreviewImageProvider::providerID), new WindowPreviewImageProvider);
        // Initial properties take effect when the root object is created, so they must be set
        // before the source.
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(model_)) } });
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/WindowPreviews/WindowPreviewPanelView.qml")));
        if (view.status() == QQuickView::Error)
            qWarning("WindowPreviewWindowController: the panel view could not be loaded");
    };
    options.place = [this](QQuickView& view) { view.setGeometry(windowGeometry_); };
    // The panel's view fades itself, following the model's shown state; the hold is
    // taken per tile here, and the pointer, not a press, dismisses.
    options.fadeDuration = fadeDuration;
    options.fader = [this](double target, std::function<void()> completion) { fade(target, std::move(completion)); };
    options.fadesWindowOpacity = false;
    options.raises = false;
    options.activates = false;
    return options;
}

// In windowless mode the model's shown state stands in for the panel, so callers see the same
// state without a display.
void WindowPreviewWindowController::present()
{
    if (makesWindow_)
        panel_.present();
    else
        model_->setShown(true);
}

void WindowPreviewWindowController::fade(double target, std::function<void()> completion)
{
    // A new fade drops the completion of the one before. If a fade-out starts at 0 s and the panel
    // is shown again at 0.1 s, the completion due at 0.15 s no longer runs and cannot hide the
    // panel again.
    hideAfterFade_.cancel();
    model_->setShown(target > 0);
    if (!completion)
        return;
    std::weak_ptr<int> weak = alive_;
    hideAfterFade_ = RunLoop::main().schedule(fadeDuration, [weak, completion = std::move(completion)] {
        if (weak.lock())
            completion();
    });
}

void WindowPreviewWindowController::rebuildCards()
{
    const bool includesMinimized = PalvoPreferences::shared().includesMinimizedWindows.peek();
    const QList<AppWindow> windows = WindowPreviewCards::windowsFor(bundleIdentifiers_, includesMinimized);
    if (windows.isEmpty()) {
        // The last window went while the panel was up.
        if (currentTileID_)
            dismissPreview(*currentTileID_);
        return;
    }
    // Read on every rebuild, so a changed layout setting or capture permission takes effect with
    // the next cards.
    const auto arrangement = WindowPreviewCards::arrangement(PalvoPreferences::shared().windowPreviewLayout.peek(),
        PermissionsService::shared().isScreenCaptureGranted());
    const auto& workspace = WorkspaceService::shared();
    model_->setCards(WindowPreviewCards::cards(windows, arrangement, workspace.appWindowPreviews().get(), workspace.minimizedWindowPreviews().get()), arrangement);
    placeWindow(anchorFrame_, edge_);
}

void WindowPreviewWindowController::placeWindow(const Rect& anchorFrame, RectEdge edge)
{
    const QList<Screen> screens = allScreens();
    Rect visible;
    for (const auto& screen : screens)
        if (screen.frame.contains(Point { anchorFrame.midX(), anchorFrame.midY() }))
            visible = screen.visibleFrame;
    // An anchor whose centre lies on no screen is held inside the first one. With no screens at
    // all the area stays empty and panelFrame does not clamp.
    if (visible.isEmpty() && !screens.isEmpty())
        visible = screens.front().visibleFrame;
    const QSize size(model_->panelWidth(), model_->panelHeight());
    panelFrame_ = WindowPreviewCards::panelFrame(anchorFrame, edge, size, visible);
    // The first screen's height is the reference for turning the upward y axis into Qt's downward
    // one, whichever screen the panel stands on.
    const double firstScreenHeight = screens.isEmpty() ? 0 : screens.front().frame.height();
    const Rect qtFrame = panelFrame_.flipped(firstScreenHeight);
    windowGeometry_ = QRect(qRound(qtFrame.x()), qRound(qtFrame.y()), size.width(), size.height());
    // Comes last because the panel's place callback reads the geometry stored on the line above.
    panel_.place();
}

void WindowPreviewWindowController::dismissPreview(const QString& tileID)
{
    // Ignores a tile that no longer owns the panel: when the pointer has moved from A to B, a late
    // dismissal of A must not close B's preview.
    if (currentTileID_ != tileID)
        return;
    pendingDismissal_.cancel();
    hold_.cancel();
    // Callers inside this class pass the stored identifier itself by reference, so the argument
    // must not be read after this reset.
    currentTileID_.reset();
    pointerInside_ = false;
    activeSourceTileID_.setIfChanged(std::nullopt);
    if (!model_->isShown())
        return;
    // The view fades out; the window hides afterwards unless it was shown again.
    if (panel_.hasWindow())
        panel_.hide();
    else
        model_->setShown(false);
}

// Does nothing while the pointer is over the panel. Otherwise the delay restarts on each call:
// leaving at 0 s and again at 0.2 s dismisses at 0.5 s. The timer keeps its own copy of the
// identifier, so it has no effect if another tile has taken over by then.
void WindowPreviewWindowController::scheduleDismiss(const QString& tileID)
{
    if (currentTileID_ != tileID || pointerInside_)
        return;
    pendingDismissal_.cancel();
    std::weak_ptr<int> weak = alive_;
    pendingDismissal_ = RunLoop::main().schedule(dismissDelay, [this, weak, tileID] {
        if (weak.lock())
            dismissPreview(tileID);
    });
}

void WindowPreviewWindowController::setPointerInside(bool inside)
{
    if (pointerInside_ == inside)
        return;
    // Stored before scheduleDismiss is called, because that method refuses to start while the
    // pointer counts as inside.
    pointerInside_ = inside;
    if (!currentTileID_)
        return;
    if (inside)
        pendingDismissal_.cancel();
    else
        scheduleDismiss(*currentTileID_);
}

void WindowPreviewWindowController::activate(int index)
{
    const auto& cards = model_->cards();
    if (index < 0 || index >= cards.size() || !currentTileID_)
        return;
    // Taken as a copy, so it stays valid even if the model's card list is replaced while the
    // window is being focused.
    const AppWindow window = cards.at(index).window;
    // A new picture is captured only if focusing succeeded; the panel closes in both cases.
    if (WindowRegistry::shared().focus(window))
        WorkspaceService::shared().capturePreviewAfterFocus(window);
    dismissPreview(*currentTileID_);
}

} // namespace palvo
