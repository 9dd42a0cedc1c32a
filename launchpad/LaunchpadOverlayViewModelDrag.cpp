// Dragging top-level entries of the launchpad: reordering them and merging applications
// into folders.
#include "launchpad/LaunchpadOverlayViewModel.h"

#include "folders/AppFolderNamingService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "platform/OperatingSystem.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {

const Logger& dragLog()
{
    static const Logger logger(QStringLiteral("LaunchpadDrag"));
    return logger;
}

} // namespace

// Turns an index into `visible_` into a cell's frame in the view's space. Pages share one set of
// slots: with 7 columns and 35 cells a page, index 40 becomes position 5, so row 0, column 5. The
// continuous grid uses the index as it is and shifts the row up by the scroll offset.
Rect LaunchpadOverlayViewModel::slotFrame(qsizetype index, double scrollOffset) const
{
    // At least one column, since the position is divided by this count.
    const int columns = std::max(metrics_.columnCount, 1);
    const qsizetype position = paged_ && metrics_.pageSize() > 0 ? index % metrics_.pageSize() : index;
    const double column = static_cast<double>(position % columns);
    const double row = static_cast<double>(position / columns);
    const double x = (width_ - metrics_.gridWidth()) / 2 + column * (metrics_.cellSide + metrics_.columnSpacing);
    const double y = metrics_.contentTopInset + row * (metrics_.cellSide + metrics_.rowSpacing) - (paged_ ? 0 : scrollOffset);
    return { x, y, metrics_.cellSide, metrics_.cellSide };
}

QHash<QString, Rect> LaunchpadOverlayViewModel::cellFrames(double scrollOffset) const
{
    // Only the cells on screen are laid out: the page in view, or the rows of the
    // continuous grid that reach into the view.
    QHash<QString, Rect> frames;
    const Rect view(0, 0, width_, height_);
    const int size = metrics_.pageSize();
    const qsizetype first = paged_ && size > 0 ? static_cast<qsizetype>(currentPageIndex()) * size : 0;
    const qsizetype end = paged_ && size > 0 ? std::min<qsizetype>(first + size, visible_.size()) : visible_.size();
    for (qsizetype i = first; i < end; ++i) {
        const Rect frame = slotFrame(i, scrollOffset);
        if (paged_ || frame.intersects(view))
            frames.insert(launchpad_drag::layoutItemID(visible_[i]), frame);
    }
    return frames;
}

QList<LaunchpadEntry> LaunchpadOverlayViewModel::displayedOrder() const
{
    return dragState_ ? launchpad_drag::displayedOrder(visible_, *dragState_) : visible_;
}

// Works on positions in `visible_`, which keeps its order during the drag. With origin 1 and
// landing 3, the dragged entry goes from 1 to 3, entries 2 and 3 step back to 1 and 2, and 0 and 4
// stay put.
QPointF LaunchpadOverlayViewModel::dragOffset(const QString& layoutItemID, int) const
{
    if (!dragState_)
        return {};
    const qsizetype from = visibleIndex(layoutItemID);
    if (from < 0)
        return {};
    // Only the entries between the dragged one's place and its landing place move, by one.
    const qsizetype origin = dragState_->originIndex;
    const qsizetype landing = launchpad_drag::finalPosition(dragState_->targetIndex, origin, visible_.size());
    qsizetype to = from;
    if (from == origin)
        to = landing;
    else if (origin < from && from <= landing)
        to = from - 1;
    else if (landing <= from && from < origin)
        to = from + 1;
    if (to == from)
        return {};
    const int size = metrics_.pageSize();
    // Pages are laid out apart: an entry pushed onto the next page simply leaves this one.
    if (paged_ && size > 0 && from / size != to / size)
        return {};
    // Both frames use the same scroll offset, so it cancels out in the difference.
    const Rect start = slotFrame(from, dragScrollOffset_);
    const Rect end = slotFrame(to, dragScrollOffset_);
    return { end.x() - start.x(), end.y() - start.y() };
}

QVariantMap LaunchpadOverlayViewModel::draggedCard() const
{
    if (!dragState_)
        return {};
    const qsizetype index = visibleIndex(dragState_->layoutItemID);
    // The cards are keyed by entry id, not by layout item identifier, hence the way through
    // `visible_`.
    return index < 0 ? QVariantMap() : cards_.value(visible_[index].id());
}

void LaunchpadOverlayViewModel::setDragState(std::optional<LaunchpadDragState> state)
{
    if (dragState_ == state)
        return;
    dragState_ = std::move(state);
    // Raised before the signal, so bindings that pass the revision to `dragOffset` see a new value
    // when they re-read.
    ++dragRevision_;
    emit dragChanged();
}

void LaunchpadOverlayViewModel::handleDragChanged(const QString& layoutItemID, double x, double y, double scrollOffset)
{
    if (!searchText_.isEmpty())
        return;
    const Point location { x, y };
    std::optional<LaunchpadDragState> current = dragState_;
    if (!current) {
        const qsizetype index = visibleIndex(layoutItemID);
        if (index < 0)
            return;
        // The frames are taken once: later layout changes do not move this drag's targets.
        dragScrollOffset_ = scrollOffset;
        // Origin and target both start at the entry's own index, so the arrangement is unchanged
        // until `dropTarget` gives another place.
        current = LaunchpadDragState { layoutItemID, index, index, location, std::nullopt, cellFrames(scrollOffset) };
    }
    LaunchpadDragState next = *current;
    next.location = location;
    // Tested against the snapshot, not the cells as now shown, which shift with the drag itself.
    // The previous target index goes in as well, so the result can depend on where the drag stood
    // before.
    const auto [target, candidate] = launchpad_drag::dropTarget(visible_, layoutItemID, next.targetIndex, next.frameSnapshot, location);
    // Over an established merge target the arrangement holds still.
    if (!(next.mergeTargetItemID && candidate == next.mergeTargetItemID)) {
        // Leaving the target drops the merge at once; coming back to it needs a full new dwell.
        next.mergeTargetItemID.reset();
        // Under a name or date order the shown order is not the stored one, so a drop
        // there could only move the entry somewhere unrelated: only merging is offered.
        next.targetIndex = PalvoPreferences::shared().launchpadSortMode() == LaunchpadSortMode::manual ? target : next.originIndex;
        updatePendingMerge(candidate, layoutItemID);
    }
    setDragState(std::move(next));
}

void LaunchpadOverlayViewModel::handleDragEnded(const QString& layoutItemID)
{
    // Comes first, so that a dwell still running at release cannot set a merge target afterwards.
    cancelPendingMerge();
    if (!dragState_ || dragState_->layoutItemID != layoutItemID) {
        setDragState(std::nullopt);
        return;
    }
    const LaunchpadDragState state = *dragState_;
    if (state.mergeTargetItemID) {
        performMerge(layoutItemID, *state.mergeTargetItemID);
    } else {
        const qsizetype final = launchpad_drag::finalPosition(state.targetIndex, state.originIndex, visible_.size());
        // The sort order is read again here, as it may have changed since the last pointer move.
        if (final != state.originIndex && PalvoPreferences::shared().launchpadSortMode() == LaunchpadSortMode::manual)
            LaunchpadLayoutService::shared().moveItem(layoutItemID, final);
    }
    // Cleared last, so the drag's arrangement stands until the move or merge has been requested.
    setDragState(std::nullopt);
}

void LaunchpadOverlayViewModel::updatePendingMerge(const std::optional<QString>& candidate, const QString& dragged)
{
    if (!candidate || *candidate == dragged) {
        cancelPendingMerge();
        return;
    }
    // Called for pointer moves, so a timer already running for this candidate is left alone;
    // restarting it each time would keep a slightly moving pointer from ever completing the dwell.
    if (pendingMergeHoverID_ == candidate)
        return;
    pendingMergeHoverID_ = candidate;
    mergeDwellTask_ = RunLoop::main().schedule(launchpad_drag::mergeDwellDuration, [this, target = *candidate, dragged] {
        // The hover or the drag may have changed while the timer ran, so the merge target is set
        // only if both are still those it was started for.
        if (pendingMergeHoverID_ != target || !dragState_ || dragState_->layoutItemID != dragged)
            return;
        // Changed on a copy: `setDragState` compares with the stored state and would see no
        // difference, and send no signal, if that were edited in place.
        LaunchpadDragState next = *dragState_;
        next.mergeTargetItemID = target;
        setDragState(std::move(next));
    });
}

void LaunchpadOverlayViewModel::cancelPendingMerge()
{
    pendingMergeHoverID_.reset();
    mergeDwellTask_.cancel();
}

void LaunchpadOverlayViewModel::performMerge(const QString& dragged, const QString& target)
{
    const qsizetype from = visibleIndex(dragged);
    const qsizetype onto = visibleIndex(target);
    // Either entry may have left the visible list during the drag; then nothing is merged.
    if (from < 0 || onto < 0)
        return;
    const AppTile* app = visible_[from].app();
    // A folder never merges: it goes back to its place.
    if (!app)
        return;
    if (const AppFolderTile* folder = visible_[onto].folder()) {
        // A copy, because the prefix is cut off it: the layout service is given the identifier
        // without `virtualFolderPrefix`.
        QString folderID = folder->identifier;
        if (folderID.startsWith(LaunchpadEntry::virtualFolderPrefix))
            folderID.remove(0, LaunchpadEntry::virtualFolderPrefix.size());
        LaunchpadLayoutService::shared().addToFolder(app->bundleIdentifier, folderID);
    } else if (const AppTile* other = visible_[onto].app(); other->bundleIdentifier != app->bundleIdentifier) {
        createFolderFromDrop(app->bundleIdentifier, *other);
    }
}

// Searches the service's full entry list, folder members included, rather than `visible_`. The
// result follows the order of `bundleIDs` and leaves out unknown ones, so it can be shorter than
// the input.
QList<AppTile> LaunchpadOverlayViewModel::appTiles(const QStringList& bundleIDs) const
{
    QHash<QString, AppTile> byID;
    for (const LaunchpadEntry& entry : LaunchpadOverlayService::shared().entries().get()) {
        if (const AppTile* app = entry.app())
            byID.insert(app->bundleIdentifier, *app);
        else
            for (const AppTile& member : entry.folder()->apps)
                byID.insert(member.bundleIdentifier, member);
    }
    QList<AppTile> apps;
    for (const QString& id : bundleIDs)
        if (const auto found = byID.constFind(id); found != byID.cend())
            apps.append(*found);
    return apps;
}

void LaunchpadOverlayViewModel::createFolderFromDrop(const QString& draggedBundleID, const AppTile& target)
{
    // Target first, then the dragged application; `createFolder` below takes them the other way
    // round.
    const QStringList ids { target.bundleIdentifier, draggedBundleID };
    const QString name = AppFolderNamingService::fallbackFolderName(appTiles(ids));
    // The folder gets the fallback name right away, and a suggested name may replace it later, so
    // creation never waits for the naming service.
    const auto folderID = LaunchpadLayoutService::shared().createFolder(draggedBundleID, target.bundleIdentifier, name);
    if (!folderID) {
        dragLog().info(QStringLiteral("No folder was made of %1 and %2").arg(target.bundleIdentifier, draggedBundleID));
        return;
    }
    requestSuggestedFolderName(*folderID, ids);
}

void LaunchpadOverlayViewModel::requestSuggestedFolderName(const QString& folderID, const QStringList& bundleIDs)
{
    const QList<AppTile> apps = appTiles(bundleIDs);
    // With fewer than two tiles found, or on a system before version 26, the fallback name stays.
    if (apps.size() < 2 || !currentOperatingSystemVersion().isAtLeast(26))
        return;
    // The answer is applied even after the launchpad closed: it names the folder, not the view.
    AppFolderNamingService::suggestFolderName(apps, [folderID](std::optional<QString> name) {
        // A missing or empty answer also keeps the fallback name. The callback holds only its own
        // copy of the folder identifier, not `this`, so it does not depend on the view model still
        // existing.
        if (name && !name->isEmpty())
            LaunchpadLayoutService::shared().renameFolder(folderID, *name);
    });
}

} // namespace palvo
