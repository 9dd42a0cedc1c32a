/*
 * Builds the two JSON documents a menu catalog is read from, actions and menus, and puts a catalog
 * service over them in place for a test. The values nest from the inside out: actions go into a
 * package and packages into the actions document, items go into a menu and menus into the menus
 * document. installCatalog then writes both to disk, so a test passes through the service's own
 * reading and decoding. The builders check nothing, which lets a test hand over invalid entries on
 * purpose.
 */
#pragma once

#include "actions/MenuCatalogService.h"
#include "foundation/Shared.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <initializer_list>
#include <memory>
#include <utility>

namespace palvo::test {

// An action object with every required key, of the given kind, offered for the tile types.
inline QJsonObject catalogAction(const QString& id, const QString& kind, const QJsonArray& tileTypes,
                                 std::initializer_list<std::pair<const char*, QJsonValue>> extra = {})
{
    QJsonObject object { { "id", id }, { "title", id }, { "kind", kind }, { "tileTypes", tileTypes }, { "destructive", false },
        { "permissions", QJsonArray {} }, { "inputs", QJsonArray {} }, { "requiresFrontmost", false }, { "holdOption", false } };
    // insert() replaces a key that is already there, so extra can override a default as well as
    // add a key: an "inputs" entry takes the place of the empty list above.
    for (const auto& [key, value] : extra)
        object.insert(QString::fromLatin1(key), value);
    return object;
}

inline QJsonObject builtinAction(const QString& id, const QString& builtin, const QJsonArray& tileTypes,
                                 std::initializer_list<std::pair<const char*, QJsonValue>> extra = {})
{
    QJsonObject object = catalogAction(id, QStringLiteral("builtin"), tileTypes, extra);
    // Set after the extras, so the builtin argument wins over a "builtinIdentifier" passed among
    // them.
    object.insert("builtinIdentifier", builtin);
    return object;
}

inline QJsonObject catalogPackage(const QString& id, const QJsonArray& actions)
{
    return QJsonObject { { "id", id }, { "title", id + QStringLiteral(" title") }, { "author", "Tester" }, { "version", "2.1" },
        { "reviewStatus", "Reviewed" }, { "actions", actions } };
}

inline QJsonObject actionsDocument(const QJsonArray& packages) { return QJsonObject { { "version", 1 }, { "packages", packages } }; }

inline QJsonObject menuDefinition(const QString& tileType, const QJsonArray& items) { return QJsonObject { { "tileType", tileType }, { "items", items } }; }
inline QJsonObject menusDocument(const QJsonArray& menus) { return QJsonObject { { "version", 1 }, { "menus", menus } }; }

inline QJsonObject actionItem(const QString& action, std::initializer_list<std::pair<const char*, QJsonValue>> extra = {})
{
    QJsonObject object { { "type", "action" }, { "action", action } };
    for (const auto& [key, value] : extra)
        object.insert(QString::fromLatin1(key), value);
    return object;
}
inline QJsonObject dividerItem() { return QJsonObject { { "type", "divider" } }; }
inline QJsonObject submenuItem(const QString& title, const QJsonArray& children) { return QJsonObject { { "type", "submenu" }, { "title", title }, { "children", children } }; }

// Writes the documents into "<temporary folder>/catalog/MenuCatalog" (a null document
// is left out) and installs a catalog service reading them.
inline MenuCatalogService& installCatalog(const QJsonValue& actions, const QJsonValue& menus)
{
    const QString root = temporaryFolder() + QStringLiteral("/catalog");
    // Clears what an earlier call in the same temporary folder wrote; otherwise a document passed
    // as null would still be found on disk.
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/MenuCatalog"));
    if (!actions.isNull())
        writeFile(root + QStringLiteral("/MenuCatalog/actions.json"), QJsonDocument(actions.toObject()).toJson());
    if (!menus.isNull())
        writeFile(root + QStringLiteral("/MenuCatalog/menus.json"), QJsonDocument(menus.toObject()).toJson());
    // The service gets the folder above MenuCatalog, because it looks its documents up by names
    // such as MenuCatalog/menus.json.
    return SharedInstances::install(std::make_unique<MenuCatalogService>(root));
}

} // namespace palvo::test
