#pragma once

#include "foundation/Geometry.h"
#include "settings_store/model/IconOverrides.h"
#include "settings_store/model/StoredEnumerations.h"
#include "tiles/TileFaces.h"
#include "tiles/TileImages.h"
#include "workspace/AppWindow.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace palvo {

// The view models of the tile faces. The tile view model owns them, hands each the
// space its face is offered and what it reads of the settings and the workspace, and
// the QML faces bind to what they compute. Rectangles are in the face's own space
// (origin at its top left, y down). Main thread only.

// Whether image files load, asked once per file while the inputs stay the same (a
// broken override file is not read again at every drawing).
class ImageFileCheck {
public:
    bool loads(const QUrl& url);
    void reset() { results_.clear(); }

private:
    QHash<QUrl, bool> results_;
};

// The icon shadow a face draws behind its icon: a colour (with its opacity) and a
// radius in points, measured against the unmagnified face so that a tile that grows
// under the pointer keeps its shadow image.
struct IconShadowStyle {
    QRgb tint = 0; // none when fully transparent
    double radius = 0;
    double referenceSide = 48;
    bool operator==(const IconShadowStyle&) const = default;
};

struct IconShadowImage {
    QUrl source;
    Rect rect;
};

// The shadow image of an icon drawn at `iconRect`, or none.
IconShadowImage iconShadowImage(const TileImageRequest& icon, const Rect& iconRect, const IconShadowStyle& style);

// ---- Faces that draw one icon ----

// What the application's and the trash's faces share: one icon, its darkened twin shown
// while pressed, where it lies, and its shadow image. The rectangles move with the tile's
// size (at every step of a magnification); the rest changes rarely: each has its own
// signal, so that a size change re-evaluates only what depends on it.
// Its faces name it with its namespace: the QML type registrar of Qt 6.4 does not find an
// unqualified base, and without it the QML compiler knows none of the inherited
// properties and leaves every binding that reads them to the interpreter.
class IconFaceViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QUrl iconSource READ iconSource NOTIFY changed FINAL)
    Q_PROPERTY(QUrl pressedIconSource READ pressedIconSource NOTIFY changed FINAL)
    Q_PROPERTY(QRectF iconRect READ iconRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QUrl shadowSource READ shadowSource NOTIFY changed FINAL)
    Q_PROPERTY(QRectF shadowRect READ shadowRect NOTIFY geometryChanged FINAL)

public:
    TileImageRequest iconRequest() const { return request_; }
    QUrl iconSource() const { return request_.url(); }
    QUrl pressedIconSource() const;
    QRectF iconRect() const { return iconRect_.toQt(); }
    QUrl shadowSource() const { return shadow_.source; }
    QRectF shadowRect() const { return shadow_.rect.toQt(); }

signals:
    void changed();
    void geometryChanged();

protected:
    explicit IconFaceViewModel(QObject* parent = nullptr);
    // The icon `request` drawn at `rect`, with the shadow `style` gives it.
    void placeIcon(const TileImageRequest& request, const Rect& rect, const IconShadowStyle& style);

    TileImageRequest request_;
    Rect iconRect_;
    IconShadowImage shadow_;
    ImageFileCheck files_;
};

// ---- Application face ----

class AppTileViewModel : public palvo::IconFaceViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their faces.")
    Q_PROPERTY(bool fills READ fills NOTIFY changed FINAL)
    Q_PROPERTY(qreal iconOpacity READ iconOpacity NOTIFY changed FINAL)
    Q_PROPERTY(bool showsGlass READ showsGlass NOTIFY changed FINAL)
    Q_PROPERTY(QRectF glassRect READ glassRect NOTIFY geometryChanged FINAL)

public:
    struct Inputs {
        QString bundleIdentifier;
        DockClipShape clipShape = DockClipShape::rounded;
        double transparencyCompensationInset = 0;
        std::optional<QUrl> iconOverrideURL;
        std::optional<double> iconOverridePaddingFraction;
        // The settings' icon for the application and the user's override entry.
        std::optional<QUrl> settingsIconURL;
        std::optional<AppIconOverride> userOverride;
        bool isApplicationHidden = false;
        Size offered;
        IconShadowStyle shadow;
        bool operator==(const Inputs&) const = default;
    };

    explicit AppTileViewModel(QObject* parent = nullptr);

    void update(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }

    // The icon is the first source that yields an image: the tile's override, the
    // settings' icon for the application, the application's own icon.
    const AppTileFaceLayout& layout() const { return layout_; }

    bool fills() const { return layout_.fills; }
    qreal iconOpacity() const { return layout_.opacity; }
    bool showsGlass() const { return layout_.circleRect.has_value(); }
    QRectF glassRect() const { return layout_.circleRect.value_or(Rect()).toQt(); }

private:
    Inputs inputs_;
    bool hasInputs_ = false;
    AppTileFaceLayout layout_;
};

// ---- Minimized-window face ----

class MinimizedWindowTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their faces.")
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed FINAL)
    Q_PROPERTY(QUrl previewSource READ previewSource NOTIFY changed FINAL)
    Q_PROPERTY(QRectF previewLayerRect READ previewLayerRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QRectF previewImageRect READ previewImageRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal previewCornerRadius READ previewCornerRadius NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal symbolSize READ symbolSize NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QRectF symbolRect READ symbolRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal symbolCornerRadius READ symbolCornerRadius NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal symbolBorderWidth READ symbolBorderWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal symbolInnerInset READ symbolInnerInset NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal symbolInnerCornerRadius READ symbolInnerCornerRadius NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QUrl appIconSource READ appIconSource NOTIFY changed FINAL)
    Q_PROPERTY(QRectF appIconRect READ appIconRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal appIconCornerRadius READ appIconCornerRadius NOTIFY geometryChanged FINAL)

public:
    struct Inputs {
        AppWindow window;
        bool hasPreview = false;
        int previewRevision = 0;
        std::optional<QUrl> settingsIconURL;
        std::optional<AppIconOverride> userOverride;
        Size offered;
        bool operator==(const Inputs&) const = default;
    };

    explicit MinimizedWindowTileViewModel(QObject* parent = nullptr);
    void update(const Inputs& inputs);

    const MinimizedWindowFaceLayout& layout() const { return layout_; }
    bool hasPreview() const { return inputs_.hasPreview; }
    QUrl previewSource() const;
    QRectF previewLayerRect() const { return layout_.previewLayerRect.toQt(); }
    QRectF previewImageRect() const { return layout_.previewImageRect.toQt(); }
    qreal previewCornerRadius() const { return layout_.previewCornerRadius; }
    qreal symbolSize() const { return layout_.symbolSize; }
    QRectF symbolRect() const { return layout_.symbolRect.toQt(); }
    qreal symbolCornerRadius() const { return layout_.symbolCornerRadius; }
    qreal symbolBorderWidth() const { return layout_.symbolBorderWidth; }
    qreal symbolInnerInset() const { return layout_.symbolInnerInset; }
    qreal symbolInnerCornerRadius() const { return layout_.symbolInnerCornerRadius; }
    QUrl appIconSource() const { return appIcon_.url(); }
    QRectF appIconRect() const { return layout_.appIconRect.toQt(); }
    qreal appIconCornerRadius() const { return layout_.appIconCornerRadius; }
    TileImageRequest appIconRequest() const { return appIcon_; }

signals:
    // The preview and the application's icon.
    void changed();
    // Where everything lies: it follows the tile's size.
    void geometryChanged();

private:
    Inputs inputs_;
    bool hasInputs_ = false;
    MinimizedWindowFaceLayout layout_;
    TileImageRequest appIcon_;
    ImageFileCheck files_;
};

// ---- Trash face ----

class TrashTileViewModel : public palvo::IconFaceViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their faces.")
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed FINAL)
    Q_PROPERTY(bool isDropTarget READ isDropTarget NOTIFY changed FINAL)

public:
    struct Inputs {
        bool isEmpty = true;
        bool isDropTarget = false;
        // The user's icon for the current state, if any.
        std::optional<TrashIconOverride> iconOverride;
        Size offered;
        IconShadowStyle shadow;
        bool operator==(const Inputs&) const = default;
    };

    explicit TrashTileViewModel(QObject* parent = nullptr);
    void update(const Inputs& inputs);

    bool isEmpty() const { return inputs_.isEmpty; }
    bool isDropTarget() const { return inputs_.isDropTarget; }

private:
    Inputs inputs_;
    bool hasInputs_ = false;
};

// ---- Divider face ----

class DividerTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their faces.")
    Q_PROPERTY(bool showsImage READ showsImage NOTIFY changed FINAL)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY changed FINAL)
    Q_PROPERTY(QRectF imageBox READ imageBox NOTIFY changed FINAL)
    Q_PROPERTY(qreal imageRotation READ imageRotation NOTIFY changed FINAL)
    Q_PROPERTY(qreal imageScaleX READ imageScaleX NOTIFY changed FINAL)
    Q_PROPERTY(qreal imageScaleY READ imageScaleY NOTIFY changed FINAL)
    Q_PROPERTY(QRectF lineRect READ lineRect NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color NOTIFY changed FINAL)
    Q_PROPERTY(qreal contentOpacity READ contentOpacity NOTIFY changed FINAL)

public:
    struct Inputs {
        DividerFaceInputs face;
        // The image of each segment (left, centre, right), mirrored or not.
        std::array<std::optional<std::pair<QUrl, bool>>, 3> images {};
        QColor color;
        double opacity = 1;
        // The divider's frame and the tile canvas, both in the window's coordinates.
        Rect windowFrame;
        Rect canvasFrame;
        bool operator==(const Inputs&) const = default;
    };

    explicit DividerTileViewModel(QObject* parent = nullptr);
    void update(const Inputs& inputs);

    DividerSegment segment() const { return segment_; }
    const DividerFaceLayout& layout() const { return layout_; }
    bool showsImage() const { return image_.has_value(); }
    QUrl imageSource() const;
    QRectF imageBox() const { return layout_.imageBox.toQt(); }
    qreal imageRotation() const { return layout_.imageRotation; }
    qreal imageScaleX() const { return layout_.imageScaleX; }
    qreal imageScaleY() const { return layout_.imageScaleY; }
    QRectF lineRect() const { return layout_.lineRect.toQt(); }
    QColor color() const { return inputs_.color; }
    qreal contentOpacity() const { return std::clamp(inputs_.opacity, 0.0, 1.0); }

signals:
    void changed();

private:
    Inputs inputs_;
    bool hasInputs_ = false;
    DividerSegment segment_ = DividerSegment::center;
    DividerFaceLayout layout_;
    std::optional<QUrl> image_;
    ImageFileCheck files_;
};

// ---- Badge ----

class DockBadgeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their badges.")
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed FINAL)
    Q_PROPERTY(qreal badgeHeight READ badgeHeight NOTIFY changed FINAL)
    Q_PROPERTY(qreal fontSize READ fontSize NOTIFY changed FINAL)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding NOTIFY changed FINAL)
    Q_PROPERTY(qreal trailingX READ trailingX NOTIFY changed FINAL)
    // The text's width as the view measures it; the capsule's width and leading edge
    // follow from it (never narrower than it is tall).
    // They tell their own change, so measuring the text redraws nothing else.
    Q_PROPERTY(qreal textWidth READ textWidth WRITE setTextWidth NOTIFY widthChanged FINAL)
    Q_PROPERTY(qreal badgeWidth READ badgeWidth NOTIFY widthChanged FINAL)
    Q_PROPERTY(qreal leadingX READ leadingX NOTIFY widthChanged FINAL)
    Q_PROPERTY(qreal topY READ topY NOTIFY changed FINAL)
    Q_PROPERTY(qreal shadowRadius READ shadowRadius NOTIFY changed FINAL)
    Q_PROPERTY(qreal shadowOffsetY READ shadowOffsetY NOTIFY changed FINAL)

public:
    explicit DockBadgeViewModel(QObject* parent = nullptr);
    // The text and the space offered (its origin in the tile frame).
    void update(const QString& text, const Rect& space);

    QString displayText() const { return layout_.displayText; }
    qreal badgeHeight() const { return layout_.height; }
    qreal fontSize() const { return layout_.fontSize; }
    qreal horizontalPadding() const { return layout_.horizontalPadding; }
    // The badge's top-trailing corner in the tile frame.
    qreal trailingX() const { return space_.x() + layout_.topTrailing.x; }
    qreal topY() const { return space_.y() + layout_.topTrailing.y; }
    qreal textWidth() const { return textWidth_; }
    void setTextWidth(qreal width);
    qreal badgeWidth() const { return std::max(textWidth_ + 2 * layout_.horizontalPadding, layout_.height); }
    qreal leadingX() const { return trailingX() - badgeWidth(); }
    qreal shadowRadius() const { return layout_.shadowRadius; }
    qreal shadowOffsetY() const { return layout_.shadowOffsetY; }

signals:
    void changed();
    void widthChanged();

private:
    QString text_;
    Rect space_;
    bool hasInputs_ = false;
    DockBadgeLayout layout_;
    double textWidth_ = 0;
};

// ---- Faces of the kinds drawn later by their own subsystems ----

// Folders show their icon; application folders the icons of their first four members;
// widgets and smart stacks a plain face with their title.
class PlaceholderTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their faces.")
    Q_PROPERTY(QUrl iconSource READ iconSource NOTIFY changed FINAL)
    Q_PROPERTY(QUrl pressedIconSource READ pressedIconSource NOTIFY changed FINAL)
    Q_PROPERTY(QList<QUrl> memberIconSources READ memberIconSources NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius NOTIFY changed FINAL)
    // The members' grid (two columns) and the title's type, by the face's size.
    Q_PROPERTY(qreal memberIconSize READ memberIconSize NOTIFY changed FINAL)
    Q_PROPERTY(qreal memberSpacing READ memberSpacing NOTIFY changed FINAL)
    Q_PROPERTY(qreal titlePixelSize READ titlePixelSize NOTIFY changed FINAL)

public:
    struct Inputs {
        std::optional<TileImageRequest> icon;
        QList<TileImageRequest> memberIcons;
        QString title;
        double cornerRadius = 0;
        Size size;
        bool operator==(const Inputs&) const = default;
    };

    explicit PlaceholderTileViewModel(QObject* parent = nullptr);
    void update(const Inputs& inputs);

    QUrl iconSource() const { return inputs_.icon ? inputs_.icon->url() : QUrl(); }
    QUrl pressedIconSource() const;
    QList<QUrl> memberIconSources() const;
    QString title() const { return inputs_.title; }
    qreal cornerRadius() const { return inputs_.cornerRadius; }
    qreal memberIconSize() const { return inputs_.size.width * 0.36; }
    qreal memberSpacing() const { return inputs_.size.width * 0.06; }
    qreal titlePixelSize() const { return std::max(8.0, std::min(inputs_.size.height * 0.22, 13.0)); }

signals:
    void changed();

private:
    Inputs inputs_;
    bool hasInputs_ = false;
};

} // namespace palvo
