#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// One item of the pinned (leading) section of the dock; list order is tile order.
// Each kind uses only some fields (an `app` its bundle identifier, an `appFolder` its
// name, members and modes, a `widget` the three widget fields, a `smartStack` the
// hidden owners); the others stay absent or empty.
struct PinnedTileItem {
    QString id;
    PinnedTileItemKind kind = PinnedTileItemKind::app;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> folderDisplayName;
    QStringList folderBundleIdentifiers;
    std::optional<AppFolderTileDisplayMode> appFolderDisplayMode;
    std::optional<FolderTileContentViewMode> folderContentViewMode;
    std::optional<WidgetKind> widgetKind;
    std::optional<QString> widgetOwnerBundleIdentifier;
    std::optional<TileSpan> widgetSpan;
    QStringList hiddenWidgetOwnerBundleIdentifiers;

    // The application's item: id "app:" and the bundle identifier.
    static PinnedTileItem makeApp(const QString& bundleIdentifier);
    // A widget item with a new "custom:" id.
    static PinnedTileItem makeWidget(const WidgetKind& kind, const QString& ownerBundleIdentifier, TileSpan span);
    // An item of `kind` without fields of its own (launchpad, start menu, spacers,
    // divider) with a new "custom:" id.
    static PinnedTileItem makeCustom(PinnedTileItemKind kind);

    bool operator==(const PinnedTileItem&) const = default;

    QJsonValue toJson() const;
    // Strict: throws JsonError for a missing required key, a wrong type or a raw text
    // that names no case ("folderContentViewMode" excepted, which reads leniently).
    static PinnedTileItem fromJson(const QJsonValue& value, const QString& path = {});
};

// "custom:" followed by a new upper-case UUID.
QString makeCustomItemID();

} // namespace palvo
