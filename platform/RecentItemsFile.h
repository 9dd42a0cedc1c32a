#pragma once

#include <QString>

namespace palvo {

// Where the desktop keeps its list of recently used documents (the shared bookmark
// file `recently-used.xbel`). The file may be missing. Any thread.
class RecentItemsFile {
public:
    virtual ~RecentItemsFile() = default;
    virtual QString path() const = 0;
};

} // namespace palvo
