#include "platform/sim/SimApplicationInstallation.h"

namespace palvo {

SimApplicationInstallation::SimApplicationInstallation(QString bundlePath, QString homePath)
    : bundle(std::move(bundlePath))
    , home(std::move(homePath))
{
    paths = { bundle, QStringLiteral("/Applications") };
    writableFolders = { QStringLiteral("/Applications") };
}

QStringList SimApplicationInstallation::applicationsFolders() const
{
    return { QStringLiteral("/Applications"), home + QStringLiteral("/Applications") };
}

QString SimApplicationInstallation::fail(const QString& operation) const
{
    return failingOperations.contains(operation) ? QStringLiteral("The %1 failed.").arg(operation) : QString();
}

QString SimApplicationInstallation::createFolder(const QString& path)
{
    operations << QStringLiteral("createFolder ") + path;
    if (QString error = fail(QStringLiteral("createFolder")); !error.isEmpty())
        return error;
    paths.insert(path);
    writableFolders.insert(path);
    return {};
}

QString SimApplicationInstallation::copy(const QString& source, const QString& destination)
{
    operations << QStringLiteral("copy %1 %2").arg(source, destination);
    if (QString error = fail(QStringLiteral("copy")); !error.isEmpty())
        return error;
    if (!paths.contains(source))
        return QStringLiteral("The file doesn’t exist.");
    paths.insert(destination);
    return {};
}

QString SimApplicationInstallation::moveToTrash(const QString& path)
{
    operations << QStringLiteral("trash ") + path;
    if (QString error = fail(QStringLiteral("trash")); !error.isEmpty())
        return error;
    paths.remove(path);
    trash << path;
    return {};
}

QString SimApplicationInstallation::rename(const QString& source, const QString& destination)
{
    operations << QStringLiteral("rename %1 %2").arg(source, destination);
    if (QString error = fail(QStringLiteral("rename")); !error.isEmpty())
        return error;
    if (!paths.remove(source))
        return QStringLiteral("The file doesn’t exist.");
    paths.insert(destination);
    return {};
}

QString SimApplicationInstallation::remove(const QString& path)
{
    if (paths.remove(path))
        operations << QStringLiteral("remove ") + path;
    return {};
}

void SimApplicationInstallation::launch(const QString& path, std::function<void(QString)> completion)
{
    operations << QStringLiteral("launch ") + path;
    launched << path;
    if (completion)
        completion(fail(QStringLiteral("launch")));
}

} // namespace palvo
