// The launchpad overlay's search, its selection and the keys that move it.

#include "launchpad/LaunchpadOverlayViewModel.h"

#include "foundation/Text.h"

#include <algorithm>
#include <climits>

namespace palvo {

// ---- Search and selection ----

void LaunchpadOverlayViewModel::setSearchText(const QString& text)
{
    // Setting the same text again neither signals nor rebuilds the entries.
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
    rebuildEntries();
}

void LaunchpadOverlayViewModel::clearSearch()
{
    setSearchText(QString());
    // Asked for even when the search was already empty, since `setSearchText` then returns without
    // doing anything.
    emit searchFocusRequested();
}

// Falls back to the first visible entry when nothing is selected or the selected one is no longer
// visible. There is no result only when no entry is visible.
std::optional<LaunchpadEntry> LaunchpadOverlayViewModel::selectedEntry() const
{
    if (visible_.isEmpty())
        return std::nullopt;
    if (selectedEntryID_)
        for (const LaunchpadEntry& entry : visible_)
            if (entry.id() == *selectedEntryID_)
                return entry;
    return visible_.front();
}

// Every change of the selection made through here is also scrolled into view; choosing the same
// entry again does not scroll.
void LaunchpadOverlayViewModel::setSelectedEntryID(std::optional<QString> id)
{
    if (id == selectedEntryID_)
        return;
    selectedEntryID_ = std::move(id);
    emit selectionChanged();
    scrollToSelection();
}

void LaunchpadOverlayViewModel::scrollToSelection()
{
    if (!selectedEntryID_)
        return;
    // A paged launchpad turns to the page holding the entry, while a continuous one reveals the
    // entry by its index. An entry found in neither way causes no scrolling.
    if (paged_) {
        if (const std::optional<int> page = pageIndexContaining(*selectedEntryID_)) {
            setVisiblePageID(launchpad_paging::pageID(*page));
            emit pageScrollRequested(*page);
        }
        return;
    }
    const QStringList ids = visibleIDs();
    const qsizetype index = ids.indexOf(*selectedEntryID_);
    if (index >= 0)
        emit entryRevealRequested(static_cast<int>(index));
}

// Stores the fallback of `selectedEntry`: if C was selected and only A and B are visible, A
// becomes the selection.
void LaunchpadOverlayViewModel::resolveSelection()
{
    const std::optional<LaunchpadEntry> entry = selectedEntry();
    setSelectedEntryID(entry ? std::optional<QString>(entry->id()) : std::nullopt);
}

void LaunchpadOverlayViewModel::selectEntry(qsizetype index)
{
    if (visible_.isEmpty())
        return;
    // Callers may pass any index, as it is held to the ends here. The check for an empty list must
    // come first, since the upper bound would otherwise be -1, below the lower one.
    const qsizetype j = std::clamp<qsizetype>(index, 0, visible_.size() - 1);
    setSelectedEntryID(visible_[j].id());
    emit searchFocusRequested();
}

void LaunchpadOverlayViewModel::moveSelection(int delta)
{
    if (visible_.isEmpty())
        return;
    // A selection that is missing or not visible counts as index 0. With 30 entries, 7 columns and
    // index 28 selected, Down asks for 35 and lands on 29.
    const qsizetype current = selectedEntryID_ ? std::max<qsizetype>(visibleIDs().indexOf(*selectedEntryID_), 0) : 0;
    selectEntry(current + delta);
}

// ---- Keys ----

bool LaunchpadOverlayViewModel::handleKeyDown(int key, Qt::KeyboardModifiers)
{
    // True means the key was used up. The checks run from the innermost state outwards, and each
    // rename branch returns for every key, so arrows typed in a name don't move the grid's
    // selection.
    if (!LaunchpadOverlayService::shared().isPresented().get())
        return false;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (isRenamingExpandedFolder_) {
        if (isReturn) {
            commitExpandedFolderRename();
            return true;
        }
        if (key == Qt::Key_Escape) {
            isRenamingExpandedFolder_ = false;
            expandedFolderRenameDraft_.clear();
            emit openedFolderChanged();
            return true;
        }
        return false;
    }
    if (renamingFolderID_) {
        if (isReturn) {
            // With a blank draft Return is still used up, but the rename stays open.
            if (!text::trimmingWhitespaceAndNewlines(renamingFolderDraft_).isEmpty())
                finishFolderRename(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            finishFolderRename(false);
            return true;
        }
        return false;
    }
    // Counts at least one row, so the page keys still move the selection by a row of columns.
    const int page = metrics_.columnCount * std::max(metrics_.rowCount, 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Return opens only apps of the grid: with a folder open, or a folder selected, the key is
        // left to others.
        if (expandedFolder())
            return false;
        const std::optional<LaunchpadEntry> entry = selectedEntry();
        if (!entry || !entry->app())
            return false;
        openEntry(entry->id());
        return true;
    }
    case Qt::Key_Escape:
        // Escape takes one step back at a time: first the opened folder closes, and the next press
        // dismisses the launchpad.
        if (expandedFolder())
            collapseExpandedFolder();
        else
            dismiss();
        return true;
    case Qt::Key_Home:
        selectEntry(0);
        return true;
    case Qt::Key_End:
        // Goes straight to `selectEntry`, which holds it to the last entry. `moveSelection` would
        // add it to the current index and could overflow.
        selectEntry(std::numeric_limits<qsizetype>::max());
        return true;
    case Qt::Key_PageUp:
        moveSelection(-page);
        return true;
    case Qt::Key_PageDown:
        moveSelection(page);
        return true;
    case Qt::Key_Left:
        moveSelection(-1);
        return true;
    case Qt::Key_Right:
        moveSelection(1);
        return true;
    case Qt::Key_Down:
        moveSelection(metrics_.columnCount);
        return true;
    case Qt::Key_Up:
        moveSelection(-metrics_.columnCount);
        return true;
    default:
        return false;
    }
}

// Steps back through the same states as Escape, in the same order, abandoning a rename without
// saving it.
void LaunchpadOverlayViewModel::handleExitCommand()
{
    if (isRenamingExpandedFolder_) {
        isRenamingExpandedFolder_ = false;
        expandedFolderRenameDraft_.clear();
        emit openedFolderChanged();
    } else if (renamingFolderID_) {
        finishFolderRename(false);
    } else if (expandedFolder()) {
        collapseExpandedFolder();
    } else {
        dismiss();
    }
}

} // namespace palvo
