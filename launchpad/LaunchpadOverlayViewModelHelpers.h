#pragma once

#include "launchpad/LaunchpadOverlayService.h"

#include <QString>

// What the parts of the launchpad overlay's view model share.
namespace palvo::launchpad_overlay {

// The id the launchpad's layout knows a folder by: its entry's identifier without the
// prefix of virtual folders.
inline QString layoutFolderID(const QString& identifier)
{
    return identifier.startsWith(LaunchpadEntry::virtualFolderPrefix) ? identifier.mid(LaunchpadEntry::virtualFolderPrefix.size()) : identifier;
}

} // namespace palvo::launchpad_overlay
