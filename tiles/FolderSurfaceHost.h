#pragma once

#include "tiles/FolderFanPresenter.h"
#include "tiles/FolderPopoverPresenter.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace palvo {

// The windows of the dock's folder surfaces: one popover window, one fan window and one
// preview window for a QML engine, each made on first use and then pointed at the
// presenter of the tile whose surface shows. It forwards the popover window's keys and
// the presses outside it to that presenter, and starts the drag of a popover's item.
class FolderSurfaceHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FolderSurfaceHost(QQmlEngine* engine);
    ~FolderSurfaceHost() override;

    static FolderSurfaceHost* create(QQmlEngine* engine, QJSEngine*);

    // Points the windows at the tile's presenters (making them when needed).
    Q_INVOKABLE void attach(palvo::FolderPopoverPresenter* popover, palvo::FolderFanPresenter* fan);
    // Drags the item out of the popover; the popover closes as the drag starts.
    Q_INVOKABLE void startItemDrag(palvo::FolderPopoverPresenter* popover, const QString& itemID);

    QWindow* popoverWindow() const { return popoverWindow_; }
    QWindow* fanWindow() const { return fanWindow_; }
    QWindow* previewWindow() const { return previewWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWindow* make(const char* type);
    void showPreview();
    void runItemDrag(FolderPopoverPresenter* popover, const QString& itemID);

    QQmlEngine* engine_;
    QPointer<QWindow> popoverWindow_;
    QPointer<QWindow> fanWindow_;
    QPointer<QWindow> previewWindow_;
    QPointer<FolderPopoverPresenter> popover_;
    QPointer<FolderFanPresenter> fan_;
};

} // namespace palvo
