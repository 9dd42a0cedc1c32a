/*
 * Collects the description of a simulated desktop through chained calls and then turns it into a
 * SimDesktop in one go. Each call that declares an application adds an entry, and the calls after
 * it modify the latest entry, so their order matters. Nothing reaches a desktop until build(),
 * which sets up screens and Spaces, then the system Dock, Palvo's own process and the entries in
 * order, and last the stacking and the frontmost application. The Dock settings gathered here go
 * into the shared "com.apple.dock" defaults domain, which outlives a single desktop.
 */
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimDemoFolders.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <QDir>

#include <algorithm>

namespace palvo {

namespace {

// Launch dates follow the main run loop's clock when one is installed, so they agree with the time
// the simulation sees; otherwise the machine's clock is used.
QDateTime builderNow()
{
    return RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTimeUtc();
}

QString expandHome(const QString& path)
{
    if (path == QStringLiteral("~"))
        return QDir::homePath();
    // mid(1) drops only the tilde and keeps the slash, so "~/Downloads" becomes the home path
    // followed by "/Downloads". Any other form, such as "~name/x", is returned unchanged.
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    // "~demo/<name>": a sample folder of the demo, made and filled under the cache folder.
    if (path.startsWith(QStringLiteral("~demo/")))
        return SimDemoFolders::prepare(path.mid(6));
    return path;
}

} // namespace

// Gives a desktop one screen even if screen() is never called. The first call to screen() removes
// it.
SimDesktopBuilder::SimDesktopBuilder()
{
    screens_.append(Screen { QStringLiteral("sim-display-1"), QStringLiteral("Built-in Display"), Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 2.0 });
}

SimDesktopBuilder::Entry& SimDesktopBuilder::current()
{
    if (entries_.empty()) {
        // A call that needs an application before any was declared gets a nameless one.
        Entry entry;
        entry.app.name = QStringLiteral("Application");
        entry.running = true;
        entries_.push_back(entry);
    }
    return entries_.back();
}

SimDesktopBuilder& SimDesktopBuilder::screen(const Rect& frame, std::optional<Rect> visibleFrame, double backingScaleFactor, const QString& name)
{
    // The first declared screen replaces the default one and later calls add to it, so two calls
    // give "sim-display-1" and "sim-display-2".
    if (defaultScreen_) {
        screens_.clear();
        defaultScreen_ = false;
    }
    const int index = static_cast<int>(screens_.size()) + 1;
    screens_.append(Screen { QStringLiteral("sim-display-%1").arg(index), name.isEmpty() ? QStringLiteral("Display %1").arg(index) : name, frame,
        visibleFrame.value_or(frame), backingScaleFactor });
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::spaces(int count)
{
    // At least one Space must exist, because build() makes Space 1 the active one.
    spaces_ = std::max(1, count);
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::app(const QString& bundleIdentifier, const QString& name)
{
    Entry entry;
    entry.app.bundleIdentifier = bundleIdentifier;
    entry.app.name = name;
    entry.running = true;
    entries_.push_back(entry);
    return *this;
}

// Calls that follow still modify this entry, but build() only installs it: its windows, dates and
// badge have no process to go to.
SimDesktopBuilder& SimDesktopBuilder::installedApp(const QString& bundleIdentifier, const QString& name)
{
    app(bundleIdentifier, name);
    entries_.back().running = false;
    return *this;
}

// Describes a window that is open from the start. Unless launchWindow() is used too, build() also
// takes these windows as the ones a later launch opens.
SimDesktopBuilder& SimDesktopBuilder::window(const SimWindowSetup& setup)
{
    current().windows.append(setup);
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::window(const QString& title, const Rect& frame) { return window(SimWindowSetup::titled(title, frame)); }

SimDesktopBuilder& SimDesktopBuilder::launchWindow(const SimWindowSetup& setup)
{
    auto& entry = current();
    entry.app.launchWindows.append(setup);
    // The flag tells build() to keep this list instead of deriving one from the entry's windows.
    entry.launchWindowsGiven = true;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::hidden(bool value)
{
    current().hidden = value;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::frontmost()
{
    // Only one application can be in front, so the last call in the chain wins.
    for (auto& entry : entries_)
        entry.frontmost = false;
    current().frontmost = true;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::launchedAt(const QDateTime& date)
{
    // This and withoutLaunchDate() undo each other, so whichever is called last decides.
    current().launchDate = date;
    current().withoutLaunchDate = false;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::withoutLaunchDate()
{
    current().withoutLaunchDate = true;
    current().launchDate.reset();
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::policy(ActivationPolicy policy)
{
    current().app.policy = policy;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::withoutBundleIdentifier()
{
    current().app.bundleIdentifier.reset();
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::withoutName()
{
    // The default URL is made from the name, so it is fixed here before the name goes. Otherwise
    // build() would have nothing to derive it from.
    auto& entry = current();
    if (!entry.app.bundleURL && entry.app.name)
        entry.app.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/") + *entry.app.name + QStringLiteral(".app"));
    entry.app.name.reset();
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::bundleURL(const QUrl& url)
{
    current().app.bundleURL = url;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::icon(const SimIcon& icon)
{
    current().app.icon = icon;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::refusesTerminate()
{
    current().app.refusesTerminate = true;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::cannotOpenDocuments()
{
    current().app.opensDocuments = false;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::observerFails()
{
    current().app.observerFails = true;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::unresponsive()
{
    current().unresponsive = true;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::pid(std::int32_t processIdentifier)
{
    current().pid = processIdentifier;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::anotherInstance()
{
    // The copy keeps the identifier, name, policy and dates, but not what belongs to one process:
    // its windows, its pid and being frontmost. It runs even when copied from an installed-only
    // entry.
    Entry copy = current();
    copy.windows.clear();
    copy.frontmost = false;
    copy.pid.reset();
    copy.running = true;
    copy.badge.clear();
    entries_.push_back(copy);
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::badge(const QString& text)
{
    current().badge = text;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::permission(Permission permission, PermissionStatus status)
{
    permissions_[permission] = status;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::operatingSystem(int majorVersion, int minorVersion)
{
    osVersion_ = OperatingSystemVersion { majorVersion, minorVersion, 0 };
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::mainBundleIdentifier(std::optional<QString> identifier)
{
    mainBundleIdentifier_ = std::move(identifier);
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::ownActivationPolicy(ActivationPolicy policy)
{
    ownPolicy_ = policy;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::withoutSystemDock()
{
    systemDock_ = false;
    return *this;
}

// Names and URLs are looked up in the entries declared so far, so the applications must be
// declared before this call. An identifier with no entry is used as its own label and gets no
// "file-data".
SimDesktopBuilder& SimDesktopBuilder::systemDockItems(const QStringList& bundleIdentifiers, const QList<SimDockFolder>& folders)
{
    // The entries carry the fields the system Dock itself writes.
    auto fileData = [](const QString& url) {
        PlistValue::Dictionary data;
        data.emplace(QStringLiteral("_CFURLString"), PlistValue(url));
        data.emplace(QStringLiteral("_CFURLStringType"), PlistValue(15));
        return data;
    };
    PlistValue::Array apps;
    // The count runs on through both lists: with two applications (1001 and 1002) the first folder
    // gets 1003.
    std::int64_t guid = 1001;
    for (const auto& bundleIdentifier : bundleIdentifiers) {
        QString label = bundleIdentifier;
        QString url;
        // The search doesn't stop at a match, so with several entries of the same identifier the
        // last one supplies the label and URL.
        for (const auto& entry : entries_) {
            if (entry.app.bundleIdentifier == bundleIdentifier) {
                label = entry.app.name.value_or(bundleIdentifier);
                url = entry.app.bundleURL.value_or(QUrl::fromLocalFile(QStringLiteral("/Applications/") + label + QStringLiteral(".app"))).toString() + QLatin1Char('/');
            }
        }
        PlistValue::Dictionary tileData;
        tileData.emplace(QStringLiteral("bundle-identifier"), PlistValue(bundleIdentifier));
        tileData.emplace(QStringLiteral("file-label"), PlistValue(label));
        tileData.emplace(QStringLiteral("file-type"), PlistValue(41));
        if (!url.isEmpty())
            tileData.emplace(QStringLiteral("file-data"), PlistValue(fileData(url)));
        PlistValue::Dictionary tile;
        tile.emplace(QStringLiteral("GUID"), PlistValue(guid++));
        tile.emplace(QStringLiteral("tile-type"), PlistValue(QStringLiteral("file-tile")));
        tile.emplace(QStringLiteral("tile-data"), PlistValue(std::move(tileData)));
        apps.push_back(PlistValue(std::move(tile)));
    }
    PlistValue::Array others;
    for (const auto& folder : folders) {
        QString path = expandHome(folder.path);
        // Folder URLs end in a slash like the application URLs above, whether or not the given
        // path did.
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        PlistValue::Dictionary tileData;
        tileData.emplace(QStringLiteral("file-label"), PlistValue(folder.label));
        tileData.emplace(QStringLiteral("file-data"), PlistValue(fileData(QUrl::fromLocalFile(path).toString())));
        tileData.emplace(QStringLiteral("showas"), PlistValue(folder.showas));
        tileData.emplace(QStringLiteral("displayas"), PlistValue(folder.displayas));
        tileData.emplace(QStringLiteral("arrangement"), PlistValue(2));
        PlistValue::Dictionary tile;
        tile.emplace(QStringLiteral("GUID"), PlistValue(guid++));
        tile.emplace(QStringLiteral("tile-type"), PlistValue(QStringLiteral("directory-tile")));
        tile.emplace(QStringLiteral("tile-data"), PlistValue(std::move(tileData)));
        others.push_back(PlistValue(std::move(tile)));
    }
    // Replaces the lists of an earlier call. systemDockPreference() writes to the same seed, so
    // for the same key the later call wins.
    dockSeed_[QStringLiteral("persistent-apps")] = PlistValue(std::move(apps));
    dockSeed_[QStringLiteral("persistent-others")] = PlistValue(std::move(others));
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::systemDockPreference(const QString& key, const PlistValue& value)
{
    dockSeed_[key] = value;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::folderBadge(const QString& path, const QString& text)
{
    // The path is expanded now, and build() cleans it before using it as the badge's key.
    folderBadges_.insert(expandHome(path), text);
    return *this;
}

// The builder stays unchanged, so it can build several separate desktops. Processes are added with
// addProcess rather than startProcess, so no launch notifications are posted for a world that is
// meant to exist already. Without given pids the Dock gets 300, Palvo 301 and the first running
// entry 302.
std::shared_ptr<SimDesktop> SimDesktopBuilder::build() const
{
    // SimDesktop derives from enable_shared_from_this, so it has to be owned by a shared pointer.
    auto desktop = std::make_shared<SimDesktop>();
    SimDesktop& d = *desktop;
    d.screens_ = screens_;
    // A new desktop already has Space 1, which must go before the numbering 1 to `spaces_` is
    // filled in.
    d.spaces_.clear();
    for (int i = 1; i <= spaces_; ++i)
        d.spaces_.append(static_cast<std::uint64_t>(i));
    d.activeSpace_ = 1;
    for (const auto& [which, status] : permissions_)
        d.permissions_[which] = status;
    if (osVersion_)
        d.osVersion_ = *osVersion_;
    d.mainBundleIdentifier_ = mainBundleIdentifier_;

    if (systemDock_) {
        SimAppSetup dock;
        dock.bundleIdentifier = QStringLiteral("com.apple.dock");
        dock.name = QStringLiteral("Dock");
        dock.bundleURL = QUrl::fromLocalFile(QStringLiteral("/System/Library/CoreServices/Dock.app"));
        dock.policy = ActivationPolicy::accessory;
        dock.icon = SimIcon { QColor(0x30, 0x30, 0x38), QStringLiteral("bars"), {} };
        const Rect first = screens_.isEmpty() ? Rect(0, 0, 1440, 900) : screens_.first().frame;
        // A strip 4 points high along the bottom edge: on a 1440 by 900 screen it starts at y 896.
        dock.launchWindows.append(SimWindowSetup::titled(QStringLiteral("Dock"), Rect(0, first.height() - 4, first.width(), 4)).notAccessible().onLayer(20).onSpace(0));
        d.installApplication(dock);
        auto& defaults = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
        for (const auto& [key, value] : dockSeed_)
            if (!defaults.objectExists(key))
                defaults.set(key, value);
        d.addProcess(dock, builderNow().addDays(-1), false);
        // Must come after the seeding above, so the Dock's copy of its preferences includes the
        // seeded values.
        d.readSystemDockPreferences();
    } else {
        // Without a system Dock the seed is not written either, and the domain stays as it was.
        d.systemDockEnabled_ = false;
    }

    SimAppSetup own;
    own.bundleIdentifier = mainBundleIdentifier_;
    own.name = QStringLiteral("Palvo");
    own.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/Palvo.app"));
    own.policy = ownPolicy_;
    // The empty list gives Palvo no windows of its own. It is started but not installed, and its
    // date lies 400 seconds before the earliest default date of the entries below.
    d.ownPid_ = d.addProcess(own, builderNow().addSecs(-4000), false, std::nullopt, QList<SimWindowSetup> {});

    const QDateTime base = builderNow().addSecs(-3600);
    int runningIndex = 0;
    std::optional<std::int32_t> frontmost;
    std::optional<std::int32_t> firstCandidate;
    for (const auto& entry : entries_) {
        SimAppSetup app = entry.app;
        // A later launch opens the windows declared for the entry, or one window titled after the
        // application when none were declared.
        if (!entry.launchWindowsGiven)
            app.launchWindows = entry.windows.isEmpty() ? QList<SimWindowSetup> { SimWindowSetup::titled(app.name.value_or(QStringLiteral("Untitled"))) } : entry.windows;
        if (!app.bundleURL && app.name)
            app.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/") + *app.name + QStringLiteral(".app"));
        // Entries with the same identifier replace each other here, so the last one decides what a
        // later launch starts.
        d.installApplication(app);
        if (!entry.running)
            continue;
        std::optional<QDateTime> launchDate;
        if (entry.launchDate)
            launchDate = entry.launchDate;
        else if (!entry.withoutLaunchDate)
            launchDate = base.addSecs(60 * runningIndex);
        // Entries with their own date or none are counted too, so they leave a gap in the default
        // dates instead of shifting the ones after them.
        ++runningIndex;
        // The entry's own list is passed even when empty, so a running application without
        // declared windows starts with none, although a later launch opens its default one.
        const auto pid = d.addProcess(app, launchDate, entry.hidden, entry.pid, entry.windows);
        if (entry.unresponsive)
            d.setProcessUnresponsive(pid, true);
        if (entry.frontmost)
            frontmost = pid;
        // Remembers the first visible regular application, which comes to the front if frontmost()
        // was not called.
        if (!firstCandidate && !entry.hidden && app.policy == ActivationPolicy::regular)
            firstCandidate = pid;
        if (!entry.badge.isEmpty() && app.bundleIdentifier)
            d.badges_.insert(*app.bundleIdentifier, entry.badge);
    }
    for (auto it = folderBadges_.begin(); it != folderBadges_.end(); ++it)
        d.badges_.insert(QDir::cleanPath(it.key()), it.value());

    // Stacking: the frontmost application's windows first, minimized windows last.
    if (!frontmost)
        frontmost = firstCandidate;
    auto& z = d.zOrder_;
    if (frontmost) {
        // Both partitions are stable, so windows keep their order within each group. With a1, b1,
        // b2 where b is frontmost and b2 is minimized, this gives b1, b2, a1 and the second one
        // gives b1, a1, b2.
        std::stable_partition(z.begin(), z.end(), [&](std::uint32_t n) { return d.windows_.at(n).pid == *frontmost; });
        // Set directly rather than through activate(), so the starting state posts no activation.
        d.frontmost_ = frontmost;
        std::erase(d.activationOrder_, *frontmost);
        d.activationOrder_.insert(d.activationOrder_.begin(), *frontmost);
    }
    std::stable_partition(z.begin(), z.end(), [&](std::uint32_t n) { return !d.windows_.at(n).setup.minimized; });
    // The stacking list was reordered in place, and lookups during the loop above may already have
    // built the index from the old order.
    d.invalidatePidIndex();
    return desktop;
}

std::shared_ptr<SimDesktop> SimDesktopBuilder::install() const
{
    auto desktop = build();
    desktop->install();
    return desktop;
}

} // namespace palvo
