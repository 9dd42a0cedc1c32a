#pragma once

#include "themes/ThemeAppearance.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace palvo {

struct ThemeBehavior {
    // Only "fitContent" and "fullAxis" have an effect.
    std::optional<QString> windowAxisSizing;
    // Used only when greater than 0.
    std::optional<double> tileSize;
    // Kept, compared and written back; nothing applies them.
    std::optional<double> largeSize;
    std::optional<bool> magnification;
    std::optional<bool> showsActivePinnedSeparator;

    bool operator==(const ThemeBehavior&) const = default;
    QJsonValue toJson() const;
    static ThemeBehavior fromJson(const QJsonValue& value, const QString& path = {});
};

// A tile the theme adds to the dock: "spacer", "flexibleSpacer", "divider" or a widget
// kind's coded string, placed after (or else before) the tile its anchor names.
struct ThemeLayoutInsertion {
    QString kind;
    std::optional<QString> after;
    std::optional<QString> before;
    std::optional<qint64> span;

    bool operator==(const ThemeLayoutInsertion&) const = default;
    QJsonValue toJson() const;
    static ThemeLayoutInsertion fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeLayout {
    std::optional<std::vector<ThemeLayoutInsertion>> insertions;

    bool operator==(const ThemeLayout&) const = default;
    QJsonValue toJson() const;
    static ThemeLayout fromJson(const QJsonValue& value, const QString& path = {});
};

// A theme's "theme.json". Required: "schemaVersion" (any integer), "id", "name" and
// "appearance" (an object, possibly empty); everything else is optional.
struct ThemeManifest {
    qint64 schemaVersion = 1;
    QString id;
    QString name;
    std::optional<QString> author;
    std::optional<QString> version;
    std::optional<QString> description;
    ThemeAppearance appearance;
    std::optional<ThemeBehavior> behavior;
    std::optional<ThemeLayout> layout;

    bool operator==(const ThemeManifest&) const = default;
    QJsonValue toJson() const;
    // Throws JsonError when the manifest fails at any depth; nothing of it remains.
    static ThemeManifest fromJson(const QJsonValue& value, const QString& path = {});
    // The largest "theme.json" that is read: a manifest is a few kilobytes.
    static constexpr qint64 maximumBytes = 1 << 20;
    // Parses and decodes "theme.json" data; throws JsonError.
    static ThemeManifest decode(const QByteArray& data);
    QByteArray encode() const;
};

} // namespace palvo
