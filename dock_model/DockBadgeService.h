#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/Accessibility.h"

#include <QHash>
#include <QString>

#include <optional>

namespace palvo {

// The notification badges applications put on their tiles in the system Dock (an
// unread count, a short text). The system Dock keeps running while it is hidden, so
// its Accessibility tree still carries them: every 2 s the service reads the Dock's
// items, takes each item's status label and the bundle identifier of the bundle the
// item stands for, and publishes the result as one dictionary. Tile views look their
// text up by their application's bundle identifier.
//
// Reading the tree needs the Accessibility permission, which the service checks on
// every poll but never asks for: without it a poll only clears the badges (once) and
// touches nothing else. Main thread only.
class DockBadgeService final {
    PALVO_SHARED_INSTANCE(DockBadgeService)

public:
    static constexpr double defaultPollInterval = 2.0;
    static inline const QString systemDockBundleIdentifier = QStringLiteral("com.apple.dock");

    ~DockBadgeService();

    // Badge text by application bundle identifier, from the last poll that reached the
    // system Dock; texts are trimmed and never empty. Empty while Accessibility is not
    // granted. Assigned only when the result differs from the current one.
    const Published<QHash<QString, QString>>& badgesByBundleID() const { return badgesByBundleID_; }
    // The badge of one application, or none.
    std::optional<QString> badge(const QString& bundleIdentifier) const;

    double pollInterval() const { return pollInterval_; }
    bool isPolling() const { return timer_.isActive(); }
    // Whether the badges are read at each change the desktop announces, without polling.
    bool isFollowingChanges() const { return changes_.isActive(); }

    // Polls once at once, then every `pollInterval` seconds for as long as the service
    // lives; where the desktop announces its badges' changes (`DockBadgeChanges`), reads
    // them at each announcement instead. A second call does nothing.
    void startPolling();
    // One poll.
    void refreshBadges();

    // The application element of the running system Dock (a new one on every call).
    std::optional<AXElement> dockApplicationElement() const;
    // The Dock's items: the children of the application's first child whose role is
    // "AXList"; none when there is no such child or its children cannot be read.
    QList<AXElement> dockItemElements(const AXElement& application) const;
    // The bundle identifier of the bundle a Dock item's URL leads to. Looked up once
    // per path and remembered, a bundle without an identifier too.
    std::optional<QString> bundleIdentifier(const AXElement& item);

private:
    DockBadgeService();

    // The attribute's value, or none on any error or an empty value.
    std::optional<AXValue> copyAttribute(const AXElement& element, const QString& attribute) const;

    Published<QHash<QString, QString>> badgesByBundleID_;
    double pollInterval_ = defaultPollInterval;
    Cancellable timer_;
    Cancellable changes_;
    // File-system path of a Dock item's URL → the bundle's identifier, or the empty
    // string when the bundle has none. Only grows: a bundle is opened at most once a run.
    QHash<QString, QString> bundleIDByPath_;
};

} // namespace palvo
