/*
 * Looks up translations in one table shared by the whole process, guarded by a mutex and filled on
 * the first lookup unless a table was loaded earlier.
 */
#include "foundation/Localization.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace palvo {

namespace {
std::mutex mutex;
bool loaded = false;
QHash<QString, QString> table;

void loadLocked(const QString& path)
{
    table.clear();
    // Set before the file is opened, so a missing table is not searched for again on each lookup;
    // texts then come back unchanged.
    loaded = true;
    QFile file(path.isEmpty() ? QStringLiteral(":/palvo/strings/Localizable.json") : path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it->isString())
            table.insert(it.key(), it->toString());
}
} // namespace

QString localized(const QString& english)
{
    std::lock_guard lock(mutex);
    if (!loaded)
        loadLocked({});
    auto it = table.constFind(english);
    return it == table.constEnd() ? english : *it;
}

void loadLocalizationTable(const QString& path)
{
    std::lock_guard lock(mutex);
    loadLocked(path);
}

} // namespace palvo
