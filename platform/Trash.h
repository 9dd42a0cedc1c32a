#pragma once

#include <QString>

#include <optional>

namespace palvo {

// The desktop's Trash: moving an item into it keeps what the file manager needs to put
// the item back where it was.
class Trash {
public:
    virtual ~Trash() = default;
    // Moves the file or folder at `path` into the Trash; the reason in the system's own
    // words when it could not.
    virtual std::optional<QString> trashItem(const QString& path) = 0;
};

} // namespace palvo
