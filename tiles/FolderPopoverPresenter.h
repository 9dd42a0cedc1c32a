#pragma once

#include "dock_model/Tile.h"
#include "folders/FolderAccessService.h"
#include "foundation/Cancellable.h"
#include "tiles/FolderPopoverViewModel.h"
#include "tiles/TileNeighbours.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace palvo {

// The popover around a folder tile's popover content: it opens against the tile's edge
// away from the dock, follows the size the content asks for (and opens again at the
// size it last had), keeps the dock shown while it is up, and closes on a click
// outside, when its content asks, when the drag that was under way when it opened ends
// (0.1 s later), and when the tile asks. Whatever closes it, `onClosed` runs once on a
// later turn of the main queue, so the tile clears its flag. Main thread only.
class FolderPopoverPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their presenters.")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
    Q_PROPERTY(QPoint windowPosition READ windowPosition NOTIFY changed)
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY changed)
    Q_PROPERTY(palvo::FolderPopoverViewModel* content READ content CONSTANT)

public:
    static constexpr double closeAfterDragEndDelay = 0.1;

    struct Request {
        FolderTile tile;
        FolderContentsSnapshot snapshot;
        // The tile's rectangle in Qt's global coordinates.
        QRect anchor;
        RectEdge preferredEdge = RectEdge::maxY;
        // The screen's available area (Qt's global coordinates); invalid: not clamped.
        QRect available;
        QString ownerTileID;
    };

    explicit FolderPopoverPresenter(QObject* parent = nullptr);
    ~FolderPopoverPresenter() override;

    std::function<void()> onClosed;

    // Shows the popover; an open one is neither moved nor reopened.
    void present(const Request& request);
    // Closes it (the tile's flag was cleared, or the tile goes).
    void dismiss();
    // A mouse press outside the popover's window, or its window closed by itself.
    Q_INVOKABLE void outsideClick();
    // A key pressed in the popover's window: true when consumed.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers, const QString& text);

    bool isPresented() const { return isPresented_; }
    QPoint windowPosition() const;
    QSizeF contentSize() const { return lastContentSize_; }
    FolderPopoverViewModel* content() const { return content_; }
    bool isHoldingDock() const { return hold_.isActive(); }

    // A size the content asks for; sides not above 0 are ignored.
    void applyContentSize(QSizeF size);

signals:
    void changed();

private:
    void observeDragEnd();
    void close();

    FolderPopoverViewModel* content_;
    bool isPresented_ = false;
    Request request_;
    QSizeF lastContentSize_ { 320, 240 };
    Cancellable hold_;
    Cancellable dragEnd_;
    Cancellable closeTimer_;
};

} // namespace palvo
