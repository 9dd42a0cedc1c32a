#pragma once

#include "platform/Trash.h"

namespace palvo {

// The freedesktop Trash through GIO: an item of the home's file system goes into the
// Trash of the data home, one of another volume into that volume's Trash, each with the
// information file (its original place and when it was trashed) from which the file
// manager restores it.
class GioTrash final : public Trash {
public:
    std::optional<QString> trashItem(const QString& path) override;
};

} // namespace palvo
