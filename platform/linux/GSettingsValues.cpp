// GLib before Qt: its headers use the word Qt defines as a keyword macro.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "platform/linux/GSettingsValues.h"

namespace palvo {

// Both constructors fill this in and value() only reads it. The default schema source belongs to
// GLib, so ownsSchemas stays false for it and the destructor leaves it alone.
struct GSettingsValues::Source {
    GSettingsSchemaSource* schemas = nullptr; // owned unless it is the default
    bool ownsSchemas = false;
    GSettingsBackend* backend = nullptr; // owned; null for the session's own

    ~Source()
    {
        if (backend)
            g_object_unref(backend);
        if (schemas && ownsSchemas)
            g_settings_schema_source_unref(schemas);
    }
};

GSettingsValues::GSettingsValues()
    : source_(std::make_unique<Source>())
{
    source_->schemas = g_settings_schema_source_get_default();
}

GSettingsValues::GSettingsValues(const QString& schemaFolder, const QString& keyFile)
    : source_(std::make_unique<Source>())
{
    GError* error = nullptr;
    source_->schemas = g_settings_schema_source_new_from_directory(schemaFolder.toUtf8().constData(), nullptr, TRUE, &error);
    // A folder without compiled schemas leaves the source null, and value() then answers none for
    // every key.
    source_->ownsSchemas = source_->schemas != nullptr;
    if (error)
        g_error_free(error);
    // Under the root path "/" a key's group is its settings path without the outer slashes:
    // /org/example/name is "name" in the group [org/example].
    source_->backend = g_keyfile_settings_backend_new(keyFile.toUtf8().constData(), "/", nullptr);
}

GSettingsValues::~GSettingsValues() = default;
GSettingsValues::GSettingsValues(GSettingsValues&&) noexcept = default;
GSettingsValues& GSettingsValues::operator=(GSettingsValues&&) noexcept = default;

std::optional<QVariant> GSettingsValues::value(const QString& schemaId, const QString& key) const
{
    if (!source_ || !source_->schemas)
        return std::nullopt;
    // TRUE also searches parent sources. The folder's source was made with a null parent, so a
    // fixture never sees the installed schemas.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source_->schemas, schemaId.toUtf8().constData(), TRUE);
    if (!schema)
        return std::nullopt;
    const QByteArray keyName = key.toUtf8();
    std::optional<QVariant> result;
    // GLib ends the process when asked for a key the schema lacks, so the check must come before
    // the read.
    if (g_settings_schema_has_key(schema, keyName.constData())) {
        GSettings* settings = g_settings_new_full(schema, source_->backend, nullptr);
        GVariant* value = g_settings_get_value(settings, keyName.constData());
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            result = QString::fromUtf8(g_variant_get_string(value, nullptr));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
            result = bool(g_variant_get_boolean(value));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
            result = int(g_variant_get_int32(value));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
            result = g_variant_get_double(value);
        // The string branch has already copied its text into a QString, so the result outlives the
        // variant.
        g_variant_unref(value);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return result;
}

} // namespace palvo
