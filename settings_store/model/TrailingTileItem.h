#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace palvo {

// One item of the trailing section of the dock (folders, the Trash, widgets, stacks,
// spacers and dividers); list order is tile order.
struct TrailingTileItem {
    QString id;
    TrailingTileItemKind kind = TrailingTileItemKind::trash;
    std::optional<QString> sourceTileID;
    std::optional<QUrl> folderURL;
    std::optional<QString> folderDisplayName;
    std::optional<FolderTileDisplayMode> folderDisplayMode;
    std::optional<FolderTileContentViewMode> folderContentViewMode;
    std::optional<FolderTileSortMode> folderSortMode;
    std::optional<WidgetKind> widgetKind;
    std::optional<QString> widgetOwnerBundleIdentifier;
    std::optional<TileSpan> widgetSpan;
    QStringList hiddenWidgetOwnerBundleIdentifiers;

    // A smart stack with a new "custom:" id that leaves out the given owners' widgets.
    static TrailingTileItem makeSmartStack(const QStringList& hiddenWidgetOwnerBundleIdentifiers);
    // The Trash: id "trash".
    static TrailingTileItem makeTrash();
    // Spacers and dividers, each with a new "custom:" id.
    static TrailingTileItem makeSpacer();
    static TrailingTileItem makeFlexibleSpacer();
    static TrailingTileItem makeDivider();

    // Field by field; the folder URL by its text.
    bool operator==(const TrailingTileItem& other) const;

    QJsonValue toJson() const;
    // Strict, as for PinnedTileItem; "folderURL" must be a string that parses as a URL.
    static TrailingTileItem fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
