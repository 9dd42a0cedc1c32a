/*
 * Lays out a folder's items as a column above its tile and runs the column through its phases.
 * present() computes the geometry once from the tile; row places, folded offsets and the window
 * frame are derived from it when the properties are read. Later work is tied to its presentation:
 * the expansion by a generation number, the close by a timer that tearDown() cancels.
 */
#include "tiles/FolderFanPresenter.h"

#include "folders/FolderAccessService.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "tiles/FolderTileViewModel.h"
#include "tiles/TileNeighbours.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace palvo {

QString folderItemDisplayName(const QUrl& url)
{
    return FolderAccessService::displayName(url);
}

FolderFanGeometry FolderFanGeometry::make(const Rect& tile, double effectiveTileSize, int itemCount)
{
    FolderFanGeometry g;
    const double side = std::min(tile.width(), tile.height());
    g.iconSize = 0.82 * side;
    g.magnificationFactor = effectiveTileSize > 0 ? side / effectiveTileSize : 1;
    // For a 64 by 64 tile the icon is 52.48 and this is 32 + 8 + 26.24 - 4 = 62.24: extra depth
    // below the rows that lets them fold down into the tile.
    g.chromeReach = tile.height() * 0.5 + 8 + g.iconSize * 0.5 - 4;
    // Above the 0.0001 floor the factor cancels out, so rows stand exactly one icon apart; the
    // floor keeps the division from meeting zero.
    g.pitch = (g.iconSize / std::max(g.magnificationFactor, 0.0001)) * g.magnificationFactor;
    g.rowWidth = g.iconSize + labelReach;
    g.height = std::max(itemCount - 1, 0) * g.pitch + g.iconSize + 4 + g.chromeReach;
    g.firstItemCenterY = g.height - 4 - g.chromeReach - g.iconSize / 2;
    // Centres the icon column on the tile and puts row 0's lower edge 8 above the tile's top: the
    // 4 and chromeReach taken off here are the ones left free under that row.
    g.panelFrame = Rect(tile.midX() - g.iconSize / 2 - labelReach, tile.maxY() + 8 - 4 - g.chromeReach, g.rowWidth, g.height);
    return g;
}

Point FolderFanGeometry::rowCenter(int index) const
{
    return { iconSize / 2 + labelReach / 2, firstItemCenterY - index * pitch };
}

double FolderFanGeometry::foldedOffset(int index) const
{
    // Folded, row 0 is centred 4 below the tile's middle, row 1 on it, and row 2 and later ones 4
    // above it, so the rows form a shallow stack.
    return index * pitch + 4 + chromeReach + 4 * (1 - std::min(index, 2));
}

double FolderFanGeometry::foldedOpacity(int index) const
{
    return index < 3 ? 1 - 0.12 * index : 1;
}

double FolderFanGeometry::closeDuration(int itemCount)
{
    // The last row's delay plus 0.3 s: five rows take 0.08 + 0.3 = 0.38 s.
    return std::max(itemCount - 1, 0) * 0.02 + 0.25 + 0.05;
}

FolderFanPresenter::FolderFanPresenter(QObject* parent)
    : QObject(parent)
{
}

FolderFanPresenter::~FolderFanPresenter() = default;

QString FolderFanPresenter::phase() const
{
    switch (phase_) {
    case Phase::hidden: return QStringLiteral("hidden");
    case Phase::folded: return QStringLiteral("folded");
    case Phase::expanded: return QStringLiteral("expanded");
    case Phase::closing: return QStringLiteral("closing");
    }
    return {};
}

void FolderFanPresenter::present(const Request& request)
{
    request_ = request;
    if (phase_ != Phase::hidden)
        return;
    shownItems_ = request.items;
    geometry_ = FolderFanGeometry::make(request.tileFrame, request.effectiveTileSize, static_cast<int>(shownItems_.size()));
    hold_ = DockInteractionHolds::shared().beginInteraction(request.ownerTileID);
    phase_ = Phase::folded;
    const quint64 generation = ++generation_;
    emit changed();
    // Drawn folded first, so that the expansion animates.
    postToMain([guard = QPointer<FolderFanPresenter>(this), generation] {
        // The generation check stops an expansion posted before a teardown from acting on a later
        // presentation, which could be folded too.
        if (!guard || guard->generation_ != generation || guard->phase_ != Phase::folded)
            return;
        guard->phase_ = Phase::expanded;
        emit guard->changed();
    });
}

void FolderFanPresenter::close()
{
    if (phase_ == Phase::hidden || phase_ == Phase::closing)
        return;
    // A folded fan has no rows to bring back, so it ends here; the posted expansion then finds a
    // new generation and does nothing.
    if (phase_ != Phase::expanded) {
        tearDown();
        return;
    }
    phase_ = Phase::closing;
    emit changed();
    closeWork_ = RunLoop::main().schedule(FolderFanGeometry::closeDuration(static_cast<int>(shownItems_.size())),
        [guard = QPointer<FolderFanPresenter>(this)] {
            if (guard)
                guard->tearDown();
        });
}

void FolderFanPresenter::tearDown()
{
    closeWork_.cancel();
    if (phase_ == Phase::hidden)
        return;
    phase_ = Phase::hidden;
    hold_.cancel();
    ++generation_;
    emit changed();
    postToMain([guard = QPointer<FolderFanPresenter>(this)] {
        if (guard && guard->onClosed)
            guard->onClosed();
    });
}

void FolderFanPresenter::openItem(int index)
{
    if (!acceptsInput() || index < 0 || index >= shownItems_.size())
        return;
    if (auto workspace = Platform::find<Workspace>())
        workspace->openURL(shownItems_[index]);
    // Closes even when nothing could open the item.
    close();
}

bool FolderFanPresenter::handleKey(int key)
{
    if (key != Qt::Key_Escape || !acceptsInput())
        return false;
    close();
    return true;
}

QRectF FolderFanPresenter::windowFrame() const
{
    return geometry_.panelFrame.flipped(request_.firstScreenHeight).toQt();
}

QVariantList FolderFanPresenter::rowsValue() const
{
    QVariantList rows;
    for (int i = 0; i < shownItems_.size(); ++i) {
        const Point centre = geometry_.rowCenter(i);
        // The delay gets 0.5 added before truncation, so that a product just under a whole
        // millisecond does not lose one.
        rows.append(QVariantMap {
            { QStringLiteral("index"), i },
            { QStringLiteral("title"), folderItemDisplayName(shownItems_[i]) },
            { QStringLiteral("source"), FolderTileViewModel::itemImage(shownItems_[i]).url() },
            { QStringLiteral("centerX"), centre.x },
            { QStringLiteral("centerY"), centre.y },
            { QStringLiteral("foldedOffset"), geometry_.foldedOffset(i) },
            { QStringLiteral("foldedOpacity"), geometry_.foldedOpacity(i) },
            { QStringLiteral("delay"), static_cast<int>(FolderFanGeometry::rowDelay(i) * 1000 + 0.5) },
        });
    }
    return rows;
}

} // namespace palvo
