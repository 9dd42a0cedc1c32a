#include "foundation/Paths.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace palvo::paths {

namespace {
std::mutex mutex;
QString testRoot;

QString base(QStandardPaths::StandardLocation location, const char* testFolder)
{
    {
        std::lock_guard lock(mutex);
        if (!testRoot.isEmpty())
            return QDir(testRoot).filePath(QString::fromLatin1(testFolder));
    }
    return QStandardPaths::writableLocation(location);
}
} // namespace

QString preferencesDirectory()
{
    return QDir(base(QStandardPaths::GenericConfigLocation, "config")).filePath(QStringLiteral("palvo/preferences"));
}

QString applicationSupportDirectory()
{
    return QDir(base(QStandardPaths::GenericDataLocation, "data")).filePath(QStringLiteral("palvo"));
}

QString cachesDirectory()
{
    return QDir(base(QStandardPaths::GenericCacheLocation, "cache")).filePath(QStringLiteral("palvo"));
}

QString trashFilesDirectory()
{
    return QDir(base(QStandardPaths::GenericDataLocation, "data")).filePath(QStringLiteral("Trash/files"));
}

void setRootForTesting(const QString& root)
{
    std::lock_guard lock(mutex);
    testRoot = root;
}

} // namespace palvo::paths
