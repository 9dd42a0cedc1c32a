#pragma once

#include "foundation/PropertyList.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "watchdog/shared/SystemDockVisibilityState.h"

#include <QDir>
#include <QString>

// The domains, keys and values that the tests of the system Dock's hiding share: the
// application hides the Dock and saves the user's values, the watchdog puts them back.
namespace palvo::test::systemdock {

inline const QString kDock = QStringLiteral("com.apple.dock");
inline const QString kApp = QStringLiteral("verinalt.Palvo");
inline const QString kSnapshot = QStringLiteral("palvo.systemDockVisibilitySnapshot");
inline const QString kSession = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");

// The user's own values, as the application saved them before hiding the Dock.
inline const SystemDockSnapshot kUserSnapshot {
    { "orientation", "left" },
    { "autohide", false },
    { "autohide-delay", kSystemDockNullMarker },
    { "autohide-time-modifier", 1.0 },
    { "no-bouncing", kSystemDockNullMarker },
    { "launchanim", true },
};

// The Dock's domain while hidden: the hiding values over the user's, and keys Palvo does
// not manage.
inline const PlistValue::Dictionary kHiddenDock {
    { "orientation", "left" },
    { "autohide", true },
    { "autohide-delay", 1000.0 },
    { "autohide-time-modifier", 0.0 },
    { "no-bouncing", true },
    { "launchanim", false },
    { "tilesize", 48 },
};

// What the watchdog leaves in the Dock's domain after restoring `kUserSnapshot`.
inline const PlistValue::Dictionary kRestoredDock {
    { "orientation", "left" },
    { "autohide", false },
    { "autohide-time-modifier", 1.0 },
    { "launchanim", true },
    { "tilesize", 48 },
};

// An empty file standing in for the watchdog program (the tests record its launches
// instead of running it); its path.
inline QString standInWatchdogProgram()
{
    return writeFile(QDir(temporaryFolder()).filePath(QStringLiteral("bin/PalvoDockWatchdog")), QByteArray());
}

// Palvo's own domain while the Dock is hidden: the saved snapshot and a setting of its own.
inline PlistValue::Dictionary applicationDomain()
{
    return { { kSnapshot, PlistValue(kUserSnapshot) }, { "palvo.iconSize", 64 } };
}

} // namespace palvo::test::systemdock
