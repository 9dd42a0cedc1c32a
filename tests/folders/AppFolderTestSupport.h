#pragma once

#include "dock_model/TileStore.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileNeighbours.h"

#include <QStringList>

namespace palvo::test {

inline const QString kFolderTileID = QStringLiteral("pinned:custom:F");

// Alpha and Beta installed, Gamma running with a window; the pinned folder F of the
// given members (short names: "a" is com.example.a).
inline std::shared_ptr<SimDesktop> folderWorld(const QStringList& members = { "a", "b", "c" })
{
    auto desktop = SimDesktopBuilder()
                       .installedApp("com.example.a", "Alpha")
                       .installedApp("com.example.b", "Beta")
                       .installedApp("com.example.x", "Xeno")
                       .app("com.example.c", "Gamma")
                       .window("Inbox")
                       .install();
    PinnedTileItem folder;
    folder.id = QStringLiteral("custom:F");
    folder.kind = PinnedTileItemKind::appFolder;
    for (const QString& member : members)
        folder.folderBundleIdentifiers << QStringLiteral("com.example.") + member;
    folder.folderDisplayName = QStringLiteral("Tools");
    PalvoPreferences::shared().pinnedItems.set({ folder });
    runUntilIdle();
    return desktop;
}

inline std::optional<Tile> tileWithID(const QString& id)
{
    for (const Tile& tile : TileStore::shared().tiles().get())
        if (tile.id == id)
            return tile;
    return std::nullopt;
}

inline AppFolderTile storedFolder()
{
    const std::optional<Tile> tile = tileWithID(kFolderTileID);
    return tile && tile->content.appFolder() ? *tile->content.appFolder() : AppFolderTile {};
}

// The members of the stored folder, by short name; the stored item's kind otherwise.
inline QStringList storedMembers()
{
    QStringList result;
    for (const PinnedTileItem& item : PalvoPreferences::shared().pinnedItems()) {
        if (item.kind != PinnedTileItemKind::appFolder) {
            result << QStringLiteral("item:") + item.id;
            continue;
        }
        for (const QString& member : item.folderBundleIdentifiers)
            result << member.mid(QStringLiteral("com.example.").size());
    }
    return result;
}

// The dock window's side of the holds: how often it was held and released.
struct HoldRecorder {
    int begins = 0;
    int ends = 0;
    HoldRecorder()
    {
        DockInteractionHolds::shared().connect([this](quint64) { ++begins; }, [this](quint64) { ++ends; });
    }
    ~HoldRecorder() { DockInteractionHolds::shared().connect({}, {}); }
    HoldRecorder(const HoldRecorder&) = delete;
    HoldRecorder& operator=(const HoldRecorder&) = delete;
};

} // namespace palvo::test
