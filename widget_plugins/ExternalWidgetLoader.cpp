/*
 * Finds widget plug-ins in the application's widgets folder, checks their JSON manifests and hands
 * the accepted ones to the widget registry; it also installs new plug-ins into that folder.
 * Discovery does its work once per loader, on the main thread, and a plug-in with a bad manifest
 * is logged and left out without stopping the others. Installing copies a bundle under a temporary
 * name and then renames it into place. It works on the folder alone and does not touch the
 * registry.
 */
#include "widget_plugins/ExternalWidgetLoader.h"

#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace palvo {

namespace {

// Built on first use, so it does not depend on the order in which static objects of different
// files are set up.
const Logger& logger()
{
    static const Logger log(QStringLiteral("ExternalWidgetLoader"));
    return log;
}

// Copies a tree entry by entry and stops at the first problem, leaving what it has copied so far;
// install() removes that remainder. The error pointer must not be null here, unlike in decode()
// and install().
bool copyFolder(const QString& source, const QString& destination, QString* error)
{
    if (!QDir().mkpath(destination)) {
        *error = localized("The folder %1 could not be created.").arg(destination);
        return false;
    }
    // Hidden and system entries are asked for explicitly. Otherwise dot files would be missing
    // from the copy, and pipes or dangling links would be skipped in silence instead of being
    // refused below.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir from(source);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Rebuilds the entry's place under the destination: with the source /tmp/A, the file
        // /tmp/A/sub/x.json goes to sub/x.json there.
        const QString target = QDir(destination).filePath(from.relativeFilePath(info.filePath()));
        // Links could point anywhere: a package carries plain files and folders only.
        if (info.isSymLink()) {
            *error = localized("The plug-in contains a link, which is not allowed.");
            return false;
        }
        // The link test has to stay ahead of this one, because isDir() and isFile() follow a link
        // and describe its target.
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                *error = localized("The folder %1 could not be created.").arg(target);
                return false;
            }
        } else if (!info.isFile()) {
            // A pipe or a device would hold the copy forever; a package has none.
            *error = localized("The plug-in contains %1, which is not a regular file.").arg(info.fileName());
            return false;
        } else if (!QFile::copy(info.filePath(), target)) {
            *error = localized("The file %1 could not be copied.").arg(info.fileName());
            return false;
        }
    }
    return true;
}

} // namespace

// Checks the manifest field by field and gives up at the first invalid one, so a caller gets a
// complete manifest or none. Optional fields that are absent keep the defaults of the struct, and
// unknown keys are ignored. The error pointer may be null.
std::optional<ExternalWidgetManifest> ExternalWidgetManifest::decode(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<ExternalWidgetManifest> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    // Covers text that does not parse as well, since that gives a null document; a list at the top
    // level is refused in the same way.
    if (!document.isObject())
        return fail(localized("The manifest is not a JSON object."));
    const QJsonObject root = document.object();
    ExternalWidgetManifest manifest;
    ExternalWidgetMetadata& m = manifest.metadata;
    // Returns whether the field is acceptable, not whether it was there: an absent optional field
    // passes and leaves the target alone. A required one must hold more than white space, but the
    // text is stored untrimmed.
    auto text = [&root](const char* key, QString& into, bool required) {
        const QJsonValue value = root.value(QLatin1String(key));
        if (value.isUndefined())
            return !required;
        if (!value.isString() || (required && value.toString().trimmed().isEmpty()))
            return false;
        into = value.toString();
        return true;
    };
    auto flag = [&root](const char* key, bool& into) {
        const QJsonValue value = root.value(QLatin1String(key));
        if (value.isUndefined())
            return true;
        if (!value.isBool())
            return false;
        into = value.toBool();
        return true;
    };
    if (!text("identifier", m.identifier, true))
        return fail(localized("The manifest has no valid \u201cidentifier\u201d."));
    if (!text("displayName", m.displayName, true))
        return fail(localized("The manifest has no valid \u201cdisplayName\u201d."));
    if (!text("version", manifest.version, false) || !text("systemImageName", m.systemImageName, false))
        return fail(localized("The manifest's \u201cversion\u201d or \u201csystemImageName\u201d is not text."));
    if (!flag("includesInPalette", m.includesInPalette) || !flag("includesInSmartStack", m.includesInSmartStack)
        || !flag("isExpandable", m.isExpandable))
        return fail(localized("A switch of the manifest is not true or false."));
    // JSON numbers are doubles, so whole ones must be told apart. For 2.5, toInt() returns its
    // default of 0, which differs from 2.5, and the value is refused; 2.0 passes as 2. The
    // conversion to TileSpan then decides about the range.
    auto span = [](const QJsonValue& value) -> std::optional<TileSpan> {
        if (!value.isDouble() || value.toDouble() != double(value.toInt()))
            return std::nullopt;
        return tileSpanFromRawValue(value.toInt());
    };
    if (const QJsonValue value = root.value(QLatin1String("defaultSpan")); !value.isUndefined()) {
        const auto parsed = span(value);
        if (!parsed)
            return fail(localized("The manifest's \u201cdefaultSpan\u201d is not 1 to 4."));
        m.defaultSpan = *parsed;
    }
    if (const QJsonValue value = root.value(QLatin1String("supportedSpans")); !value.isUndefined()) {
        if (!value.isArray())
            return fail(localized("The manifest's \u201csupportedSpans\u201d is not a list."));
        for (const QJsonValue& entry : value.toArray()) {
            const auto parsed = span(entry);
            if (!parsed)
                return fail(localized("The manifest's \u201csupportedSpans\u201d holds a value that is not 1 to 4."));
            // Order and duplicates are kept as the manifest gives them.
            m.supportedSpans.push_back(*parsed);
        }
    }
    if (const QJsonValue value = root.value(QLatin1String("expansionExtent")); !value.isUndefined()) {
        const QJsonObject extent = value.toObject();
        const QJsonValue width = extent.value(QLatin1String("width")), height = extent.value(QLatin1String("height"));
        // A fraction fails here too: a width of 2.5 makes toInt() return 0, which is below 1. When
        // the value is not an object, toObject() gives an empty one, so reading width and height
        // above does no harm.
        if (!value.isObject() || !width.isDouble() || !height.isDouble() || width.toInt() < 1 || height.toInt() < 1 || width.toInt() > 8
            || height.toInt() > 8)
            return fail(localized("The manifest's \u201cexpansionExtent\u201d is not a width and height of 1 to 8."));
        m.expansionExtent = { width.toInt(), height.toInt() };
    }
    return manifest;
}

// Only builds the path; discoverIfNeeded() and install() create the folder before they use it.
QString ExternalWidgetLoader::widgetsFolder()
{
    return QDir(paths::applicationSupportDirectory()).filePath(QStringLiteral("Widgets"));
}

void ExternalWidgetLoader::discoverIfNeeded()
{
    assertMainThread("ExternalWidgetLoader::discoverIfNeeded");
    if (discovered_)
        return;
    // Set before the work starts, so a failure below is not tried again on the next call.
    discovered_ = true;
    const QString folder = widgetsFolder();
    if (!QDir().mkpath(folder)) {
        logger().error(QStringLiteral("The widgets folder %1 could not be created").arg(folder));
        return;
    }
    std::vector<ExternalWidgetRegistration> registrations;
    // Sorted by name, so the registration order does not depend on the file system. Hidden folders
    // are not listed, which keeps the ".incoming-" folders of install() out.
    const QFileInfoList entries = QDir(folder).entryInfoList({ QStringLiteral("*") + QLatin1String(bundleSuffix) },
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString path = QDir(entry.filePath()).filePath(QLatin1String(ExternalWidgetManifest::fileName));
        QString error;
        std::optional<ExternalWidgetManifest> manifest;
        if (const std::optional<QByteArray> bytes = outside_files::read(path, ExternalWidgetManifest::maximumBytes, &error))
            manifest = ExternalWidgetManifest::decode(*bytes, &error);
        else if (!QFileInfo::exists(path))
            error = localized("It has no manifest.");
        // By now the error holds the reason from the read or from decode(), or the plainer message
        // when there is no manifest file at all.
        if (!manifest) {
            logger().error(QStringLiteral("Widget plug-in %1 left out: %2").arg(entry.fileName(), error));
            continue;
        }
        // Appended together with the registration, so bundleNames_ gains only accepted plug-ins,
        // in the same order.
        bundleNames_.append(entry.fileName());
        registrations.push_back({ manifest->metadata });
    }
    // Passes the whole list in one call, even when it is empty.
    ExternalWidgetRegistry::shared().setRegistrations(std::move(registrations));
}

// Expects the folder name with its suffix and asks the disk, not bundleNames_, so a plug-in that
// discovery left out still counts as installed.
bool ExternalWidgetLoader::isInstalled(const QString& bundleName) const
{
    return QFileInfo::exists(QDir(widgetsFolder()).filePath(bundleName));
}

// Returns the path of the installed bundle, or nothing with the reason in the error, which may be
// null. An existing bundle of the same name is replaced only when the caller asks for it.
std::optional<QString> ExternalWidgetLoader::install(const QString& bundlePath, bool replaceExisting, QString* error)
{
    QString reason;
    // Reads the reason by reference, so it must be set before each call.
    auto fail = [&]() -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const QFileInfo source(bundlePath);
    const QString name = source.fileName();
    // A name made of the suffix alone is refused. So is a path that ends in a slash, because its
    // fileName() is empty.
    if (!source.isDir() || !name.endsWith(QLatin1String(bundleSuffix)) || name == QLatin1String(bundleSuffix)) {
        reason = localized("The download is not a widget plug-in.");
        return fail();
    }
    const QString folder = widgetsFolder();
    if (!QDir().mkpath(folder)) {
        reason = localized("The widgets folder could not be created.");
        return fail();
    }
    const QString destination = QDir(folder).filePath(name);
    const bool exists = QFileInfo::exists(destination);
    if (exists && !replaceExisting) {
        reason = localized("A widget plug-in named %1 is already installed.").arg(name);
        return fail();
    }
    // Complete the new copy first, so that a failure leaves the installed one as it was.
    const QString staging = QDir(folder).filePath(QStringLiteral(".incoming-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The staging folder lies inside the widgets folder, so the move at the end is a rename within
    // one directory and not a second copy. The random part of its name keeps it apart from remains
    // of an earlier attempt.
    if (!copyFolder(bundlePath, staging, &reason)) {
        QDir(staging).removeRecursively();
        return fail();
    }
    if (exists) {
        // The installed folder has to move aside first, because a folder cannot be renamed onto
        // one that has contents.
        const QString retired = staging + QStringLiteral("-old");
        if (!QDir().rename(destination, retired)) {
            QDir(staging).removeRecursively();
            reason = localized("The installed plug-in %1 could not be replaced.").arg(name);
            return fail();
        }
        QDir(retired).removeRecursively();
    }
    if (!QDir().rename(staging, destination)) {
        QDir(staging).removeRecursively();
        reason = localized("The plug-in could not be moved into the widgets folder.");
        return fail();
    }
    return destination;
}

} // namespace palvo
