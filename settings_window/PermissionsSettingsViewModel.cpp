/*
 * Turns the permission service's statuses into display blocks for QML and passes the page's button
 * presses back to that service. blocks() builds the blocks afresh from the service on each call,
 * and blocksForView() repackages them as maps, so no status is cached here. A status change
 * announced by the service is re-emitted as blocksChanged, which makes QML read the list again.
 * The actions name a permission by the raw string the map carries under "permission"; a string
 * that doesn't parse does nothing.
 */
#include "settings_window/PermissionsSettingsViewModel.h"

#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "foundation/UserDefaults.h"
#include "platform/DesktopNames.h"

namespace palvo {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a grant method is added. A value outside the enum gives an empty name.
QString methodName(GrantMethod method)
{
    switch (method) {
    case GrantMethod::fullDiskAccess: return desktopText("Full Disk Access");
    case GrantMethod::automation: return desktopText("Automation");
    case GrantMethod::accessibility: return desktopText("Accessibility");
    case GrantMethod::screenCapture: return desktopText("Screen Recording");
    case GrantMethod::location: return desktopText("Location");
    }
    return {};
}

// An empty title means the block gets no request button, which is the case for the user folders
// and System Events automation.
QString requestTitle(Permission permission)
{
    switch (permission) {
    case Permission::finderAutomation: return withDesktopNames(QStringLiteral("Request {fileManager} Access"));
    case Permission::accessibility: return desktopText("Request Accessibility Access");
    case Permission::screenCapture: return desktopText("Request Screen Recording Access");
    case Permission::location: return desktopText("Request Location Access");
    case Permission::userFolders:
    case Permission::systemEventsAutomation: return {};
    }
    return {};
}

// Decides both whether a block offers "forget" and whether forgetStatus() acts, so the button and
// its action can't disagree about which permissions qualify.
bool isAutomation(Permission permission)
{
    return permission == Permission::finderAutomation || permission == Permission::systemEventsAutomation;
}

} // namespace

PermissionsSettingsViewModel::PermissionsSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    // The value sent along is ignored: whichever status changed, QML reads all blocks again.
    observation_ = PermissionsService::shared().statusesChanged().sink([this](int) { emit blocksChanged(); });
}

const QList<Permission>& PermissionsSettingsViewModel::shownPermissions()
{
    // A permission missing from this list gets no block at all, because blocks() walks only these
    // entries.
    static const QList<Permission> shown { Permission::userFolders, Permission::finderAutomation, Permission::accessibility,
        Permission::systemEventsAutomation, Permission::screenCapture, Permission::location };
    return shown;
}

QList<PermissionBlock> PermissionsSettingsViewModel::blocks() const
{
    const PermissionsService& service = PermissionsService::shared();
    QList<PermissionBlock> blocks;
    for (Permission permission : shownPermissions()) {
        // The values are positional and must follow the field order of PermissionBlock. The empty
        // ones are the status word, its colour, the method name and, after the explanation, the
        // settings title; they are filled in below or stay empty.
        PermissionBlock block { permission, PermissionsService::displayName(permission), {}, {}, {}, PermissionsService::explanation(permission), {},
            requestTitle(permission), false };
        const PermissionStatus status = service.status(permission);
        switch (status) {
        case PermissionStatus::granted:
            block.statusWord = QStringLiteral("Granted");
            block.statusColor = QStringLiteral("green");
            break;
        case PermissionStatus::denied:
            block.statusWord = QStringLiteral("Missing");
            block.statusColor = QStringLiteral("orange");
            break;
        case PermissionStatus::notDetermined:
            block.statusWord = QStringLiteral("Not Determined");
            block.statusColor = QStringLiteral("secondary");
            break;
        }
        if (!PermissionsService::asksUser(permission)) {
            // Nobody decides on it here: what the row covers, and that Palvo may use it
            // as it is, or that the desktop has nothing Palvo could use for it (no
            // location service: the weather says the same).
            if (status == PermissionStatus::granted) {
                // The sentence is appended, so the row still tells what the permission is for; the
                // unavailable case below replaces the explanation instead.
                block.explanation = block.explanation + QLatin1Char(' ') + localized("This desktop asks no permission for this; Palvo can use it as it is.");
            } else {
                // Overrides what the switch above chose: a denied location permission that asks
                // nobody reads "Not Available" in the secondary colour, not "Missing" in orange.
                block.statusWord = localized("Not Available");
                block.statusColor = QStringLiteral("secondary");
                block.explanation = permission == Permission::location
                    ? localized("No location service runs on this desktop, so the Weather widget can't show local weather.")
                    : localized("This desktop has nothing Palvo could use for this.");
            }
            // The request title was set when the block was built, so it has to be cleared here.
            // The method name, settings title and forget flag are still empty or false, and the
            // early continue keeps them so.
            block.requestTitle.clear();
            blocks.append(block);
            continue;
        }
        if (auto method = service.grantMethod(permission))
            block.methodName = methodName(*method);
        // Without a title from the service the string stays empty, and the block shows no settings
        // button.
        block.settingsTitle = PermissionsService::settingsButtonTitle().value_or(QString());
        // While the status is not determined there is no result to forget. A denied file manager
        // automation gives true, a granted accessibility permission false.
        block.showsForget = isAutomation(permission) && status != PermissionStatus::notDetermined;
        blocks.append(block);
    }
    return blocks;
}

QVariantList PermissionsSettingsViewModel::blocksForView() const
{
    QVariantList list;
    // The list returned by blocks() lives until the loop ends, so the references into it stay
    // valid. The keys are the names QML reads, so renaming one means changing the view too.
    for (const PermissionBlock& block : blocks())
        list.append(QVariantMap {
            { QStringLiteral("permission"), PermissionsService::rawValue(block.permission) },
            { QStringLiteral("title"), block.title },
            { QStringLiteral("statusWord"), block.statusWord },
            { QStringLiteral("statusColor"), block.statusColor },
            { QStringLiteral("methodName"), block.methodName },
            { QStringLiteral("explanation"), block.explanation },
            { QStringLiteral("settingsTitle"), block.settingsTitle },
            { QStringLiteral("requestTitle"), block.requestTitle },
            { QStringLiteral("showsForget"), block.showsForget },
        });
    return list;
}

void PermissionsSettingsViewModel::openSystemSettings(const QString& permission)
{
    if (auto which = PermissionsService::permissionFromRawValue(permission))
        PermissionsService::openSystemSettings(*which);
}

void PermissionsSettingsViewModel::request(const QString& permission)
{
    if (auto which = PermissionsService::permissionFromRawValue(permission))
        PermissionsService::shared().request(*which);
}

void PermissionsSettingsViewModel::forgetStatus(const QString& permission)
{
    auto which = PermissionsService::permissionFromRawValue(permission);
    // Permissions other than the two automations are ignored, even if QML asks for them.
    if (!which || !isAutomation(*which))
        return;
    PermissionsService& service = PermissionsService::shared();
    if (*which == Permission::finderAutomation) {
        // The stored result is removed before the refresh, so the refresh runs with the key
        // already gone.
        UserDefaults::standard().remove(QString::fromLatin1(PermissionsService::finderAutomationStatusKey));
        service.refreshFinderAutomationStatus();
    } else {
        UserDefaults::standard().remove(QString::fromLatin1(PermissionsService::systemEventsAutomationStatusKey));
        service.refreshSystemEventsAutomationStatus();
    }
}

void PermissionsSettingsViewModel::recheck()
{
    // No signal is emitted here; a changed status comes back through the subscription made in the
    // constructor.
    PermissionsService::shared().refreshAllStatuses();
}

} // namespace palvo
