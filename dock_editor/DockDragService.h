#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace palvo {

// The one record of a drag that comes into the dock from outside its own tile drag:
// files, folders and applications from a file manager, and an application dragged out
// of an application folder. It publishes what is dragged and where, and owns the
// classification of dragged URLs, the spring-loading dwell and the poll that ends a
// drag whose end nobody reports. It decides nothing about layout: the dock window
// computes destinations and writes them here. Main thread only.
class DockDragService final {
    PALVO_SHARED_INSTANCE(DockDragService)

public:
    struct AppDrag {
        QUrl url;
        AppTile tile;
        bool operator==(const AppDrag&) const = default;
    };
    struct FolderDrag {
        QUrl url;
        FolderTile tile;
        bool operator==(const FolderDrag&) const = default;
    };
    struct DocumentDrag {
        QList<QUrl> urls;
        bool operator==(const DocumentDrag&) const = default;
    };
    using Kind = std::variant<AppDrag, FolderDrag, DocumentDrag>;

    enum class Section { pinned, trailing };

    // How long the pointer has to stay on one tile before it springs open.
    static constexpr double springLoadDwell = 0.7;
    static constexpr double mouseReleasePollInterval = 0.1;

    ~DockDragService();

    const Published<std::optional<Kind>>& kind() const { return kind_; }
    // In the dock window's coordinates.
    const Published<std::optional<Point>>& cursorLocation() const { return cursorLocation_; }
    const Published<std::optional<int>>& destinationIndex() const { return destinationIndex_; }
    const Published<std::optional<Section>>& destinationSection() const { return destinationSection_; }
    const Published<std::optional<QString>>& documentTargetTileID() const { return documentTargetTileID_; }
    const Published<std::optional<QString>>& springLoadedTileID() const { return springLoadedTileID_; }
    const Published<std::optional<QString>>& sourceFolderTileID() const { return sourceFolderTileID_; }
    const Published<std::optional<QString>>& sourceFolderBundleIdentifier() const { return sourceFolderBundleIdentifier_; }

    // Written by their owners (the dock window's drop target and the tile container, an
    // application folder's drag source). Every assignment tells the subscribers.
    void setKind(std::optional<Kind> value) { kind_.set(std::move(value)); }
    void setCursorLocation(std::optional<Point> value) { cursorLocation_.set(value); }
    void setDestinationIndex(std::optional<int> value) { destinationIndex_.set(value); }
    void setDestinationSection(std::optional<Section> value) { destinationSection_.set(value); }
    void setDocumentTargetTileID(std::optional<QString> value) { documentTargetTileID_.set(std::move(value)); }
    void setSourceFolderTileID(std::optional<QString> value) { sourceFolderTileID_.set(std::move(value)); }
    void setSourceFolderBundleIdentifier(std::optional<QString> value) { sourceFolderBundleIdentifier_.set(std::move(value)); }

    // Publishes the kind, then the cursor.
    void updateDrag(const Kind& kind, Point cursorLocation);
    // Back to idle: the kind, cursor, destination, document target and source folder
    // fields become none in that order, then the spring-loading is cancelled, then the
    // release poll stops.
    void endDrag();
    void cancelSpringLoading();
    // The tile under the pointer that may spring open, or none. A tile is spring-loaded
    // after the pointer stayed on it for `springLoadDwell`; moving to another tile
    // restarts the dwell; leaving every tile keeps the spring-loaded tile until the drag
    // ends.
    void updateSpringLoadCandidate(const std::optional<QString>& tileID);
    // Ends the drag at the first poll after the left button, once seen down (at the start
    // or at a poll), is up again.
    void startMouseReleasePolling();
    bool isPollingMouseRelease() const { return mouseReleasePoll_.isActive(); }

    // The pressed mouse buttons (bit 0: the left button), read by the release poll. The
    // dock window installs the windowing system's; until then nothing reads as pressed.
    void setPressedMouseButtonsReader(std::function<unsigned()> reader);
    bool isLeftButtonHeld() const;

    // What a list of dragged URLs is: the first application among the file URLs (when
    // its identifier can be read), else the first plain folder, else the file URLs as
    // documents; none without a file URL.
    static std::optional<Kind> dragKind(const QList<QUrl>& urls);
    // An application: on the simulated desktop a bundle with the "app" extension (in any
    // case); on a real desktop a desktop entry file of type Application.
    static bool isApplicationBundle(const QUrl& url);
    // "app(bundle=…, path=…)", "folder(path=…)" or "document(paths=[…])".
    static QString description(const Kind& kind);

private:
    DockDragService();

    Published<std::optional<Kind>> kind_;
    Published<std::optional<Point>> cursorLocation_;
    Published<std::optional<int>> destinationIndex_;
    Published<std::optional<Section>> destinationSection_;
    Published<std::optional<QString>> documentTargetTileID_;
    Published<std::optional<QString>> springLoadedTileID_;
    Published<std::optional<QString>> sourceFolderTileID_;
    Published<std::optional<QString>> sourceFolderBundleIdentifier_;

    std::optional<QString> springLoadCandidateTileID_;
    Cancellable springLoadWorkItem_;
    Cancellable mouseReleasePoll_;
    std::function<unsigned()> pressedMouseButtons_;
};

} // namespace palvo
