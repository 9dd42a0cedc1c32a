// GIO first: its headers use names that Qt's keywords would otherwise replace.
#include <gio/gio.h>

#include "platform/linux/LinuxScripting.h"

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "platform/ScriptForms.h"
#include "platform/linux/ChildOutput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace palvo {

namespace {

// Success and failure both set the first field to true, so a failure is told only by the filled
// error info, whose number may be missing.
ScriptRun succeeded(QString result = {}) { return ScriptRun { true, std::nullopt, std::move(result) }; }
ScriptRun failed(std::optional<std::int64_t> number, const QString& message) { return ScriptRun { true, ScriptErrorInfo { number, message }, {} }; }

// The file-not-found error number of the scripting system.
constexpr std::int64_t kFileNotFound = -43;

// Calls one FileManager1 method without blocking. `done` gets false when the bus is not connected
// or the call ends in an error, a timeout included.
void callFileManager(const QString& method, const QStringList& uris, double timeoutSeconds, std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        postToMain([done] { done(false); });
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    message << uris << QString();
    // D-Bus timeouts are whole milliseconds, so 2.0 s becomes 2000. The watcher has no parent, so
    // the handler below has to release it, and does so with deleteLater() because the watcher is
    // still emitting its signal.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, static_cast<int>(timeoutSeconds * 1000)));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher* call) {
        const bool ok = !call->isError();
        call->deleteLater();
        done(ok);
    });
}

bool launchDefaultFileManager(const QStringList& uris)
{
    GAppInfo* manager = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (!manager)
        return false;
    // The GList holds bare pointers into these byte arrays, so `keep` must outlive the launch.
    // When `keep` grows, the array objects move but their heap buffers stay, and the pointers with
    // them.
    QList<QByteArray> keep;
    GList* list = nullptr;
    for (const QString& uri : uris) {
        keep.append(uri.toUtf8());
        list = g_list_append(list, keep.last().data());
    }
    GError* error = nullptr;
    // GIO expands the entry's field codes and starts the program itself, never through a shell.
    const gboolean launched = ChildOutput::launch(manager, list, nullptr, &error);
    g_list_free(list);
    g_clear_error(&error);
    g_object_unref(manager);
    return launched;
}

LinuxScripting::Desktop sessionDesktop()
{
    LinuxScripting::Desktop desktop;
    desktop.showItems = [](const QStringList& uris, double timeout, std::function<void(bool)> done) {
        callFileManager(QStringLiteral("ShowItems"), uris, timeout, std::move(done));
    };
    desktop.showFolders = [](const QStringList& uris, double timeout, std::function<void(bool)> done) {
        callFileManager(QStringLiteral("ShowFolders"), uris, timeout, std::move(done));
    };
    desktop.launchFileManager = launchDefaultFileManager;
    return desktop;
}

} // namespace

LinuxScripting::LinuxScripting()
    : LinuxScripting(sessionDesktop())
{
}

LinuxScripting::LinuxScripting(Desktop desktop)
    : desktop_(std::move(desktop))
{
}

// Goes on after a failure, so one stubborn item does not keep the rest; a missing folder counts as
// empty. Failures `a` and `b` end up in one message as “a, b”.
QString LinuxScripting::emptyTrashFolder(const QString& trashDirectory)
{
    QStringList failures;
    for (const char* part : { "files", "info" }) {
        QDir folder(QDir(trashDirectory).filePath(QString::fromLatin1(part)));
        if (!folder.exists())
            continue;
        const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            // isDir() follows links, so a link to a folder needs the second test: it is removed as
            // a file, while the recursive branch would delete the contents of the folder it points
            // to.
            const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
            if (!removed)
                failures.append(entry.fileName());
        }
    }
    QFile::remove(QDir(trashDirectory).filePath(QStringLiteral("directorysizes")));
    if (failures.isEmpty())
        return {};
    return QStringLiteral("Some items in the Trash couldn’t be deleted: %1.").arg(failures.join(QStringLiteral(", ")));
}

// Matches the source against the known Finder forms and carries out the one found. The completion
// may come after the return, since the file manager calls and the emptying are asynchronous.
void LinuxScripting::run(const QString& source, double timeoutSeconds, std::function<void(ScriptRun)> completion)
{
    const auto answer = [completion](ScriptRun outcome) { postToMain([completion, outcome] { completion(outcome); }); };
    const auto form = recogniseFinderScript(source);
    if (!form) {
        answer(failed(std::nullopt, notAvailableMessage()));
        return;
    }
    switch (form->kind) {
    case FinderScriptForm::Kind::countWindows:
        answer(succeeded(QStringLiteral("0")));
        return;
    case FinderScriptForm::Kind::reveal:
    case FinderScriptForm::Kind::openFolder: {
        const QFileInfo item(form->path);
        if (!item.exists()) {
            answer(failed(kFileNotFound, QStringLiteral("The item “%1” couldn’t be found.").arg(form->path)));
            return;
        }
        const QString uri = QUrl::fromLocalFile(item.absoluteFilePath()).toString(QUrl::FullyEncoded);
        // Without a file manager service that answers, the default application for
        // folders opens the folder (for a reveal, the one that holds the item).
        const QString folder = form->kind == FinderScriptForm::Kind::reveal ? item.absolutePath() : item.absoluteFilePath();
        // Captures the launcher, folder and completion instead of `this`, so a late answer does
        // not depend on this object still existing. If the item was shown, the launcher is not
        // called; an unset launcher counts as a failed one.
        auto viaDefault = [launch = desktop_.launchFileManager, folder, completion](bool shown) {
            if (shown || (launch && launch({ QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded) })))
                completion(succeeded());
            else
                completion(failed(std::nullopt, QStringLiteral("No file manager could show “%1”.").arg(folder)));
        };
        // Shortens the wait but never lengthens it: 10 s becomes 2 s, while 0.5 s stays.
        const double answerSeconds = std::min(timeoutSeconds, fileManagerAnswerSeconds);
        if (form->kind == FinderScriptForm::Kind::reveal)
            desktop_.showItems({ uri }, answerSeconds, viaDefault);
        else
            desktop_.showFolders({ uri }, answerSeconds, viaDefault);
        return;
    }
    case FinderScriptForm::Kind::openTrash: {
        // The Trash as the file manager shows it, with the items' original places, never
        // its bare folder: the user's default file manager first, else the session's.
        const QStringList trash { QStringLiteral("trash:///") };
        if (desktop_.launchFileManager && desktop_.launchFileManager(trash)) {
            answer(succeeded());
            return;
        }
        // Gets the whole timeout, because no fallback follows: the default file manager has had
        // its turn above.
        desktop_.showFolders(trash, timeoutSeconds, [completion](bool shown) {
            if (shown)
                completion(succeeded());
            else
                completion(failed(std::nullopt, QStringLiteral("No file manager could show the Trash.")));
        });
        return;
    }
    case FinderScriptForm::Kind::emptyTrash: {
        // absolutePath() drops the last component: `/t/files` gives `/t`, and emptyTrashFolder
        // looks for `files` and `info` below that.
        const QString trash = QFileInfo(paths::trashFilesDirectory()).absolutePath();
        // The path is captured by value and emptyTrashFolder is static, so the queued work needs
        // nothing of this object.
        SerialQueue(QStringLiteral("verinalt.Palvo.EmptyTrash")).async([trash] { return emptyTrashFolder(trash); }, [completion](QString error) {
            completion(error.isEmpty() ? succeeded() : failed(std::nullopt, error));
        });
        return;
    }
    }
}

} // namespace palvo
