#include "platform/FileDisplayName.h"

namespace palvo {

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
    return name.toString();
}

} // namespace palvo
