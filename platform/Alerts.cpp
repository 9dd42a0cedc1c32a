#include "platform/Alerts.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

namespace palvo {

void presentAlert(Alert alert, std::function<void(int)> answered)
{
    postToMain([alert = std::move(alert), answered = std::move(answered)] {
        auto alerts = Platform::find<Alerts>();
        if (!alerts)
            return;
        const int answer = alerts->runModal(alert);
        if (answered)
            answered(answer);
    });
}

} // namespace palvo
