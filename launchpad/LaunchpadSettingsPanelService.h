#pragma once

#include "foundation/Published.h"
#include "foundation/Shared.h"

namespace palvo {

// Whether the launchpad's floating settings panel is shown. Main thread only.
class LaunchpadSettingsPanelService final {
    PALVO_SHARED_INSTANCE(LaunchpadSettingsPanelService)

public:
    const Published<bool>& isPresented() const { return isPresented_; }
    // Shows the panel when hidden, hides it when shown.
    void toggle() { isPresented_.set(!isPresented_.get()); }
    // The panel's own close, and the launchpad closing, hide it.
    void dismiss() { isPresented_.set(false); }

private:
    LaunchpadSettingsPanelService() = default;
    Published<bool> isPresented_ { false };
};

} // namespace palvo
