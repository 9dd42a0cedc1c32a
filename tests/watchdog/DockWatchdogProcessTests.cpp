// PalvoDockWatchdog as the application starts it: a process of its own, watching a real
// owner process and sharing the preference files and the state file on disk.

#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "tests/app_services/PlistPrinting.h"
#include "tests/app_services/SystemDockTestValues.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "watchdog/shared/SystemDockVisibilityState.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace palvo;
using namespace palvo::test::systemdock;

namespace {

// The watchdog looks every half second; this leaves room for a loaded machine.
constexpr int kDeadlineMs = 4000;

// Counts the times a file is opened from now on (each look of the watchdog opens the
// state file), so a test can wait for looks instead of for time.
class FileOpenings {
public:
    explicit FileOpenings(const QString& path)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~FileOpenings()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    // Waits until the file was opened `count` times in all, or the deadline passed;
    // whether it was.
    bool waitFor(int count, int deadlineMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (openings_ < count && fd_ >= 0) {
            const qint64 left = deadlineMs - elapsed.elapsed();
            if (left <= 0)
                break;
            pollfd descriptor { fd_, POLLIN, 0 };
            if (::poll(&descriptor, 1, int(left)) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->mask & IN_OPEN)
                    ++openings_;
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return openings_ >= count;
    }

private:
    int fd_;
    int openings_ = 0;
};

class DockWatchdogProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's folders are <root>/config, <root>/data and <root>/cache; the watchdog
        // finds the same ones through the desktop's variables.
        root = test::temporaryFolder();
        ASSERT_EQ(paths::preferencesDirectory(), QDir(root).filePath("config/palvo/preferences"));
        storage = std::make_shared<FileDefaultsStorage>(paths::preferencesDirectory());
        storage->save(kDock, kHiddenDock);
        storage->save(kApp, applicationDomain());
        statePath = QDir(paths::applicationSupportDirectory()).filePath(QString::fromLatin1(kSystemDockVisibilityStateFileName));

        owner.start(QStringLiteral("sleep"), { QStringLiteral("30") });
        ASSERT_TRUE(owner.waitForStarted()) << owner.errorString().toStdString();
    }

    void TearDown() override
    {
        for (QProcess* process : { &watchdog, &owner }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString ownerPID() const { return QString::number(owner.processId()); }

    void writeState(bool active, qint64 ownerPID, const QString& sessionID)
    {
        ASSERT_TRUE(writeSystemDockVisibilityState(statePath, encodeSystemDockVisibilityState(active, ownerPID, sessionID, kUserSnapshot)));
    }

    // Ends the owner and reaps it, as the system does when the application dies.
    void killOwner()
    {
        owner.kill();
        ASSERT_TRUE(owner.waitForFinished());
    }

    void startWatchdog(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(root).filePath("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(root).filePath("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(root).filePath("cache"));
        watchdog.setProcessEnvironment(environment);
        watchdog.start(QStringLiteral(PALVO_WATCHDOG_PROGRAM), arguments);
        ASSERT_TRUE(watchdog.waitForStarted()) << watchdog.errorString().toStdString();
    }
    QStringList watchdogArguments(const QString& sessionID = kSession) const { return { statePath, ownerPID(), sessionID, kApp }; }

    // Waits for the watchdog to end within the deadline; its exit status, or -1.
    int watchdogExitStatus()
    {
        if (!watchdog.waitForFinished(kDeadlineMs) || watchdog.exitStatus() != QProcess::NormalExit)
            return -1;
        return watchdog.exitCode();
    }

    // Every file under the root with its contents.
    std::map<QString, QByteArray> files() const
    {
        std::map<QString, QByteArray> result;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            result.emplace(path, test::readFile(path));
        }
        return result;
    }

    PlistValue domain(const QString& name) const { return PlistValue(FileDefaultsStorage(paths::preferencesDirectory()).load(name)); }

    QString root;
    QString statePath;
    std::shared_ptr<FileDefaultsStorage> storage;
    QProcess owner;
    QProcess watchdog;
};

} // namespace

TEST_F(DockWatchdogProcess, PutsTheUsersDockBackWhenTheOwnerDies)
{
    writeState(true, owner.processId(), kSession);
    FileOpenings looks(statePath);
    startWatchdog(watchdogArguments());
    ASSERT_TRUE(looks.waitFor(2, kDeadlineMs)) << "a second look: still watching while the owner runs";

    killOwner();

    EXPECT_EQ(watchdogExitStatus(), 0);
    EXPECT_EQ(domain(kDock), PlistValue(kRestoredDock));
    EXPECT_EQ(domain(kApp), PlistValue(PlistValue::Dictionary { { "palvo.iconSize", 64 } }));
    EXPECT_FALSE(QFile::exists(statePath));
    EXPECT_EQ(watchdog.readAllStandardOutput(), QByteArray()) << "the watchdog reports nothing";
    EXPECT_EQ(watchdog.readAllStandardError(), QByteArray());
}

// The Dock's domain as something else put it: a pipe (whose open waits for a writer
// forever) or a link to a device that never ends (which fills the memory), for the domain
// or its lock. The watchdog neither hangs nor grows: it keeps what is there aside, writes
// the user's values and ends as always.
TEST_F(DockWatchdogProcess, ADockDomainThatIsNoFileNeitherHoldsNorFillsTheWatchdog)
{
    const QString dockFile = storage->pathFor(kDock);
    const struct {
        const char* what;
        QString path;
        bool makePipe; // else a link to a device that never ends
        PlistValue::Dictionary restored;
    } cases[] = {
        { "the domain is a pipe", dockFile, true, { { "orientation", "left" }, { "autohide", false }, { "autohide-time-modifier", 1.0 }, { "launchanim", true } } },
        { "the domain links to a device", dockFile, false,
            { { "orientation", "left" }, { "autohide", false }, { "autohide-time-modifier", 1.0 }, { "launchanim", true } } },
        { "its lock is a pipe", dockFile + ".lock", true, kRestoredDock },
        { "its lock links to a device", dockFile + ".lock", false, kRestoredDock },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storage->save(kDock, kHiddenDock);
        storage->save(kApp, applicationDomain());
        QFile::remove(c.path);
        if (c.makePipe)
            test::makeNamedPipe(c.path);
        else
            ASSERT_TRUE(QFile::link(test::endlessDevice(QDir(root).filePath("devices")), c.path));
        if (owner.state() == QProcess::NotRunning) {
            owner.start(QStringLiteral("sleep"), { QStringLiteral("30") });
            ASSERT_TRUE(owner.waitForStarted());
        }
        writeState(true, owner.processId(), kSession);
        startWatchdog(watchdogArguments());
        killOwner();

        EXPECT_EQ(watchdogExitStatus(), 0) << watchdog.readAllStandardError().toStdString();
        QFile::remove(dockFile + ".lock");
        EXPECT_EQ(domain(kDock), PlistValue(c.restored));
        EXPECT_EQ(domain(kApp), PlistValue(PlistValue::Dictionary { { "palvo.iconSize", 64 } }));
        EXPECT_FALSE(QFile::exists(statePath));
        for (const QString& aside : QDir(paths::preferencesDirectory()).entryList({ "*.unreadable-*" }, QDir::AllEntries | QDir::System))
            QFile::remove(QDir(paths::preferencesDirectory()).filePath(aside));
    }
}

TEST_F(DockWatchdogProcess, AStateThatDoesNotNameTheDeadOwnerAndItsRunIsLeftAlone)
{
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const qint64 pid = owner.processId();
    const Case cases[] = {
        { "another run", [this, pid] { writeState(true, pid, "0a4e28ba-2fa1-11d2-883f-0016d3cca427"); } },
        { "another owner", [this, pid] { writeState(true, pid + 1, kSession); } },
        { "owner beyond 32 bits", [this, pid] { writeState(true, pid + (qint64(1) << 32), kSession); } },
        { "inactive", [this, pid] { writeState(false, pid, kSession); } },
        { "no snapshot", [this, pid] {
             const PlistValue::Dictionary root { { "active", true }, { "ownerPID", pid }, { "sessionID", kSession } };
             ASSERT_TRUE(writeSystemDockVisibilityState(statePath, plist::toXml(PlistValue(root))));
         } },
        { "no state file", [] {} },
        { "a state file the reader cannot take", [this] {
             // A string holding U+0000 used to abort the watchdog inside the property-list library.
             ASSERT_TRUE(writeSystemDockVisibilityState(statePath, QByteArray::fromHex(
                 "3c706c6973743e3c737472696e673e003c2f737472696e673e3c2f706c6973743e")));
         } },
    };
    const QStringList arguments = watchdogArguments();
    killOwner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath);
        c.write();
        const auto before = files();

        startWatchdog(arguments);

        EXPECT_EQ(watchdogExitStatus(), 0);
        EXPECT_EQ(files(), before);
    }
}

TEST_F(DockWatchdogProcess, ALiveOwnerKeepsItWatchingUntilTheApplicationRemovesTheStateFile)
{
    writeState(true, owner.processId(), kSession);
    const auto before = files();
    FileOpenings looks(statePath);
    startWatchdog(watchdogArguments());

    EXPECT_TRUE(looks.waitFor(3, 2 * kDeadlineMs)) << "a third look: still watching after two";
    EXPECT_EQ(files(), before);

    // The application's own restore removes the state file, which ends the watchdog.
    ASSERT_TRUE(QFile::remove(statePath));
    EXPECT_EQ(watchdogExitStatus(), 0);
    auto expected = before;
    expected.erase(statePath);
    EXPECT_EQ(files(), expected);
}

TEST_F(DockWatchdogProcess, FewerThanFourArgumentsExit64TouchingNothing)
{
    writeState(true, owner.processId(), kSession);
    killOwner();
    const auto before = files();
    const QStringList all = watchdogArguments();
    for (qsizetype count = 0; count < 4; ++count) {
        SCOPED_TRACE(count);
        startWatchdog(all.mid(0, count));
        EXPECT_EQ(watchdogExitStatus(), 64);
        EXPECT_EQ(files(), before);
    }
}
