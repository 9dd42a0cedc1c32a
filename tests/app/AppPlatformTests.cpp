/*
 * Checks which implementations the platform set-up chooses and what the Linux usage reporter
 * leaves on disk. The platform tests install a demo or a real session and then ask Platform for
 * the concrete type behind an interface. The reporter tests send logs around start and close and
 * read the file back as one JSON object for each line. Environment and files are kept inside the
 * test's temporary folder where a test could otherwise touch the user's own.
 */
#include "app/AppDelegate.h"
#include "app/DesktopPlatform.h"
#include "foundation/Paths.h"
#include "platform/Alerts.h"
#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemDockControl.h"
#include "platform/Workspace.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/LinuxUsageReporter.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimDesktop.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

TEST(DesktopPlatform, TheLinuxImplementationsWinOverTheSimulatedDesktop)
{
    auto desktop = installDesktopPlatform();
    ASSERT_TRUE(desktop);
    // Casting a pointer gives null for another type, so a simulated implementation left in place
    // fails the check instead of throwing.
    EXPECT_TRUE(dynamic_cast<LinuxProcessLauncher*>(&Platform::get<ProcessLauncher>()));
    EXPECT_TRUE(dynamic_cast<LinuxSystemDockControl*>(&Platform::get<SystemDockControl>()));
    EXPECT_TRUE(dynamic_cast<LinuxUsageReporter*>(&Platform::get<UsageReporter>()));
    // The rest is the demo desktop's.
    EXPECT_TRUE(Platform::find<Workspace>());
    EXPECT_TRUE(Platform::find<Alerts>());
    EXPECT_TRUE(desktop->pidOf("com.apple.finder"));
}

// Points the XDG config folder at the test's folder while it lives.
class ConfigHomeInTestFolder {
public:
    // The value and the flag are both read before the body overwrites the variable. The flag is
    // needed because qgetenv returns an empty array for an unset variable as well as for an empty
    // one.
    ConfigHomeInTestFolder()
        : previous_(qgetenv("XDG_CONFIG_HOME"))
        , hadPrevious_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QDir(test::temporaryFolder()).filePath(QStringLiteral("config")).toLocal8Bit());
    }
    // Also runs when an ASSERT leaves the test early, so the tests after it see the earlier
    // environment. A variable that was unset is removed again, not left empty.
    ~ConfigHomeInTestFolder()
    {
        if (hadPrevious_)
            qputenv("XDG_CONFIG_HOME", previous_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
};

TEST(DesktopPlatform, ADemoRunNeverRegistersTheRealAutostartEntry)
{
    // Declared first, so the variable already points at the test's folder when the platform is
    // installed and the entry's path is worked out.
    ConfigHomeInTestFolder configHome;
    auto desktop = installDesktopPlatform();
    const QString entry = QDir(XdgAutostartLoginItem::defaultAutostartFolder()).filePath(QStringLiteral("palvo.desktop"));

    LoginItem& item = Platform::get<LoginItem>();
    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    // The status has to change even though no file appears, so the demo session behaves like a
    // working login item.
    EXPECT_EQ(item.status(), LoginItemStatus::enabled) << "the simulated session remembers its login item";
    EXPECT_FALSE(QFile::exists(entry)) << "nothing reaches the user's autostart folder";
    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST(DesktopPlatform, ARealSessionRegistersTheAutostartEntry)
{
    installSessionFacilities(DesktopKind::real);
    // Only the type of the installed item is checked; registerItem is not called here.
    EXPECT_TRUE(dynamic_cast<XdgAutostartLoginItem*>(&Platform::get<LoginItem>()));
}

// Builds a log that the session filter lets through by default. Passing another scope makes one
// that it drops. The attributes are a list of pairs, so their order is kept.
StructuredLog sessionLog(const QString& message, const QString& scope = QStringLiteral("session"))
{
    StructuredLog log;
    log.level = LogLevel::Info;
    log.message = message;
    log.attributes = { { "scope", scope }, { "session.id", QStringLiteral("abc") }, { "permissions.required_granted", true },
        { "permissions.missing_count", qint64(2) } };
    return log;
}

// A file that cannot be opened gives an empty list. The newline at the end leaves an empty last
// piece, which is skipped. A line that is not valid JSON still adds an empty object, so it counts
// towards the size.
QList<QJsonObject> lines(const QString& path)
{
    QFile file(path);
    QList<QJsonObject> objects;
    if (!file.open(QIODevice::ReadOnly))
        return objects;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            objects.append(QJsonDocument::fromJson(line).object());
    return objects;
}

// Five logs are sent and two are kept. One comes before start, one after close, and one between
// them has a scope the filter refuses.
TEST(LinuxUsageReporter, WritesTheKeptLogsBetweenStartAndCloseAsJsonLines)
{
    LinuxUsageReporter reporter;
    EXPECT_EQ(reporter.filePath(), QDir(paths::cachesDirectory()).filePath("UsageLog.jsonl"));
    reporter.send(sessionLog("before start"));
    EXPECT_FALSE(QFile::exists(reporter.filePath())) << "nothing before the client starts";

    // These options bring the session filter with them, which is what drops the data-integrity log
    // below.
    UsageReportingOptions options = AppDelegate::usageReportingOptions();
    // The endpoint holds a text that is easy to search for, so the check further down can show
    // that it does not reach the file.
    options.endpoint = QStringLiteral("https://secret-key@ingest.example/42");
    reporter.start(options);
    reporter.send(sessionLog("Palvo session started"));
    reporter.send(sessionLog("Duplicate key collision", "data-integrity"));
    reporter.send(sessionLog("Palvo session ended"));
    reporter.close();
    reporter.send(sessionLog("after close"));

    const auto written = lines(reporter.filePath());
    // Asserted, because the lines below index the list and would read past its end if a log were
    // missing.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0]["message"].toString(), "Palvo session started");
    EXPECT_EQ(written[1]["message"].toString(), "Palvo session ended");
    EXPECT_EQ(written[0]["level"].toString(), "info");
    EXPECT_EQ(written[0]["time"].toString(), "2026-01-15T12:00:00.000Z");
    const QJsonObject attributes = written[0]["attributes"].toObject();
    EXPECT_EQ(attributes["scope"].toString(), "session");
    EXPECT_EQ(attributes["permissions.required_granted"].toBool(false), true);
    EXPECT_EQ(attributes["permissions.missing_count"].toInteger(), 2);

    // Read again as raw bytes, because a parsed QJsonObject sorts its keys and would hide the
    // order in which they were written.
    QFile file(reporter.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("secret-key")) << "the endpoint carries the project's key";
    EXPECT_LT(text.indexOf("\"scope\""), text.indexOf("\"session.id\"")) << "attributes in the order given";
}

TEST(LinuxUsageReporter, AppendsAcrossRuns)
{
    // The test does not create the nested folder, so the reporter has to do it before it can
    // write.
    const QString path = QDir(test::temporaryFolder()).filePath("nested/UsageLog.jsonl");
    for (int run = 0; run < 2; ++run) {
        // Every pass makes a new reporter on the same path. If opening the file emptied it, one
        // line would be left instead of two.
        LinuxUsageReporter reporter(path);
        reporter.start(AppDelegate::usageReportingOptions());
        reporter.send(sessionLog("Palvo session started"));
        reporter.close();
    }
    EXPECT_EQ(lines(path).size(), 2);
}

} // namespace
