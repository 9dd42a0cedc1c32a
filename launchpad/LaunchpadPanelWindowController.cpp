#include "launchpad/LaunchpadPanelWindowController.h"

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
    : panel_(panelOptions())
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

OverlayPanel::Options LaunchpadInspectorWindowController::panelOptions()
{
    OverlayPanel::Options options;
    options.title = QStringLiteral("Launchpad");
    // A tool window over the launchpad, which is itself above ordinary windows; it has a
    // title bar, draws its own background and is neither faded nor dismissed by a press.
    options.flags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    options.transparent = false;
    options.setUp = [this](QQuickView& view) {
        view.resize(panelWidth, panelHeight);
        view.setMinimumSize(QSize(380, 420));
        view.installEventFilter(this);
        const auto moved = [this, &view] {
            if (!placing_ && view.isVisible())
                hasPositioned_ = true;
        };
        connect(&view, &QWindow::xChanged, this, moved);
        connect(&view, &QWindow::yChanged, this, moved);
        view.setInitialProperties({ { QStringLiteral("hidesAvailabilitySection"), true } });
        view.setSource(kPaneSource);
    };
    // Placed at its first showing only; afterwards it stays where the user leaves it.
    options.place = [this](QQuickView& view) {
        if (LaunchpadInspectorService::shared().isPresented().get())
            positionIfNeeded(view);
    };
    return options;
}

void LaunchpadInspectorWindowController::updatePresentation(bool presented)
{
    if (presented)
        panel_.present();
    else
        panel_.hide();
}

void LaunchpadInspectorWindowController::positionIfNeeded(QQuickView& window)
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
    window.setGeometry(visible.right() + 1 - panelWidth - 24, visible.top() + 24, panelWidth, panelHeight);
    placing_ = false;
    hasPositioned_ = true;
}

bool LaunchpadInspectorWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (panel_.view() && watched == panel_.view() && event->type() == QEvent::Close) {
        // Closing hides the panel through the flag; the panel itself stays for next time.
        event->ignore();
        if (LaunchpadInspectorService::shared().isPresented().get())
            LaunchpadInspectorService::shared().dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace palvo
