/*
 * Runs application tests against a simulated desktop, with recording doubles for the login item,
 * process launcher and usage reporter. A test may call storeSettings first, then calls
 * installWorld, which seeds the system Dock's domain, installs the desktop and only then the
 * doubles. Afterwards the test acts on the program and compares what reached storage with userDock
 * or hiddenUserDock, or reads the records the doubles kept. The fixture and the reporter hold the
 * same timeline, so a test can check the order of events and not just that they happened.
 */
#pragma once

#include "app/AppDelegate.h"
#include "app/services/SystemDockVisibilityService.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/UsageReporting.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/app_services/PlistPrinting.h"
#include "tests/app_services/SystemDockTestValues.h"
#include "tests/support/RecordingLoginItem.h"
#include "tests/support/RecordingProcessLauncher.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace palvo::test {

// These names take their values from systemdock, so a change there reaches this fixture as well.
inline const QString& kDockDomain = systemdock::kDock;
inline const QString& kAppDomain = systemdock::kApp;
inline const QString& kSnapshotKey = systemdock::kSnapshot;
inline const QString kOnboardingKey = QStringLiteral("palvo.initialOnboardingCompleted");

// One ordered record of what the platform was asked, shared by the doubles below.
using Timeline = std::shared_ptr<QStringList>;

// A reporting client that keeps what it was given.
class RecordingReporter final : public UsageReporter {
public:
    explicit RecordingReporter(Timeline timeline) : timeline_(std::move(timeline)) {}
    void start(const UsageReportingOptions& given) override
    {
        // Stays empty until start is called, so a test can tell "never started" from "started with
        // default options". A second start replaces the first one's options.
        options = given;
        timeline_->append(QStringLiteral("start reporting"));
    }
    void send(const StructuredLog& log) override
    {
        // The whole log is kept here for checks on its fields, while the timeline gets only the
        // message, enough to place it among the other events.
        logs.append(log);
        timeline_->append(QStringLiteral("log ") + log.message);
    }
    void close() override { timeline_->append(QStringLiteral("close reporting")); }

    std::optional<UsageReportingOptions> options;
    QList<StructuredLog> logs;

private:
    Timeline timeline_;
};

// The user's own system Dock before Palvo starts.
inline const PlistValue::Dictionary& userDock()
{
    // Built on the first call and shared from then on, so callers that need a variation must
    // change a copy, as hiddenUserDock does.
    static const PlistValue::Dictionary values {
        { QStringLiteral("orientation"), PlistValue(QStringLiteral("left")) },
        { QStringLiteral("autohide"), PlistValue(false) },
        { QStringLiteral("tilesize"), PlistValue(qint64(48)) },
    };
    return values;
}

// A simulated desktop, the recording login item, process launcher and reporting client,
// and a stand-in watchdog program. Settings go into storage before anything reads them.
class AppWorld : public ::testing::Test {
protected:
    static SimDesktopBuilder allGranted()
    {
        SimDesktopBuilder builder;
        for (Permission permission : { Permission::userFolders, Permission::finderAutomation, Permission::accessibility,
                 Permission::systemEventsAutomation, Permission::screenCapture, Permission::location })
            builder.permission(permission, PermissionStatus::granted);
        return builder;
    }

    void storeSettings(const PlistValue::Dictionary& values) { defaultsStorage().setDomain(kAppDomain, values); }

    void installWorld(SimDesktopBuilder builder = allGranted())
    {
        defaultsStorage().setDomain(kDockDomain, userDock());
        desktop = builder.install();
        // Drops what was recorded while the desktop was being set up, so a test sees only the
        // requests its own actions cause.
        desktop->clearRequests();
        Platform::install<LoginItem>(loginItem);
        Platform::install<ProcessLauncher>(launcher);
        Platform::install<UsageReporter>(reporter);
        // Comes last because shared() may create the service, which must then find the seeded Dock
        // values and the doubles in place.
        SystemDockVisibilityService::shared().setWatchdogProgramPath(systemdock::standInWatchdogProgram());
    }

    static PlistValue::Dictionary storedDock() { return defaultsStorage().stored(kDockDomain); }
    // Reads storage itself: a value just set through UserDefaults may already show in setting()
    // and still be absent here.
    static PlistValue::Dictionary storedApp() { return defaultsStorage().stored(kAppDomain); }
    // A value of the application's domain as the program sees it (written to storage
    // on a later turn of the loop).
    static PlistValue setting(const QString& key) { return UserDefaults::standard().object(key); }
    static bool snapshotStored() { return storedApp().count(kSnapshotKey) > 0; }
    static bool stateFileExists()
    {
        return QFile::exists(QDir(paths::applicationSupportDirectory()).filePath(QStringLiteral("SystemDockVisibilityState.plist")));
    }
    static PlistValue::Dictionary hiddenUserDock(const QString& orientation = QStringLiteral("left"))
    {
        // Layers three sources, later ones winning: the user's values, the hidden values, then the
        // orientation. Setting the orientation last makes the argument hold whatever the hidden
        // values contain.
        PlistValue::Dictionary values = userDock();
        for (const auto& [key, value] : SystemDockVisibilityService::hiddenDockValues())
            values[key] = value;
        values[QStringLiteral("orientation")] = PlistValue(orientation);
        return values;
    }

    // Must stay declared above reporter: members are initialised in declaration order, and
    // reporter copies this pointer in its initialiser.
    Timeline timeline = std::make_shared<QStringList>();
    // Null until installWorld has run.
    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>();
    std::shared_ptr<RecordingProcessLauncher> launcher = std::make_shared<RecordingProcessLauncher>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>(timeline);
};

} // namespace palvo::test
