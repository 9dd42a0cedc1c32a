#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// A named folder of the launchpad's arrangement: its identity, its title and its
// members' bundle identifiers in display order.
struct LaunchpadFolder {
    QString id;
    QString name;
    QStringList bundleIDs;

    bool operator==(const LaunchpadFolder&) const = default;
};

// One top-level item of the arrangement: an application or a folder.
class LaunchpadLayoutItem {
public:
    enum class Case { app, folder };

    static LaunchpadLayoutItem app(QString bundleID) { return LaunchpadLayoutItem(Case::app, std::move(bundleID), {}); }
    static LaunchpadLayoutItem folder(LaunchpadFolder folder) { return LaunchpadLayoutItem(Case::folder, {}, std::move(folder)); }

    Case kind() const { return kind_; }
    bool isApp() const { return kind_ == Case::app; }
    bool isFolder() const { return kind_ == Case::folder; }
    // The application's bundle identifier; none for a folder.
    const QString* bundleID() const { return kind_ == Case::app ? &bundleID_ : nullptr; }
    const LaunchpadFolder* folder() const { return kind_ == Case::folder ? &folder_ : nullptr; }
    LaunchpadFolder* folder() { return kind_ == Case::folder ? &folder_ : nullptr; }

    // "app:" + bundle identifier, or "folder:" + the folder's id.
    QString id() const;
    // Whether the item is the application `bundleID` or a folder listing it.
    bool holds(const QString& bundleID) const;

    bool operator==(const LaunchpadLayoutItem&) const = default;

private:
    LaunchpadLayoutItem(Case kind, QString bundleID, LaunchpadFolder folder)
        : kind_(kind)
        , bundleID_(std::move(bundleID))
        , folder_(std::move(folder))
    {
    }

    Case kind_;
    QString bundleID_;       // app
    LaunchpadFolder folder_; // folder
};

// The user's arrangement of the launchpad: the top-level items in display order.
// Stored as compact JSON:
//   {"items":[{"app":{"bundleID":"…"}},{"folder":{"_0":{"id":"…","name":"…","bundleIDs":[…]}}}]}
struct LaunchpadLayout {
    QList<LaunchpadLayoutItem> items;

    bool operator==(const LaunchpadLayout&) const = default;

    QByteArray encode() const;
    // The whole arrangement, or none with `error` describing the first problem: one
    // unreadable item makes the whole document unreadable.
    static std::optional<LaunchpadLayout> decode(const QByteArray& data, QString* error = nullptr);

    static inline const QString invalidKeyCountDescription = QStringLiteral("Invalid number of keys found, expected one.");
};

} // namespace palvo
