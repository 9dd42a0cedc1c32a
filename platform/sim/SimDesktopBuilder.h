#pragma once

#include "platform/sim/SimDesktop.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace palvo {

// A folder item of the system Dock ("persistent-others").
struct SimDockFolder {
    QString path;
    QString label;
    int showas = 1;   // 1 fan, 2 grid, 3 list, 0 automatic
    int displayas = 0; // 0 stack, 1 folder
};

// Builds a simulated desktop in a few lines:
//
//   auto desktop = SimDesktopBuilder()
//       .app("com.apple.Safari", "Safari").frontmost()
//           .window("Start Page", {0, 25, 1440, 875})
//           .window(SimWindowSetup::titled("Downloads").setMinimized())
//       .app("com.apple.mail", "Mail").hidden()
//       .installedApp("com.apple.Notes", "Notes")
//       .screenCapture(PermissionStatus::denied)
//       .install();            // builds and installs every platform interface
//
// Calls after `app` or `installedApp` refer to that application. Without other
// calls the world has one 1440 x 900 screen (visible frame below a 25-point menu bar),
// one Space, Palvo's own process (bundle "verinalt.Palvo", accessory), the system Dock
// (bundle "com.apple.dock", accessory, one window on layer 20) and Accessibility and
// screen capture granted (the other permissions not determined). Running applications
// get launch dates one minute apart, in the order they are declared, the first an hour
// before the run loop's wall clock. The first running regular application that is not
// hidden is frontmost unless `frontmost()` says otherwise. Windows are stacked in
// declaration order (the frontmost application's in front, minimized ones at the back).
class SimDesktopBuilder {
public:
    SimDesktopBuilder();

    // Screens: the first call replaces the default screen, later calls add screens.
    // Frames are in the screen space (origin at the bottom left of the first screen).
    SimDesktopBuilder& screen(const Rect& frame, std::optional<Rect> visibleFrame = std::nullopt, double backingScaleFactor = 2.0, const QString& name = {});
    SimDesktopBuilder& spaces(int count);

    // Applications.
    SimDesktopBuilder& app(const QString& bundleIdentifier, const QString& name);
    SimDesktopBuilder& installedApp(const QString& bundleIdentifier, const QString& name);
    SimDesktopBuilder& window(const SimWindowSetup& setup);
    SimDesktopBuilder& window(const QString& title, const Rect& frame = { 120, 80, 900, 640 });
    // A window that a launch of the application opens (default: one window titled with
    // its name, or the windows given with `window`).
    SimDesktopBuilder& launchWindow(const SimWindowSetup& setup);
    SimDesktopBuilder& hidden(bool value = true);
    SimDesktopBuilder& frontmost();
    SimDesktopBuilder& launchedAt(const QDateTime& date);
    SimDesktopBuilder& withoutLaunchDate();
    SimDesktopBuilder& policy(ActivationPolicy policy);
    SimDesktopBuilder& withoutBundleIdentifier();
    SimDesktopBuilder& withoutName();
    SimDesktopBuilder& bundleURL(const QUrl& url);
    SimDesktopBuilder& icon(const SimIcon& icon);
    SimDesktopBuilder& refusesTerminate();
    SimDesktopBuilder& cannotOpenDocuments();
    SimDesktopBuilder& observerFails();
    SimDesktopBuilder& unresponsive();
    SimDesktopBuilder& pid(std::int32_t processIdentifier);
    // One more running instance of the current application, later in the system's list.
    SimDesktopBuilder& anotherInstance();
    // The current application's badge on its system Dock item.
    SimDesktopBuilder& badge(const QString& text);

    // Permissions and the operating system.
    SimDesktopBuilder& permission(Permission permission, PermissionStatus status);
    SimDesktopBuilder& accessibility(PermissionStatus status) { return permission(Permission::accessibility, status); }
    SimDesktopBuilder& screenCapture(PermissionStatus status) { return permission(Permission::screenCapture, status); }
    SimDesktopBuilder& operatingSystem(int majorVersion, int minorVersion = 0);

    // Palvo's own process.
    SimDesktopBuilder& mainBundleIdentifier(std::optional<QString> identifier);
    SimDesktopBuilder& ownActivationPolicy(ActivationPolicy policy);

    // The system Dock. Its items and settings are written into the "com.apple.dock"
    // domain when `build()` runs, each only when the domain does not hold it yet.
    SimDesktopBuilder& withoutSystemDock();
    SimDesktopBuilder& systemDockItems(const QStringList& bundleIdentifiers, const QList<SimDockFolder>& folders = {});
    SimDesktopBuilder& systemDockPreference(const QString& key, const PlistValue& value);
    SimDesktopBuilder& folderBadge(const QString& path, const QString& text);

    std::shared_ptr<SimDesktop> build() const;
    // Builds and installs every platform interface of the desktop.
    std::shared_ptr<SimDesktop> install() const;

    // A desktop described in JSON (the format of platform/sim/resources/DemoDesktop.json).
    // Returns none, with a reason, when the text does not describe a desktop.
    static std::optional<SimDesktopBuilder> fromJson(const QByteArray& json, QString* error = nullptr);
    // The demo desktop the application runs on: a Finder and a handful of everyday
    // applications with windows, loaded from the resource ":/palvo/sim/DemoDesktop.json".
    static SimDesktopBuilder demo();

private:
    struct Entry {
        SimAppSetup app;
        bool running = false;
        bool hidden = false;
        bool frontmost = false;
        bool unresponsive = false;
        bool withoutLaunchDate = false;
        std::optional<QDateTime> launchDate;
        std::optional<std::int32_t> pid;
        QList<SimWindowSetup> windows;
        bool launchWindowsGiven = false;
        QString badge;
    };
    Entry& current();

    QList<Screen> screens_;
    bool defaultScreen_ = true;
    int spaces_ = 1;
    std::vector<Entry> entries_;
    std::map<Permission, PermissionStatus> permissions_;
    std::optional<OperatingSystemVersion> osVersion_;
    std::optional<QString> mainBundleIdentifier_ = QStringLiteral("verinalt.Palvo");
    ActivationPolicy ownPolicy_ = ActivationPolicy::accessory;
    bool systemDock_ = true;
    PlistValue::Dictionary dockSeed_;
    QHash<QString, QString> folderBadges_;
};

} // namespace palvo
