#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace palvo::test {

// Palvo as it is installed: either this build laid down by `cmake --install` into a prefix
// of the test program's own (once per run), or, for the package check, the files of the
// Debian package unpacked under PALVO_INSTALLED_ROOT (the prefix its files name is
// PALVO_INSTALLED_PREFIX, /usr by default).
struct InstalledTree {
    QString root;   // where the installed files are
    QString prefix; // the prefix they name (the desktop entry's program lies below it)
    bool fromThisBuild = true;
    QString error;  // why the installation failed; empty when it worked

    QString path(const QString& relative) const;
};

const InstalledTree& installedTree();

// `cmake --install` of this build into `prefix`; an empty text, else what went wrong.
QString installThisBuild(const QString& prefix);

// The files below `folder` (symbolic links included) by their relative paths, sorted.
QStringList filesBelow(const QString& folder);
// The same, each with its bytes.
QMap<QString, QByteArray> contentsBelow(const QString& folder);

// The environment of a Palvo started by a test: the test's own home folders below `home`.
QProcessEnvironment palvoEnvironment(const QString& home);

// Waits for `done`, bounded, so that a fault fails the test rather than hanging it.
bool waitFor(const std::function<bool()>& done);
// The same while `process` runs: the wait ends early when the process ends.
bool waitWhileRunning(QProcess& process, const std::function<bool()>& done);

// The process ids of the processes running `program`.
QList<qint64> processesRunning(const QString& program);

// The program an entry's Exec line starts, read from the entry file at `path`.
QString programOfEntry(const QString& path);

// desktop-file-validate's complaints about the entry at `path`; empty when it has none.
QString desktopEntryComplaints(const QString& path);

} // namespace palvo::test
