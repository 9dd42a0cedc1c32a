#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetKind.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QString>

#include <optional>

namespace palvo {

// What the editor gallery's palette offers to add to the dock.
class DockEditPaletteItem {
public:
    enum class Case { widget, launchpad, startMenu, spacer, flexibleSpacer, divider, smartStack };

    static DockEditPaletteItem widget(QString ownerBundleIdentifier, WidgetKind kind);
    static DockEditPaletteItem launchpad() { return DockEditPaletteItem(Case::launchpad); }
    static DockEditPaletteItem startMenu() { return DockEditPaletteItem(Case::startMenu); }
    static DockEditPaletteItem spacer() { return DockEditPaletteItem(Case::spacer); }
    static DockEditPaletteItem flexibleSpacer() { return DockEditPaletteItem(Case::flexibleSpacer); }
    static DockEditPaletteItem divider() { return DockEditPaletteItem(Case::divider); }
    static DockEditPaletteItem smartStack() { return DockEditPaletteItem(Case::smartStack); }

    Case itemCase() const { return case_; }
    // The owner and kind of a widget item; empty and none for the other cases.
    const QString& ownerBundleIdentifier() const { return owner_; }
    const std::optional<WidgetKind>& widgetKind() const { return kind_; }

    // "widget:<owner>:<kind's coded string>", "launchpad", "start-menu", "spacer",
    // "flexible-spacer", "divider" or "smart-stack".
    QString id() const;

    bool operator==(const DockEditPaletteItem&) const = default;

private:
    explicit DockEditPaletteItem(Case itemCase)
        : case_(itemCase)
    {
    }
    Case case_;
    QString owner_;
    std::optional<WidgetKind> kind_;
};

// A palette item on its way from the gallery into the dock.
struct DockEditPaletteDrag {
    DockEditPaletteItem item;
    // The width chosen in the gallery for a widget or smart stack.
    std::optional<TileSpan> widgetSpan;
    // The origin when the drag starts; the pointer itself is the drag service's cursor.
    Point location;

    bool operator==(const DockEditPaletteDrag&) const = default;
};

enum class DockEditDropSection { pinned, trailing };

// Where a palette item would land: the insertion index within a section's stored items.
struct DockEditDropDestination {
    DockEditDropSection section = DockEditDropSection::pinned;
    int index = 0;

    bool operator==(const DockEditDropDestination&) const = default;
};

// The dock's edit mode and the record of a drag that starts in the editor gallery and
// ends in the dock. Every assignment tells the subscribers, equal or not. Nothing of it
// is stored: each start of the application begins outside edit mode. Main thread only.
class DockEditModeService final {
    PALVO_SHARED_INSTANCE(DockEditModeService)

public:
    ~DockEditModeService();

    const Published<bool>& isActive() const { return isActive_; }
    const Published<std::optional<DockEditPaletteDrag>>& paletteDrag() const { return paletteDrag_; }
    const Published<std::optional<DockEditDropDestination>>& paletteDropDestination() const { return paletteDropDestination_; }

    // Turning edit mode on ("Edit Dock...", the start of a palette drag).
    void setActive(bool active) { isActive_.set(active); }
    // Written by the parties of a palette drag: the gallery sets the drag, the dock its
    // destination.
    void setPaletteDrag(std::optional<DockEditPaletteDrag> drag) { paletteDrag_.set(std::move(drag)); }
    void setPaletteDropDestination(std::optional<DockEditDropDestination> destination) { paletteDropDestination_.set(destination); }

    // Leaves edit mode: edit mode off, then no palette drag, then no destination.
    void endEditing();

    // The windowing system's drag session of a palette drag is over, dropped on the dock
    // or anywhere else. A drag let go outside the dock leaves nothing behind that a later,
    // unrelated drag over the dock could be taken for.
    void paletteDragSessionEnded();

private:
    DockEditModeService() = default;

    Published<bool> isActive_ { false };
    Published<std::optional<DockEditPaletteDrag>> paletteDrag_;
    Published<std::optional<DockEditDropDestination>> paletteDropDestination_;
};

} // namespace palvo
