#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace palvo {

class X11Connection;

// The settings a settings daemon (xfsettingsd, gsd-xsettings, xsettingsd) publishes to
// the X clients of a session, in the XSETTINGS layout: the owner of
// the selection "_XSETTINGS_S<screen>" keeps them in its "_XSETTINGS_SETTINGS" property.
namespace XSettings {

// The string settings of a property's bytes ("Net/IconThemeName" → "Adwaita"); settings
// of other types are left out, and a malformed property gives what was read before the
// fault.
QHash<QByteArray, QString> parseStrings(const QByteArray& property);
// The string setting of that name the session's settings daemon announces; none when
// no daemon runs or it has no such setting.
std::optional<QString> readString(X11Connection& connection, const QByteArray& name);

} // namespace XSettings

} // namespace palvo
