/*
 * Collects the badge state that applications broadcast on the session bus and keeps the latest
 * values for each desktop entry id. Each signal is merged into the stored entry, and changed() is
 * emitted only when the result differs, after which listeners read entries() or badgeText().
 * Without a session bus the table stays empty unless update is called directly.
 */
#include "platform/linux/x11/LauncherBadges.h"

#include <QDBusConnection>

#include <algorithm>
#include <cmath>

namespace palvo {

LauncherBadges::LauncherBadges(QObject* parent)
    : QObject(parent)
{
    auto bus = QDBusConnection::sessionBus();
    // The empty service and path match any sender and object, because each application publishes
    // from its own.
    if (bus.isConnected())
        bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), this,
            SLOT(update(QString, QVariantMap)));
}

QString LauncherBadges::entryIdOfUri(const QString& appUri)
{
    static const QString scheme = QStringLiteral("application://");
    if (!appUri.startsWith(scheme))
        return {};
    QString id = appUri.mid(scheme.size());
    if (id.endsWith(QStringLiteral(".desktop")))
        id.chop(8);
    // An id is a file name: nothing that leads elsewhere.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return {};
    return id;
}

void LauncherBadges::update(const QString& appUri, const QVariantMap& properties)
{
    const QString id = entryIdOfUri(appUri);
    if (id.isEmpty())
        return;
    // Starts from the last published values, or the defaults for a new id, so properties the
    // signal leaves out keep their value.
    Entry entry = entries_.value(id);
    // Values of another type than the convention's are ignored.
    const auto value = [&](const char* key) -> std::optional<QVariant> {
        const auto it = properties.constFind(QString::fromLatin1(key));
        return it == properties.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
    };
    if (auto v = value("count"); v && (v->typeId() == QMetaType::LongLong || v->typeId() == QMetaType::Int || v->typeId() == QMetaType::UInt))
        entry.count = v->toLongLong();
    if (auto v = value("count-visible"); v && v->typeId() == QMetaType::Bool)
        entry.countVisible = v->toBool();
    // Not a number passes any clamp: such a progress is no value at all.
    if (auto v = value("progress"); v && v->typeId() == QMetaType::Double && std::isfinite(v->toDouble()))
        entry.progress = std::clamp(v->toDouble(), 0.0, 1.0);
    if (auto v = value("progress-visible"); v && v->typeId() == QMetaType::Bool)
        entry.progressVisible = v->toBool();
    if (auto v = value("urgent"); v && v->typeId() == QMetaType::Bool)
        entry.urgent = v->toBool();
    // A repeated signal with equal values stops here and wakes no listener. The first signal of an
    // id is stored and announced even when it holds only defaults.
    const auto it = entries_.constFind(id);
    if (it != entries_.constEnd() && *it == entry)
        return;
    entries_.insert(id, entry);
    Q_EMIT changed();
}

std::optional<QString> LauncherBadges::badgeText(const QString& entryId) const
{
    auto it = entries_.constFind(entryId);
    // A visible count of 3 gives "3"; zero or a negative count gives no badge even while marked
    // visible.
    if (it == entries_.constEnd() || !it->countVisible || it->count <= 0)
        return std::nullopt;
    return QString::number(it->count);
}

} // namespace palvo
