/*
 * Builds the frameless onboarding window, connects it to its view model and keeps it centred as
 * its content changes size. Control starts in make, which creates the model with a set of
 * callbacks, then a QML view that receives the model as a property. Measured sizes, completion and
 * termination come back through those callbacks, which look the controller up through a weak
 * handle and do nothing to it once it is gone. showWindow works on the window and model that make
 * has set up.
 */
#include "app/onboarding/PermissionsWindowController.h"

#include "app/onboarding/PermissionsViewModel.h"
#include "app/services/PermissionsService.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

namespace palvo {

namespace {
const QUrl kRootView(QStringLiteral("qrc:/qt-project.org/imports/Palvo/Onboarding/PermissionsWindowView.qml"));

std::optional<QRectF> visibleFrameOf(QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    // The available geometry leaves out areas the desktop reserves, such as a taskbar or dock.
    return QRectF(screen->availableGeometry());
}

// Tries the focused window's screen, then that of `window`, then the primary one, then the first
// listed. The result is null only when there is no screen at all, so callers have to check it.
QScreen* preferredScreen(QWindow* window)
{
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen())
        return focus->screen();
    if (window && window->screen())
        return window->screen();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}
} // namespace

namespace onboarding_geometry {

QRectF initialFrame(const std::optional<QRectF>& visibleFrame)
{
    // With the fallback rectangle the centre is (720, 450), so the window's corner lands at 720 -
    // 380 = 340 and 450 - 370 = 80.
    const QRectF frame = visibleFrame.value_or(QRectF(0, 0, 1440, 900));
    const qreal width = PermissionsWindowController::kWidth, height = PermissionsWindowController::kHeight;
    return QRectF(frame.center().x() - width / 2, frame.center().y() - height / 2, width, height);
}

QRectF resized(const QRectF& current, const QSizeF& size)
{
    // Growing by half on each side keeps the centre: a 760 × 740 frame at (340, 80) resized to 760
    // × 500 moves to (340, 200).
    const QPointF centre = current.center();
    return QRectF(centre.x() - size.width() * 0.5, centre.y() - size.height() * 0.5, size.width(), size.height());
}

} // namespace onboarding_geometry

std::unique_ptr<PermissionsWindowController> PermissionsWindowController::make(const QList<Permission>& steps)
{
    std::unique_ptr<PermissionsWindowController> controller(new PermissionsWindowController);
    PermissionsWindowController* raw = controller.get();
    // The controller holds the one strong reference to this pointer, so the weak copies in the
    // callbacks expire with it. Capturing `raw` directly would leave them dangling.
    controller->self_ = std::make_shared<PermissionsWindowController*>(raw);
    std::weak_ptr<PermissionsWindowController*> weak = controller->self_;
    auto alive = [weak]() -> PermissionsWindowController* {
        auto self = weak.lock();
        return self ? *self : nullptr;
    };

    PermissionsViewModel::Host host;
    host.onWindowFrameChange = [alive](QSizeF size) {
        if (auto* self = alive())
            self->applyMeasuredSize(size);
    };
    host.onOpenSystemSettings = [](Permission permission) { PermissionsService::openSystemSettings(permission); };
    host.onComplete = [alive] {
        if (auto* self = alive())
            self->finish();
    };
    // Falls back to quitting both when no handler is set and when the controller is already gone,
    // so the request is not lost.
    host.onTerminate = [alive] {
        auto* self = alive();
        if (self && self->onTerminate)
            self->onTerminate();
        else
            QCoreApplication::quit();
    };
    // Comes before the window because the view is handed a plain pointer to the model.
    controller->model_ = std::make_unique<PermissionsViewModel>(steps, std::move(host));

    controller->window_ = std::make_unique<QQuickView>();
    QQuickView* window = controller->window_.get();
    window->setTitle(QStringLiteral("Palvo Setup"));
    window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setColor(Qt::transparent);
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    QScreen* screen = preferredScreen(nullptr);
    window->setGeometry(onboarding_geometry::initialFrame(visibleFrameOf(screen)).toRect());
    // Initial properties apply when the root object is created, so they must be set before
    // setSource, which creates it.
    window->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(controller->model_.get()) } });
    window->setSource(kRootView);
    // A view that fails to load is only logged; the caller still gets a controller.
    for (const QQmlError& error : window->errors())
        Logger(QStringLiteral("Onboarding")).error(error.toString());
    return controller;
}

PermissionsWindowController::~PermissionsWindowController()
{
    // The window's items refer to the model: the window goes first.
    window_.reset();
    model_.reset();
}

void PermissionsWindowController::showWindow()
{
    // Placed before it is shown, so that it does not appear elsewhere and then jump.
    centerOnScreen();
    window_->show();
    window_->raise();
    window_->requestActivate();
    model_->appear();
}

void PermissionsWindowController::centerOnScreen()
{
    QScreen* screen = preferredScreen(window_.get());
    if (!screen)
        return;
    const QRectF visible = screen->availableGeometry();
    // An empty area has no useful centre; the window keeps the geometry it has.
    if (visible.isEmpty())
        return;
    // A zero-sized rectangle at the screen's centre gives resized() a centre to work from, and the
    // last measured size supplies the rest.
    window_->setGeometry(onboarding_geometry::resized(QRectF(visible.center(), QSizeF(0, 0)), measuredWindowSize_).toRect());
}

void PermissionsWindowController::applyMeasuredSize(const QSizeF& size)
{
    // QSizeF compares with a small tolerance, so rounding noise in a repeated measurement does not
    // move the window again.
    if (size.width() <= 0 || size.height() <= 0 || size == measuredWindowSize_)
        return;
    measuredWindowSize_ = size;
    // The model is created before the window, so a size may arrive with no window to resize. It is
    // stored above all the same, and centerOnScreen uses it later.
    if (window_)
        window_->setGeometry(onboarding_geometry::resized(QRectF(window_->geometry()), size).toRect());
}

void PermissionsWindowController::finish()
{
    window_->close();
    if (onComplete)
        onComplete();
}

} // namespace palvo
