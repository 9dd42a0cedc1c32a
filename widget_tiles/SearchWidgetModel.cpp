#include "widget_tiles/SearchWidgetModel.h"

namespace palvo::search_widget {

QUrl searchURL(const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return QUrl(QStringLiteral("https://") + QString::fromLatin1(engineHost) + QStringLiteral("/"));
    // Everything outside the unreserved set and "?" "/" is escaped, "&", "=" and "+"
    // included, so the text reaches the engine whole.
    const QByteArray encoded = QUrl::toPercentEncoding(trimmed, QByteArrayLiteral("?/"));
    return QUrl(QStringLiteral("https://") + QString::fromLatin1(engineHost) + QStringLiteral("/search?q=") + QString::fromLatin1(encoded),
        QUrl::StrictMode);
}

Submission submit(const QString& query)
{
    const bool blank = query.trimmed().isEmpty();
    return { searchURL(query), blank ? query : QString() };
}

} // namespace palvo::search_widget
