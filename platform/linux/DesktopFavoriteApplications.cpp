// GIO first: its headers use names that Qt's keywords would otherwise replace.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/linux/DesktopFavoriteApplications.h"

#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace palvo {

namespace {

// A launcher file names one entry in a line; anything larger is no launcher.
constexpr qint64 kMaximumLauncherBytes = 64 * 1024;

const QString kDesktopSuffix = QStringLiteral(".desktop");

const Logger& favoritesLog()
{
    static const Logger log(QStringLiteral("FavoriteApplications"));
    return log;
}

// The desktop entry or the folder a launcher file points at, when it names one that
// exists.
std::optional<DesktopFavorite> launcherTarget(const QString& path)
{
    QString error;
    const std::optional<QByteArray> data = outside_files::read(path, kMaximumLauncherBytes, &error);
    if (!data) {
        favoritesLog().error(QStringLiteral("Left out the launcher %1: %2").arg(path, error));
        return std::nullopt;
    }
    GKeyFile* keys = g_key_file_new();
    std::optional<DesktopFavorite> result;
    if (g_key_file_load_from_data(keys, data->constData(), gsize(data->size()), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* launcher = g_key_file_get_string(keys, "PlankDockItemPreferences", "Launcher", nullptr)) {
            const QUrl url(QString::fromUtf8(launcher));
            g_free(launcher);
            // An application's entry or a folder; its other items (files, applets) have
            // no tile here.
            const QFileInfo target(url.isLocalFile() ? url.toLocalFile() : QString());
            if (url.isLocalFile() && target.fileName().endsWith(kDesktopSuffix) && target.isFile())
                result = DesktopFavorite::application(url);
            else if (url.isLocalFile() && target.isDir())
                result = DesktopFavorite::folder(QUrl::fromLocalFile(QDir::cleanPath(target.absoluteFilePath())));
        }
    }
    g_key_file_unref(keys);
    return result;
}

} // namespace

DesktopFavoriteApplications::DesktopFavoriteApplications()
    : DesktopFavoriteApplications(g_settings_schema_source_get_default(), nullptr,
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
{
}

DesktopFavoriteApplications::DesktopFavoriteApplications(_GSettingsSchemaSource* schemas, _GSettingsBackend* backend, QString configHome)
    : schemas_(schemas ? g_settings_schema_source_ref(schemas) : nullptr)
    , backend_(backend ? static_cast<_GSettingsBackend*>(g_object_ref(backend)) : nullptr)
    , configHome_(std::move(configHome))
{
}

DesktopFavoriteApplications::~DesktopFavoriteApplications()
{
    if (schemas_)
        g_settings_schema_source_unref(schemas_);
    if (backend_)
        g_object_unref(backend_);
}

std::optional<QStringList> DesktopFavoriteApplications::stringList(const char* schemaId, const char* path, const char* key) const
{
    // Looked up first: GSettings ends the program on a schema that is not installed.
    if (!schemas_)
        return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas_, schemaId, TRUE);
    if (!schema)
        return std::nullopt;
    std::optional<QStringList> result;
    if (g_settings_schema_has_key(schema, key)) {
        GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
        const bool isStringList = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE_STRING_ARRAY);
        g_settings_schema_key_unref(schemaKey);
        // A relocatable schema needs its path; a fixed one takes none.
        const bool fits = (g_settings_schema_get_path(schema) == nullptr) == (path != nullptr);
        if (isStringList && fits) {
            GSettings* settings = g_settings_new_full(schema, backend_, path);
            gchar** values = g_settings_get_strv(settings, key);
            QStringList list;
            for (gchar** value = values; value && *value; ++value)
                list.append(QString::fromUtf8(*value));
            g_strfreev(values);
            g_object_unref(settings);
            result = std::move(list);
        }
    }
    g_settings_schema_unref(schema);
    return result;
}

std::optional<QList<DesktopFavorite>> DesktopFavoriteApplications::shellFavorites() const
{
    const std::optional<QStringList> ids = stringList(shellSchema, nullptr, shellKey);
    if (!ids)
        return std::nullopt;
    QList<DesktopFavorite> found;
    for (const QString& id : *ids) {
        // As GIO finds the entry of a desktop-file id; one that is gone is left out.
        GDesktopAppInfo* info = g_desktop_app_info_new(id.toUtf8().constData());
        if (!info)
            continue;
        if (const char* file = g_desktop_app_info_get_filename(info)) {
            const DesktopFavorite favorite = DesktopFavorite::application(QUrl::fromLocalFile(QString::fromUtf8(file)));
            if (!found.contains(favorite))
                found.append(favorite);
        }
        g_object_unref(info);
    }
    return found;
}

std::optional<QList<DesktopFavorite>> DesktopFavoriteApplications::otherDockFavorites() const
{
    const std::optional<QStringList> items = stringList(otherDockSchema, otherDockPath, otherDockKey);
    const QDir launchers(QDir(configHome_).filePath(QStringLiteral("plank/dock1/launchers")));
    const bool hasFolder = !configHome_.isEmpty() && launchers.exists();
    if (!items && !hasFolder)
        return std::nullopt;
    // The list's order first; launchers it does not name follow in the order of their names.
    QStringList names;
    for (const QString& item : items.value_or(QStringList {}))
        if (!item.contains(QLatin1Char('/')) && item.endsWith(QStringLiteral(".dockitem")) && !names.contains(item))
            names.append(item);
    if (hasFolder)
        for (const QString& file : launchers.entryList({ QStringLiteral("*.dockitem") }, QDir::Files, QDir::Name))
            if (!names.contains(file))
                names.append(file);
    QList<DesktopFavorite> found;
    for (const QString& name : names) {
        const QString path = launchers.filePath(name);
        if (!QFileInfo(path).isFile())
            continue;
        if (auto favorite = launcherTarget(path); favorite && !found.contains(*favorite))
            found.append(*favorite);
    }
    return found;
}

std::optional<QList<DesktopFavorite>> DesktopFavoriteApplications::favorites() const
{
    if (auto shell = shellFavorites())
        return shell;
    return otherDockFavorites();
}

} // namespace palvo
