/*
 * Spells each permission status as its enumerator is written.
 */
#include "platform/PrivacyPermissions.h"

namespace palvo {

QString permissionStatusName(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::granted:
        return QStringLiteral("granted");
    case PermissionStatus::denied:
        return QStringLiteral("denied");
    case PermissionStatus::notDetermined:
        return QStringLiteral("notDetermined");
    }
    // Reached only by a value outside the enumerators; gives a null string.
    return {};
}

} // namespace palvo
