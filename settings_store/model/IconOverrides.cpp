/*
 * Turns the icon overrides for applications, the Trash and folders into JSON objects and back, and
 * resolves an image path to a file URL. The three records differ in the field that says what is
 * overridden; the image path and padding fraction share their keys. Reading a record does not look
 * at the disk: the file is checked when `iconURL` is asked for, so an override whose image is
 * missing still loads and is kept.
 */
#include "settings_store/model/IconOverrides.h"

#include "foundation/OutsideFiles.h"
#include "settings_store/model/JsonFields.h"


namespace palvo {

std::optional<QUrl> existingFileURL(const QString& path)
{
    // Only a regular file: a pipe or a device there would hold whoever reads it.
    if (!outside_files::isRegularFile(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

namespace {
// Writers and readers of all three records share these keys. The image path is required on
// reading, so another text here would make overrides already stored fail to decode.
const QString kIconPath = QStringLiteral("iconPath");
const QString kPaddingFraction = QStringLiteral("paddingFraction");
} // namespace

QJsonValue AppIconOverride::toJson() const
{
    return JsonWriter()
        .set(QStringLiteral("bundleIdentifier"), bundleIdentifier)
        .set(kIconPath, iconPath)
        .setOptional(kPaddingFraction, paddingFraction);
}

AppIconOverride AppIconOverride::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    // Positional initialisation: the values must follow the order in which the struct declares its
    // fields. Two strings swapped here would still compile.
    return { reader.string(QStringLiteral("bundleIdentifier")), reader.string(kIconPath), reader.optionalReal(kPaddingFraction) };
}

QJsonValue TrashIconOverride::toJson() const
{
    return JsonWriter()
        .set(QStringLiteral("state"), json::encodeEnum(state))
        .set(kIconPath, iconPath)
        .setOptional(kPaddingFraction, paddingFraction);
}

TrashIconOverride TrashIconOverride::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    // A state text that names no case throws here, so the record fails instead of falling back to
    // the default `empty`.
    const auto state = json::decodeRequired(reader, QStringLiteral("state"), json::decodeEnum<TrashIconState>);
    return { state, reader.string(kIconPath), reader.optionalReal(kPaddingFraction) };
}

QJsonValue FolderIconOverride::toJson() const
{
    return JsonWriter()
        .set(QStringLiteral("folderPath"), folderPath)
        .set(kIconPath, iconPath)
        .setOptional(kPaddingFraction, paddingFraction);
}

FolderIconOverride FolderIconOverride::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    return { reader.string(QStringLiteral("folderPath")), reader.string(kIconPath), reader.optionalReal(kPaddingFraction) };
}

} // namespace palvo
