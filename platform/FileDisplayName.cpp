#include "platform/FileDisplayName.h"

#include "foundation/OutsideFiles.h"

#include <QHash>
#include <QLocale>

namespace palvo {

namespace {

// The name of a desktop entry's main group: the user's language ("de_DE", then "de"),
// then the plain name. None when the file cannot be read or names nothing.
QString desktopEntryName(const QString& path)
{
    // Any item of a folder may carry the name: a pipe or a device under it is not read
    // (the item keeps its file name).
    const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes);
    if (!bytes)
        return {};
    const QString locale = QLocale::system().name();
    const QStringList keys { QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(locale.section(QLatin1Char('_'), 0, 0)),
        QStringLiteral("Name") };
    QHash<QString, QString> found;
    bool inMainGroup = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw.left(64 * 1024)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (keys.contains(key) && !found.contains(key))
            found.insert(key, line.mid(equals + 1).trimmed());
    }
    for (const auto& key : keys)
        if (!found.value(key).isEmpty())
            return found.value(key);
    return {};
}

} // namespace

QString displayNameAtPath(const QString& path)
{
    QStringView view(path);
    while (view.size() > 1 && view.endsWith(QLatin1Char('/')))
        view.chop(1);
    const qsizetype slash = view.lastIndexOf(QLatin1Char('/'));
    QStringView name = slash < 0 ? view : view.mid(slash + 1);
    if (name.isEmpty())
        return path;
    if (name.size() > 4 && name.endsWith(QLatin1StringView(".app"), Qt::CaseInsensitive))
        name.chop(4);
    else if (name.size() > 8 && name.endsWith(QLatin1StringView(".desktop"))) {
        if (QString entryName = desktopEntryName(path); !entryName.isEmpty())
            return entryName;
    }
    return name.toString();
}

} // namespace palvo
