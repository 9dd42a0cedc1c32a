#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace palvo {

// A message for the user to review and send in the desktop's mail program.
struct MailDraft {
    QString recipient;
    QString subject;
    QString body;
    // A file the message carries; empty for none.
    QString attachmentPath;

    bool operator==(const MailDraft&) const = default;
};

// Hands a message to the desktop's mail program, which opens it for the user.
class MailComposer {
public:
    virtual ~MailComposer() = default;

    // `completion` runs once on the main thread: none when the mail program took the
    // message, else a description of why it could not.
    virtual void compose(const MailDraft& draft, std::function<void(std::optional<QString> error)> completion) = 0;
};

} // namespace palvo
