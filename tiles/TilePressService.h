#pragma once

#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace palvo {

// Which tile the pointer is over and which tile the left button is pressed on. Tile
// views report hovering and their disappearance; the application's own left-button
// presses and releases (of any of its windows) come from a local mouse monitor that
// only looks at events and lets every one through. The pressed tile darkens while
// `pressedTileID` names it. Main thread only; lives until the process ends.
class TilePressService final {
    PALVO_SHARED_INSTANCE(TilePressService)

public:
    enum class MouseEventKind { leftMouseDown, leftMouseUp, other };

    // Event modifier bits, as the rest of the system stores them.
    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;
    static constexpr std::uint64_t commandFlag = 0x100000;

    ~TilePressService();

    // The tile under the left button since the last left-mouse-down; none when none.
    // Every left-mouse-down publishes, even an unchanged value.
    const Published<std::optional<QString>>& pressedTileID() const { return pressedTileID_; }
    // The tile the pointer is over, as the tile views last reported it.
    const std::optional<QString>& hoveredTileID() const { return hoveredTileID_; }
    // Whether the local monitor is installed (there is an application to watch).
    bool hasMonitor() const { return monitor_ != nullptr; }

    // Entering marks the tile as the hovered one; leaving clears the mark only when it
    // names this tile (the leave of A may arrive after the enter of B).
    void setHovered(const QString& tileID, bool hovering);
    void tileDidDisappear(const QString& tileID);

    // One event of the local monitor.
    void handleMouseEvent(MouseEventKind kind, long clickCount, std::uint64_t modifierFlags);

private:
    TilePressService();

    Published<std::optional<QString>> pressedTileID_;
    std::optional<QString> hoveredTileID_;
    struct Monitor;
    std::unique_ptr<Monitor> monitor_;
};

} // namespace palvo
