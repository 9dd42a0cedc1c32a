/*
 * Unpacks zip archives under limits and writes a folder out as one, both as streams through
 * libarchive. Unpacking takes one entry at a time: its name, kind and count are checked, then its
 * data is copied in blocks while a running total is kept. Writing walks the folder tree depth
 * first and sends each folder's entry ahead of its contents. Both directions stop at the first
 * failure and return its description, leaving whatever was already written in place.
 */
#include "platform/linux/ZipArchive.h"

#include "foundation/OutsideFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString archiveError(archive* a, const QString& fallback)
{
    // libarchive may have no text for a failure, so the caller's own wording stands in.
    const char* text = archive_error_string(a);
    return text && *text ? QString::fromUtf8(text) : fallback;
}

QString entryName(archive_entry* entry)
{
    // The UTF-8 form is missing when the stored name cannot be converted; the raw bytes are then
    // read in the local encoding. With neither, the empty name is refused by safeRelativePath.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(raw);
    return {};
}

// The entry's path made of its components, none when it is empty, absolute or climbs.
std::optional<QString> safeRelativePath(const QString& name)
{
    // "a/./b//c" becomes "a/b/c", while "a/../b" is refused although it would end up inside: no
    // ".." is ever resolved. A name such as "./" leaves no component and is refused too.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList kept;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        kept.append(part);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QLatin1Char('/'));
}

QString refusal(const QString& name, const char* why)
{
    // Both values go into one arg call, so an entry that is itself named "%2" is shown as it is.
    return QStringLiteral("unsafe entry \"%1\": %2").arg(name, QLatin1String(why));
}

} // namespace

std::optional<QString> unpackZip(const QString& archivePath, const QString& destination, const ZipUnpackLimits& limits)
{
    QString unopened;
    // The size limit here concerns the archive file; what comes out of it is counted separately
    // below.
    const int descriptor = outside_files::openDescriptor(archivePath, limits.maxArchiveBytes, &unopened);
    if (descriptor < 0)
        return unopened;
    // Closed when the reader goes, whether or not the archive could be opened.
    const std::unique_ptr<int, void (*)(int*)> closer(new int(descriptor), [](int* fd) {
        ::close(*fd);
        delete fd;
    });
    // Declared after `closer` and therefore destroyed before it, so the descriptor is still open
    // while libarchive lets go of the archive. archive_read_open_fd leaves closing it to the
    // caller.
    ReadArchive reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_fd(reader.get(), descriptor, 64 * 1024) != ARCHIVE_OK)
        return archiveError(reader.get(), QStringLiteral("the file cannot be read as a zip archive"));

    const QDir root(destination);
    qint64 totalBytes = 0;
    int entries = 0;
    std::vector<char> buffer(64 * 1024);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A warning still leaves a usable entry, so only worse results end the unpacking.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return archiveError(reader.get(), QStringLiteral("the archive is damaged"));
        // Folders count as well, and the count rises before the entry is looked at: with a limit
        // of 4096, the 4097th header ends the run.
        if (++entries > limits.maxEntries)
            return QStringLiteral("the archive has more than %1 entries").arg(limits.maxEntries);

        const QString name = entryName(entry);
        const std::optional<QString> relative = safeRelativePath(name);
        if (!relative)
            return refusal(name, "the path is absolute, empty or leaves the archive's folder");
        // Asked before the file type, because a hard link can carry the type of a regular file.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return refusal(name, "links are not accepted");
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR)
            return refusal(name, "only files and folders are accepted");

        // Built from the cleaned path; the name as stored serves only for messages.
        const QString target = root.filePath(*relative);
        if (type == AE_IFDIR) {
            if (!QDir().mkpath(target))
                return QStringLiteral("the folder \"%1\" cannot be created").arg(name);
            continue;
        }
        // An archive may list a file before its folder, or never list the folder, so the parents
        // are made here. mkpath also succeeds when they already exist.
        if (!QDir().mkpath(QFileInfo(target).path()))
            return QStringLiteral("the folder for \"%1\" cannot be created").arg(name);
        // A second entry of the same path replaces the first one's content, yet the bytes of both
        // count towards the total.
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("\"%1\" cannot be written: %2").arg(name, file.errorString());
        for (;;) {
            const la_ssize_t read = archive_read_data(reader.get(), buffer.data(), buffer.size());
            if (read == 0)
                break;
            if (read < 0)
                return archiveError(reader.get(), QStringLiteral("the archive is damaged"));
            // Counts bytes as they come out, whatever size the header claims, and checks before
            // writing: a total of exactly maxTotalBytes passes, and the block that goes beyond it
            // is not written. The total runs over all entries, so many small files reach it just
            // as one large file does.
            totalBytes += read;
            if (totalBytes > limits.maxTotalBytes)
                return QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
            if (file.write(buffer.data(), read) != read)
                return QStringLiteral("\"%1\" cannot be written: %2").arg(name, file.errorString());
        }
    }
    return std::nullopt;
}

namespace {

// libarchive's output callback: `clientData` is the QIODevice given to archive_write_open. It
// returns the number of bytes the device took, or -1, which makes the libarchive call that was
// writing fail.
la_ssize_t writeToDevice(archive*, void* clientData, const void* data, size_t length)
{
    auto* device = static_cast<QIODevice*>(clientData);
    const qint64 written = device->write(static_cast<const char*>(data), static_cast<qint64>(length));
    return written < 0 ? -1 : static_cast<la_ssize_t>(written);
}

// Adds the children of `folder` under `prefix`, which ends in "/", and calls itself for each
// subfolder. With the prefix "Notes/", the subfolder "a" becomes "Notes/a/", which is the prefix
// for its own children, giving "Notes/a/b.txt".
std::optional<QString> addEntries(archive* writer, const QString& folder, const QString& prefix)
{
    const QDir dir(folder);
    const QFileInfoList children = dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& child : children) {
        // Checked without following links: a link might lead anywhere on the disk.
        struct stat info {};
        // A child that vanished since the listing is left out rather than failing the archive.
        if (lstat(QFile::encodeName(child.filePath()).constData(), &info) != 0)
            continue;
        const bool isFolder = S_ISDIR(info.st_mode);
        if (!isFolder && !S_ISREG(info.st_mode))
            continue;
        const QString name = prefix + child.fileName() + (isFolder ? QStringLiteral("/") : QString());
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), isFolder ? AE_IFDIR : AE_IFREG);
        // Permissions are made uniform, so an executable file loses its executable bit in the
        // archive.
        archive_entry_set_perm(entry.get(), isFolder ? 0755 : 0644);
        archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
        QByteArray content;
        if (!isFolder) {
            // Checked as a file above; swapped for a pipe since, it is still never waited on.
            QString error;
            // The default limit holds for each file alone; no total is kept over the archive. The
            // file is read whole into memory.
            const std::optional<QByteArray> bytes = outside_files::read(child.filePath(), ZipUnpackLimits {}.maxTotalBytes, &error);
            if (!bytes)
                return QStringLiteral("\"%1\" cannot be read: %2").arg(child.filePath(), error);
            content = *bytes;
            // The size goes into the header, ahead of the data, so it is taken from the bytes just
            // read and not from lstat: a file that grew in between still gets a header that
            // matches its data.
            archive_entry_set_size(entry.get(), content.size());
        }
        // Unlike in unpacking, a mere warning counts as a failure here.
        if (archive_write_header(writer, entry.get()) != ARCHIVE_OK)
            return archiveError(writer, QStringLiteral("the archive cannot be written"));
        if (!content.isEmpty() && archive_write_data(writer, content.constData(), content.size()) != content.size())
            return archiveError(writer, QStringLiteral("the archive cannot be written"));
        if (isFolder)
            if (auto failure = addEntries(writer, child.filePath(), name))
                return failure;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> writeZipOfFolder(const QString& folder, QIODevice& output)
{
    const QFileInfo root(folder);
    // isDir follows links, so a link to a folder needs the second test to be refused.
    if (!root.isDir() || root.isSymLink())
        return QStringLiteral("\"%1\" is not a folder").arg(folder);
    WriteArchive writer(archive_write_new(), &archive_write_free);
    archive_write_set_format_zip(writer.get());
    if (archive_write_open(writer.get(), &output, nullptr, &writeToDevice, nullptr) != ARCHIVE_OK)
        return archiveError(writer.get(), QStringLiteral("the archive cannot be written"));

    // The trailing slash marks a folder entry and makes this the prefix for everything below it.
    const QString top = root.fileName() + QLatin1Char('/');
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), top.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFDIR);
    archive_entry_set_perm(entry.get(), 0755);
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
        return archiveError(writer.get(), QStringLiteral("the archive cannot be written"));
    if (auto failure = addEntries(writer.get(), root.filePath(), top))
        return failure;
    // Closing writes the zip's central directory, without which the archive is incomplete. It is
    // done explicitly because the deleter would discard the result.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return archiveError(writer.get(), QStringLiteral("the archive cannot be written"));
    return std::nullopt;
}

} // namespace palvo
