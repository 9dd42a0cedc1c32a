#pragma once

#include "platform/MailComposer.h"

#include <QStringList>

namespace palvo {

// The desktop's mail program through xdg-email, started directly (no shell), so that
// nothing in the message can become part of a command.
class XdgMailComposer final : public MailComposer {
public:
    explicit XdgMailComposer(QString program = QStringLiteral("xdg-email"));

    // The arguments xdg-email is given for `draft`.
    static QStringList arguments(const MailDraft& draft);

    void compose(const MailDraft& draft, std::function<void(std::optional<QString> error)> completion) override;

private:
    QString program_;
};

} // namespace palvo
