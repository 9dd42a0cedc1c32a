#include "platform/Alerts.h"

#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "platform/Platform.h"

#include <deque>

namespace palvo {

namespace {

// The alerts waiting their turn, and the one being shown.
class AlertTurns {
    PALVO_SHARED_INSTANCE(AlertTurns)

public:
    void add(Alert alert, std::function<void(int)> answered)
    {
        if (showing_ && showing_->alert == alert) {
            ++showing_->times;
            const Alert now = counted(*showing_);
            if (auto alerts = Platform::find<Alerts>())
                alerts->updateShown(shownAlert_, now);
            shownAlert_ = now;
            return;
        }
        for (Turn& waiting : waiting_)
            if (waiting.alert == alert) {
                ++waiting.times;
                return;
            }
        if (qsizetype(waiting_.size()) >= maximumWaitingAlerts) {
            Logger(QStringLiteral("Alerts"))
                .error(QStringLiteral("Not shown, %1 alerts wait already: %2 %3").arg(maximumWaitingAlerts).arg(alert.messageText, alert.informativeText));
            if (answered)
                answered(-1);
            return;
        }
        waiting_.push_back({ std::move(alert), 1, std::move(answered) });
        if (!showing_ && !turnPosted_) {
            turnPosted_ = true;
            postToMain([] { AlertTurns::shared().showWaiting(); });
        }
    }

private:
    struct Turn {
        Alert alert;
        int times = 1;
        std::function<void(int)> answered;
    };

    static Alert counted(const Turn& turn)
    {
        Alert alert = turn.alert;
        if (turn.times > 1)
            alert.messageText = localized("%1 (%2 times)").arg(turn.alert.messageText).arg(turn.times);
        return alert;
    }

    // Shows the waiting alerts one after the other. What is asked for meanwhile (inside an
    // alert's event loop, or by an answer) joins the line; this loop shows it next, so the
    // stack never grows with the line.
    void showWaiting()
    {
        turnPosted_ = false;
        if (showing_)
            return;
        while (!waiting_.empty()) {
            auto alerts = Platform::find<Alerts>();
            if (!alerts) {
                waiting_.clear();
                return;
            }
            showing_ = std::move(waiting_.front());
            waiting_.pop_front();
            shownAlert_ = counted(*showing_);
            const int answer = alerts->runModal(shownAlert_);
            Turn shown = std::move(*showing_);
            showing_.reset();
            if (shown.answered)
                shown.answered(answer);
        }
    }

    std::deque<Turn> waiting_;
    std::optional<Turn> showing_;
    // What the shown alert reads now (with the count it was last given).
    Alert shownAlert_;
    bool turnPosted_ = false;
};

} // namespace

void presentAlert(Alert alert, std::function<void(int)> answered)
{
    // Asked for from another thread (a background task's failure), it joins the line from
    // the main queue.
    if (!isMainThread()) {
        postToMain([alert = std::move(alert), answered = std::move(answered)]() mutable { presentAlert(std::move(alert), std::move(answered)); });
        return;
    }
    AlertTurns::shared().add(std::move(alert), std::move(answered));
}

} // namespace palvo
