#pragma once

namespace palvo {

// Makes the widget tiles' menus read and drive the widgets' data services: installs
// the tiles' widget data neighbour backed by the calendar, reminders, batteries and
// system status services.
void installWidgetDataTiles();

} // namespace palvo
