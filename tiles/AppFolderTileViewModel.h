#pragma once

#include "dock_model/Tile.h"
#include "folders/AppFolderTileFace.h"
#include "foundation/Cancellable.h"
#include "tiles/TileImages.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The face of an application folder's tile: reads the folder, the settings, the dock
// settings, the layout's content scale, the inline-expanded folders and the running
// applications, and lays the face out with `AppFolderTileFace`. It changes nothing.
// Main thread only.
class AppFolderTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant tile READ tileValue WRITE setTileValue NOTIFY changed)
    Q_PROPERTY(QSizeF faceSize READ faceSize WRITE setFaceSize NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(bool suppressesGroupedOpenedBackdrop READ suppressesGroupedOpenedBackdrop WRITE setSuppressesGroupedOpenedBackdrop NOTIFY changed)
    Q_PROPERTY(bool isCircle READ isCircle NOTIFY changed)
    Q_PROPERTY(bool showsStack READ showsStack NOTIFY changed)
    Q_PROPERTY(QRectF plateRect READ plateRect NOTIFY changed)
    // Grid cells: frame, filled, iconSource, iconRect, clipRect, slotRect, slotRadius.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    // Stack cards bottom to top: iconSource, rotation, dx, dy.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(qreal cardInset READ cardInset NOTIFY changed)
    Q_PROPERTY(qreal faceOpacity READ faceOpacity NOTIFY changed)
    Q_PROPERTY(bool showsCollapseOverlay READ showsCollapseOverlay NOTIFY changed)
    Q_PROPERTY(QString chevronSymbol READ chevronSymbol NOTIFY changed)
    Q_PROPERTY(qreal chevronPointSize READ chevronPointSize NOTIFY changed)
    Q_PROPERTY(QRectF backdropRect READ backdropRect NOTIFY changed)
    Q_PROPERTY(qreal backdropOpacity READ backdropOpacity NOTIFY changed)
    Q_PROPERTY(int groupedOpenedAppCount READ groupedOpenedAppCount NOTIFY changed)

public:
    explicit AppFolderTileViewModel(QObject* parent = nullptr);
    ~AppFolderTileViewModel() override;

    QVariant tileValue() const;
    void setTileValue(const QVariant& value);
    void setFolder(const AppFolderTile& folder);
    const AppFolderTile& folder() const { return folder_; }
    QSizeF faceSize() const { return faceSize_; }
    void setFaceSize(QSizeF size);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    bool suppressesGroupedOpenedBackdrop() const { return suppressed_; }
    void setSuppressesGroupedOpenedBackdrop(bool suppressed);

    const AppFolderTileFace::Layout& layout() const { return layout_; }
    bool isCircle() const { return circle_; }
    bool showsStack() const { return layout_.showsStack; }
    QRectF plateRect() const { return layout_.plateRect.toQt(); }
    QVariantList cells() const;
    QVariantList cards() const;
    qreal cardInset() const { return layout_.cardInset; }
    qreal faceOpacity() const { return layout_.faceOpacity; }
    bool showsCollapseOverlay() const { return layout_.showsCollapseOverlay; }
    QString chevronSymbol() const { return layout_.chevronSymbol; }
    qreal chevronPointSize() const { return layout_.chevronPointSize; }
    QRectF backdropRect() const { return layout_.backdropRect.toQt(); }
    qreal backdropOpacity() const { return layout_.backdropOpacity; }
    int groupedOpenedAppCount() const { return grouped_; }

    // The dock's screen edge: the setting, or the system Dock's orientation for "system".
    static ResolvedDockWindowPosition dockEdge();
    // An application's image in the face: its icon file, else its cached icon.
    static QUrl iconImage(const QString& bundleIdentifier);
    static TileImageRequest iconImageRequest(const QString& bundleIdentifier);

signals:
    void changed();

private:
    void recompute();

    AppFolderTile folder_;
    bool hasFolder_ = false;
    QSizeF faceSize_;
    qreal cornerRadius_ = 0;
    bool suppressed_ = false;
    bool circle_ = false;
    int grouped_ = 0;
    AppFolderTileFace::Layout layout_;
    CancellableSet cancellables_;
};

} // namespace palvo
