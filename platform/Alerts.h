#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace palvo {

enum class AlertStyle { informational, warning, critical };

// A one-line text field shown below an alert's texts, with its starting text.
struct AlertTextField {
    QString text;
    QString placeholder;
    double width = 260;
    double height = 24;
    bool operator==(const AlertTextField&) const = default;
};

// A modal alert: its message, informative text and buttons, first button first, and
// optionally a text field.
struct Alert {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    AlertStyle style = AlertStyle::warning;
    std::optional<AlertTextField> textField = std::nullopt;
    bool operator==(const Alert&) const = default;
};

// The answer to an alert with a text field: the button pressed (as `runModal` gives
// it) and the field's text at that moment.
struct AlertAnswer {
    int button = -1;
    QString text;
    bool operator==(const AlertAnswer&) const = default;
};

// Runs alerts. Main thread only.
class Alerts {
public:
    virtual ~Alerts() = default;
    // Shows the alert and returns when the user answered it: the index of the button
    // pressed (0 for the first), or -1 when it was dismissed otherwise.
    virtual int runModal(const Alert& alert) = 0;
    // The same for an alert that may carry a text field, also giving the field's text.
    // An implementation that shows no field answers with the starting text.
    virtual AlertAnswer runModalWithTextField(const Alert& alert)
    {
        return { runModal(alert), alert.textField ? alert.textField->text : QString() };
    }
    // The alert that `runModal` shows now as `shown` is to read as `now` (the same alert,
    // counted again): its texts change in place. Nothing where no such alert is shown.
    virtual void updateShown(const Alert& shown, const Alert& now)
    {
        (void)shown;
        (void)now;
    }
};

// Shows the alert from the main queue, once the event being handled now (a click, a key,
// a menu's choice, a request of another program) is over, and hands the button pressed to
// `answered`. A modal alert runs an event loop of its own; inside the handler of a
// window, an item or a menu that this loop may close and delete, it would return into
// freed memory.
//
// Alerts take turns: one is shown at a time, and one asked for while another is shown
// waits until that one is answered, never shown inside its event loop (a flood of
// requests would nest them until the stack ran out). An alert equal to one that is shown
// or waiting is not shown again: that one counts it ("Could not import theme (3 times)")
// and only the first one's `answered` hears the answer. At most `maximumWaitingAlerts`
// different ones wait; one more is not shown, but logged, and answered -1 at once.
// Nothing is shown when no alerts are installed by then. Any thread.
void presentAlert(Alert alert, std::function<void(int)> answered = {});
inline constexpr int maximumWaitingAlerts = 8;

} // namespace palvo
