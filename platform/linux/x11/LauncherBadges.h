#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace palvo {

// The launcher badges applications publish on the session bus: the
// com.canonical.Unity.LauncherEntry "Update" signal names a desktop entry
// ("application://org.gnome.Evolution.desktop") and carries a count, a progress and an
// urgency, each with whether it shows.
class LauncherBadges final : public QObject {
    Q_OBJECT

public:
    struct Entry {
        qint64 count = 0;
        bool countVisible = false;
        double progress = 0;
        bool progressVisible = false;
        bool urgent = false;
        bool operator==(const Entry&) const = default;
    };

    // Listens on the session bus when there is one.
    explicit LauncherBadges(QObject* parent = nullptr);

    // What each desktop entry (by id) last published.
    const QHash<QString, Entry>& entries() const { return entries_; }
    // The badge's text of an entry: its count while the count shows; none otherwise.
    std::optional<QString> badgeText(const QString& entryId) const;

    // The desktop entry id an application address names; empty for another kind of address.
    static QString entryIdOfUri(const QString& appUri);

public Q_SLOTS:
    // One "Update" signal: the properties it carries replace those values only.
    void update(const QString& appUri, const QVariantMap& properties);

Q_SIGNALS:
    // An entry's values changed.
    void changed();

private:
    QHash<QString, Entry> entries_;
};

} // namespace palvo
