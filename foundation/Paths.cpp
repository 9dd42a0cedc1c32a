#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

namespace palvo::paths {

namespace {
std::mutex mutex;
QString testRoot;

// Handed down in the environment, so that the watchdog and the helpers a Palvo starts
// keep their files where that Palvo keeps its own.
constexpr const char* kFoldersVariable = "PALVO_FOLDERS";

QString base(QStandardPaths::StandardLocation location, const char* folder, bool palvosOwn = true)
{
    {
        std::lock_guard lock(mutex);
        if (!testRoot.isEmpty())
            return QDir(testRoot).filePath(QString::fromLatin1(folder));
    }
    const QString own = palvosOwn ? qEnvironmentVariable(kFoldersVariable) : QString();
    if (!own.isEmpty() && QDir::isAbsolutePath(own))
        return QDir(own).filePath(QString::fromLatin1(folder));
    return QStandardPaths::writableLocation(location);
}
} // namespace

QString demoFoldersRoot()
{
    // Always below the desktop's own data home, never below folders already moved.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("palvo/demo"));
}

void useFoldersBelow(const QString& root)
{
    if (root.isEmpty())
        qunsetenv(kFoldersVariable);
    else
        qputenv(kFoldersVariable, QFile::encodeName(root));
}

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
    // The desktop's Trash is the same for every Palvo.
    return QDir(base(QStandardPaths::GenericDataLocation, "data", false)).filePath(QStringLiteral("Trash/files"));
}

void setRootForTesting(const QString& root)
{
    std::lock_guard lock(mutex);
    testRoot = root;
}

} // namespace palvo::paths
