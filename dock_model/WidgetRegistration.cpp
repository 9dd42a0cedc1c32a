/*
 * Assembles a catalogue of dock widgets and derives narrower lists from it. A static table is
 * copied, entries converted from the plug-in registry are appended, and a shared filter picks out
 * those flagged for the palette or for smart stacks. The smart-stack list also feeds a shared
 * object that works out once which owners a new stack hides and keeps that answer, while the
 * filtered lists are rebuilt on every call.
 */
#include "dock_model/WidgetRegistration.h"

#include "foundation/Shared.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

namespace palvo {

namespace {

// The hidden owners of new smart stacks, made once per process (the shared-instance
// registry is the process's lifetime; tests start a fresh one).
class DefaultSmartStackOwners {
    PALVO_SHARED_INSTANCE(DefaultSmartStackOwners)

public:
    const QStringList owners;

private:
    DefaultSmartStackOwners()
        : owners(compute())
    {
    }
    static QStringList compute()
    {
        QStringList owners;
        // With the built-in table, calendar and weather are dropped as shown, and now playing and
        // search never reach the smart-stack list. That leaves reminders, batteries and system
        // status, followed by the plug-ins that allow smart stacks.
        const auto& shown = WidgetRegistration::defaultShownSmartStackOwnerIdentifiers();
        for (const WidgetRegistration& registration : WidgetRegistration::smartStackRegistrations())
            if (!shown.contains(registration.ownerBundleIdentifier))
                owners.append(registration.ownerBundleIdentifier);
        return owners;
    }
};

template <class Keep>
std::vector<WidgetRegistration> filtered(Keep keep)
{
    std::vector<WidgetRegistration> result;
    // The entries can be moved out because allRegistrations() returns a fresh vector that nobody
    // else holds. The predicate runs before the move, so it still sees a complete entry.
    for (WidgetRegistration& registration : WidgetRegistration::allRegistrations())
        if (keep(registration))
            result.push_back(std::move(registration));
    return result;
}

} // namespace

// The owner alone would not be unique: com.apple.iCal owns two entries, told apart as
// "com.apple.iCal:calendar" and "com.apple.iCal:calendarDate".
QString WidgetRegistration::id() const { return ownerBundleIdentifier + QLatin1Char(':') + widgetKindRawValue(kind); }

const std::vector<WidgetRegistration>& WidgetRegistration::builtInRegistrations()
{
    static const std::vector<WidgetRegistration> table {
        { WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::three, true, true },
        { WidgetKind::calendarDate(), QStringLiteral("com.apple.iCal"), TileSpan::one, false, false },
        { WidgetKind::reminders(), QStringLiteral("com.apple.reminders"), TileSpan::three, true, true },
        { WidgetKind::batteries(), QStringLiteral("verinalt.Palvo.batteries"), TileSpan::three, true, true },
        { WidgetKind::systemStatus(), QStringLiteral("verinalt.Palvo.system-status"), TileSpan::three, true, true },
        { WidgetKind::weather(), QStringLiteral("verinalt.Palvo.weather"), TileSpan::three, true, true },
        { WidgetKind::nowPlaying(), QStringLiteral("verinalt.Palvo.now-playing"), TileSpan::three, true, false },
        { WidgetKind::search(), QStringLiteral("verinalt.Palvo.search"), TileSpan::two, false, false },
    };
    return table;
}

std::vector<WidgetRegistration> WidgetRegistration::externalRegistrations()
{
    std::vector<WidgetRegistration> result;
    for (const ExternalWidgetRegistration& plugin : ExternalWidgetRegistry::shared().registrations()) {
        const ExternalWidgetMetadata& metadata = plugin.metadata;
        // A plug-in's identifier serves as both its kind and its owner, so identifier "x" gives
        // the id "x:external:x".
        result.push_back({ WidgetKind::external(metadata.identifier), metadata.identifier, metadata.defaultSpan, metadata.includesInPalette,
            metadata.includesInSmartStack });
    }
    return result;
}

std::vector<WidgetRegistration> WidgetRegistration::allRegistrations()
{
    std::vector<WidgetRegistration> result = builtInRegistrations();
    for (WidgetRegistration& registration : externalRegistrations())
        result.push_back(std::move(registration));
    return result;
}

std::vector<WidgetRegistration> WidgetRegistration::paletteRegistrations()
{
    return filtered([](const WidgetRegistration& r) { return r.includesInPalette; });
}

std::vector<WidgetRegistration> WidgetRegistration::smartStackRegistrations()
{
    return filtered([](const WidgetRegistration& r) { return r.includesInSmartStack; });
}

const std::set<QString>& WidgetRegistration::defaultShownSmartStackOwnerIdentifiers()
{
    // Matching is by owner, not by kind, so an owner listed here keeps all its smart-stack widgets
    // out of the hidden list.
    static const std::set<QString> owners { QStringLiteral("com.apple.iCal"), QStringLiteral("verinalt.Palvo.weather") };
    return owners;
}

QStringList WidgetRegistration::defaultSmartStackOwnerIdentifiers() { return DefaultSmartStackOwners::shared().owners; }

} // namespace palvo
