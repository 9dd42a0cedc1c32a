// The launchpad's context menus, its rename dialog and its options menu.
#include "launchpad/LaunchpadOverlayViewModel.h"

#include "dock_model/TileStore.h"
#include "foundation/Localization.h"
#include "launchpad/LaunchpadPanelService.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {

const QString kFileManagerBundleID = QStringLiteral("com.apple.finder");

// `command` is the word `performContextCommand` compares against, so both places must spell it
// alike. The title is localized and must not be used to tell items apart.
QVariantMap menuItem(const QString& title, const QString& command, bool destructive = false)
{
    return { { QStringLiteral("title"), title }, { QStringLiteral("command"), command }, { QStringLiteral("destructive"), destructive } };
}

// Whether the dock holds the application as an item of its own. An application that is
// only in a pinned folder is not: "Remove from Palvo" could not take it away, so such an
// application is offered "Add to Palvo" instead.
bool isPinnedAsItem(const QString& bundleID)
{
    for (const PinnedTileItem& item : PalvoPreferences::shared().pinnedItems())
        if (item.kind == PinnedTileItemKind::app && item.bundleIdentifier == bundleID)
            return true;
    return false;
}

const QString kTrimmedOfSpacesAndTabs = QStringLiteral(" \t");

} // namespace

// One character other than a space or a tab is enough: " a" can be saved, while " \t" cannot. An
// empty draft never enters the loop and gives false.
bool LaunchpadOverlayViewModel::canSaveRename() const
{
    for (const QChar c : renamingFolderDraft_)
        if (!kTrimmedOfSpacesAndTabs.contains(c))
            return true;
    return false;
}

QVariantList LaunchpadOverlayViewModel::contextMenuItems(const QString& entryID) const
{
    // No menu is offered while a search is on. An empty list also answers an id that is not among
    // the visible entries.
    if (!searchText_.isEmpty())
        return {};
    for (const LaunchpadEntry& entry : visible_) {
        if (entry.id() != entryID)
            continue;
        if (const AppTile* app = entry.app()) {
            // The dock keeps the file manager whatever is chosen, so no entry is offered for it.
            if (app->bundleIdentifier == kFileManagerBundleID)
                return {};
            return { isPinnedAsItem(app->bundleIdentifier) ? menuItem(localized("Remove from Palvo"), QStringLiteral("unpin"))
                                                           : menuItem(localized("Add to Palvo"), QStringLiteral("pin")) };
        }
        // An entry that is not an app is taken to be a folder. Ungrouping is the only item marked
        // destructive.
        return { menuItem(localized("Rename…"), QStringLiteral("rename")), menuItem(localized("Ungroup"), QStringLiteral("ungroup"), true) };
    }
    return {};
}

// The entry is looked up again by id, because the entries may have changed since the menu was
// built. If it has gone, the command does nothing.
void LaunchpadOverlayViewModel::performContextCommand(const QString& entryID, const QString& command)
{
    for (const LaunchpadEntry& entry : visible_) {
        if (entry.id() != entryID)
            continue;
        if (const AppTile* app = entry.app()) {
            // One call serves both commands: "pin" passes true and "unpin" false. Other commands
            // are ignored for an app.
            if (command == QStringLiteral("pin") || command == QStringLiteral("unpin"))
                TileStore::shared().setAppPinned(app->bundleIdentifier, command == QStringLiteral("pin"));
        } else if (const AppFolderTile* folder = entry.folder()) {
            // The layout service knows a folder by its id without the virtual prefix, and both
            // commands below need that form.
            QString folderID = folder->identifier;
            if (folderID.startsWith(LaunchpadEntry::virtualFolderPrefix))
                folderID.remove(0, LaunchpadEntry::virtualFolderPrefix.size());
            if (command == QStringLiteral("rename"))
                beginFolderRename(folderID, folder->displayName);
            else if (command == QStringLiteral("ungroup"))
                LaunchpadLayoutService::shared().ungroupFolder(folderID);
        }
        return;
    }
}

QStringList LaunchpadOverlayViewModel::sortModeTitles() const
{
    // A title's position is the index that `sortModeIndex` and `setSortModeIndex` cast from and to
    // `LaunchpadSortMode`, so this order must match the enum's.
    return { localized("Default"), localized("Alphabetical"), localized("Date Created"), localized("Date Modified") };
}

int LaunchpadOverlayViewModel::sortModeIndex() const { return static_cast<int>(PalvoPreferences::shared().launchpadSortMode()); }

void LaunchpadOverlayViewModel::setSortModeIndex(int index)
{
    // An index outside the enum, such as -1 for no choice, is ignored rather than cast and stored.
    // The check relies on `dateModified` being the last value; a mode added after it would be
    // refused.
    if (index >= 0 && index <= static_cast<int>(LaunchpadSortMode::dateModified))
        PalvoPreferences::shared().launchpadSortMode.set(static_cast<LaunchpadSortMode>(index));
}

// A yes-or-no view of the layout axis: vertical means continuous, horizontal means not. No
// separate setting is kept.
bool LaunchpadOverlayViewModel::continuousNavigation() const { return PalvoPreferences::shared().launchpadLayoutAxis() == LaunchpadLayoutAxis::vertical; }

void LaunchpadOverlayViewModel::setContinuousNavigation(bool continuous)
{
    PalvoPreferences::shared().launchpadLayoutAxis.set(continuous ? LaunchpadLayoutAxis::vertical : LaunchpadLayoutAxis::horizontal);
}

void LaunchpadOverlayViewModel::toggleInspector() { LaunchpadInspectorService::shared().toggle(); }

} // namespace palvo
