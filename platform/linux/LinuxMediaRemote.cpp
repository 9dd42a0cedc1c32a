/*
 * Locates the now-playing helper program, runs it as a child process and passes its output to the
 * caller's handlers. The launch description that helperLaunchConfiguration builds is what
 * launchHelper starts, and the channel it returns owns the process from then on. Output arrives in
 * chunks as the pipe delivers them, not line by line.
 */
#include "platform/linux/LinuxMediaRemote.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace palvo {

namespace {

// Commands the helper has not read yet are not queued without limit.
constexpr qint64 maximumPendingCommandBytes = 64 * 1024;

class ProcessChannel final : public NowPlayingHelperChannel {
public:
    explicit ProcessChannel(QProcess* process) : process_(process) {}

    ~ProcessChannel() override
    {
        if (!process_)
            return;
        // The signals are cut first, so that ending the helper here calls neither handler. The two
        // waits below can hold the caller for about a second in all.
        process_->disconnect();
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(500))
                process_->kill();
            process_->waitForFinished(500);
        }
        delete process_.data();
    }

    bool isRunning() const override { return process_ && process_->state() == QProcess::Running; }

    void terminate() override
    {
        if (process_ && process_->state() != QProcess::NotRunning)
            process_->terminate();
    }

    bool writeCommand(const QByteArray& line) override
    {
        // The limit is tested before the new line is added, so one command may take the queue past
        // 65536 bytes. False means that the command was not queued.
        if (!isRunning() || process_->bytesToWrite() > maximumPendingCommandBytes)
            return false;
        return process_->write(line.endsWith('\n') ? line : line + '\n') > 0;
    }

private:
    // Becomes null if the process object is deleted elsewhere, which is why the methods test it.
    QPointer<QProcess> process_;
};

} // namespace

LinuxMediaRemote::LinuxMediaRemote(QString executable) : executable_(std::move(executable)) {}

bool LinuxMediaRemote::sessionBusAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface();
}

std::optional<NowPlayingHelperLaunch> LinuxMediaRemote::helperLaunchConfiguration()
{
    QString executable = executable_;
    if (executable.isEmpty())
        executable = QCoreApplication::applicationDirPath() + QStringLiteral("/palvo-now-playing");
    const QFileInfo info(executable);
    // Without an executable file there is nothing to launch, and the caller gets an empty
    // optional.
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    return NowPlayingHelperLaunch { info.absoluteFilePath(), { QStringLiteral("stream") } };
}

std::unique_ptr<NowPlayingHelperChannel> LinuxMediaRemote::launchHelper(const NowPlayingHelperLaunch& launch, Handlers handlers, QString* error)
{
    auto* process = new QProcess;
    process->setProgram(launch.executable);
    process->setArguments(launch.arguments);
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, output = handlers.output] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (!bytes.isEmpty() && output)
            output(bytes);
    });
    QObject::connect(process, &QProcess::finished, process, [process, output = handlers.output, terminated = handlers.terminated] {
        // What the helper wrote just before it ended comes first.
        const QByteArray rest = process->readAllStandardOutput();
        if (!rest.isEmpty() && output)
            output(rest);
        if (terminated)
            terminated();
    });
    process->start(QIODevice::ReadWrite);
    // Blocks for up to five seconds. On failure the handlers are disconnected before the process
    // is deleted, so the caller learns of it only through the null result and the error text.
    if (!process->waitForStarted(5000)) {
        if (error)
            *error = process->errorString();
        process->disconnect();
        delete process;
        return nullptr;
    }
    return std::make_unique<ProcessChannel>(process);
}

} // namespace palvo
