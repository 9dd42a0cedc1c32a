#include "tiles/FolderSurfaceHost.h"

#include "dock_model/IconCacheService.h"
#include "foundation/RunLoop.h"
#include "platform/InputFocus.h"
#include "tiles/FolderQuickLookController.h"

#include <QCoreApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSurfaceFormat>

namespace palvo {

FolderSurfaceHost::FolderSurfaceHost(QQmlEngine* engine)
    : engine_(engine)
{
    connect(&FolderQuickLookController::shared(), &FolderQuickLookController::previewRequested, this, [this] { showPreview(); });
    // Presses anywhere in the application reach the filter: a press in another of its
    // windows closes the popover and the fan, and still acts there.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

FolderSurfaceHost::~FolderSurfaceHost()
{
    delete popoverWindow_.data();
    delete fanWindow_.data();
    delete previewWindow_.data();
}

FolderSurfaceHost* FolderSurfaceHost::create(QQmlEngine* engine, QJSEngine*)
{
    return new FolderSurfaceHost(engine);
}

QWindow* FolderSurfaceHost::make(const char* type)
{
    if (!engine_)
        return nullptr;
    QQmlComponent component(engine_);
    component.setData(QByteArray("import Palvo.Tiles\n") + type + " {}\n", QUrl());
    QObject* made = component.create();
    auto* window = qobject_cast<QWindow*>(made);
    if (!window) {
        qWarning("FolderSurfaceHost: %s could not be made: %s", type, qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // Only the surface itself is drawn; around its rounded corners the desktop shows.
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->installEventFilter(this);
    return window;
}

void FolderSurfaceHost::attach(FolderPopoverPresenter* popover, FolderFanPresenter* fan)
{
    if (popover) {
        if (!popoverWindow_)
            popoverWindow_ = make("FolderPopoverWindow");
        popover_ = popover;
        if (popoverWindow_)
            popoverWindow_->setProperty("presenter", QVariant::fromValue(popover));
    }
    if (fan) {
        if (!fanWindow_)
            fanWindow_ = make("FolderFanWindow");
        fan_ = fan;
        if (fanWindow_)
            fanWindow_->setProperty("presenter", QVariant::fromValue(fan));
    }
}

void FolderSurfaceHost::showPreview()
{
    if (!previewWindow_) {
        previewWindow_ = make("FolderPreviewWindow");
        if (previewWindow_)
            previewWindow_->setProperty("controller", QVariant::fromValue(&FolderQuickLookController::shared()));
    }
    if (previewWindow_) {
        previewWindow_->raise();
        previewWindow_->requestActivate();
    }
}

void FolderSurfaceHost::startItemDrag(FolderPopoverPresenter* popover, const QString& itemID)
{
    // The drag's own event loop starts from the main queue, not inside the cell's handler:
    // the popover may close and its cells go while the drag runs.
    postToMain([this, guard = QPointer<FolderPopoverPresenter>(popover), itemID] { runItemDrag(guard, itemID); });
}

void FolderSurfaceHost::runItemDrag(FolderPopoverPresenter* popover, const QString& itemID)
{
    if (!popover)
        return;
    const QList<QUrl> urls = popover->content()->dragURLs(itemID);
    if (urls.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage icon = IconCacheService::shared().iconForFile(urls.first());
    if (!icon.isNull())
        drag->setPixmap(QPixmap::fromImage(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    popover->content()->itemDragStarted(itemID);
    drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, Qt::CopyAction);
}

bool FolderSurfaceHost::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    const bool ours = window == popoverWindow_ || window == fanWindow_ || window == previewWindow_;
    // A press in another window of the application (menus aside, which belong to the
    // surface that opened them).
    if (!ours && event->type() == QEvent::MouseButtonPress && window->type() != Qt::Popup) {
        if (popover_ && popover_->isPresented())
            popover_->outsideClick();
        if (fan_ && fan_->isShown())
            fan_->close();
        if (FolderQuickLookController::shared().isPresented())
            FolderQuickLookController::shared().close();
        return false;
    }
    if (!ours)
        return false;
    // The surface lost the keyboard to another application: a click outside. Not where
    // the window system already gave the keyboard back to one of Palvo's windows.
    if (event->type() == QEvent::WindowDeactivate) {
        postToMain([this, guard = QPointer<FolderSurfaceHost>(this)] {
            if (!guard || QGuiApplication::focusWindow() || focusBackInPalvo())
                return;
            if (popover_ && popover_->isPresented())
                popover_->outsideClick();
            if (fan_ && fan_->isShown())
                fan_->close();
        });
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (window == popoverWindow_ && popover_)
            return popover_->handleKey(key->key(), key->modifiers(), key->nativeModifiers(), key->text());
        if (window == fanWindow_ && fan_)
            return fan_->handleKey(key->key());
        if (window == previewWindow_ && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Space)) {
            FolderQuickLookController::shared().close();
            return true;
        }
        return false;
    }
    // A popup window receives the presses outside it while it holds the pointer.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const bool outside = !QRectF(QPointF(0, 0), window->size()).contains(press->position());
        if (!outside)
            return false;
        if (window == popoverWindow_ && popover_)
            popover_->outsideClick();
        else if (window == fanWindow_ && fan_)
            fan_->close();
        else if (window == previewWindow_)
            FolderQuickLookController::shared().close();
        return false;
    }
    return false;
}

} // namespace palvo
