#pragma once

#include <QString>

namespace palvo {

// The user's own folders as this desktop keeps them, and its system-wide folder of
// applications: where the start menu's folder shortcuts lead. The paths need not exist.
class UserFolders {
public:
    enum class Folder { home, desktop, documents, downloads, music, pictures, movies, applications };

    virtual ~UserFolders() = default;
    virtual QString path(Folder folder) const = 0;
};

} // namespace palvo
