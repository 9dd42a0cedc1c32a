#pragma once

namespace palvo {

// The system's own dock, as far as Palvo drives it: its settings live in its preference
// domain ("com.apple.dock", read and written through UserDefaults); this interface only
// restarts it so that it reads them anew.
class SystemDockControl {
public:
    virtual ~SystemDockControl() = default;

    // Terminates at once every running process of the system Dock ("com.apple.dock"); the
    // system starts it again and it reads its preferences. Nothing is waited for and
    // nothing is reported.
    virtual void relaunch() = 0;
};

} // namespace palvo
