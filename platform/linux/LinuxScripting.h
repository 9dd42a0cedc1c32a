#pragma once

#include "platform/Scripting.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace palvo {

// Scripts on the Linux desktop, which has no scripting system of the kind the dock's
// scripts are written for. The Finder commands Palvo writes become the desktop's own
// operations: the file manager shows an item or a folder (through its
// org.freedesktop.FileManager1 interface; where that is missing or does not answer in
// time, the default application for folders opens the folder, for an item the folder
// that holds it), the freedesktop Trash opens as the file manager shows it
// ("trash:///", where it offers to restore items) and is emptied. Every other script
// fails with "not available on this desktop".
class LinuxScripting final : public Scripting {
public:
    // How the desktop shows things. Each answers on the main thread whether it worked.
    struct Desktop {
        // Shows items selected in a file manager window (URIs of files or folders); false
        // when no file manager answered within the time given.
        std::function<void(const QStringList& uris, double timeoutSeconds, std::function<void(bool)> done)> showItems;
        // Opens folders (URIs, "trash:///" included) in a file manager window.
        std::function<void(const QStringList& uris, double timeoutSeconds, std::function<void(bool)> done)> showFolders;
        // Starts the desktop's default file manager (the default application of folders)
        // with the URIs; false when there is none or it cannot be started.
        std::function<bool(const QStringList& uris)> launchFileManager;
    };

    // How long the file manager's service may take to answer before the default
    // application for folders opens the folder instead. A service that is missing
    // answers at once; one that cannot start (a session whose activation never
    // completes) would otherwise keep the user waiting for the bus's own limit.
    static constexpr double fileManagerAnswerSeconds = 2.0;

    // The session's file manager over D-Bus, falling back to the default handler.
    LinuxScripting();
    explicit LinuxScripting(Desktop desktop);

    void run(const QString& source, double timeoutSeconds, std::function<void(ScriptRun)> completion) override;

    static QString notAvailableMessage() { return QStringLiteral("Scripts of this kind are not available on this desktop."); }

    // Removes everything in the freedesktop Trash of the data home ("files", "info" and
    // the size cache). Returns an error text, or an empty text when it succeeded.
    static QString emptyTrashFolder(const QString& trashDirectory);

private:
    Desktop desktop_;
};

} // namespace palvo
