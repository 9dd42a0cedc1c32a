#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace palvo {

// The Palvo program that the session's own entries start (the login item, the handler of
// "palvo:" URLs), chosen so that they keep working when a build folder goes away.
struct SessionProgram {
    QString path;          // this process's program
    bool installed = true; // false while it runs from a build folder

    // This process's program: installed unless a CMake build folder holds it.
    static SessionProgram current();

    // The program an entry should start, given the one it starts now (empty: none, or
    // one that cannot be found). An installed Palvo claims the entry; one run from a
    // build folder leaves an entry whose program still exists (an installed copy, as a
    // rule) and takes over one whose program is gone.
    QString programFor(const QString& entryProgram) const;
};

// The build folder that holds `program` (<build>/bin/Palvo beside <build>/CMakeCache.txt),
// or an empty text.
QString buildFolderOfProgram(const QString& program);

// Whether `program` is a file that can be run.
bool isRunnableProgram(const QString& program);

// The Exec value of a desktop entry that starts `program`, followed by `fieldCode`
// ("%u") when one is given: the path quoted when it holds a reserved character, a
// literal "%" doubled so it is never taken for a field code, and the string escapes of
// desktop entries applied.
QString desktopEntryExecValue(const QString& program, const QString& fieldCode = {});

// The program an Exec value (as it stands in the file) starts: its first argument with
// the escapes and quotes undone; a bare name is looked up in PATH. Empty when there is
// none or a bare name is not found.
QString programOfDesktopEntryExec(const QString& value);

// The value of `key` in the main group ("[Desktop Entry]") of a desktop entry, as it
// stands in the file; none when the key is absent.
std::optional<QString> desktopEntryValue(const QByteArray& text, const QByteArray& key);

} // namespace palvo
