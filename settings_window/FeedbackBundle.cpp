/*
 * Turns the gathered feedback into one zip. The settings, system facts, message and optional
 * attachment are first written as separate files into a temporary folder, then that folder is
 * packed. prepareArchivesFolder has to come before buildFeedbackBundle, because the temporary
 * folder is made inside the archives folder. It must not run while a build is under way there,
 * since it deletes by a name prefix that the temporary folder also carries. The functions that can
 * fail hand back message text instead of throwing.
 */
#include "settings_window/FeedbackBundle.h"

#include "foundation/OutsideFiles.h"
#include "platform/linux/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QOperatingSystemVersion>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace palvo {

namespace {

// Returns nothing on success and a message on failure. With atomically set, the bytes go to a
// temporary file that takes the final name only at the commit, so a failed write leaves no partial
// file under that name.
std::optional<QString> writeBytes(const QString& path, const QByteArray& bytes, bool atomically)
{
    if (atomically) {
        QSaveFile file(path);
        // A short write counts as a failure, and the commit comes last: a QSaveFile destroyed
        // without it discards what was written.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
    return std::nullopt;
}

// A screen at the origin of 1920 by 1080 becomes "{{0, 0}, {1920, 1080}}".
QString rectText(const QRect& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The execute bit is needed because this is applied to a folder: without it the owner could not
// open the files inside.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

// The time is converted to UTC before the literal Z is added, so 14:07:09 at UTC+2 ends in
// "T12-07-09Z". The prefix must stay the one prepareArchivesFolder looks for, or old archives
// would no longer be deleted.
QString feedbackFolderName(const QDateTime& now)
{
    return QStringLiteral("palvo-feedback-") + now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + QLatin1Char('Z');
}

std::optional<QString> prepareArchivesFolder(const QString& folder)
{
    QDir dir(folder);
    // Creates missing parents too, and succeeds when the folder is already there.
    if (!dir.mkpath(QStringLiteral(".")))
        return QStringLiteral("Could not create %1.").arg(folder);
    // Applied on each call, so a folder that already existed with wider permissions is narrowed as
    // well.
    if (!QFile::setPermissions(folder, kOwnerOnly))
        return QStringLiteral("Could not make %1 private.").arg(folder);
    // The mail program has had the earlier archives since their send.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Files without the prefix are left alone. Staging folders left by an interrupted build do
        // match and are removed too.
        if (!info.fileName().startsWith(QStringLiteral("palvo-feedback-")))
            continue;
        // isDir() follows links, so a link to a folder is sent to the other branch, where the link
        // itself is removed and its target stays untouched.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
    return std::nullopt;
}

QString defaultFeedbackArchivesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/palvo/feedback");
}

std::variant<QString, FeedbackBundleError> buildFeedbackBundle(const FeedbackInputs& inputs)
{
    auto fail = [](const QString& message) { return FeedbackBundleError { message }; };
    const QString name = feedbackFolderName(inputs.now);
    // A staging folder of its own for every send: nothing of an earlier send is zipped.
    QTemporaryDir staging(inputs.archivesFolder + QStringLiteral("/palvo-feedback-staging-XXXXXX"));
    // QTemporaryDir does not create missing parents, so this fails when the archives folder does
    // not exist.
    if (!staging.isValid())
        return fail(QStringLiteral("Could not create a folder for the diagnostics: %1").arg(staging.errorString()));
    // The files sit one level below the staging folder, so that its random name does not show up
    // in the archive.
    const QString folder = staging.filePath(name);
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Could not create %1.").arg(folder));

    if (auto error = writeBytes(folder + QStringLiteral("/palvo-defaults.plist"), plist::toXml(PlistValue(inputs.defaults)), false))
        return fail(*error);
    if (inputs.systemDock && !inputs.systemDock->empty()) {
        if (auto error = writeBytes(folder + QStringLiteral("/com.apple.dock.plist"), plist::toXml(PlistValue(*inputs.systemDock)), false))
            return fail(*error);
    }
    if (auto error = writeBytes(folder + QStringLiteral("/system.json"), QJsonDocument(inputs.systemInfo).toJson(QJsonDocument::Indented), false))
        return fail(*error);
    if (auto error = writeBytes(folder + QStringLiteral("/feedback.txt"), inputs.message.toUtf8(), true))
        return fail(*error);
    if (inputs.attachmentPath) {
        // Read as any file chosen from outside: a regular file, never waited on, no larger
        // than the archive takes.
        const QFileInfo source(*inputs.attachmentPath);
        QString error;
        const std::optional<QByteArray> bytes = outside_files::read(source.filePath(), ZipUnpackLimits {}.maxTotalBytes, &error);
        if (!bytes)
            return fail(QStringLiteral("Could not copy the attachment %1: %2.").arg(source.fileName(), error));
        if (auto failure = writeBytes(folder + QLatin1Char('/') + source.fileName(), *bytes, false))
            return fail(*failure);
    }

    // A free name is sought before the output is opened, because QSaveFile would replace an
    // existing file at the commit. The archive lies outside the staging folder, so it outlives
    // that folder's removal.
    QString archive = inputs.archivesFolder + QLatin1Char('/') + name + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(archive); ++n)
        archive = inputs.archivesFolder + QLatin1Char('/') + name + QStringLiteral("-%1.zip").arg(n);
    QSaveFile output(archive);
    if (!output.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Could not create the archive: %1").arg(output.errorString()));
    // Set before any content is written. The commit renames this same file, so the permissions
    // carry over to the archive.
    output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Returning here without a commit drops the half-written output, so no broken archive appears.
    if (auto error = writeZipOfFolder(folder, output))
        return fail(*error);
    if (!output.commit())
        return fail(QStringLiteral("Could not write the archive: %1").arg(output.errorString()));
    return archive;
}

QString appVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("?") : version;
}

QString feedbackSubject() { return QStringLiteral("Palvo Feedback (v") + appVersionString() + QLatin1Char(')'); }

QJsonObject collectSystemInfo()
{
    QJsonObject info;
    info[QStringLiteral("palvoVersion")] = appVersionString();
    info[QStringLiteral("palvoBuild")] = appVersionString();
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // Qt gives -1 for a part it does not know. Minor and micro are raised to 0, so 12, -1, -1
    // reads "12.0.0".
    info[QStringLiteral("macosVersion")] = QStringLiteral("%1.%2.%3").arg(os.majorVersion()).arg(std::max(0, os.minorVersion())).arg(std::max(0, os.microVersion()));
    info[QStringLiteral("macosVersionString")] = QSysInfo::prettyProductName() + QStringLiteral(" (kernel ") + QSysInfo::kernelVersion() + QLatin1Char(')');
    info[QStringLiteral("processorCount")] = QThread::idealThreadCount();
    // sysconf returns -1 on failure, and then the memory is reported as 0. The product is taken in
    // doubles, the number type of JSON: 4194304 pages of 4096 bytes give 17179869184.
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    info[QStringLiteral("physicalMemoryBytes")] = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0.0;
    info[QStringLiteral("locale")] = QLocale().name();
    QJsonArray screens;
    // Both rectangles are in device-independent pixels: a frame of 1280 by 720 with a scale factor
    // of 2 covers 2560 by 1440 physical pixels.
    for (QScreen* screen : QGuiApplication::screens()) {
        screens.append(QJsonObject {
            { QStringLiteral("frame"), rectText(screen->geometry()) },
            { QStringLiteral("visibleFrame"), rectText(screen->availableGeometry()) },
            { QStringLiteral("backingScaleFactor"), screen->devicePixelRatio() },
            { QStringLiteral("localizedName"), screen->name() },
        });
    }
    info[QStringLiteral("screens")] = screens;
    return info;
}

} // namespace palvo
