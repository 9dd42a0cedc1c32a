#include "dock_model/DockBadgeService.h"

#include "foundation/RunLoop.h"
#include "platform/DockBadgeChanges.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

namespace palvo {

DockBadgeService::DockBadgeService() = default;
DockBadgeService::~DockBadgeService() = default;

std::optional<QString> DockBadgeService::badge(const QString& bundleIdentifier) const
{
    const auto& badges = badgesByBundleID_.get();
    auto it = badges.constFind(bundleIdentifier);
    if (it == badges.cend())
        return std::nullopt;
    return *it;
}

void DockBadgeService::startPolling()
{
    assertMainThread("DockBadgeService::startPolling");
    if (timer_.isActive() || changes_.isActive())
        return;
    refreshBadges();
    // Where the desktop announces its badges, they are read at each announcement and
    // never asked for in between.
    if (auto announced = Platform::find<DockBadgeChanges>()) {
        changes_ = announced->observe([this] {
            assertMainThread("DockBadgeService change");
            refreshBadges();
        });
        return;
    }
    // The token lives in the service, so the timer stops when the service goes away and
    // its job never runs without it. Polling goes on during menu tracking and drags
    // because the main loop's timers fire in every mode.
    timer_ = RunLoop::main().scheduleRepeating(pollInterval_, [this] {
        assertMainThread("DockBadgeService poll");
        refreshBadges();
    });
}

void DockBadgeService::refreshBadges()
{
    // Without the permission every call below would fail anyway; ask nothing of the
    // system Dock and never prompt.
    if (!Platform::get<Accessibility>().isProcessTrusted()) {
        if (!badgesByBundleID_.get().isEmpty())
            badgesByBundleID_.set({});
        return;
    }
    const auto application = dockApplicationElement();
    if (!application)
        return; // the system Dock is not running (it comes back): keep what we have

    QHash<QString, QString> badges;
    for (const auto& item : dockItemElements(*application)) {
        const auto label = copyAttribute(item, ax::kStatusLabel);
        if (!label)
            continue;
        const auto text = ax::asString(*label);
        if (!text)
            continue;
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty())
            continue;
        const auto identifier = bundleIdentifier(item);
        if (!identifier)
            continue;
        badges.insert(*identifier, trimmed); // a later item with the same identifier wins
    }
    badgesByBundleID_.setIfChanged(std::move(badges));
}

std::optional<AXElement> DockBadgeService::dockApplicationElement() const
{
    const auto docks = Platform::get<Workspace>().runningApplications(systemDockBundleIdentifier);
    if (docks.isEmpty())
        return std::nullopt;
    return Platform::get<Accessibility>().applicationElement(docks.first().processIdentifier);
}

QList<AXElement> DockBadgeService::dockItemElements(const AXElement& application) const
{
    const auto childrenValue = copyAttribute(application, ax::kChildren);
    if (!childrenValue)
        return {};
    const auto children = ax::asElements(*childrenValue);
    if (!children)
        return {};
    for (const auto& child : *children) {
        const auto roleValue = copyAttribute(child, ax::kRole);
        if (!roleValue)
            continue;
        const auto role = ax::asString(*roleValue);
        if (!role || *role != ax::kRoleList)
            continue;
        const auto itemsValue = copyAttribute(child, ax::kChildren);
        if (!itemsValue)
            return {};
        return ax::asElements(*itemsValue).value_or(QList<AXElement> {});
    }
    return {};
}

std::optional<QString> DockBadgeService::bundleIdentifier(const AXElement& item)
{
    const auto urlValue = copyAttribute(item, ax::kURL);
    if (!urlValue)
        return std::nullopt;
    const auto url = ax::asUrl(*urlValue);
    // Only a file URL can lead to a bundle. Another scheme's path must not be looked up
    // (or remembered) as if it were one: it could shadow a real bundle at that path.
    if (!url || !url->isLocalFile())
        return std::nullopt;
    const QString path = url->toLocalFile();
    auto cached = bundleIDByPath_.constFind(path);
    if (cached == bundleIDByPath_.cend()) {
        const auto identifier = Platform::get<Workspace>().bundleIdentifierForBundle(*url);
        cached = bundleIDByPath_.insert(path, identifier.value_or(QString()));
    }
    if (cached->isEmpty())
        return std::nullopt;
    return *cached;
}

std::optional<AXValue> DockBadgeService::copyAttribute(const AXElement& element, const QString& attribute) const
{
    auto result = Platform::get<Accessibility>().copyAttributeValue(element, attribute);
    if (!result.ok() || std::holds_alternative<std::monostate>(result.value))
        return std::nullopt;
    return std::move(result.value);
}

} // namespace palvo
