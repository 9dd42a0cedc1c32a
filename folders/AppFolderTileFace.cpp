/*
 * Computes where the parts of a folder tile's face are drawn, from one Inputs value and without
 * stored state. layout takes either the grid from gridCells or the card pile from stackCards, then
 * adds the collapse chevron and the backdrop, which do not depend on that choice. Two small rule
 * functions decide how many opened tiles the backdrop covers and whether it shows.
 */
#include "folders/AppFolderTileFace.h"

#include <algorithm>
#include <cmath>

namespace palvo::AppFolderTileFace {

namespace {

Rect centredSquare(const Rect& frame, double side)
{
    return { frame.midX() - side / 2, frame.midY() - side / 2, side, side };
}

QList<GridCell> gridCells(const Inputs& in)
{
    const double m = std::min(in.width, in.height);
    const double side = 0.36 * m;
    const double spacing = in.circle ? 0 : 0.06 * m;
    // A 100 by 100 face that is not a circle gets side 36, spacing 6 and block 78, so the block
    // starts at 11.
    const double block = 2 * side + spacing;
    // The 2 × 2 block is centred in the face inset by 0.12 × width on every side.
    const double left = in.width / 2 - block / 2;
    const double top = in.height / 2 - block / 2;
    const double slotInset = std::floor(3 * side / 32);
    const double enlarge = in.circle ? 2 * slotInset : 0;
    QList<GridCell> cells;
    for (int i = 0; i < gridCapacity; ++i) {
        GridCell cell;
        cell.frame = Rect(left + (i % 2) * (side + spacing), top + (i / 2) * (side + spacing), side, side);
        // The first four applications fill cells; cells beyond the list become empty slots.
        if (i < in.iconPaddingFractions.size()) {
            cell.entry = i;
            const double pad = side * in.iconPaddingFractions[i].value_or(0);
            cell.iconRect = centredSquare(cell.frame, side + enlarge - 2 * pad);
            // For a circle with side 36 and no padding, slotInset is 3: the icon is drawn 42 wide
            // and cut to a circle of 30.
            cell.clipRect = in.circle ? centredSquare(cell.frame, side - enlarge - 2 * pad) : cell.iconRect;
        } else if (in.circle) {
            cell.slotRect = cell.frame.insetBy(slotInset, slotInset);
            cell.slotRadius = cell.slotRect.width() / 2;
        } else {
            cell.slotRect = cell.frame;
            cell.slotRadius = std::min(8.0, in.cornerRadius);
        }
        cells.append(cell);
    }
    return cells;
}

QList<StackCard> stackCards(int count)
{
    QList<StackCard> cards;
    const int back = std::max(0, count - 1);
    for (int j = 0; j < back; ++j) {
        // d is the depth below the front card, and its parity picks the side. With three cards,
        // entry 1 comes first with rotation 5 and offset (2.5, -2.5), then entry 2 with rotation
        // -2.5 and dy 2.5.
        const int d = back - j;
        const bool odd = d % 2 == 1;
        StackCard card;
        card.entry = j + 1;
        card.rotation = d * stackStep * (odd ? -1 : 1);
        card.dx = (d / 2) * stackStep * (odd ? -1 : 1);
        card.dy = ((d + 1) / 2) * stackStep * (odd ? 1 : -1);
        cards.append(card);
    }
    // The first application is appended last because the list runs bottom to top, which puts it on
    // top and unrotated.
    if (count > 0)
        cards.append(StackCard { 0, 0, 0, 0 });
    return cards;
}

} // namespace

int groupedOpenedAppCount(bool suppressed, bool isInline, bool isExpandedInline, int appCount, bool showsGroupedOpenedAppsInDock, int runningAppCount)
{
    if (suppressed)
        return 0;
    // An expanded inline folder counts all its applications, running or not; a collapsed one
    // counts none.
    if (isInline)
        return isExpandedInline ? appCount : 0;
    return showsGroupedOpenedAppsInDock ? runningAppCount : 0;
}

bool showsGroupedOpenedBackdrop(bool magnification, int groupedCount, bool backdropSetting)
{
    return !magnification && groupedCount >= 1 && backdropSetting;
}

Layout layout(const Inputs& in)
{
    Layout out;
    const double w = in.width;
    const double h = in.height;
    const double m = std::min(w, h);
    const int count = static_cast<int>(in.iconPaddingFractions.size());
    out.plateRect = Rect(0, 1, w, std::max(0.0, h - 3));
    // An empty folder shows the grid's empty slots even in stack mode.
    out.showsStack = in.stack && count > 0;
    if (out.showsStack) {
        out.cards = stackCards(std::min(count, stackCapacity));
        out.cardInset = std::floor(3 * m / 32);
    } else {
        out.cells = gridCells(in);
    }
    if (in.isExpandedInline) {
        out.showsCollapseOverlay = true;
        out.faceOpacity = collapsedFaceOpacity;
        const bool side = in.edge == ResolvedDockWindowPosition::left || in.edge == ResolvedDockWindowPosition::right;
        out.chevronSymbol = side ? QStringLiteral("chevron.up") : QStringLiteral("chevron.left");
        out.chevronPointSize = std::min(20.0, 0.32 * m);
    }
    const double t = in.tileSize;
    const int k = std::max(0, in.groupedOpenedAppCount);
    // For a bottom dock with t 64, k 2 and w 64, length is 188 and offset 63, so the backdrop runs
    // from 1 to 189 across three tiles.
    const double length = t * (k + 1) - 4;
    const double offset = length * 0.5 - t * 0.5 - 2 + 3;
    if (in.edge == ResolvedDockWindowPosition::left || in.edge == ResolvedDockWindowPosition::right)
        out.backdropRect = Rect(-4, (h - length) / 2 + offset, w + 8, length);
    else
        out.backdropRect = Rect((w - length) / 2 + offset, -4, length, h + 7);
    out.backdropOpacity = in.showsGroupedOpenedBackdrop ? backdropOpacity : 0;
    return out;
}

} // namespace palvo::AppFolderTileFace
