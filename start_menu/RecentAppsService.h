#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QStringList>

#include <memory>

namespace palvo {

// The applications the user activated most recently, newest first, at most 32, kept
// under "palvo.recentAppBundleIdentifiers" across launches. A first list is seeded from
// the running applications when nothing is stored. Main thread only.
class RecentAppsService final {
    PALVO_SHARED_INSTANCE(RecentAppsService)

public:
    static constexpr int capacity = 32;
    static inline const QString defaultsKey = QStringLiteral("palvo.recentAppBundleIdentifiers");

    ~RecentAppsService();

    const Published<QStringList>& recentBundleIdentifiers() const { return recentBundleIdentifiers_; }
    // Moves `bundleIdentifier` to the front; this application itself and empty
    // identifiers are not recorded. Writes the list only when it changed.
    void recordActivation(const QString& bundleIdentifier);

private:
    RecentAppsService();
    void seedFromRunningApplications();

    Published<QStringList> recentBundleIdentifiers_;
    Cancellable observer_;
    std::shared_ptr<RecentAppsService*> self_ = std::make_shared<RecentAppsService*>(this);
};

} // namespace palvo
