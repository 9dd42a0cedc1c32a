#pragma once

#include "foundation/Observation.h"
#include "foundation/PropertyList.h"
#include "foundation/Shared.h"
#include "foundation/Cancellable.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QStringList>

#include <optional>

namespace palvo {

// The dock settings the system Dock also has. On the first start they are copied once
// from the system Dock's preferences; from then on the dock keeps its own copy under
// "palvo.dockSettings." keys and reads the system Dock again only when the user asks
// ("Sync Dock"). Setting a property notifies its readers but writes nothing: whoever
// changes one for the user calls `save()` afterwards. Main thread only.
class DockSettingsService {
    PALVO_SHARED_INSTANCE(DockSettingsService)

    ObservationRegistrar registrar_;

public:
    using Orientation = DockSettingsOrientation;
    using MinimizeEffect = DockSettingsMinimizeEffect;

    DockSettingsService();

    Tracked<Orientation> orientation { registrar_, Orientation::bottom };
    Tracked<double> tileSize { registrar_, 48 };
    Tracked<double> largeSize { registrar_, 64 };
    Tracked<bool> magnification { registrar_, false };
    Tracked<bool> autohide { registrar_, false };
    Tracked<double> autohideDelay { registrar_, 0.5 };
    Tracked<double> autohideTimeModifier { registrar_, 1.0 };
    Tracked<MinimizeEffect> minimizeEffect { registrar_, MinimizeEffect::genie };
    Tracked<bool> minimizeToApplication { registrar_, false };
    Tracked<bool> showRecents { registrar_, true };
    Tracked<bool> showProcessIndicators { registrar_, true };

    // The system Dock's settings and items: the 13 keys the dock and the tile store use,
    // only those that hold a value; none when there are none. While the system Dock is
    // hidden by Palvo, the values Palvo put there for hiding give way to the user's own
    // values saved before the hide.
    static std::optional<PlistValue::Dictionary> readSystemDockPreferences();
    // Copies the values it recognises; a value of another type is skipped.
    void applySystemDockPreferences(const PlistValue::Dictionary& preferences);
    // Writes the eleven keys; with a mark, also whether the system Dock was imported.
    void save(std::optional<bool> importMark = std::nullopt);
    // "Sync Dock": imports the system Dock's settings again. False when it had none.
    bool syncWithSystemDock();

    // The tile size every reader uses: the user's when marked, else the active theme's
    // (when above 0), else the stored one. Tracked.
    double effectiveTileSize() const;
    // The user's tile size (the magnified size follows when it is smaller), saved and marked.
    void applyUserTileSize(double size);
    // The user's magnified size, never below the tile size, saved and marked.
    void applyUserLargeSize(double size);

private:
    void loadSavedSettings();
    void clampLargeSize();
    // Another process changed saved keys: the ones of these settings are read again.
    void takeInOutsideChanges(const QStringList& keys);

    Cancellable outsideChanges_;
};

// The screen edge the dock stands on, from the dock's position setting and the system
// Dock's edge; both are tracked reads.
ResolvedDockWindowPosition resolvedDockWindowPosition();

} // namespace palvo
