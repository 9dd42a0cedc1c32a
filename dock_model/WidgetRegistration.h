#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"

#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace palvo {

// One entry of the widget catalogue: a widget, its owner, the width it gets when placed
// without a chosen width, and where it may be offered. The catalogue is the eight
// built-in entries followed by one entry per loaded widget plug-in; every list below is
// made afresh at each call from the plug-in registry's current contents.
struct WidgetRegistration {
    WidgetKind kind;
    QString ownerBundleIdentifier;
    TileSpan defaultSpan = TileSpan::three;
    bool includesInPalette = false;
    bool includesInSmartStack = false;

    // The owner, ":" and the kind's coded string.
    QString id() const;

    bool operator==(const WidgetRegistration&) const = default;

    // The built-in entries, in their fixed order (weather before now playing).
    static const std::vector<WidgetRegistration>& builtInRegistrations();
    // One entry per loaded plug-in, in the registry's order.
    static std::vector<WidgetRegistration> externalRegistrations();
    // The built-in entries followed by the plug-ins' entries.
    static std::vector<WidgetRegistration> allRegistrations();
    // The catalogue, in order, keeping the entries offered in the widget palette.
    static std::vector<WidgetRegistration> paletteRegistrations();
    // The catalogue, in order, keeping the entries a smart stack may hold.
    static std::vector<WidgetRegistration> smartStackRegistrations();

    // The owners whose widgets a new smart stack shows: calendar and weather.
    static const std::set<QString>& defaultShownSmartStackOwnerIdentifiers();
    // The owners whose widgets a new smart stack hides, in catalogue order, repeats kept.
    // Fixed at the first call for the rest of the process: a plug-in loaded later is
    // not in it.
    static QStringList defaultSmartStackOwnerIdentifiers();
};

} // namespace palvo
