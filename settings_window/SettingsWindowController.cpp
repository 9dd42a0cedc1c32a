/*
 * Opens, shows and releases the settings window through three layers. The host creates a
 * controller on demand, the controller builds the root view model and then the window that
 * displays it, and the window loads the QML root view in its own constructor. A close travels back
 * up through the `onClose` callbacks, and the host then marks the controller as closing and posts
 * its release to the main loop.
 */
#include "settings_window/SettingsWindowController.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "settings_window/SettingsImageProvider.h"
#include "settings_window/SettingsRootViewModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

namespace palvo {

namespace {
const QUrl kRootView(QStringLiteral("qrc:/qt-project.org/imports/Palvo/SettingsWindow/SettingsRootView.qml"));
}

SettingsWindow::SettingsWindow(SettingsRootViewModel* model)
{
    setTitle(QStringLiteral("Settings"));
    setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setMinimumSize(QSize(SettingsWindowController::kMinimumWidth, SettingsWindowController::kMinimumHeight));
    resize(SettingsWindowController::kWidth, SettingsWindowController::kHeight);
    // Registered before the source is set, since the root view may ask for its images while it
    // loads. The engine takes ownership of the provider.
    engine()->addImageProvider(QString::fromLatin1(SettingsImageProvider::kName), new SettingsImageProvider);
    // Initial properties reach only a root object created afterwards, so this must come before
    // `setSource`.
    setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(model) } });
    setSource(kRootView);
    // A failed load does not throw: the window stays without a root item and its status is not
    // Ready, which `SettingsWindowHost::show` reports as false.
    for (const QQmlError& error : errors())
        Logger(QStringLiteral("SettingsWindow")).error(error.toString());
}

bool SettingsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close && onClose) {
        // The base class handles the close first because it may refuse it; `onClose` runs only for
        // an accepted event.
        const bool handled = QQuickView::event(event);
        if (event->isAccepted())
            onClose();
        return handled;
    }
    return QQuickView::event(event);
}

SettingsWindowController::SettingsWindowController()
    : model_(std::make_unique<SettingsRootViewModel>())
    , window_(std::make_unique<SettingsWindow>(model_.get()))
{
    window_->onClose = [this] {
        if (onClose)
            onClose();
    };
}

SettingsWindowController::~SettingsWindowController()
{
    // The window's items refer to the model: the window goes first.
    window_.reset();
}

void SettingsWindowController::showWindow()
{
    if (!shownOnce_) {
        shownOnce_ = true;
        if (QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
            // The available area leaves out space reserved by panels. With 1920 × 1040 at the
            // origin its centre is (959, 519), so an 820 × 540 window goes to (549, 249).
            const QRect available = screen->availableGeometry();
            window_->setPosition(available.center() - QPoint(window_->width() / 2, window_->height() / 2));
        }
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
    model_->comeOnScreen();
}

// `self_` is a shared cell with the host's address. Callbacks hold it weakly and the destructor
// nulls it, so a release that runs after the host is gone does nothing.
SettingsWindowHost::SettingsWindowHost()
    : self_(std::make_shared<SettingsWindowHost*>(this))
{
}

SettingsWindowHost::~SettingsWindowHost()
{
    *self_ = nullptr;
}

bool SettingsWindowHost::show()
{
    // A window closed a moment ago whose release has not run yet: the next opening starts afresh.
    if (controller_ && closing_) {
        // Clearing `closing_` along with the old controller also disarms the release still queued,
        // which would otherwise destroy the controller created below.
        controller_.reset();
        closing_ = false;
    }
    if (!controller_) {
        controller_ = std::make_unique<SettingsWindowController>();
        std::weak_ptr<SettingsWindowHost*> weak = self_;
        controller_->onClose = [weak] {
            auto self = weak.lock();
            if (!self || !*self)
                return;
            (*self)->closing_ = true;
            if ((*self)->onOpenChanged)
                (*self)->onOpenChanged(false);
            // Released after the close event has run its course.
            postToMain([weak] {
                auto self = weak.lock();
                if (self && *self && (*self)->closing_) {
                    (*self)->controller_.reset();
                    (*self)->closing_ = false;
                }
            });
        };
        if (onOpenChanged)
            onOpenChanged(true);
    }
    if (controller_->window()->status() != QQuickView::Ready)
        return false;
    controller_->showWindow();
    return true;
}

} // namespace palvo
