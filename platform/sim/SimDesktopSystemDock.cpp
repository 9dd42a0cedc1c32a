// The simulated desktop's system Dock: its domain, its badges, its relaunch after a quit
// and the items its Accessibility tree lists.

#include "platform/sim/SimDesktop.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopHelpers.h"

#include <QDir>

namespace palvo {

using sim_desktop::currentWallClock;

// --- The system Dock ---------------------------------------------------------------

std::optional<std::int32_t> SimDesktop::systemDockPid() const { return pidOf(QStringLiteral("com.apple.dock")); }

// Paths are cleaned so that "/Users/me/Downloads/" and "/Users/me/Downloads" share one key, the
// same form dockItems() gives a folder's badgeKey. Empty text removes the badge.
void SimDesktop::setBadge(const QString& bundleIdentifierOrPath, const QString& text)
{
    const QString key = bundleIdentifierOrPath.startsWith(QLatin1Char('/')) ? QDir::cleanPath(bundleIdentifierOrPath) : bundleIdentifierOrPath;
    if (text.isEmpty())
        badges_.remove(key);
    else
        badges_.insert(key, text);
}

// Takes the snapshot that dockItems() reads, as a starting Dock does, and counts it as one launch.
// The reload comes first so that the snapshot holds what the domain stores now.
void SimDesktop::readSystemDockPreferences()
{
    auto& domain = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
    domain.reload();
    systemDockPreferences_ = domain.dictionaryRepresentation();
    ++systemDockLaunchCount_;
}

// An invalid value removes the key. The change is written to the domain whether or not the Dock
// runs.
void SimDesktop::setSystemDockPreference(const QString& key, const PlistValue& value)
{
    auto& domain = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
    if (value.isValid())
        domain.set(key, value);
    else
        domain.remove(key);
    domain.synchronize();
    // Without a running Dock the old snapshot stays until the relaunch reads the domain again.
    if (systemDockPid())
        systemDockPreferences_ = domain.dictionaryRepresentation();
    distributedNotifications_->post(QStringLiteral("com.apple.dock.prefchanged"));
}

// Schedules one start of the Dock after the delay. Without a run loop there is nothing to schedule
// on, so the Dock stays down.
void SimDesktop::relaunchSystemDock()
{
    if (!RunLoop::isInstalled())
        return;
    // The timer holds only a weak reference, so a pending relaunch does not keep a discarded
    // desktop alive.
    std::weak_ptr<SimDesktop> weak = weak_from_this();
    relaunchTimers_.push_back(RunLoop::main().schedule(systemDockRelaunchDelay_, [weak] {
        auto self = weak.lock();
        // Checked when the timer fires, since the state may have changed during the delay: if two
        // relaunches are pending, the second finds the Dock running and does nothing.
        if (!self || self->systemDockPid() || !self->systemDockEnabled_)
            return;
        auto app = self->installedApplication(QStringLiteral("com.apple.dock"));
        if (!app)
            return;
        const auto pid = self->addProcess(*app, currentWallClock(), false);
        // Preferences are read before the launch is announced, so that an observer asking for the
        // items gets the new ones.
        self->readSystemDockPreferences();
        self->postWorkspace(WorkspaceNotification::didLaunchApplication, self->runningApplication(*self->process(pid)));
    }));
}

// Lists the items in Dock order: the stored applications, running regular applications not among
// them, folders, then the Trash. Stored items come from the snapshot, not from the domain.
QList<SimDesktop::DockItem> SimDesktop::dockItems() const
{
    QList<DockItem> items;
    QStringList listed;
    auto entries = [this](const char* key) {
        auto it = systemDockPreferences_.find(QString::fromLatin1(key));
        return it == systemDockPreferences_.end() ? PlistValue::Array {} : it->second.array();
    };
    auto urlOf = [](const PlistValue& tileData) -> std::optional<QUrl> {
        const auto urlString = tileData.value(QStringLiteral("file-data")).value(QStringLiteral("_CFURLString")).asString();
        if (!urlString || urlString->isEmpty())
            return std::nullopt;
        return QUrl(*urlString);
    };
    for (const auto& entry : entries("persistent-apps")) {
        const PlistValue tileData = entry.value(QStringLiteral("tile-data"));
        DockItem item;
        item.subrole = QStringLiteral("AXApplicationDockItem");
        item.title = tileData.value(QStringLiteral("file-label")).asString().value_or(QString());
        const QString bundleIdentifier = tileData.value(QStringLiteral("bundle-identifier")).asString().value_or(QString());
        item.url = urlOf(tileData);
        // An entry without a stored URL takes the installed application's; if that is not
        // installed either, the item has no URL.
        if (!item.url && !bundleIdentifier.isEmpty()) {
            if (auto app = installedApplication(bundleIdentifier))
                item.url = app->bundleURL;
        }
        item.badgeKey = bundleIdentifier;
        listed.append(bundleIdentifier);
        items.append(item);
    }
    for (const auto& p : processes_) {
        // Adding each identifier to the list as it is used also means that a second instance of an
        // application gets no item of its own. A process without an identifier is left out.
        if (p.app.policy != ActivationPolicy::regular || !p.app.bundleIdentifier || listed.contains(*p.app.bundleIdentifier))
            continue;
        listed.append(*p.app.bundleIdentifier);
        items.append(DockItem { p.app.name.value_or(*p.app.bundleIdentifier), QStringLiteral("AXApplicationDockItem"), p.app.bundleURL, *p.app.bundleIdentifier });
    }
    for (const auto& entry : entries("persistent-others")) {
        const PlistValue tileData = entry.value(QStringLiteral("tile-data"));
        DockItem item;
        item.subrole = QStringLiteral("AXFolderDockItem");
        item.title = tileData.value(QStringLiteral("file-label")).asString().value_or(QString());
        item.url = urlOf(tileData);
        // A folder without a URL keeps an empty badge key.
        if (item.url)
            item.badgeKey = QDir::cleanPath(item.url->toLocalFile());
        items.append(item);
    }
    // The key has no leading slash, so setBadge() stores it unchanged.
    items.append(DockItem { QStringLiteral("Trash"), QStringLiteral("AXTrashDockItem"), std::nullopt, QStringLiteral("trash") });
    return items;
}

} // namespace palvo
