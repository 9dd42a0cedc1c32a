#pragma once

#include "foundation/Published.h"
#include "foundation/Shared.h"

namespace palvo {

// Whether the launchpad's floating inspector is shown. Main thread only.
class LaunchpadInspectorService final {
    PALVO_SHARED_INSTANCE(LaunchpadInspectorService)

public:
    const Published<bool>& isPresented() const { return isPresented_; }
    // Shows the panel when hidden, hides it when shown.
    void toggle() { isPresented_.set(!isPresented_.get()); }
    // The panel's own close, and the launchpad closing, hide it.
    void dismiss() { isPresented_.set(false); }

private:
    LaunchpadInspectorService() = default;
    Published<bool> isPresented_ { false };
};

} // namespace palvo
