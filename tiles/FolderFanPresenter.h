#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace palvo {

// Where the fan of a folder stands: a column of item rows (icon on the right, name on a
// pill to its left) that springs up out of the tile into a borderless window above it.
// All in the bottom-left screen space except the rows, which are in the fan's own space
// (origin top left, y down).
struct FolderFanGeometry {
    static constexpr double labelReach = 148;

    double iconSize = 0;
    double magnificationFactor = 1;
    double chromeReach = 0;
    double pitch = 0;
    double rowWidth = 0;
    double height = 0;
    double firstItemCenterY = 0;
    Rect panelFrame;

    // For the tile's rectangle, the dock's base tile size and the number of rows.
    static FolderFanGeometry make(const Rect& tile, double effectiveTileSize, int itemCount);
    // Row `index`'s centre in the fan's space, expanded.
    Point rowCenter(int index) const;
    // How far a folded row sits below its expanded place.
    double foldedOffset(int index) const;
    double foldedOpacity(int index) const;
    // When row `index` starts to move, after the change of the expansion.
    static double rowDelay(int index) { return 0.02 * index; }
    // From the start of an animated close to the teardown.
    static double closeDuration(int itemCount);
};

// The fan of a folder tile and its life: hidden → shown folded → expanded (on the next
// turn) → closing (rows fall back, row 0 first) → hidden. An animated close asked for
// while folded, and a teardown (the tile goes), end it at once. It keeps the dock shown
// from presenting to teardown, and tells `onClosed` once per presentation on a later
// turn, so the tile's flag and its open face end with the fan. A request to present
// while the fan still stands (closing included) is ignored. Main thread only.
class FolderFanPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile view models create their presenters.")
    // "hidden", "folded", "expanded" or "closing".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY changed)
    Q_PROPERTY(bool acceptsInput READ acceptsInput NOTIFY changed)
    // The window in Qt's global coordinates.
    Q_PROPERTY(QRectF windowFrame READ windowFrame NOTIFY changed)
    Q_PROPERTY(qreal iconSize READ iconSize NOTIFY changed)
    // Each a map of "index", "title", "source", "centerX", "centerY", "foldedOffset",
    // "foldedOpacity", "delay" (ms).
    Q_PROPERTY(QVariantList rows READ rowsValue NOTIFY changed)

public:
    enum class Phase { hidden, folded, expanded, closing };

    struct Request {
        QUrl folderURL;
        QList<QUrl> items;
        // The tile's rectangle, bottom-left screen space.
        Rect tileFrame;
        double effectiveTileSize = 0;
        double firstScreenHeight = 0;
        QString ownerTileID;
    };

    explicit FolderFanPresenter(QObject* parent = nullptr);
    ~FolderFanPresenter() override;

    std::function<void()> onClosed;

    void present(const Request& request);
    // The animated close (the tile's flag cleared, a click outside, Escape).
    Q_INVOKABLE void close();
    // At once, without animation (the tile goes).
    void tearDown();
    // A click on a row: opens the item, then closes.
    Q_INVOKABLE void openItem(int index);
    Q_INVOKABLE bool handleKey(int key);

    Phase phaseValue() const { return phase_; }
    QString phase() const;
    bool isShown() const { return phase_ != Phase::hidden; }
    bool isExpanded() const { return phase_ == Phase::expanded; }
    bool acceptsInput() const { return phase_ == Phase::folded || phase_ == Phase::expanded; }
    const FolderFanGeometry& geometry() const { return geometry_; }
    const QList<QUrl>& items() const { return shownItems_; }
    QRectF windowFrame() const;
    qreal iconSize() const { return geometry_.iconSize; }
    QVariantList rowsValue() const;
    bool isHoldingDock() const { return hold_.isActive(); }

signals:
    void changed();

private:
    Phase phase_ = Phase::hidden;
    Request request_;
    QList<QUrl> shownItems_;
    FolderFanGeometry geometry_;
    Cancellable hold_;
    Cancellable closeWork_;
    quint64 generation_ = 0;
};

// The name a row shows: the file manager's name of the item.
QString folderItemDisplayName(const QUrl& url);

} // namespace palvo
