#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>
#include <utility>

namespace palvo::paths {

namespace {
std::mutex mutex;
QString testRoot;

// Handed down in the environment, so that the watchdog and the helpers a Palvo starts
// keep their files where that Palvo keeps its own.
constexpr const char* kFoldersVariable = "PALVO_FOLDERS";

// The desktop's folder for `location`. Desktops treat a relative path in
// XDG_CONFIG_HOME, XDG_DATA_HOME or XDG_CACHE_HOME as unset; Qt takes it as it is (below
// whatever folder Palvo was started from), so it is ignored here and the default below
// the home folder taken.
QString desktopFolder(QStandardPaths::StandardLocation location)
{
    const auto [variable, fallback] = location == QStandardPaths::GenericConfigLocation ? std::pair("XDG_CONFIG_HOME", ".config")
        : location == QStandardPaths::GenericDataLocation                              ? std::pair("XDG_DATA_HOME", ".local/share")
                                                                                       : std::pair("XDG_CACHE_HOME", ".cache");
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && !QDir::isAbsolutePath(value))
        return QDir(QDir::homePath()).filePath(QLatin1String(fallback));
    return QStandardPaths::writableLocation(location);
}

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
    return desktopFolder(location);
}
} // namespace

QString demoFoldersRoot()
{
    // Always below the desktop's own data home, never below folders already moved.
    return QDir(desktopFolder(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("palvo/demo"));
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
