#pragma once

#include "foundation/UserDefaults.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadScan.h"
#include "tests/launchpad/LaunchpadTestSupport.h"
#include "tests/support/TestWorld.h"

namespace palvo::test {

// Gives the overlay service the arrangement `layoutText` (see `layoutFrom`) over the
// applications `apps` (bundle identifier → name), as a scan would.
inline void giveLaunchpadEntries(const char* layoutText, const QList<std::pair<QString, QString>>& apps)
{
    UserDefaults::standard().set(LaunchpadLayoutService::storageKey, PlistValue(layoutFrom(QString::fromUtf8(layoutText)).encode()));
    LaunchpadScan scan;
    for (const auto& [id, name] : apps) {
        AppTile tile { id, name, std::nullopt };
        scan.appsByBundleID.insert(id, tile);
        scan.topLevelApps.append(tile);
    }
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    runUntilIdle();
    overlay.applyScan(scan);
    runUntilIdle();
}

// `count` applications "app.N" named "Application N" (N from 1, zero-padded to 3), in order.
inline QList<std::pair<QString, QString>> numberedApps(int count)
{
    QList<std::pair<QString, QString>> apps;
    for (int i = 1; i <= count; ++i)
        apps.append({ QStringLiteral("app.%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Application %1").arg(i, 3, 10, QLatin1Char('0')) });
    return apps;
}

inline QString layoutOf(const QList<std::pair<QString, QString>>& apps)
{
    QStringList ids;
    for (const auto& app : apps)
        ids.append(app.first);
    return ids.join(QLatin1Char(' '));
}

} // namespace palvo::test
