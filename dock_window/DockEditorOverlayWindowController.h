#pragma once

#include "dock_editor/DockEditorGeometry.h"
#include "dock_editor/DockEditorOverlayState.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayPanel.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickView;

namespace palvo {

class MainWindow;

// The model of DockEditorOverlayView.qml: the panel's frame and corners against the
// dock's edge, the gallery's sections for the search text with each variant's preview
// (size, corner radius, the tile drawn or the utility scene), the fixed texts, and what
// "Done", a click on the background and a card's drag do.
class DockEditorOverlayViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the editor overlay's window controller")
    Q_PROPERTY(QString edge READ edge NOTIFY layoutChanged)
    Q_PROPERTY(QRectF panelRect READ panelRect NOTIFY layoutChanged)
    Q_PROPERTY(double cornerTopLeft READ cornerTopLeft NOTIFY layoutChanged)
    Q_PROPERTY(double cornerTopRight READ cornerTopRight NOTIFY layoutChanged)
    Q_PROPERTY(double cornerBottomLeft READ cornerBottomLeft NOTIFY layoutChanged)
    Q_PROPERTY(double cornerBottomRight READ cornerBottomRight NOTIFY layoutChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY sectionsChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY sectionsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)
    Q_PROPERTY(QString doneTitle READ doneTitle CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle CONSTANT)
    Q_PROPERTY(double minimumPreviewHeight READ minimumPreviewHeight CONSTANT)
    Q_PROPERTY(double placeholderTileSize READ placeholderTileSize CONSTANT)
    Q_PROPERTY(double placeholderTileRadius READ placeholderTileRadius CONSTANT)
    Q_PROPERTY(double utilitySpacing READ utilitySpacing CONSTANT)
    Q_PROPERTY(double flexibleSpacerWidth READ flexibleSpacerWidth CONSTANT)
    Q_PROPERTY(double dividerHeight READ dividerHeight CONSTANT)
    Q_PROPERTY(double arrowSize READ arrowSize CONSTANT)

public:
    explicit DockEditorOverlayViewModel(DockEditorOverlayState& state, QObject* parent = nullptr);
    ~DockEditorOverlayViewModel() override;

    // The overlay window's size; lays the panel out again.
    void setOverlaySize(Size size);
    Size overlaySize() const { return overlaySize_; }
    ResolvedDockWindowPosition resolvedEdge() const { return edge_; }

    QString edge() const;
    QRectF panelRect() const { return panelRect_.toQt(); }
    double cornerTopLeft() const { return corners_.topLeft; }
    double cornerTopRight() const { return corners_.topRight; }
    double cornerBottomLeft() const { return corners_.bottomLeft; }
    double cornerBottomRight() const { return corners_.bottomRight; }
    QString searchText() const { return state_.searchText.get(); }
    void setSearchText(const QString& text);
    QVariantList sections() const { return sections_; }
    bool isEmpty() const { return sections_.isEmpty(); }
    QString title() const;
    QString subtitle() const;
    QString searchPlaceholder() const;
    QString doneTitle() const;
    QString emptyTitle() const;
    QString emptySubtitle() const;
    double minimumPreviewHeight() const;
    double placeholderTileSize() const;
    double placeholderTileRadius() const;
    double utilitySpacing() const;
    double flexibleSpacerWidth() const;
    double dividerHeight() const;
    double arrowSize() const;

    // A card's preview starts to be dragged: edit mode on, the palette drag published;
    // the text the drag carries (the variant's id). Empty for an unknown variant.
    Q_INVOKABLE QString beginPaletteDrag(const QString& variantID);
    // The drag that a card started is over, wherever it was let go.
    Q_INVOKABLE void paletteDragEnded();
    // "Done" and a click on the overlay's empty background.
    Q_INVOKABLE void endEditing();

    void refreshLayout();
    void refreshSections();

signals:
    void layoutChanged();
    void sectionsChanged();

private:
    DockEditorOverlayState& state_;
    Size overlaySize_;
    ResolvedDockWindowPosition edge_ = ResolvedDockWindowPosition::bottom;
    Rect panelRect_;
    DockEditorPanelCorners corners_;
    QVariantList sections_;
    std::vector<DockEditorGallerySection> shownSections_;
    CancellableSet cancellables_;
};

// Owns the editor overlay: a frameless, transparent window over the dock's screen beside
// the dock, shown while edit mode is on (below the dock window) and hidden otherwise.
// Its frame follows the dock window, also while hidden. Main thread only.
class DockEditorOverlayWindowController : public QObject {
    Q_OBJECT

public:
    explicit DockEditorOverlayWindowController(MainWindow* mainWindow);
    ~DockEditorOverlayWindowController() override;

    // Made on first use.
    QQuickView* window();
    DockEditorOverlayState& overlayState() { return overlayState_; }
    DockEditorOverlayViewModel* viewModel() const { return viewModel_; }
    // The frame last computed (screen space, y up).
    Rect frame() const { return frame_; }
    bool isOnAllDesktops() const { return onAllDesktops_; }

    void setVisible(bool visible);
    void updateFrame();

private:
    OverlayPanel::Options panelOptions();

    QPointer<MainWindow> mainWindow_;
    DockEditorOverlayState overlayState_;
    DockEditorOverlayViewModel* viewModel_ = nullptr;
    Rect frame_;
    bool onAllDesktops_ = false;
    // Before the cancellables, which keep what follows its window and go first.
    OverlayPanel panel_;
    CancellableSet cancellables_;
};

} // namespace palvo
