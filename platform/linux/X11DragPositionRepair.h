#pragma once

namespace palvo {

// Keeps drags from other applications flowing from one of Palvo's windows into another
// (from the dock into a folder popover it springs open) when Palvo is busy.
//
// Qt's X11 drop target answers only the newest of the drag positions waiting in its
// queue, whichever window that position is for, and answers it in the name of the
// window whose position it was handling. A source that has meanwhile moved on to another
// of Palvo's windows (leave, enter, position) then waits for an answer from that window
// that never comes, sends no position again, and the drag hangs over it until let go.
// Where an entering drag brings no position of its own through Qt's queue, the repair
// hands the window one, at the pointer's place, so that it answers in its own name.
//
// Installed once on Qt's connection when Qt draws on X11; a no-op anywhere else.
void repairDragPositionsOnQtConnection();

} // namespace palvo
