#pragma once

namespace palvo {

class MainWindow;

// Lets the search widget's field take the keyboard in the dock window: while the field
// has the focus the window accepts the focus and is activated; afterwards it refuses it
// again. The window is held weakly.
void linkSearchKeyWindow(MainWindow& window);

} // namespace palvo
