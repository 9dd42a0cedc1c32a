#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimDemoFolders.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace palvo {

namespace {

QDateTime builderNow()
{
    return RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTimeUtc();
}

QString expandHome(const QString& path)
{
    if (path == QStringLiteral("~"))
        return QDir::homePath();
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    // "~demo/<name>": a sample folder of the demo, made and filled under the cache folder.
    if (path.startsWith(QStringLiteral("~demo/")))
        return SimDemoFolders::prepare(path.mid(6));
    return path;
}

} // namespace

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

SimDesktopBuilder& SimDesktopBuilder::installedApp(const QString& bundleIdentifier, const QString& name)
{
    app(bundleIdentifier, name);
    entries_.back().running = false;
    return *this;
}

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
    for (auto& entry : entries_)
        entry.frontmost = false;
    current().frontmost = true;
    return *this;
}

SimDesktopBuilder& SimDesktopBuilder::launchedAt(const QDateTime& date)
{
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
    std::int64_t guid = 1001;
    for (const auto& bundleIdentifier : bundleIdentifiers) {
        QString label = bundleIdentifier;
        QString url;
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
    folderBadges_.insert(expandHome(path), text);
    return *this;
}

std::shared_ptr<SimDesktop> SimDesktopBuilder::build() const
{
    auto desktop = std::make_shared<SimDesktop>();
    SimDesktop& d = *desktop;
    d.screens_ = screens_;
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
        dock.launchWindows.append(SimWindowSetup::titled(QStringLiteral("Dock"), Rect(0, first.height() - 4, first.width(), 4)).notAccessible().onLayer(20).onSpace(0));
        d.installApplication(dock);
        auto& defaults = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
        for (const auto& [key, value] : dockSeed_)
            if (!defaults.objectExists(key))
                defaults.set(key, value);
        d.addProcess(dock, builderNow().addDays(-1), false);
        d.readSystemDockPreferences();
    } else {
        d.systemDockEnabled_ = false;
    }

    SimAppSetup own;
    own.bundleIdentifier = mainBundleIdentifier_;
    own.name = QStringLiteral("Palvo");
    own.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/Palvo.app"));
    own.policy = ownPolicy_;
    d.ownPid_ = d.addProcess(own, builderNow().addSecs(-4000), false, std::nullopt, QList<SimWindowSetup> {});

    const QDateTime base = builderNow().addSecs(-3600);
    int runningIndex = 0;
    std::optional<std::int32_t> frontmost;
    std::optional<std::int32_t> firstCandidate;
    for (const auto& entry : entries_) {
        SimAppSetup app = entry.app;
        if (!entry.launchWindowsGiven)
            app.launchWindows = entry.windows.isEmpty() ? QList<SimWindowSetup> { SimWindowSetup::titled(app.name.value_or(QStringLiteral("Untitled"))) } : entry.windows;
        if (!app.bundleURL && app.name)
            app.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/") + *app.name + QStringLiteral(".app"));
        d.installApplication(app);
        if (!entry.running)
            continue;
        std::optional<QDateTime> launchDate;
        if (entry.launchDate)
            launchDate = entry.launchDate;
        else if (!entry.withoutLaunchDate)
            launchDate = base.addSecs(60 * runningIndex);
        ++runningIndex;
        const auto pid = d.addProcess(app, launchDate, entry.hidden, entry.pid, entry.windows);
        if (entry.unresponsive)
            d.setProcessUnresponsive(pid, true);
        if (entry.frontmost)
            frontmost = pid;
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
        std::stable_partition(z.begin(), z.end(), [&](std::uint32_t n) { return d.windows_.at(n).pid == *frontmost; });
        d.frontmost_ = frontmost;
        std::erase(d.activationOrder_, *frontmost);
        d.activationOrder_.insert(d.activationOrder_.begin(), *frontmost);
    }
    std::stable_partition(z.begin(), z.end(), [&](std::uint32_t n) { return !d.windows_.at(n).setup.minimized; });
    d.invalidatePidIndex();
    return desktop;
}

std::shared_ptr<SimDesktop> SimDesktopBuilder::install() const
{
    auto desktop = build();
    desktop->install();
    return desktop;
}

// --- JSON ----------------------------------------------------------------------------

namespace {

std::optional<Rect> rectFrom(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 4)
        return std::nullopt;
    for (const auto& component : array)
        if (!component.isDouble())
            return std::nullopt;
    return Rect(array.at(0).toDouble(), array.at(1).toDouble(), array.at(2).toDouble(), array.at(3).toDouble());
}

std::optional<PermissionStatus> statusFrom(const QString& text)
{
    if (text == QStringLiteral("granted"))
        return PermissionStatus::granted;
    if (text == QStringLiteral("denied"))
        return PermissionStatus::denied;
    if (text == QStringLiteral("notDetermined"))
        return PermissionStatus::notDetermined;
    return std::nullopt;
}

std::optional<Permission> permissionFrom(const QString& text)
{
    static const QList<QPair<QString, Permission>> names {
        { QStringLiteral("userFolders"), Permission::userFolders },
        { QStringLiteral("finderAutomation"), Permission::finderAutomation },
        { QStringLiteral("accessibility"), Permission::accessibility },
        { QStringLiteral("systemEventsAutomation"), Permission::systemEventsAutomation },
        { QStringLiteral("screenCapture"), Permission::screenCapture },
        { QStringLiteral("location"), Permission::location },
    };
    for (const auto& [name, permission] : names)
        if (name == text)
            return permission;
    return std::nullopt;
}

std::optional<SimWindowSetup> windowFrom(const QJsonObject& object, QString* error)
{
    // Built in place: GCC takes the optional's fields for uninitialised when a finished
    // setup is moved into it after inlining.
    std::optional<SimWindowSetup> window { std::in_place };
    SimWindowSetup& setup = *window;
    if (object.contains(QStringLiteral("title")))
        setup.title = object.value(QStringLiteral("title")).toString();
    if (object.contains(QStringLiteral("frame"))) {
        auto frame = rectFrom(object.value(QStringLiteral("frame")));
        if (!frame) {
            if (error)
                *error = QStringLiteral("a window frame must be [x, y, width, height]");
            return std::nullopt;
        }
        setup.frame = *frame;
    }
    setup.minimized = object.value(QStringLiteral("minimized")).toBool(false);
    if (object.contains(QStringLiteral("subrole")))
        setup.subrole = object.value(QStringLiteral("subrole")).toString();
    if (object.contains(QStringLiteral("space")))
        setup.space = static_cast<std::uint64_t>(object.value(QStringLiteral("space")).toInt(1));
    return window;
}

} // namespace

std::optional<SimDesktopBuilder> SimDesktopBuilder::fromJson(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<SimDesktopBuilder> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("the desktop must be a JSON object"));
    const QJsonObject root = document.object();
    SimDesktopBuilder builder;

    for (const auto& value : root.value(QStringLiteral("screens")).toArray()) {
        const QJsonObject object = value.toObject();
        auto frame = rectFrom(object.value(QStringLiteral("frame")));
        if (!frame)
            return fail(QStringLiteral("a screen frame must be [x, y, width, height]"));
        builder.screen(*frame, rectFrom(object.value(QStringLiteral("visibleFrame"))), object.value(QStringLiteral("scale")).toDouble(2.0),
            object.value(QStringLiteral("name")).toString());
    }
    if (root.contains(QStringLiteral("spaces")))
        builder.spaces(root.value(QStringLiteral("spaces")).toInt(1));

    const QJsonObject permissions = root.value(QStringLiteral("permissions")).toObject();
    for (auto it = permissions.begin(); it != permissions.end(); ++it) {
        auto permission = permissionFrom(it.key());
        auto status = statusFrom(it.value().toString());
        if (!permission || !status)
            return fail(QStringLiteral("unknown permission or status: ") + it.key());
        builder.permission(*permission, *status);
    }
    if (root.contains(QStringLiteral("operatingSystem"))) {
        const QStringList parts = root.value(QStringLiteral("operatingSystem")).toString().split(QLatin1Char('.'));
        builder.operatingSystem(parts.value(0).toInt(), parts.value(1).toInt());
    }

    const QDateTime now = builderNow();
    for (const auto& value : root.value(QStringLiteral("applications")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString bundleIdentifier = object.value(QStringLiteral("bundleIdentifier")).toString();
        const QString name = object.value(QStringLiteral("name")).toString();
        if (bundleIdentifier.isEmpty() || name.isEmpty())
            return fail(QStringLiteral("an application needs a bundleIdentifier and a name"));
        if (object.value(QStringLiteral("running")).toBool(false))
            builder.app(bundleIdentifier, name);
        else
            builder.installedApp(bundleIdentifier, name);
        if (object.contains(QStringLiteral("path")))
            builder.bundleURL(QUrl::fromLocalFile(object.value(QStringLiteral("path")).toString()));
        const QJsonObject icon = object.value(QStringLiteral("icon")).toObject();
        if (!icon.isEmpty()) {
            SimIcon simIcon;
            simIcon.color = QColor(icon.value(QStringLiteral("color")).toString(QStringLiteral("#5a8dee")));
            simIcon.glyph = icon.value(QStringLiteral("glyph")).toString(QStringLiteral("circle"));
            simIcon.path = icon.value(QStringLiteral("path")).toString();
            builder.icon(simIcon);
        }
        const QString policy = object.value(QStringLiteral("policy")).toString(QStringLiteral("regular"));
        builder.policy(policy == QStringLiteral("accessory") ? ActivationPolicy::accessory
                       : policy == QStringLiteral("prohibited") ? ActivationPolicy::prohibited
                                                                : ActivationPolicy::regular);
        if (object.value(QStringLiteral("hidden")).toBool(false))
            builder.hidden();
        if (object.value(QStringLiteral("frontmost")).toBool(false))
            builder.frontmost();
        if (object.contains(QStringLiteral("launchedMinutesAgo")))
            builder.launchedAt(now.addSecs(-static_cast<qint64>(object.value(QStringLiteral("launchedMinutesAgo")).toDouble() * 60)));
        if (object.contains(QStringLiteral("badge")))
            builder.badge(object.value(QStringLiteral("badge")).toString());
        for (const auto& window : object.value(QStringLiteral("windows")).toArray()) {
            auto setup = windowFrom(window.toObject(), error);
            if (!setup)
                return std::nullopt;
            builder.window(*setup);
        }
        for (const auto& window : object.value(QStringLiteral("launchWindows")).toArray()) {
            auto setup = windowFrom(window.toObject(), error);
            if (!setup)
                return std::nullopt;
            builder.launchWindow(*setup);
        }
    }

    const QJsonObject dock = root.value(QStringLiteral("systemDock")).toObject();
    if (!dock.isEmpty()) {
        QStringList items;
        for (const auto& item : dock.value(QStringLiteral("items")).toArray())
            items.append(item.toString());
        QList<SimDockFolder> folders;
        for (const auto& value : dock.value(QStringLiteral("folders")).toArray()) {
            const QJsonObject folder = value.toObject();
            folders.append(SimDockFolder { folder.value(QStringLiteral("path")).toString(), folder.value(QStringLiteral("label")).toString(),
                folder.value(QStringLiteral("showas")).toInt(1), folder.value(QStringLiteral("displayas")).toInt(0) });
            if (folder.contains(QStringLiteral("badge")))
                builder.folderBadge(folder.value(QStringLiteral("path")).toString(), folder.value(QStringLiteral("badge")).toString());
        }
        builder.systemDockItems(items, folders);
        const QJsonObject preferences = dock.value(QStringLiteral("preferences")).toObject();
        for (auto it = preferences.begin(); it != preferences.end(); ++it) {
            const QJsonValue v = it.value();
            if (v.isBool())
                builder.systemDockPreference(it.key(), v.toBool());
            else if (v.isDouble() && v.toDouble() == static_cast<double>(v.toInteger()))
                builder.systemDockPreference(it.key(), static_cast<qint64>(v.toInteger()));
            else if (v.isDouble())
                builder.systemDockPreference(it.key(), v.toDouble());
            else if (v.isString())
                builder.systemDockPreference(it.key(), v.toString());
        }
    }
    return builder;
}

SimDesktopBuilder SimDesktopBuilder::demo()
{
    QFile file(QStringLiteral(":/palvo/sim/DemoDesktop.json"));
    QString error;
    if (file.open(QIODevice::ReadOnly)) {
        if (auto builder = fromJson(file.readAll(), &error))
            return *builder;
    } else {
        error = file.errorString();
    }
    // The demo ships with the program; a broken resource is a build fault, but the
    // program still gets a (plain) desktop to run on.
    Logger(QStringLiteral("SimDesktop")).fault(QStringLiteral("The demo desktop could not be loaded: ") + error);
    return SimDesktopBuilder().app(QStringLiteral("com.apple.finder"), QStringLiteral("Finder"));
}

} // namespace palvo
