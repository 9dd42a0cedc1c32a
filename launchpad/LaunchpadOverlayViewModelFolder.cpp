// The launchpad's folders: the opened folder's pages, geometry, reordering and removal,
// the expanded folder, and renaming them.
#include "launchpad/LaunchpadOverlayViewModel.h"

#include "foundation/Text.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayViewModelHelpers.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

using launchpad_overlay::layoutFolderID;

namespace {

// Launchpad cells are square, so the one side length serves as both width and height.
Size cellSizeOf(const LaunchpadGridMetrics& metrics) { return { metrics.cellSide, metrics.cellSide }; }

} // namespace

// Computed afresh on each call from the folder's app count, the grid's metrics and the overlay's
// size, so there is no cached layout to invalidate. With no folder open the count is 0; the
// methods here that go on to place cells check `expandedFolder()` first.
launchpad_folder::Geometry LaunchpadOverlayViewModel::openedFolderGeometry() const
{
    const auto folder = expandedFolder();
    return launchpad_folder::Geometry::compute(folder ? folder->apps.size() : 0, metrics_.columnCount, metrics_.rowCount, cellSizeOf(metrics_), { width_, height_ });
}

// The stored order with the running drag applied to it. The layout itself is not touched until
// `folderDragEnded` writes the move.
QList<AppTile> LaunchpadOverlayViewModel::openedFolderDisplayedApps() const
{
    const auto folder = expandedFolder();
    return folder ? launchpad_folder::displayedApps(folder->apps, folderDrag_) : QList<AppTile> {};
}

// Covers the visible page alone, keyed by bundle identifier. `folderDragChanged` takes these
// frames as its snapshot when a drag begins.
QHash<QString, Rect> LaunchpadOverlayViewModel::openedFolderCellFrames() const
{
    QHash<QString, Rect> frames;
    const auto folder = expandedFolder();
    if (!folder)
        return frames;
    const auto geometry = openedFolderGeometry();
    const qsizetype pageSize = static_cast<qsizetype>(metrics_.columnCount) * metrics_.rowCount;
    // The remembered page may lie past the end once the folder has shrunk, so it is held to the
    // last page: index 5 in a folder of 3 pages becomes 2.
    const qsizetype page = std::min<qsizetype>(launchpad_folder::currentPageIndex(folderVisiblePageID_), geometry.pageCount - 1);
    const qsizetype first = page * pageSize;
    // Cells count from 0 on each page. With 4 columns and 3 rows, page 1 starts at app 12, and app
    // 14 takes cell 2.
    for (qsizetype i = first; i < std::min<qsizetype>(first + pageSize, folder->apps.size()); ++i)
        frames.insert(folder->apps[i].bundleIdentifier, geometry.cellFrame(i - first, metrics_.columnCount, cellSizeOf(metrics_)));
    return frames;
}

// Built anew on each read, and empty when no folder is open. The cards stand in the stored order
// even during a drag; `folderCellOffset` supplies the shift that shows the dragged order.
QVariantMap LaunchpadOverlayViewModel::openedFolder() const
{
    const auto folder = expandedFolder();
    if (!folder)
        return {};
    const auto geometry = openedFolderGeometry();
    const qsizetype pageSize = std::max<qsizetype>(static_cast<qsizetype>(metrics_.columnCount) * metrics_.rowCount, 1);
    QVariantList pages;
    for (int page = 0; page < geometry.pageCount; ++page) {
        QVariantList cards;
        // The inner bound cuts the last page short: 14 apps at 12 to a page give apps 0 to 11,
        // then 12 and 13.
        for (qsizetype i = page * pageSize; i < std::min<qsizetype>((page + 1) * pageSize, folder->apps.size()); ++i) {
            const AppTile& app = folder->apps[i];
            cards.append(QVariantMap { { QStringLiteral("bundleID"), app.bundleIdentifier }, { QStringLiteral("name"), app.displayName },
                { QStringLiteral("icon"), iconSource(app.bundleIdentifier) }, { QStringLiteral("padding"), iconPaddingFraction(app.bundleIdentifier) } });
        }
        // The QVariant keeps the page as one nested element. A bare QVariantList would pick the
        // `append` overload that adds its cards one by one and so flatten the pages.
        pages.append(QVariant(cards));
    }
    return {
        { QStringLiteral("name"), folder->displayName },
        { QStringLiteral("pages"), pages },
        { QStringLiteral("pageCount"), geometry.pageCount },
        { QStringLiteral("currentPage"), std::min(launchpad_folder::currentPageIndex(folderVisiblePageID_), geometry.pageCount - 1) },
        { QStringLiteral("cardWidth"), geometry.cardWidth },
        { QStringLiteral("cardHeight"), geometry.cardHeight },
        { QStringLiteral("stripHeight"), geometry.stripHeight },
        { QStringLiteral("gridWidth"), geometry.gridWidth },
        { QStringLiteral("indicatorHeight"), geometry.indicatorHeight },
        { QStringLiteral("cornerRadius"), geometry.cornerRadius },
        { QStringLiteral("verticalInset"), launchpad_folder::cardVerticalInset },
        { QStringLiteral("columnSpacing"), launchpad_folder::cardColumnSpacing },
        { QStringLiteral("rowSpacing"), launchpad_folder::cardRowSpacing },
        { QStringLiteral("titleSpacing"), launchpad_folder::titleSpacing },
    };
}

// The first call begins the drag and later ones update it. The state is changed in a copy and
// stored only when it differs, so a pointer report that changes nothing emits no signal.
void LaunchpadOverlayViewModel::folderDragChanged(const QString& bundleID, double x, double y)
{
    const auto folder = expandedFolder();
    if (!folder)
        return;
    const Point pointer { x, y };
    std::optional<FolderReorderDragState> next = folderDrag_;
    if (!next) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < folder->apps.size() && index < 0; ++i)
            if (folder->apps[i].bundleIdentifier == bundleID)
                index = i;
        if (index < 0)
            return;
        // Origin and target start out equal, so a release before any reordering writes nothing.
        // The frames are taken once, here: later targets are judged by where the cells stood at
        // the start, not by where the drag has since shifted them.
        next = FolderReorderDragState { bundleID, index, index, pointer, openedFolderCellFrames() };
    }
    next->targetIndex = launchpad_folder::reorderTargetIndex(folder->apps, bundleID, next->targetIndex, next->frameSnapshot, pointer);
    next->location = pointer;
    if (next == folderDrag_)
        return;
    folderDrag_ = std::move(next);
    ++folderDragRevision_;
    emit folderDragChanged();
}

void LaunchpadOverlayViewModel::folderDragEnded(const QString& bundleID)
{
    // The drag is cleared before the layout is changed, so whatever the move sets off no longer
    // sees a drag in progress.
    const std::optional<FolderReorderDragState> drag = std::exchange(folderDrag_, std::nullopt);
    // The move is written only for the app that was dragged, to a new position, in a folder still
    // open. `collapseExpandedFolder` drops the drag, so a release after the folder has closed
    // changes nothing.
    if (drag && drag->bundleIdentifier == bundleID && drag->originIndex != drag->targetIndex && expandedFolderID_)
        LaunchpadLayoutService::shared().moveInFolder(*expandedFolderID_, bundleID, drag->targetIndex);
    ++folderDragRevision_;
    emit folderDragChanged();
}

// Finds the app's index in the stored order and in the dragged order, and returns the distance
// between the two cells. It is zero without a drag. The second argument plays no part in the
// result.
QPointF LaunchpadOverlayViewModel::folderCellOffset(const QString& bundleID, int) const
{
    const auto folder = expandedFolder();
    if (!folder || !folderDrag_)
        return {};
    // The loop below indexes this list by the folder's own count, so `displayedApps` must reorder
    // the apps without dropping one.
    const QList<AppTile> shown = launchpad_folder::displayedApps(folder->apps, folderDrag_);
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < folder->apps.size(); ++i) {
        if (folder->apps[i].bundleIdentifier == bundleID)
            from = i;
        if (shown[i].bundleIdentifier == bundleID)
            to = i;
    }
    // It divides below, so metrics without columns or rows must not make it 0. At 12 to a page, an
    // app going from index 11 to 12 crosses from page 0 to page 1 and gets no offset.
    const qsizetype pageSize = std::max<qsizetype>(static_cast<qsizetype>(metrics_.columnCount) * metrics_.rowCount, 1);
    // Pages stand apart: a cell pushed onto the next page leaves this one where it is.
    if (from < 0 || to < 0 || from == to || from / pageSize != to / pageSize)
        return {};
    const auto geometry = openedFolderGeometry();
    // The remainder is the cell within the page: at 12 to a page, indices 13 and 15 become cells 1
    // and 3.
    const Rect start = geometry.cellFrame(from % pageSize, metrics_.columnCount, cellSizeOf(metrics_));
    const Rect end = geometry.cellFrame(to % pageSize, metrics_.columnCount, cellSizeOf(metrics_));
    return { end.x() - start.x(), end.y() - start.y() };
}

void LaunchpadOverlayViewModel::folderPageScrolled(int page)
{
    // A negative page counts as 0. There is no upper limit here; the readers hold the index to the
    // last page when they use it.
    folderVisiblePageID_ = QStringLiteral("folder-page-%1").arg(std::max(page, 0));
    emit openedFolderChanged();
}

void LaunchpadOverlayViewModel::launchFolderApp(const QString& bundleID)
{
    // Closing goes through the service, whose `isPresented` the window controller follows to fade
    // the window out.
    LaunchpadOverlayService::shared().setPresented(false);
    WorkspaceService::shared().activateApplication(bundleID);
}

void LaunchpadOverlayViewModel::removeFromFolder(const QString& bundleID) { LaunchpadLayoutService::shared().removeFromFolder(bundleID); }

void LaunchpadOverlayViewModel::startOpenedFolderRename()
{
    if (const auto folder = expandedFolder())
        beginExpandedFolderRename(folder->displayName);
}

// ---- The expanded folder and renames ----

std::optional<AppFolderTile> LaunchpadOverlayViewModel::expandedFolder() const
{
    if (!expandedFolderID_)
        return std::nullopt;
    // Searched in the service's entries on each call, not in `visible_`. An id whose folder has
    // gone gives none, just as if no folder were open. `expandedFolderID_` holds the layout's id,
    // so the entry's prefix is taken off before comparing.
    for (const LaunchpadEntry& entry : LaunchpadOverlayService::shared().entries().get())
        if (const AppFolderTile* folder = entry.folder(); folder && layoutFolderID(folder->identifier) == *expandedFolderID_)
            return *folder;
    return std::nullopt;
}

// Drops everything tied to the opened folder: an unfinished rename is discarded unsaved, a drag is
// abandoned and the page forgotten. The state is reset before the signals go out, so listeners
// don't read a half-closed folder.
void LaunchpadOverlayViewModel::collapseExpandedFolder()
{
    isRenamingExpandedFolder_ = false;
    expandedFolderRenameDraft_.clear();
    folderDrag_.reset();
    folderVisiblePageID_.reset();
    if (expandedFolderID_) {
        expandedFolderID_.reset();
        emit expandedFolderChanged();
    }
    emit openedFolderChanged();
}

// This rename happens inside the opened folder and has its own flag and draft, apart from
// `renamingFolderID_` and `renamingFolderDraft_`, which serve the rename begun from the context
// menu.
void LaunchpadOverlayViewModel::beginExpandedFolderRename(const QString& draft)
{
    isRenamingExpandedFolder_ = true;
    expandedFolderRenameDraft_ = draft;
    emit openedFolderChanged();
}

void LaunchpadOverlayViewModel::beginFolderRename(const QString& folderID, const QString& draft)
{
    renamingFolderID_ = folderID;
    renamingFolderDraft_ = draft;
    emit renameChanged();
}

void LaunchpadOverlayViewModel::setRenameDraft(const QString& draft)
{
    if (renamingFolderDraft_ == draft)
        return;
    renamingFolderDraft_ = draft;
    emit renameChanged();
}

void LaunchpadOverlayViewModel::commitExpandedFolderRename()
{
    if (!isRenamingExpandedFolder_)
        return;
    isRenamingExpandedFolder_ = false;
    // Without an opened folder the typed text stays, for a folder opened again.
    if (expandedFolderID_) {
        // A name of nothing but whitespace is not written, so the folder keeps its old one. " Work
        // " is saved as "Work".
        const QString name = text::trimmingWhitespaceAndNewlines(expandedFolderRenameDraft_);
        if (!name.isEmpty())
            LaunchpadLayoutService::shared().renameFolder(*expandedFolderID_, name);
        expandedFolderRenameDraft_.clear();
    }
    emit openedFolderChanged();
}

// Ends the context menu's rename, saved or cancelled. A caller that commits must have ruled out a
// blank draft, as `handleKeyDown` does.
void LaunchpadOverlayViewModel::finishFolderRename(bool commit)
{
    // `performContextCommand` hands over an id already without its prefix; `layoutFolderID`
    // returns such an id unchanged, so either form works.
    if (commit && renamingFolderID_)
        LaunchpadLayoutService::shared().renameFolder(layoutFolderID(*renamingFolderID_), renamingFolderDraft_);
    renamingFolderID_.reset();
    renamingFolderDraft_.clear();
    emit renameChanged();
    emit searchFocusRequested();
}

} // namespace palvo
