#pragma once

#include "platform/LoginItem.h"

namespace palvo {

// Palvo's login item on this desktop: an XDG autostart entry "palvo.desktop" in the
// user's autostart folder (<XDG config home>/autostart) that starts the application's
// executable. An entry marked Hidden=true, or with X-GNOME-Autostart-enabled=false,
// counts as not registered; the entry is "not found" when the executable is missing.
class XdgAutostartLoginItem final : public LoginItem {
public:
    // The desktop's autostart folder and this process's executable.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(QString autostartFolder, QString programPath);

    LoginItemStatus status() override;
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;

    QString entryPath() const;
    // The entry's text for `programPath` (its Exec line quoted and escaped for desktop entries).
    static QByteArray desktopEntry(const QString& programPath);

    static QString defaultAutostartFolder();

private:
    bool programExists() const;

    QString folder_;
    QString program_;
};

} // namespace palvo
