#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace palvo {

// Whether the smart organizer's progress chip shows and what it says. The chip beside the
// dock follows `isPresented` and `message`; nothing else shows or hides it. Main thread only.
class SmartOrganizeProgressService final {
    PALVO_SHARED_INSTANCE(SmartOrganizeProgressService)

public:
    const Published<bool>& isPresented() const { return isPresented_; }
    const Published<QString>& message() const { return message_; }
    void setPresented(bool presented) { isPresented_.set(presented); }
    void setMessage(QString message) { message_.set(std::move(message)); }

    // The texts a run steps through while the chip shows, first one first.
    const QStringList& messages() const { return messages_; }
    // The run that holds the chip, if any.
    const std::optional<QUuid>& activeToken() const { return activeToken_; }
    bool hasRotationTask() const { return rotationTask_.isActive(); }

private:
    SmartOrganizeProgressService();

    Published<bool> isPresented_ { false };
    Published<QString> message_;
    QStringList messages_;
    std::optional<QUuid> activeToken_;
    Cancellable rotationTask_;
};

// Where the chip stands beside the dock window, in the bottom-left screen space.
struct SmartOrganizeChipPlacement {
    static constexpr double minimumWidth = 220;
    static constexpr double minimumHeight = 34;
    static constexpr double chipGap = 10;
    static constexpr double screenMargin = 8;

    // The chip's size from the view's natural size: each side raised to its minimum.
    static Size chipSize(Size fitting);
    // Beside the dock's frame on its edge (right of a left dock, left of a right dock,
    // above a bottom dock), centred on it, kept 8 points inside the visible frame (the
    // far bound wins when the chip does not fit), grown to whole points. None when the
    // visible frame is empty.
    static std::optional<Rect> frame(Size chip, const Rect& dockFrame, ResolvedDockWindowPosition edge, const Rect& visibleFrame);
};

} // namespace palvo
