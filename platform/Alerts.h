#pragma once

#include <QString>
#include <QStringList>

namespace palvo {

enum class AlertStyle { informational, warning, critical };

// A modal alert: its message, informative text and buttons, first button first.
struct Alert {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    AlertStyle style = AlertStyle::warning;
    bool operator==(const Alert&) const = default;
};

// Runs alerts. Main thread only.
class Alerts {
public:
    virtual ~Alerts() = default;
    // Shows the alert and returns when the user answered it: the index of the button
    // pressed (0 for the first), or -1 when it was dismissed otherwise.
    virtual int runModal(const Alert& alert) = 0;
};

} // namespace palvo
