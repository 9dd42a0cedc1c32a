// A simulated desktop read from JSON: its screens, applications, windows, permissions
// and the system Dock, as the demo desktop and tests describe them.

#include "platform/sim/SimDesktopBuilder.h"

#include "foundation/Log.h"
#include "platform/sim/SimDesktopHelpers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace palvo {

// --- JSON ----------------------------------------------------------------------------

namespace {

// Gives a rectangle only for an array of exactly four numbers. A missing key or a value of another
// type reads as an empty array and so gives none too. For example [0, 25, 1440, 875] becomes x 0,
// y 25, width 1440, height 875, while [0, 25, 1440] gives none. The caller decides whether none is
// an error.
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

// The match is exact and case-sensitive. Unknown text, including the empty string a non-string
// value reads as, gives none so that fromJson can refuse it.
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

// A permission can be set from JSON only if it has a row in this table; fromJson rejects a name
// that is not found here.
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

// Reads one entry of "windows" or "launchWindows". Only a malformed frame fails; other keys that
// are absent or of the wrong type fall back to a default.
std::optional<SimWindowSetup> windowFrom(const QJsonObject& object, QString* error)
{
    // Built in place: GCC takes the optional's fields for uninitialised when a finished
    // setup is moved into it after inlining.
    std::optional<SimWindowSetup> window { std::in_place };
    SimWindowSetup& setup = *window;
    // The contains() checks keep the defaults of SimWindowSetup: reading an absent key would
    // overwrite them with an empty string.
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
    // A value that is not a whole number falls back to space 1.
    if (object.contains(QStringLiteral("space")))
        setup.space = static_cast<std::uint64_t>(object.value(QStringLiteral("space")).toInt(1));
    return window;
}

} // namespace

// Replays the JSON as calls on a fresh builder, so the result follows the same rules as a desktop
// built in code. The first invalid part ends the load and the half-filled builder is dropped. The
// error text is written only on failure, and the pointer may be null.
std::optional<SimDesktopBuilder> SimDesktopBuilder::fromJson(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<SimDesktopBuilder> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // This is false both for text that does not parse and for valid JSON whose root is an array;
    // parseError tells the two apart for the message.
    if (!document.isObject())
        return fail(parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("the desktop must be a JSON object"));
    const QJsonObject root = document.object();
    SimDesktopBuilder builder;

    // Without "screens" the loop does not run and the builder keeps its default screen; the first
    // entry replaces that default.
    for (const auto& value : root.value(QStringLiteral("screens")).toArray()) {
        const QJsonObject object = value.toObject();
        auto frame = rectFrom(object.value(QStringLiteral("frame")));
        if (!frame)
            return fail(QStringLiteral("a screen frame must be [x, y, width, height]"));
        // Unlike the frame, a missing or malformed visibleFrame is not an error: it is passed on
        // as none, the same as leaving the argument out in code.
        builder.screen(*frame, rectFrom(object.value(QStringLiteral("visibleFrame"))), object.value(QStringLiteral("scale")).toDouble(2.0),
            object.value(QStringLiteral("name")).toString());
    }
    if (root.contains(QStringLiteral("spaces")))
        builder.spaces(root.value(QStringLiteral("spaces")).toInt(1));

    const QJsonObject permissions = root.value(QStringLiteral("permissions")).toObject();
    for (auto it = permissions.begin(); it != permissions.end(); ++it) {
        auto permission = permissionFrom(it.key());
        auto status = statusFrom(it.value().toString());
        // A misspelt name or status fails the whole load instead of being skipped. The message
        // names the key even when its status is the part at fault.
        if (!permission || !status)
            return fail(QStringLiteral("unknown permission or status: ") + it.key());
        builder.permission(*permission, *status);
    }
    if (root.contains(QStringLiteral("operatingSystem"))) {
        // value() gives an empty string past the end of the list, which converts to 0, so "14"
        // means 14.0. Parts after the second are ignored: "14.5.1" gives 14 and 5.
        const QStringList parts = root.value(QStringLiteral("operatingSystem")).toString().split(QLatin1Char('.'));
        builder.operatingSystem(parts.value(0).toInt(), parts.value(1).toInt());
    }

    // Read once, so that the launch dates of all applications are measured from the same instant.
    const QDateTime now = sim_desktop::currentWallClock();
    for (const auto& value : root.value(QStringLiteral("applications")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString bundleIdentifier = object.value(QStringLiteral("bundleIdentifier")).toString();
        const QString name = object.value(QStringLiteral("name")).toString();
        if (bundleIdentifier.isEmpty() || name.isEmpty())
            return fail(QStringLiteral("an application needs a bundleIdentifier and a name"));
        // This call has to come first for each application, because the calls below apply to the
        // application declared last.
        if (object.value(QStringLiteral("running")).toBool(false))
            builder.app(bundleIdentifier, name);
        else
            builder.installedApp(bundleIdentifier, name);
        if (object.contains(QStringLiteral("path")))
            builder.bundleURL(QUrl::fromLocalFile(object.value(QStringLiteral("path")).toString()));
        const QJsonObject icon = object.value(QStringLiteral("icon")).toObject();
        // An application without an icon object gets no icon() call; in a partial one, colour and
        // glyph fall back to the values given here.
        if (!icon.isEmpty()) {
            SimIcon simIcon;
            simIcon.color = QColor(icon.value(QStringLiteral("color")).toString(QStringLiteral("#5a8dee")));
            simIcon.glyph = icon.value(QStringLiteral("glyph")).toString(QStringLiteral("circle"));
            simIcon.path = icon.value(QStringLiteral("path")).toString();
            builder.icon(simIcon);
        }
        const QString policy = object.value(QStringLiteral("policy")).toString(QStringLiteral("regular"));
        // Text other than the two names tested here, or a missing key, means a regular
        // application.
        builder.policy(policy == QStringLiteral("accessory") ? ActivationPolicy::accessory
                       : policy == QStringLiteral("prohibited") ? ActivationPolicy::prohibited
                                                                : ActivationPolicy::regular);
        if (object.value(QStringLiteral("hidden")).toBool(false))
            builder.hidden();
        if (object.value(QStringLiteral("frontmost")).toBool(false))
            builder.frontmost();
        // Fractions of a minute are allowed because the product is cut to whole seconds only at
        // the end: 1.5 becomes 90 seconds before now.
        if (object.contains(QStringLiteral("launchedMinutesAgo")))
            builder.launchedAt(now.addSecs(-static_cast<qint64>(object.value(QStringLiteral("launchedMinutesAgo")).toDouble() * 60)));
        if (object.contains(QStringLiteral("badge")))
            builder.badge(object.value(QStringLiteral("badge")).toString());
        for (const auto& window : object.value(QStringLiteral("windows")).toArray()) {
            auto setup = windowFrom(window.toObject(), error);
            // Returns directly because windowFrom has already written the reason; going through
            // fail() would replace it.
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
    // With no "systemDock" object, or an empty one, neither items nor preferences are passed on,
    // and the builder's own defaults apply.
    if (!dock.isEmpty()) {
        QStringList items;
        for (const auto& item : dock.value(QStringLiteral("items")).toArray())
            items.append(item.toString());
        QList<SimDockFolder> folders;
        for (const auto& value : dock.value(QStringLiteral("folders")).toArray()) {
            const QJsonObject folder = value.toObject();
            folders.append(SimDockFolder { folder.value(QStringLiteral("path")).toString(), folder.value(QStringLiteral("label")).toString(),
                folder.value(QStringLiteral("showas")).toInt(1), folder.value(QStringLiteral("displayas")).toInt(0) });
            // The badge is stored by path, apart from the folder item, since SimDockFolder has no
            // field for it.
            if (folder.contains(QStringLiteral("badge")))
                builder.folderBadge(folder.value(QStringLiteral("path")).toString(), folder.value(QStringLiteral("badge")).toString());
        }
        builder.systemDockItems(items, folders);
        const QJsonObject preferences = dock.value(QStringLiteral("preferences")).toObject();
        for (auto it = preferences.begin(); it != preferences.end(); ++it) {
            const QJsonValue v = it.value();
            // JSON has one number type, so whole numbers are told apart by value. For 48,
            // toInteger() gives 48 and an integer is stored; for 0.5 it gives its default 0, the
            // comparison fails and a double is stored. Null, arrays and objects match no branch
            // and are skipped.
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

// Does not fail: if the resource cannot be opened or read as a desktop, the reason is logged and a
// desktop with only a running Finder is returned.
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
    // app() returns a reference to the temporary builder; returning by value copies it before the
    // temporary is destroyed.
    return SimDesktopBuilder().app(QStringLiteral("com.apple.finder"), QStringLiteral("Finder"));
}

} // namespace palvo
