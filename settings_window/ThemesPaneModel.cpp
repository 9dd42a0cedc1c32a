/*
 * Lists the installed themes for QML and carries out the pane's actions on them. `themeRows` and
 * `themePreview` turn the theme manager's state into plain rows; the model keeps a copy, which
 * `refresh` rebuilds when the tracked state changes. Applying, deleting or importing a theme does
 * not edit the rows directly: the change comes back through the observation. Failed deletions,
 * imports and exports all end in `showError`, which holds one title and message at a time.
 */
#include "settings_window/ThemesPaneModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "platform/PictureFiles.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/ResolvedColor.h"
#include "themes/ThemeColor.h"
#include "themes/ThemeErrors.h"
#include "themes/ThemeExport.h"
#include "themes/ThemeImport.h"
#include "themes/ThemeManager.h"

#include <QCollator>
#include <QDesktopServices>
#include <QFileInfo>

#include <algorithm>

namespace palvo {

namespace {

bool readsAsImage(const QString& path)
{
    // The theme names the file: only a regular file of a picture's size is opened.
    const std::unique_ptr<PictureFile> picture = PictureFile::open(path);
    // `canRead` checks that the format is recognised and does not decode the picture, so true is
    // no promise that the whole image loads.
    return picture && picture->reader.canRead();
}

// Rethrows the stored exception to sort it by type. Handlers are tried in order, so the one with a
// localized description comes first. The pointer must not be null, as rethrowing a null one is
// undefined.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ThemeOperationError& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return localized("An unknown error occurred.");
    }
}

} // namespace

// Works out the tint and the picture independently; either stays empty when the manifest offers
// nothing usable.
ThemePreview themePreview(const ThemeManifest& manifest, const ThemeManager& manager)
{
    ThemePreview preview;
    const std::optional<ThemeWindow>& window = manifest.appearance.window;
    if (window && window->tintColor) {
        const ThemeColor& tint = *window->tintColor;
        std::optional<SymbolicColor> color;
        // A known colour name wins. The components serve when the name is absent or unknown, and
        // only if all three are there: red and green without blue give no tint.
        if (tint.name)
            if (const auto system = namedThemeColor(*tint.name))
                color = SymbolicColor::system(*system);
        if (!color && tint.r && tint.g && tint.b)
            color = SymbolicColor::deviceRGB(*tint.r, *tint.g, *tint.b);
        if (color)
            preview.tint = resolveColor(*color, false);
    }

    const auto& installed = manager.installedThemes.get();
    const auto theme = installed.find(manifest.id);
    // The cover comes first. A missing or unreadable one falls through to the window's background
    // image below.
    if (theme != installed.end())
        if (const auto cover = theme->second.coverImageURL(); cover && readsAsImage(cover->toLocalFile()))
            preview.imagePath = cover->toLocalFile();
    if (!preview.imagePath && window && window->backgroundImage) {
        std::optional<QString> path;
        // `assetURL` is asked only when this theme is the active one. Another installed theme is
        // looked up in its own folder, and a manifest that is neither active nor installed gets no
        // background picture.
        if (manager.activeThemeID.get() == manifest.id) {
            if (const auto url = manager.assetURL(window->backgroundImage))
                path = url->toLocalFile();
        } else if (theme != installed.end()) {
            // Contained in the theme's folder: a manifest cannot point the badge elsewhere.
            path = existingPathInsideTheme(theme->second.folderPath(), *window->backgroundImage);
        }
        if (path && readsAsImage(*path))
            preview.imagePath = path;
    }
    return preview;
}

std::vector<ThemeRow> themeRows(const ThemeManager& manager)
{
    std::vector<ThemeRow> rows;
    // Stays empty when no theme is active; an empty optional equals no id, so no row is then
    // marked active.
    const std::optional<QString> active = manager.activeThemeID.get();
    for (const auto& [id, theme] : manager.installedThemes.get()) {
        // Dereferenced without a test: each installed theme must carry a manifest.
        const ThemeManifest& manifest = *theme.manifest;
        rows.push_back(ThemeRow {
            .id = manifest.id,
            .name = manifest.name,
            .author = manifest.author.value_or(QString()),
            .description = manifest.description.value_or(QString()),
            .isActive = active == manifest.id,
            .isBundled = theme.isBundled,
            .preview = themePreview(manifest, manager),
        });
    }
    // Names are compared by the locale's rules without regard to case. The stable sort keeps names
    // that compare equal, such as "Dusk" and "dusk", in the order they were visited, so a rebuild
    // does not swap them.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&](const ThemeRow& a, const ThemeRow& b) { return collator.compare(a.name, b.name) < 0; });
    return rows;
}

// An active theme "Dusk" gives "Dusk Copy.palvotheme". Without one the day goes into the name,
// year first, so such files sort by date.
QString defaultThemeExportFileName(const ThemeManager& manager, const QDate& today)
{
    if (const auto active = manager.activeTheme())
        return active->name + QStringLiteral(" Copy.palvotheme");
    return QStringLiteral("My Palvo Theme ") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".palvotheme");
}

QString themeOverrideNotice(qsizetype count) { return localized("You have %1 appearance override(s).").arg(count); }

ThemesPaneModel::ThemesPaneModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Filled before observing starts, so the model has its rows as soon as it is constructed.
    rows_ = themeRows(ThemeManager::shared());
    observe();
}

// Tells an import still running that its callback must not touch this object any more.
ThemesPaneModel::~ThemesPaneModel() { *alive_ = false; }

void ThemesPaneModel::observe()
{
    // Repeats the reads behind the rows, the active theme and the override count, and drops the
    // results. Any new state the pane shows has to be read here as well, or its changes will not
    // reach `refresh`.
    observation_ = bridgeTrackedChanges(
        this,
        [] {
            themeRows(ThemeManager::shared());
            ThemeManager::shared().activeTheme();
            PalvoPreferences::shared().userOverriddenAppearanceKeys();
        },
        [this] { refresh(); });
}

void ThemesPaneModel::refresh()
{
    std::vector<ThemeRow> rows = themeRows(ThemeManager::shared());
    // A reset makes views rebuild their delegates, so it happens only when a row differs.
    // `stateChanged` goes out either way, since the override count, for one, can change while the
    // rows stay equal.
    if (rows != rows_) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    emit stateChanged();
}

bool ThemesPaneModel::hasActiveTheme() const { return ThemeManager::shared().activeTheme() != nullptr; }
QString ThemesPaneModel::activeName() const
{
    const auto active = ThemeManager::shared().activeTheme();
    return active ? active->name : QString();
}
QString ThemesPaneModel::activeAuthor() const
{
    const auto active = ThemeManager::shared().activeTheme();
    return active ? active->author.value_or(QString()) : QString();
}
// An invalid colour stands for both no active theme and a theme without a tint.
QColor ThemesPaneModel::activeTint() const
{
    const auto active = ThemeManager::shared().activeTheme();
    return active ? themePreview(*active, ThemeManager::shared()).tint.value_or(QColor()) : QColor();
}
// Builds the preview anew on each read, which includes opening the picture file. The path becomes
// a file URL for QML; empty means no picture.
QString ThemesPaneModel::activeImage() const
{
    const auto active = ThemeManager::shared().activeTheme();
    const auto path = active ? themePreview(*active, ThemeManager::shared()).imagePath : std::nullopt;
    return path ? QUrl::fromLocalFile(*path).toString() : QString();
}
int ThemesPaneModel::overrideCount() const { return int(PalvoPreferences::shared().userOverriddenAppearanceKeys().size()); }

// The list is flat: a valid parent is a row, and rows have no children.
int ThemesPaneModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ThemesPaneModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ThemeRow& row = rows_[std::size_t(index.row())];
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case AuthorRole: return row.author;
    case DescriptionRole: return row.description;
    case IsActiveRole: return row.isActive;
    case IsBundledRole: return row.isBundled;
    case PreviewTintRole: return row.preview.tint.value_or(QColor());
    case PreviewImageRole: return row.preview.imagePath ? QUrl::fromLocalFile(*row.preview.imagePath).toString() : QString();
    default: return {};
    }
}

// QML delegates bind to these names, so renaming one breaks them. `id` has a meaning of its own in
// QML, and the theme's id is therefore exposed as `themeId`.
QHash<int, QByteArray> ThemesPaneModel::roleNames() const
{
    return {
        { IdRole, "themeId" },
        { NameRole, "name" },
        { AuthorRole, "author" },
        { DescriptionRole, "themeDescription" },
        { IsActiveRole, "isActive" },
        { IsBundledRole, "isBundled" },
        { PreviewTintRole, "previewTint" },
        { PreviewImageRole, "previewImage" },
    };
}

void ThemesPaneModel::apply(const QString& id) { ThemeManager::shared().activateTheme(id); }
void ThemesPaneModel::deactivate() { ThemeManager::shared().deactivateTheme(); }
void ThemesPaneModel::clearOverrides() { PalvoPreferences::shared().clearAppearanceOverrides(); }
void ThemesPaneModel::reload() { ThemeManager::shared().reloadThemes(); }

QUrl ThemesPaneModel::themesFolderURL() const { return QUrl::fromLocalFile(ThemeManager::userThemesDirectory()); }
void ThemesPaneModel::revealThemesFolder() { QDesktopServices::openUrl(themesFolderURL()); }

// An empty id means that no deletion is pending, which is how `cancelDeletion` uses it. Asking
// again for the same id emits nothing.
void ThemesPaneModel::requestDeletion(const QString& id)
{
    if (id == pendingDeletion_)
        return;
    pendingDeletion_ = id;
    emit pendingDeletionChanged();
}

void ThemesPaneModel::cancelDeletion() { requestDeletion(QString()); }

void ThemesPaneModel::confirmDeletion()
{
    // Copied first, because `cancelDeletion` empties the field. The pending state is thus cleared
    // before the attempt, whether or not the deletion succeeds.
    const QString id = pendingDeletion_;
    cancelDeletion();
    if (id.isEmpty())
        return;
    try {
        ThemeManager::shared().deleteTheme(id);
    } catch (...) {
        showError(localized("Could not delete theme"), errorText(std::current_exception()));
    }
}

void ThemesPaneModel::importPackage(const QUrl& file)
{
    // A URL that is not a local file, an empty path, or a second import while one is running is
    // ignored without an error.
    if (!file.isLocalFile() || file.toLocalFile().isEmpty() || importing_)
        return;
    importing_ = true;
    emit importingChanged();
    // The callback may outlive the model, so it holds the flag weakly and uses `this` only after
    // finding the flag both present and true.
    std::weak_ptr<bool> alive = alive_;
    importThemeInBackground(file.toLocalFile(), [this, alive](ThemeImportOutcome outcome) {
        const auto still = alive.lock();
        if (!still || !*still)
            return;
        // Cleared before the signals below, so a slot reacting to them can start the next import.
        // `importFinished` follows a failed import too, after its error.
        importing_ = false;
        emit importingChanged();
        if (outcome.error)
            showError(localized("Could not import theme"), outcome.errorDescription());
        emit importFinished();
    });
}

void ThemesPaneModel::exportTo(const QUrl& file, const QString& author)
{
    if (!file.isLocalFile() || file.toLocalFile().isEmpty())
        return;
    QString path = file.toLocalFile();
    // "Dusk" becomes "Dusk.palvotheme"; a path that already has a suffix is left alone.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".palvotheme");
    // Only the last suffix is cut off, so "Dusk.v2.palvotheme" gives the theme name "Dusk.v2".
    const QString name = QFileInfo(path).completeBaseName();
    const QString trimmedAuthor = author.trimmed();
    try {
        // An author of nothing but spaces counts as none.
        exportTheme(name, path, trimmedAuthor.isEmpty() ? std::nullopt : std::optional(trimmedAuthor));
    } catch (...) {
        showError(localized("Could not export theme"), errorText(std::current_exception()));
    }
}

QString ThemesPaneModel::defaultExportFileName() const { return defaultThemeExportFileName(ThemeManager::shared(), QDate::currentDate()); }

void ThemesPaneModel::showError(const QString& title, const QString& message)
{
    // Both texts are set before the single signal, so a reader never sees a new title with the old
    // message.
    errorTitle_ = title;
    errorMessage_ = message;
    emit errorChanged();
}

// Two empty texts stand for no error, and the same signal announces the dismissal.
void ThemesPaneModel::dismissError() { showError(QString(), QString()); }

} // namespace palvo
