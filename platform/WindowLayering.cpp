#include "platform/WindowLayering.h"

#include "platform/Platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace palvo {

namespace {

bool isPopup(const QWindow& window) { return window.type() == Qt::ToolTip; }

// The windows kept above the popups, and the watch for popups being shown while there
// are any.
class PopupsBelow final : public QObject {
public:
    static PopupsBelow& shared()
    {
        static PopupsBelow* instance = new PopupsBelow;
        return *instance;
    }

    void keep(QWindow& window)
    {
        if (kept_.isEmpty())
            qApp->installEventFilter(this);
        kept_ << &window;
        for (QWindow* shown : QGuiApplication::topLevelWindows())
            if (shown->isVisible())
                standAbove(*shown);
    }

    void release(QWindow* window)
    {
        // One keeping ends; another may still keep the same window.
        kept_.removeOne(window);
        kept_.removeAll(nullptr);
        if (kept_.isEmpty() && qApp)
            qApp->removeEventFilter(this);
    }

    // The kept windows above `popup`, in the order they were kept.
    void standAbove(QWindow& popup)
    {
        if (!isPopup(popup) || kept_.isEmpty())
            return;
        const auto layering = Platform::find<WindowLayering>();
        if (!layering)
            return;
        QWindow* below = &popup;
        for (const QPointer<QWindow>& window : std::as_const(kept_))
            if (window && window != &popup && window->isVisible() && layering->stackAbove(*window, *below))
                below = window;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A popup's window is made above every other before it is shown, and the window
        // system may raise it again as it maps it: the kept windows are stacked again
        // once it is on the screen.
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed())
            standAbove(*static_cast<QWindow*>(watched));
        return false;
    }

private:
    QList<QPointer<QWindow>> kept_;
};

} // namespace

void raisePopup(QWindow& popup)
{
    popup.raise();
    PopupsBelow::shared().standAbove(popup);
}

Cancellable keepAbovePopups(QWindow& window)
{
    PopupsBelow::shared().keep(window);
    return Cancellable([kept = QPointer<QWindow>(&window)] { PopupsBelow::shared().release(kept.data()); });
}

} // namespace palvo
