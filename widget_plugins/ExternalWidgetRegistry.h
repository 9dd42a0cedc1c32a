#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetExpansionExtent.h"
#include "foundation/Shared.h"

#include <QHash>
#include <QString>

#include <vector>

namespace palvo {

// What a widget plug-in says about itself.
struct ExternalWidgetMetadata {
    QString identifier;
    QString displayName;
    TileSpan defaultSpan = TileSpan::three;
    // In the plug-in's order; may be empty.
    std::vector<TileSpan> supportedSpans;
    WidgetExpansionExtent expansionExtent;
    bool includesInPalette = true;
    bool includesInSmartStack = true;
    // Whether the tile opens an expanded view on hover.
    bool isExpandable = false;
    // The symbol the plug-in declares for itself; empty: none declared (readers fall
    // back to `fallbackSystemImageName`).
    QString systemImageName;
    static constexpr const char* fallbackSystemImageName = "puzzlepiece.extension";
    QString displaySystemImageName() const { return systemImageName.isEmpty() ? QString::fromLatin1(fallbackSystemImageName) : systemImageName; }

    bool operator==(const ExternalWidgetMetadata&) const = default;
};

// One loaded widget plug-in.
struct ExternalWidgetRegistration {
    ExternalWidgetMetadata metadata;

    bool operator==(const ExternalWidgetRegistration&) const = default;
};

// The widget plug-ins that are loaded right now. Every reader asks again each time, so
// a plug-in loaded or removed changes the answers from then on. Main thread only.
class ExternalWidgetRegistry {
    PALVO_SHARED_INSTANCE(ExternalWidgetRegistry)

public:
    // In the registry's order.
    const std::vector<ExternalWidgetRegistration>& registrations() const { return registrations_; }
    // The registration of a plug-in identifier; with several under one identifier, the
    // first. Null when none is loaded under it.
    const ExternalWidgetRegistration* registration(const QString& identifier) const;

    // Replaces the loaded plug-ins (the plug-in loader's one write).
    void setRegistrations(std::vector<ExternalWidgetRegistration> registrations);

private:
    ExternalWidgetRegistry() = default;

    std::vector<ExternalWidgetRegistration> registrations_;
    // Identifier -> position in `registrations_`.
    QHash<QString, std::size_t> index_;
};

} // namespace palvo
