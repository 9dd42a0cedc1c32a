#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"
#include "settings_store/model/StoredEnumerations.h"
#include "workspace/AppWindow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <variant>

namespace palvo {

// The values the dock's tile list is made of. Tiles are never stored; the tile store
// makes them from the stored items, the running applications and the minimized windows,
// and the views compare them. Every type here is a plain value.

// One widget.
struct WidgetTile {
    QString identifier; // the owner, ":" and the kind's coded string
    QString title;
    WidgetKind kind;
    QString ownerBundleIdentifier;
    TileSpan span = TileSpan::three; // as stored

    // The width the tile is laid out at: the stored span when the kind supports it, else
    // the kind's last supported span, else one. Asks the plug-in registry for external
    // kinds each time.
    TileSpan resolvedSpan() const;

    bool operator==(const WidgetTile&) const = default;
};

// An application, pinned or running.
struct AppTile {
    QString bundleIdentifier;
    QString displayName;
    // A widget shown in place of the application's icon.
    std::optional<WidgetTile> displayedWidget;

    bool operator==(const AppTile&) const = default;
};

// A folder of applications.
struct AppFolderTile {
    QString identifier;
    QString displayName;
    QList<AppTile> apps; // in folder order
    AppFolderTileDisplayMode displayMode = AppFolderTileDisplayMode::grid;
    FolderTileContentViewMode contentViewMode = FolderTileContentViewMode::grid;

    // One entry per application, in folder order, repeats kept.
    QStringList appBundleIdentifiers() const;

    bool operator==(const AppFolderTile&) const = default;
};

// A file-system folder.
struct FolderTile {
    QUrl url;
    QString displayName;
    FolderTileDisplayMode displayMode = FolderTileDisplayMode::contents;
    FolderTileContentViewMode contentViewMode = FolderTileContentViewMode::grid;
    FolderTileSortMode sortMode = FolderTileSortMode::dateAdded;

    bool operator==(const FolderTile&) const = default;
};

// Widgets shown one at a time in one tile.
struct SmartStackTile {
    QString identifier;
    QString title;
    QList<WidgetTile> widgets; // in page order
    TileSpan span = TileSpan::three;

    bool operator==(const SmartStackTile&) const = default;
};

struct LaunchpadTile {
    QString identifier;
    QString title;
    bool operator==(const LaunchpadTile&) const = default;
};

struct StartMenuTile {
    QString identifier;
    QString title;
    bool operator==(const StartMenuTile&) const = default;
};

// What a tile is: exactly one of twelve cases, in this order. Two contents are equal
// when they are the same case with equal payloads.
class TileContent {
public:
    enum class Case { app, minimizedWindow, appFolder, launchpad, startMenu, widget, smartStack, folder, spacer, flexibleSpacer, divider, trash };

    TileContent(AppTile app) : value_(std::move(app)) {}
    TileContent(AppWindow minimizedWindow) : value_(std::move(minimizedWindow)) {}
    TileContent(AppFolderTile appFolder) : value_(std::move(appFolder)) {}
    TileContent(LaunchpadTile launchpad) : value_(std::move(launchpad)) {}
    TileContent(StartMenuTile startMenu) : value_(std::move(startMenu)) {}
    TileContent(WidgetTile widget) : value_(std::move(widget)) {}
    TileContent(SmartStackTile smartStack) : value_(std::move(smartStack)) {}
    TileContent(FolderTile folder) : value_(std::move(folder)) {}
    static TileContent spacer() { return TileContent(Spacer {}); }
    static TileContent flexibleSpacer() { return TileContent(FlexibleSpacer {}); }
    static TileContent divider() { return TileContent(Divider {}); }
    static TileContent trash() { return TileContent(Trash {}); }

    Case kindCase() const { return static_cast<Case>(value_.index()); }
    bool is(Case c) const { return kindCase() == c; }

    // The payload of that case, or null.
    const AppTile* app() const { return std::get_if<AppTile>(&value_); }
    const AppWindow* minimizedWindow() const { return std::get_if<AppWindow>(&value_); }
    const AppFolderTile* appFolder() const { return std::get_if<AppFolderTile>(&value_); }
    const LaunchpadTile* launchpad() const { return std::get_if<LaunchpadTile>(&value_); }
    const StartMenuTile* startMenu() const { return std::get_if<StartMenuTile>(&value_); }
    const WidgetTile* widget() const { return std::get_if<WidgetTile>(&value_); }
    const SmartStackTile* smartStack() const { return std::get_if<SmartStackTile>(&value_); }
    const FolderTile* folder() const { return std::get_if<FolderTile>(&value_); }
    AppTile* app() { return std::get_if<AppTile>(&value_); }

    bool operator==(const TileContent&) const = default;

private:
    struct Spacer {
        bool operator==(const Spacer&) const = default;
    };
    struct FlexibleSpacer {
        bool operator==(const FlexibleSpacer&) const = default;
    };
    struct Divider {
        bool operator==(const Divider&) const = default;
    };
    struct Trash {
        bool operator==(const Trash&) const = default;
    };
    explicit TileContent(Spacer s) : value_(s) {}
    explicit TileContent(FlexibleSpacer s) : value_(s) {}
    explicit TileContent(Divider d) : value_(d) {}
    explicit TileContent(Trash t) : value_(t) {}

    std::variant<AppTile, AppWindow, AppFolderTile, LaunchpadTile, StartMenuTile, WidgetTile, SmartStackTile, FolderTile, Spacer,
        FlexibleSpacer, Divider, Trash>
        value_;
};

// One tile of the dock's ordered tile list. Its id is unique within one list.
struct Tile {
    QString id;
    TileContent content;

    bool operator==(const Tile&) const = default;
};

} // namespace palvo
