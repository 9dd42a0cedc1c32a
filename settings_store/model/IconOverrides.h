#pragma once

#include "settings_store/model/StoredEnumerations.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace palvo {

// The user's own icons. Each names the image file by path and may carry a padding
// fraction that the views apply (the record neither clamps nor defaults it). An
// override whose image is gone behaves as no override: its `iconURL` is none.

// The file URL of `path` when a regular file lies there (links followed).
std::optional<QUrl> existingFileURL(const QString& path);

struct AppIconOverride {
    QString bundleIdentifier;
    QString iconPath;
    std::optional<double> paddingFraction;

    const QString& id() const { return bundleIdentifier; }
    std::optional<QUrl> iconURL() const { return existingFileURL(iconPath); }
    bool operator==(const AppIconOverride&) const = default;

    QJsonValue toJson() const;
    static AppIconOverride fromJson(const QJsonValue& value, const QString& path = {});
};

struct TrashIconOverride {
    TrashIconState state = TrashIconState::empty;
    QString iconPath;
    std::optional<double> paddingFraction;

    QString id() const { return rawValue(state); }
    std::optional<QUrl> iconURL() const { return existingFileURL(iconPath); }
    bool operator==(const TrashIconOverride&) const = default;

    QJsonValue toJson() const;
    static TrashIconOverride fromJson(const QJsonValue& value, const QString& path = {});
};

struct FolderIconOverride {
    QString folderPath;
    QString iconPath;
    std::optional<double> paddingFraction;

    const QString& id() const { return folderPath; }
    std::optional<QUrl> iconURL() const { return existingFileURL(iconPath); }
    bool operator==(const FolderIconOverride&) const = default;

    QJsonValue toJson() const;
    static FolderIconOverride fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
