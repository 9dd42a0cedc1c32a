/*
 * Provides the Palvo installation the tests run against, and the means to start it, wait on it and
 * inspect what it leaves behind. The tree is made on the first call of installedTree() and shared
 * by the rest of the run; a failed install does not stop the program but travels in the tree's
 * error, so a caller checks that before using its paths. The waits poll a condition and share one
 * deadline with the external commands. Processes and desktop entries are read from the system
 * itself, not asked of Palvo.
 */
#include "tests/install/InstalledTree.h"

#include "platform/linux/SessionProgram.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace palvo::test {

namespace {
// Generous: a Palvo start brings the whole dock up, on a machine that may be busy.
constexpr int kDeadlineMs = 60000;
} // namespace

QString InstalledTree::path(const QString& relative) const
{
    return QDir(root).filePath(relative);
}

QString installThisBuild(const QString& prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(PALVO_CMAKE_COMMAND), { QStringLiteral("--install"), QStringLiteral(PALVO_BUILD_DIR), QStringLiteral("--prefix"), prefix });
    // Also false when cmake could not be started at all, not just when the deadline passes.
    if (!install.waitForFinished(kDeadlineMs))
        return QStringLiteral("cmake --install did not finish");
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return QString::fromLocal8Bit(install.readAll());
    return {};
}

const InstalledTree& installedTree()
{
    // Declared before the tree, so it exists when the installation runs and its files stay until
    // the program exits.
    static QTemporaryDir folder;
    static const InstalledTree tree = [] {
        InstalledTree tree;
        if (qEnvironmentVariableIsSet("PALVO_INSTALLED_ROOT")) {
            tree.root = qEnvironmentVariable("PALVO_INSTALLED_ROOT");
            tree.prefix = qEnvironmentVariable("PALVO_INSTALLED_PREFIX", QStringLiteral("/usr"));
            tree.fromThisBuild = false;
            return tree;
        }
        tree.root = tree.prefix = folder.filePath(QStringLiteral("prefix"));
        tree.error = installThisBuild(tree.prefix);
        return tree;
    }();
    return tree;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // System brings in symbolic links whose target is missing, which Files alone leaves out.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two listings comparable.
    std::sort(files.begin(), files.end());
    return files;
}

QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString& file : filesBelow(folder)) {
        QFile f(QDir(folder).filePath(file));
        // A file that cannot be opened keeps its entry under a marker, so it differs from both an
        // empty and an absent file.
        contents.insert(file, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return contents;
}

QProcessEnvironment palvoEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString runtime = QDir(home).filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // A runtime folder must be open to its owner alone, whatever the umask gave it.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return environment;
}

bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer bound(kDeadlineMs);
    while (!done() && !bound.hasExpired())
        QThread::msleep(20);
    return done();
}

bool waitWhileRunning(QProcess& process, const std::function<bool()>& done)
{
    QDeadlineTimer bound(kDeadlineMs);
    // Waiting on the process is both the pause and what lets QProcess notice its end; a plain
    // sleep would leave state() stale without an event loop.
    while (!done() && !bound.hasExpired() && process.state() != QProcess::NotRunning)
        process.waitForFinished(50);
    return done();
}

QList<qint64> processesRunning(const QString& program)
{
    // The exe links compared below hold resolved paths, so a program reached through a symbolic
    // link must be resolved first.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Drops the entries that are not processes: "1234" converts, "self" does not.
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == wanted)
            pids << pid;
    }
    return pids;
}

QString programOfEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return programOfDesktopEntryExec(desktopEntryValue(file.readAll(), "Exec").value_or(QString()));
}

QString desktopEntryComplaints(const QString& path)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), { path });
    if (!validate.waitForFinished(kDeadlineMs))
        return QStringLiteral("desktop-file-validate did not run: ") + validate.errorString();
    const QString output = QString::fromLocal8Bit(validate.readAll()).trimmed();
    // A failure without output still needs a text, since an empty result means no complaints.
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("desktop-file-validate failed") : output;
    return output;
}

} // namespace palvo::test
