/*
 * Hands a draft to the mail program as a child process and reports the outcome once, through the
 * completion. The call returns at once; the answer comes later from the process's signals, none
 * meaning success.
 */
#include "platform/linux/XdgMailComposer.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

namespace palvo {

XdgMailComposer::XdgMailComposer(QString program)
    : program_(std::move(program))
{
}

QStringList XdgMailComposer::arguments(const MailDraft& draft)
{
    QStringList args { QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject, QStringLiteral("--body"), draft.body };
    if (!draft.attachmentPath.isEmpty())
        args << QStringLiteral("--attach") << draft.attachmentPath;
    // "--" ends the options, so a recipient can never be read as one.
    args << QStringLiteral("--") << draft.recipient;
    return args;
}

void XdgMailComposer::compose(const MailDraft& draft, std::function<void(std::optional<QString> error)> completion)
{
    // Owned by the application rather than the composer, so the composer may go while the program
    // still runs.
    auto* process = new QProcess(QCoreApplication::instance());
    // Shared, because each connection below holds its own copy of `finish`.
    auto done = std::make_shared<bool>(false);
    auto finish = [process, done, completion = std::move(completion)](std::optional<QString> error) {
        if (*done)
            return;
        *done = true;
        process->deleteLater();
        if (completion)
            completion(std::move(error));
    };
    // Only a failed start is answered here, since no finished signal follows it; a crash does
    // bring one, with CrashExit, and is answered below.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(QStringLiteral("The mail program could not be started (%1).").arg(process->errorString()));
    });
    QObject::connect(process, &QProcess::finished, process, [finish](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && exitCode == 0)
            finish(std::nullopt);
        else
            finish(QStringLiteral("The mail program could not open the message (xdg-email exited with status %1).").arg(exitCode));
    });
    process->start(program_, arguments(draft));
}

} // namespace palvo
