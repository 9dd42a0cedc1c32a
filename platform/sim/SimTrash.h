#pragma once

#include "platform/Trash.h"

#include <QString>

namespace palvo {

// The simulated desktop's Trash: the freedesktop layout ("files" and "info" side by
// side) in the data home's Trash that the Trash tile watches, each item with its
// information file; an item of another file system goes to that volume's Trash.
class SimTrash final : public Trash {
public:
    std::optional<QString> trashItem(const QString& path) override;
};

} // namespace palvo
