#include "launchpad/LaunchpadPanelWindowController.h"

#include "foundation/SharedQmlEngine.h"
#include "launchpad/LaunchpadPanelService.h"
#include "launchpad/LaunchpadOverlayService.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace palvo {

namespace {

// The pane comes from the settings window's QML module, linked into the programs that show it.
const QUrl kPaneSource(QStringLiteral("qrc:/qt-project.org/imports/Palvo/SettingsWindow/LaunchpadSettingsView.qml"));

} // namespace

LaunchpadInspectorWindowController::LaunchpadInspectorWindowController()
{
    QPointer<LaunchpadInspectorWindowController> self(this);
    LaunchpadInspectorService::shared().isPresented().publisher().receiveOnMain().sink([self](const bool& presented) {
        if (self)
            self->updatePresentation(presented);
    }).storeIn(cancellables_);
    // The inspector never outlives the launchpad it edits.
    LaunchpadOverlayService::shared().isPresented().publisher().receiveOnMain().sink([](const bool& presented) {
        if (!presented && LaunchpadInspectorService::shared().isPresented().get())
            LaunchpadInspectorService::shared().dismiss();
    }).storeIn(cancellables_);
}

LaunchpadInspectorWindowController::~LaunchpadInspectorWindowController() = default;

void LaunchpadInspectorWindowController::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    window_->setTitle(QStringLiteral("Launchpad"));
    // A tool window over the launchpad, which is itself above ordinary windows.
    window_->setFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    window_->resize(panelWidth, panelHeight);
    window_->setMinimumSize(QSize(380, 420));
    window_->installEventFilter(this);
    const auto moved = [this] {
        if (!placing_ && window_->isVisible())
            hasPositioned_ = true;
    };
    connect(window_.get(), &QWindow::xChanged, this, moved);
    connect(window_.get(), &QWindow::yChanged, this, moved);
    window_->setInitialProperties({ { QStringLiteral("hidesAvailabilitySection"), true } });
    window_->setSource(kPaneSource);
}

QQuickView* LaunchpadInspectorWindowController::window()
{
    ensureWindow();
    return window_.get();
}

void LaunchpadInspectorWindowController::updatePresentation(bool presented)
{
    if (!presented) {
        if (window_)
            window_->hide();
        return;
    }
    ensureWindow();
    positionIfNeeded();
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void LaunchpadInspectorWindowController::positionIfNeeded()
{
    if (hasPositioned_)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    placing_ = true;
    window_->setGeometry(visible.right() + 1 - panelWidth - 24, visible.top() + 24, panelWidth, panelHeight);
    placing_ = false;
    hasPositioned_ = true;
}

bool LaunchpadInspectorWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (window_ && watched == window_.get() && event->type() == QEvent::Close) {
        // Closing hides the panel through the flag; the panel itself stays for next time.
        event->ignore();
        if (LaunchpadInspectorService::shared().isPresented().get())
            LaunchpadInspectorService::shared().dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace palvo
