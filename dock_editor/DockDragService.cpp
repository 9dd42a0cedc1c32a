#include "dock_editor/DockDragService.h"

#include "dock_model/IconCacheService.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/RunLoop.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace palvo {

namespace {

const QString kDesktopEntrySuffix = QStringLiteral(".desktop");

bool isDesktopEntryPath(const QString& path) { return path.endsWith(kDesktopEntrySuffix, Qt::CaseInsensitive); }

// The keys of the "[Desktop Entry]" group of a desktop entry file (unlocalised keys only).
QHash<QString, QString> desktopEntryKeys(const QString& path)
{
    QHash<QString, QString> keys;
    // A dropped file named like a desktop entry may be a pipe or a device: it is never
    // opened blindly (that would hold the drop, and the dock, for good).
    QString error;
    outside_files::Failure failure = outside_files::Failure::none;
    const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes, &error, &failure);
    if (!bytes) {
        if (outside_files::isRefusal(failure))
            Logger(QStringLiteral("DockDragService")).error(QStringLiteral("Refused the dropped desktop entry: %1").arg(error));
        return keys;
    }
    bool inMainGroup = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The identifier and the name of an application bundle, when it can be read.
struct BundleInfo {
    QString identifier;
    QString displayName;
};

std::optional<BundleInfo> readBundle(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (isDesktopEntryPath(path)) {
        const QHash<QString, QString> keys = desktopEntryKeys(path);
        if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
            return std::nullopt;
        // The identifier the desktop knows the entry by (the file manager's is the fixed
        // one its tile has), else the desktop-file id: the file's name without its suffix.
        const QString fileName = QFileInfo(path).fileName();
        const QString identifier = Platform::get<Workspace>().bundleIdentifierForBundle(url).value_or(fileName.left(fileName.size() - kDesktopEntrySuffix.size()));
        BundleInfo info { identifier, keys.value(QStringLiteral("Name")) };
        if (info.displayName.isEmpty())
            info.displayName = info.identifier;
        return info;
    }
    const std::optional<QString> identifier = Platform::get<Workspace>().bundleIdentifierForBundle(url);
    if (!identifier)
        return std::nullopt;
    QString name = displayNameAtPath(path);
    name.remove(QStringLiteral(".app"));
    return BundleInfo { *identifier, name };
}

} // namespace

DockDragService::DockDragService() = default;

DockDragService::~DockDragService() = default;

void DockDragService::updateDrag(const Kind& kind, Point cursorLocation)
{
    kind_.set(kind);
    cursorLocation_.set(cursorLocation);
}

void DockDragService::endDrag()
{
    kind_.set(std::nullopt);
    cursorLocation_.set(std::nullopt);
    destinationIndex_.set(std::nullopt);
    destinationSection_.set(std::nullopt);
    documentTargetTileID_.set(std::nullopt);
    sourceFolderTileID_.set(std::nullopt);
    sourceFolderBundleIdentifier_.set(std::nullopt);
    cancelSpringLoading();
    mouseReleasePoll_.cancel();
}

void DockDragService::cancelSpringLoading()
{
    springLoadWorkItem_.cancel();
    springLoadCandidateTileID_.reset();
    springLoadedTileID_.set(std::nullopt);
}

void DockDragService::updateSpringLoadCandidate(const std::optional<QString>& tileID)
{
    if (tileID == springLoadCandidateTileID_)
        return;
    springLoadCandidateTileID_ = tileID;
    springLoadWorkItem_.cancel();
    if (!tileID || springLoadedTileID_.get() == tileID)
        return;
    // The service lives until the process ends; the token dies with it all the same.
    springLoadWorkItem_ = RunLoop::main().schedule(springLoadDwell, [this, id = *tileID] {
        if (springLoadCandidateTileID_ == id)
            springLoadedTileID_.set(id);
    });
}

void DockDragService::setPressedMouseButtonsReader(std::function<unsigned()> reader)
{
    pressedMouseButtons_ = std::move(reader);
}

bool DockDragService::isLeftButtonHeld() const { return pressedMouseButtons_ && (pressedMouseButtons_() & 1u); }

void DockDragService::startMouseReleasePolling()
{
    mouseReleasePoll_.cancel();
    // A button held already counts as seen: a release before the first tick still ends it.
    auto seenDown = std::make_shared<bool>(isLeftButtonHeld());
    mouseReleasePoll_ = RunLoop::main().scheduleRepeating(mouseReleasePollInterval, [this, seenDown] {
        if (isLeftButtonHeld()) {
            *seenDown = true;
            return;
        }
        if (*seenDown)
            endDrag();
    });
}

bool DockDragService::isApplicationBundle(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0)
        return true;
    if (isDesktopEntryPath(path))
        return desktopEntryKeys(path).value(QStringLiteral("Type")) == QLatin1String("Application");
    return false;
}

std::optional<DockDragService::Kind> DockDragService::dragKind(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files.append(url);
    if (files.isEmpty())
        return std::nullopt;

    for (const QUrl& url : files) {
        if (!isApplicationBundle(url))
            continue;
        // Only the first application is tried: one without an identifier makes this a
        // folder or document drag.
        if (std::optional<BundleInfo> bundle = readBundle(url); bundle && !bundle->identifier.isEmpty()) {
            IconCacheService::shared().storeAppIcon(bundle->identifier, url);
            return Kind { AppDrag { url, AppTile { bundle->identifier, bundle->displayName, std::nullopt } } };
        }
        break;
    }

    for (const QUrl& url : files) {
        const QFileInfo info(url.toLocalFile());
        if (!info.exists())
            continue;
        // A bundle (a directory with the "app" extension) is a package, not a folder.
        if (info.isDir() && info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) != 0) {
            FolderTile folder;
            folder.url = url;
            folder.displayName = displayNameAtPath(url.toLocalFile());
            folder.displayMode = FolderTileDisplayMode::contents;
            folder.contentViewMode = FolderTileContentViewMode::grid;
            folder.sortMode = FolderTileSortMode::dateAdded;
            return Kind { FolderDrag { url, folder } };
        }
    }
    return Kind { DocumentDrag { files } };
}

QString DockDragService::description(const Kind& kind)
{
    if (const auto* app = std::get_if<AppDrag>(&kind))
        return QStringLiteral("app(bundle=%1, path=%2)").arg(app->tile.bundleIdentifier, app->url.toLocalFile());
    if (const auto* folder = std::get_if<FolderDrag>(&kind))
        return QStringLiteral("folder(path=%1)").arg(folder->url.toLocalFile());
    QStringList paths;
    for (const QUrl& url : std::get<DocumentDrag>(kind).urls)
        paths.append(url.toLocalFile());
    return QStringLiteral("document(paths=[%1])").arg(paths.join(QStringLiteral(", ")));
}

} // namespace palvo
