// Theme packages and widget archives are zip files from outside. Unpacking must refuse
// what it cannot take safely and never write outside its destination.
#include "fuzz/FuzzSupport.h"
#include "platform/linux/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    const QString archive = root.filePath(QStringLiteral("input.zip"));
    const QString destination = root.filePath(QStringLiteral("unpacked"));
    {
        QFile file(archive);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fuzzBytes(data, size));
    }
    QDir(destination).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(destination));

    ZipUnpackLimits limits;
    limits.maxTotalBytes = 1024 * 1024;
    limits.maxEntries = 64;
    (void)unpackZip(archive, destination, limits);

    // Nothing but the archive and the destination may exist beside each other.
    const QStringList beside = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(beside == (QStringList { QStringLiteral("input.zip"), QStringLiteral("unpacked") }));
    // And nothing inside the destination is a link.
    QDirIterator it(destination, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        FUZZ_CHECK(!it.nextFileInfo().isSymLink());
    return 0;
}
