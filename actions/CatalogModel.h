#pragma once

#include "dock_model/Tile.h"
#include "foundation/Json.h"
#include "platform/PrivacyPermissions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

// The action and menu catalogs: two JSON documents the application carries that define
// the catalog part of the context menus of application, folder and Trash tiles. Decoding
// is strict: keys and enumeration texts are compared exactly, undeclared keys are
// ignored, a required key must be present and not null, and any failure rejects the
// whole document (a `JsonError` naming the key path of the offending value).
namespace palvo {

// The option key in a modifier-flag set.
inline constexpr quint64 catalogOptionKeyFlag = 0x80000;

enum class CatalogActionKind { builtin, applescript, menuClick };
enum class MenuTileType { app, folder, trash };
enum class CatalogContextFlag { isRunning, isPinned, canTogglePin, isFinder, optionKey };
enum class CatalogInputKey { bundleIdentifier, displayName, appBundlePath, folderPath, filePath };
enum class CatalogPermissionRequirement { finderAutomation, accessibility, systemEventsAutomation };
enum class CatalogMenuItemType { action, submenu, divider };

QString rawValue(CatalogActionKind kind);
QString rawValue(MenuTileType type);
QString rawValue(CatalogContextFlag flag);
QString rawValue(CatalogInputKey key);
QString rawValue(CatalogPermissionRequirement requirement);
QString rawValue(CatalogMenuItemType type);

// The privacy permission a catalog requirement stands for (the case of the same name).
Permission permission(CatalogPermissionRequirement requirement);

// The facts about one tile at the moment its menu is built.
struct CatalogActionContext {
    Tile tile { QString(), TileContent::trash() };
    quint64 modifierFlags = 0;
    std::optional<QString> bundleIdentifier;
    QString displayName;
    std::optional<QString> appBundlePath;
    std::optional<QString> folderPath;
    std::optional<QString> filePath;
    bool isRunning = false;
    bool isPinned = false;
    bool canTogglePin = false;
    bool isFinder = false;

    bool flag(CatalogContextFlag flag) const;
    // The text an input key inserts into a script: its field's value, empty when absent.
    QString input(CatalogInputKey key) const;
};

// A condition over a tile's context. A decoded tree is immutable and shared by copies.
class CatalogCondition {
public:
    struct All;
    struct Any;
    struct Not;
    using Kind = std::variant<CatalogContextFlag, QString /* bundleIdentifierEquals */, std::shared_ptr<const All>,
        std::shared_ptr<const Any>, std::shared_ptr<const Not>>;

    static CatalogCondition flag(CatalogContextFlag flag);
    static CatalogCondition bundleIdentifierEquals(QString bundleIdentifier);
    static CatalogCondition all(QList<CatalogCondition> conditions);
    static CatalogCondition any(QList<CatalogCondition> conditions);
    static CatalogCondition negation(CatalogCondition condition);

    // Decodes a condition object: the first of "flag", "bundleIdentifierEquals", "all",
    // "any", "not" present with a non-null value decides; the later keys are not read.
    static CatalogCondition decode(const QJsonValue& value, const QString& path);

    bool isSatisfied(const CatalogActionContext& context) const;
    const Kind& kind() const { return kind_; }

    // The text of a condition object that carries none of the five keys.
    static QString missingKeyDescription() { return QStringLiteral("Catalog condition must define exactly one condition key."); }

private:
    explicit CatalogCondition(Kind kind) : kind_(std::move(kind)) {}
    Kind kind_;
};

struct CatalogCondition::All {
    QList<CatalogCondition> conditions;
};
struct CatalogCondition::Any {
    QList<CatalogCondition> conditions;
};
struct CatalogCondition::Not {
    CatalogCondition condition;
};

struct CatalogActionDefinition {
    QString id;
    QString title;
    std::optional<QString> alternateTitle;
    std::optional<CatalogCondition> alternateTitleWhen;
    CatalogActionKind kind = CatalogActionKind::builtin;
    QList<MenuTileType> tileTypes;
    bool destructive = false;
    std::optional<CatalogCondition> destructiveWhen;
    std::optional<CatalogContextFlag> toggleFlag;
    std::optional<CatalogCondition> when;
    QList<CatalogPermissionRequirement> permissions;
    std::optional<QString> builtinIdentifier;
    std::optional<QString> targetApp;
    QList<CatalogInputKey> inputs;
    std::optional<QString> script;
    std::optional<QStringList> path;
    bool requiresFrontmost = false;
    bool holdOption = false;
    std::optional<QString> symbol;

    static CatalogActionDefinition decode(const QJsonValue& value, const QString& path = {});
};

struct CatalogActionPackage {
    QString id;
    QString title;
    QString author;
    QString version;
    QString reviewStatus;
    std::optional<QString> description;
    QList<CatalogActionDefinition> actions;

    static CatalogActionPackage decode(const QJsonValue& value, const QString& path = {});
};

struct CatalogActionsDocument {
    qint64 version = 0;
    QList<CatalogActionPackage> packages;

    static CatalogActionsDocument decode(const QJsonValue& value, const QString& path = {});
    // Parses and decodes the bytes of a JSON file. Throws JsonError.
    static CatalogActionsDocument fromJson(const QByteArray& bytes);
};

struct CatalogMenuItemDefinition {
    CatalogMenuItemType type = CatalogMenuItemType::divider;
    std::optional<QString> title;
    std::optional<QString> action;
    std::optional<QString> alternateAction;
    std::optional<CatalogCondition> alternateActionWhen;
    std::optional<CatalogCondition> when;
    std::optional<QList<CatalogMenuItemDefinition>> children;

    static CatalogMenuItemDefinition decode(const QJsonValue& value, const QString& path = {});
};

struct CatalogMenuDefinition {
    MenuTileType tileType = MenuTileType::app;
    QList<CatalogMenuItemDefinition> items;

    static CatalogMenuDefinition decode(const QJsonValue& value, const QString& path = {});
};

struct CatalogMenusDocument {
    qint64 version = 0;
    QList<CatalogMenuDefinition> menus;

    static CatalogMenusDocument decode(const QJsonValue& value, const QString& path = {});
    static CatalogMenusDocument fromJson(const QByteArray& bytes);
};

// What the actions pane shows of a package.
struct CatalogPackageSummary {
    QString id;
    QString title;
    QString author;
    QString version;
    QString reviewStatus;
    std::optional<QString> description;
    qint64 actionCount = 0;

    bool operator==(const CatalogPackageSummary&) const = default;
};

} // namespace palvo
