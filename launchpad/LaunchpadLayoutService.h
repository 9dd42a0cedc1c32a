#pragma once

#include "foundation/Observation.h"
#include "foundation/Shared.h"
#include "launchpad/LaunchpadLayout.h"

#include <QSet>

namespace palvo {

// Owns the user's launchpad arrangement: loads it from the user defaults, offers the
// named edits and the reconciliation after a scan, and writes the whole arrangement
// once at the end of every operation that changed it (never otherwise). Reads of
// `layout()` are tracked. Main thread only.
class LaunchpadLayoutService final {
    PALVO_SHARED_INSTANCE(LaunchpadLayoutService)

public:
    static inline const QString storageKey = QStringLiteral("palvo.launchpadLayout");

    const LaunchpadLayout& layout() const { return layout_.get(); }

    // Takes `layout` when the current arrangement has no items and `layout` has some.
    void seedIfEmpty(const LaunchpadLayout& layout);
    // Drops every bundle identifier not in `installed`; a folder left with one member
    // becomes that application, a folder left with none disappears.
    void pruneUninstalled(const QSet<QString>& installed);
    // Appends app items, in the order given, for the identifiers placed nowhere.
    void appendMissing(const QStringList& bundleIDs);

    void moveItem(const QString& itemID, qsizetype destination);
    // A folder of `target` then `dragged`, named `name`, at the target's place; its id.
    std::optional<QString> createFolder(const QString& dragged, const QString& target, const QString& name);
    void addToFolder(const QString& bundleID, const QString& folderID);
    void removeFromFolder(const QString& bundleID);
    void moveInFolder(const QString& folderID, const QString& bundleID, qsizetype destination);
    void renameFolder(const QString& folderID, const QString& name);
    void ungroupFolder(const QString& folderID);

    // Every bundle identifier of the arrangement, top level and folder members.
    QSet<QString> placedBundleIDs() const;
    // How many times the arrangement was written since creation.
    int writeCount() const { return writeCount_; }

private:
    LaunchpadLayoutService();

    void load();
    // Replaces the arrangement (observers told once) and writes it.
    void commit(QList<LaunchpadLayoutItem> items);
    void save();
    static bool detachApp(QList<LaunchpadLayoutItem>& items, const QString& bundleID);
    static qsizetype folderIndex(const QList<LaunchpadLayoutItem>& items, const QString& folderID);

    ObservationRegistrar registrar_;
    Tracked<LaunchpadLayout> layout_ { registrar_ };
    int writeCount_ = 0;
};

} // namespace palvo
