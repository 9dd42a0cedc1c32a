/*
 * Holds the current launchpad arrangement, edits it and writes it to the user defaults. Each edit
 * works on a copy of the item list and hands it to commit(), which replaces the layout and saves
 * it; returning early therefore leaves both the layout and the stored data untouched. Folders that
 * an edit reduces to one application are generally replaced by that application. The constructor
 * loads the stored arrangement before any edit can run.
 */
#include "launchpad/LaunchpadLayoutService.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace palvo {

LaunchpadLayoutService::LaunchpadLayoutService()
{
    assertMainThread("LaunchpadLayoutService::shared");
    load();
}

void LaunchpadLayoutService::load()
{
    // Unreadable data stays stored until the first save replaces it.
    const std::optional<QByteArray> data = UserDefaults::standard().data(storageKey);
    if (!data)
        return;
    // Set silently and without saving, because this value has just come from storage. If decoding
    // fails, the layout keeps its initial value.
    if (auto decoded = LaunchpadLayout::decode(*data))
        layout_.setSilently(std::move(*decoded));
}

void LaunchpadLayoutService::save()
{
    UserDefaults::standard().set(storageKey, PlistValue(layout_.peek().encode()));
    ++writeCount_;
}

void LaunchpadLayoutService::commit(QList<LaunchpadLayoutItem> items)
{
    // The layout must be replaced first, because save() encodes whatever layout_ holds.
    layout_.set(LaunchpadLayout { std::move(items) });
    save();
}

// Counts folder members as placed too, so appendMissing() does not add a second, top-level copy of
// an application already in a folder.
QSet<QString> LaunchpadLayoutService::placedBundleIDs() const
{
    QSet<QString> placed;
    for (const LaunchpadLayoutItem& item : layout_.peek().items) {
        if (const QString* bundleID = item.bundleID())
            placed.insert(*bundleID);
        else
            for (const QString& member : item.folder()->bundleIDs)
                placed.insert(member);
    }
    return placed;
}

qsizetype LaunchpadLayoutService::folderIndex(const QList<LaunchpadLayoutItem>& items, const QString& folderID)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (const LaunchpadFolder* folder = items.at(i).folder(); folder && folder->id == folderID)
            return i;
    return -1;
}

// Takes the application out of the first item that holds it and reports whether one did. Removing
// a from a folder of a and b leaves plain b in the folder's slot. The list may get shorter, so
// indexes found earlier no longer hold; callers look up their target afterwards.
bool LaunchpadLayoutService::detachApp(QList<LaunchpadLayoutItem>& items, const QString& bundleID)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items.at(i).holds(bundleID))
            continue;
        if (items.at(i).isApp()) {
            items.removeAt(i);
            return true;
        }
        LaunchpadFolder folder = *items.at(i).folder();
        folder.bundleIDs.removeAll(bundleID);
        if (folder.bundleIDs.isEmpty())
            items.removeAt(i);
        else if (folder.bundleIDs.size() == 1)
            items[i] = LaunchpadLayoutItem::app(folder.bundleIDs.first());
        else
            items[i] = LaunchpadLayoutItem::folder(std::move(folder));
        return true;
    }
    return false;
}

void LaunchpadLayoutService::seedIfEmpty(const LaunchpadLayout& layout)
{
    // An existing arrangement is never overwritten, and an empty seed causes no write.
    if (!layout_.peek().items.isEmpty() || layout.items.isEmpty())
        return;
    commit(layout.items);
}

// Rebuilds the list with installed applications only. With b uninstalled, a folder of a, b and c
// keeps a and c, while a folder of a and b becomes plain a.
void LaunchpadLayoutService::pruneUninstalled(const QSet<QString>& installed)
{
    QList<LaunchpadLayoutItem> items;
    bool changed = false;
    for (const LaunchpadLayoutItem& item : layout_.peek().items) {
        if (const QString* bundleID = item.bundleID()) {
            if (installed.contains(*bundleID))
                items.append(item);
            else
                changed = true;
            continue;
        }
        LaunchpadFolder folder = *item.folder();
        QStringList retained;
        for (const QString& member : folder.bundleIDs)
            if (installed.contains(member))
                retained.append(member);
        if (retained.isEmpty()) {
            changed = true;
        } else if (retained.size() == 1) {
            // This also dissolves a folder that was stored with a single member, so it counts as a
            // change even when nothing was uninstalled.
            items.append(LaunchpadLayoutItem::app(retained.first()));
            changed = true;
        } else {
            // Members are retained in their old order, so the lists differ only when one was
            // dropped.
            changed = changed || retained != folder.bundleIDs;
            folder.bundleIDs = std::move(retained);
            items.append(LaunchpadLayoutItem::folder(std::move(folder)));
        }
    }
    if (changed)
        commit(std::move(items));
}

void LaunchpadLayoutService::appendMissing(const QStringList& bundleIDs)
{
    QSet<QString> placed = placedBundleIDs();
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    bool changed = false;
    for (const QString& bundleID : bundleIDs) {
        if (placed.contains(bundleID))
            continue;
        // Recorded at once, so an identifier repeated in the input is appended only once.
        placed.insert(bundleID);
        items.append(LaunchpadLayoutItem::app(bundleID));
        changed = true;
    }
    if (changed)
        commit(std::move(items));
}

void LaunchpadLayoutService::moveItem(const QString& itemID, qsizetype destination)
{
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const LaunchpadLayoutItem& item) { return item.id() == itemID; });
    if (found == items.cend())
        return;
    const qsizetype from = found - items.cbegin();
    // The destination is the index after the move: A moved to 2 in A, B, C, D gives B, C, A, D.
    // The item was found, so the list is not empty and the upper bound is at least 0.
    const qsizetype to = std::clamp<qsizetype>(destination, 0, items.size() - 1);
    if (to == from)
        return;
    items.move(from, to);
    commit(std::move(items));
}

std::optional<QString> LaunchpadLayoutService::createFolder(const QString& dragged, const QString& target, const QString& name)
{
    if (dragged == target)
        return std::nullopt;
    // Worked on a copy: a target that is not a top-level application leaves the
    // arrangement exactly as it was.
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    // The result is ignored, so an application not yet in the arrangement can be dragged in too.
    // Detaching comes before the search because it can bring the target to the top level, when the
    // two shared a folder of two.
    detachApp(items, dragged);
    const auto found = std::find_if(items.begin(), items.end(), [&](const LaunchpadLayoutItem& item) {
        const QString* bundleID = item.bundleID();
        return bundleID && *bundleID == target;
    });
    if (found == items.end())
        return std::nullopt;
    // The new folder takes the target's slot and lists the target first, then the dragged
    // application.
    const QString folderID = text::newUuidString();
    *found = LaunchpadLayoutItem::folder(LaunchpadFolder { folderID, name, { target, dragged } });
    commit(std::move(items));
    return folderID;
}

void LaunchpadLayoutService::addToFolder(const QString& bundleID, const QString& folderID)
{
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    detachApp(items, bundleID);
    // Looked up after detaching, which may shift the folder or dissolve it. Adding an application
    // to the two-member folder it is already in ends here, with the arrangement unchanged. In a
    // larger folder it moves to the end.
    const qsizetype index = folderIndex(items, folderID);
    if (index < 0)
        return;
    LaunchpadFolder* folder = items[index].folder();
    // detachApp() clears only the first holder, so this keeps the member from being listed twice
    // when the arrangement held it in two places.
    if (!folder->bundleIDs.contains(bundleID))
        folder->bundleIDs.append(bundleID);
    commit(std::move(items));
}

// The application lands right after its folder: taking a out of a folder of a and b gives b, then
// a. An application already at the top level is left alone.
void LaunchpadLayoutService::removeFromFolder(const QString& bundleID)
{
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const LaunchpadFolder* found = items.at(i).folder();
        if (!found || !found->bundleIDs.contains(bundleID))
            continue;
        LaunchpadFolder folder = *found;
        folder.bundleIDs.removeAll(bundleID);
        // It was the only member, so it takes the folder's slot and nothing is inserted after it.
        if (folder.bundleIDs.isEmpty()) {
            items[i] = LaunchpadLayoutItem::app(bundleID);
        } else {
            items[i] = folder.bundleIDs.size() == 1 ? LaunchpadLayoutItem::app(folder.bundleIDs.first())
                                                    : LaunchpadLayoutItem::folder(std::move(folder));
            items.insert(i + 1, LaunchpadLayoutItem::app(bundleID));
        }
        commit(std::move(items));
        // The list has been moved into commit(), so the loop must not go on.
        return;
    }
}

void LaunchpadLayoutService::moveInFolder(const QString& folderID, const QString& bundleID, qsizetype destination)
{
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    const qsizetype index = folderIndex(items, folderID);
    if (index < 0)
        return;
    LaunchpadFolder* folder = items[index].folder();
    const qsizetype from = folder->bundleIDs.indexOf(bundleID);
    if (from < 0)
        return;
    QStringList members = folder->bundleIDs;
    members.removeAt(from);
    // The index applies to the list without the moved member, so a moved to 1 in a, b, c gives b,
    // a, c. The size is a valid upper bound because inserting there appends.
    members.insert(std::clamp<qsizetype>(destination, 0, members.size()), bundleID);
    if (members == folder->bundleIDs)
        return;
    folder->bundleIDs = std::move(members);
    commit(std::move(items));
}

void LaunchpadLayoutService::renameFolder(const QString& folderID, const QString& name)
{
    const QString trimmed = text::trimmingWhitespaceAndNewlines(name);
    // A blank name is ignored and the folder keeps its old one.
    if (trimmed.isEmpty())
        return;
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    const qsizetype index = folderIndex(items, folderID);
    if (index < 0 || items.at(index).folder()->name == trimmed)
        return;
    items[index].folder()->name = trimmed;
    commit(std::move(items));
}

void LaunchpadLayoutService::ungroupFolder(const QString& folderID)
{
    QList<LaunchpadLayoutItem> items = layout_.peek().items;
    const qsizetype index = folderIndex(items, folderID);
    if (index < 0)
        return;
    // Copied first, because removing the folder destroys its member list.
    const QStringList members = items.at(index).folder()->bundleIDs;
    items.removeAt(index);
    // Members take the folder's place in order: x, a folder of a and b, then y becomes x, a, b, y.
    // A folder without members just disappears.
    for (qsizetype i = 0; i < members.size(); ++i)
        items.insert(index + i, LaunchpadLayoutItem::app(members.at(i)));
    commit(std::move(items));
}

} // namespace palvo
