#pragma once

#include "platform/Accessibility.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace palvo {

// An Accessibility observer of a desktop that posts notifications itself: it keeps the
// registrations, and the desktop asks it whether it wants a notification (registered for
// the element or for its whole application, and scheduled) before delivering it.
class RegisteringAXObserver : public AXObserver {
public:
    RegisteringAXObserver(std::int32_t pid, AXObserverCallback callback);

    std::int32_t processIdentifier() const override { return pid_; }
    AXError addNotification(const AXElement& element, const QString& notification) override;
    AXError removeNotification(const AXElement& element, const QString& notification) override;
    void scheduleOnMainRunLoop() override { scheduled_ = true; }
    void unscheduleFromMainRunLoop() override { scheduled_ = false; }

    bool wants(const AXElement& element, const QString& notification) const;
    void deliver(const AXElement& element, const QString& notification) { callback_(*this, element, notification); }

protected:
    // Whether `element` may be observed at all; every element by default.
    virtual AXError checkRegistration(const AXElement& element) const;

private:
    std::int32_t pid_;
    AXObserverCallback callback_;
    QList<QPair<AXElement, QString>> registrations_;
    bool scheduled_ = false;
};

} // namespace palvo
