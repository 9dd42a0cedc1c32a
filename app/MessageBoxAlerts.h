#pragma once

#include "platform/Alerts.h"

#include <utility>
#include <vector>

class QMessageBox;

namespace palvo {

// Alerts as application-modal message boxes. The first button is the default; a button
// titled "Cancel" answers the Escape key. Main thread only; needs a QApplication.
class MessageBoxAlerts final : public Alerts {
public:
    int runModal(const Alert& alert) override;
    AlertAnswer runModalWithTextField(const Alert& alert) override;
    void updateShown(const Alert& shown, const Alert& now) override;

private:
    AlertAnswer run(const Alert& alert);

    // The boxes being shown, innermost last, with the alert each shows.
    std::vector<std::pair<Alert, QMessageBox*>> shown_;
};

} // namespace palvo
