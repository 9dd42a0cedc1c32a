#pragma once

#include "platform/LoginItem.h"
#include "platform/linux/SessionProgram.h"

namespace palvo {

// Palvo's login item on this desktop: an XDG autostart entry "palvo.desktop" in the
// user's autostart folder (<XDG config home>/autostart) that starts Palvo's program. An
// entry marked Hidden=true, or with X-GNOME-Autostart-enabled=false, counts as not
// registered. The entry is "not found" when the program it would start is missing, and
// when it starts a program that Palvo would not write into it (one that is gone, or
// another copy while this Palvo runs installed): registering again rewrites it.
class XdgAutostartLoginItem final : public LoginItem {
public:
    // The desktop's autostart folder and this process's program.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(QString autostartFolder, SessionProgram program);

    LoginItemStatus status() override;
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;

    QString entryPath() const;
    // The entry's text for `programPath` (its Exec line quoted and escaped for desktop entries).
    static QByteArray desktopEntry(const QString& programPath);

    static QString defaultAutostartFolder();

private:
    // The program the entry starts now; empty without an entry.
    QString entryProgram() const;

    QString folder_;
    SessionProgram program_;
};

} // namespace palvo
