#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "tiles/TileImages.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <tuple>
#include <utility>

namespace palvo {

// One picture of a folder tile's stack, in the face's space (y down).
struct FolderStackImage {
    TileImageRequest image;
    Rect rect;
    double opacity = 1;
    double scale = 1;
    int z = 0;
    bool operator==(const FolderStackImage&) const = default;
};

// One picture of a folder face's stack, as the view draws it. The face keeps one per
// picture and updates it in place: a magnified tile changes its stack at every frame.
class FolderStackEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Folder faces make their stack entries.")
    Q_PROPERTY(QUrl source READ source NOTIFY changed FINAL)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rectChanged FINAL)
    Q_PROPERTY(qreal opacity READ opacity NOTIFY changed FINAL)
    Q_PROPERTY(qreal scale READ scale NOTIFY changed FINAL)
    Q_PROPERTY(int z READ z NOTIFY changed FINAL)

public:
    explicit FolderStackEntry(QObject* parent = nullptr);

    // Announces the picture when it differs from the one shown.
    void set(const FolderStackImage& image);
    const FolderStackImage& image() const { return image_; }

    QUrl source() const { return source_; }
    QRectF rect() const { return image_.rect.toQt(); }
    qreal opacity() const { return image_.opacity; }
    qreal scale() const { return image_.scale; }
    int z() const { return image_.z; }

signals:
    // The picture, its opacity, scale or order.
    void changed();
    // Its place and size alone (at every step of a magnified tile).
    void rectChanged();

private:
    FolderStackImage image_;
    QUrl source_;
};

// The face of a file-system folder tile: the open plate with a chevron while its
// popover or fan is up; the folder's icon (or the user's icon for it) in folder mode;
// in contents mode a small stack of its first three items in the tile's sort order,
// or three copies of the folder's icon while it shows nothing.
//
// It lists the folder through the folder access service, again whenever a watched
// folder changes or the tile's settings change, and watches its folder while it is on
// screen under an owner identifier of its own (two faces of one folder never end each
// other's watch). Main thread only.
class FolderTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their faces.")
    // "open", "folder" or "contents".
    Q_PROPERTY(QString face READ face NOTIFY changed FINAL)
    Q_PROPERTY(QUrl folderIconSource READ folderIconSource NOTIFY changed FINAL)
    Q_PROPERTY(qreal iconPadding READ iconPadding NOTIFY geometryChanged FINAL)
    // The stack's pictures in contents mode (`FolderStackEntry`).
    Q_PROPERTY(QList<QObject*> stackEntries READ stackEntries NOTIFY stackEntriesChanged FINAL)
    Q_PROPERTY(QRectF openPlateRect READ openPlateRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed FINAL)

public:
    static constexpr double openPlateInset = 6;
    static constexpr double openPlateRadius = 14;
    static constexpr int maxStackItems = 3;

    struct Inputs {
        FolderTile tile;
        bool isOpen = false;
        Size size;
        bool operator==(const Inputs&) const = default;
    };

    explicit FolderTileViewModel(QObject* parent = nullptr);
    ~FolderTileViewModel() override;

    void update(const Inputs& inputs);
    // On screen it watches its folder; off screen it lets go.
    void setOnScreen(bool onScreen);
    bool onScreen() const { return onScreen_; }

    QString face() const;
    QUrl folderIconSource() const { return folderIcon().url(); }
    TileImageRequest folderIcon() const;
    qreal iconPadding() const;
    const QList<QUrl>& preview() const { return preview_; }
    QList<FolderStackImage> stack() const;
    QList<QObject*> stackEntries() const { return stackEntries_; }
    QRectF openPlateRect() const;
    QString watcherOwnerID() const { return ownerID_; }

    // The picture an item shows: an image file's own picture, else its icon.
    static TileImageRequest itemImage(const QUrl& url);
    // The stack for the items (none: the placeholder) in a face of the size.
    static QList<FolderStackImage> stackLayout(const QList<QUrl>& items, const TileImageRequest& folderIcon, Size size);
    static QList<FolderStackImage> stackLayout(const QList<TileImageRequest>& itemImages, const TileImageRequest& folderIcon, Size size);

signals:
    // What the face shows: its kind, the folder's icon, whether it is on screen.
    void changed();
    // The icon's padding and the open plate: they follow the tile's size.
    void geometryChanged();
    // The number of pictures in the stack changed.
    void stackEntriesChanged();

private:
    void reload();
    void observe();
    // Brings the stack's entries up to date, then announces what else changed (what the
    // face shows only when `lookMayChange`).
    void announce(bool lookMayChange);
    // The pictures of the first items a stack shows.
    static QList<TileImageRequest> stackItemImages(const QList<QUrl>& items);
    void updateWatch();

    Inputs inputs_;
    bool hasInputs_ = false;
    // What was last announced.
    std::optional<std::tuple<QString, QUrl, bool>> announcedLook_;
    std::optional<std::pair<qreal, QRectF>> announcedGeometry_;
    bool onScreen_ = false;
    QList<QUrl> preview_;
    // The pictures of the stack, decided once per listing: the face is laid out again at
    // every step of magnification, and deciding a picture reads the file.
    struct StackImages {
        QList<QUrl> items;
        QUrl folder;
        QList<TileImageRequest> images;
        TileImageRequest folderImage;
    };
    mutable std::optional<StackImages> stackImages_;
    QList<QObject*> stackEntries_;
    QString ownerID_;
    std::optional<QUrl> watchedURL_;
    Cancellable observation_;
};

} // namespace palvo
