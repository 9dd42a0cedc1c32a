#pragma once

#include "platform/UserFolders.h"

namespace palvo {

// The XDG user directories (user-dirs.dirs, as the desktop's file manager names them):
// the movies are the user's videos folder; the desktop entries' folder
// /usr/share/applications holds the applications.
class XdgUserFolders final : public UserFolders {
public:
    QString path(Folder folder) const override;
};

} // namespace palvo
