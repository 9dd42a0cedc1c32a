// GLib before Qt: its headers use the word Qt defines as a keyword macro.
#include <gio/gio.h>

#include "platform/linux/GnomeDesktopPictures.h"

#include <QFileInfo>

namespace palvo {

namespace {

// Empty when the schema lacks the key, because GLib ends the process on an unknown one. A schema
// without a dark picture thus simply keeps the ordinary one.
QString stringSetting(GSettings* settings, GSettingsSchema* schema, const char* key)
{
    if (!g_settings_schema_has_key(schema, key))
        return {};
    gchar* value = g_settings_get_string(settings, key);
    const QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

} // namespace

std::optional<QUrl> GnomeDesktopPictures::pictureFromURI(const QString& uri)
{
    const QUrl url(uri);
    // Only file: URLs count. A bare "/home/u/a.png" has no scheme and is refused, as is an empty
    // setting.
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    // A folder is refused as well as a missing file; a link to a file passes.
    if (!file.isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

std::optional<QUrl> GnomeDesktopPictures::desktopImageURL(const QString&) const
{
    // Looked up first: creating settings for a schema that is not installed aborts.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE);
    if (!schema)
        return std::nullopt;
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    QString uri = stringSetting(settings, schema, "picture-uri");
    GSettingsSchema* interfaceSchema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    // Optional: without this schema the ordinary picture stands.
    if (interfaceSchema) {
        GSettings* interface = g_settings_new_full(interfaceSchema, nullptr, nullptr);
        const QString dark = stringSetting(settings, schema, "picture-uri-dark");
        // Both must hold, so a dark scheme with no dark picture set does not blank the result.
        if (stringSetting(interface, interfaceSchema, "color-scheme") == QStringLiteral("prefer-dark") && !dark.isEmpty())
            uri = dark;
        g_object_unref(interface);
        g_settings_schema_unref(interfaceSchema);
    }
    g_object_unref(settings);
    // uri is a copy of its own, so the settings and schema can be released before it is used.
    g_settings_schema_unref(schema);
    return pictureFromURI(uri);
}

} // namespace palvo
