#pragma once

#include "platform/Alerts.h"

namespace palvo {

// Alerts as application-modal message boxes. The first button is the default; a button
// titled "Cancel" answers the Escape key. Main thread only; needs a QApplication.
class MessageBoxAlerts final : public Alerts {
public:
    int runModal(const Alert& alert) override;
    AlertAnswer runModalWithTextField(const Alert& alert) override;
};

} // namespace palvo
