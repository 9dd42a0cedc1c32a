/*
 * Turns the launchpad arrangement into compact JSON and back. Encoding walks the items in order
 * and wraps each one in an object keyed by its kind. Decoding goes down the same structure through
 * small require helpers, which throw a DecodingFailure naming the place of the problem. The
 * exception stays internal: decode() catches it and returns no layout.
 */
#include "launchpad/LaunchpadLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace palvo {

// The prefix keeps an application and a folder apart even when their identifiers are the same
// text.
QString LaunchpadLayoutItem::id() const
{
    return kind_ == Case::app ? QStringLiteral("app:") + bundleID_ : QStringLiteral("folder:") + folder_.id;
}

bool LaunchpadLayoutItem::holds(const QString& bundleID) const
{
    return kind_ == Case::app ? bundleID_ == bundleID : folder_.bundleIDs.contains(bundleID);
}

QByteArray LaunchpadLayout::encode() const
{
    QJsonArray array;
    for (const LaunchpadLayoutItem& item : items) {
        QJsonObject element;
        if (const QString* bundleID = item.bundleID()) {
            element.insert(QStringLiteral("app"), QJsonObject { { QStringLiteral("bundleID"), *bundleID } });
        } else {
            // An item without a bundle identifier is a folder, so the pointer is not null here.
            const LaunchpadFolder& folder = *item.folder();
            const QJsonObject payload {
                { QStringLiteral("id"), folder.id },
                { QStringLiteral("name"), folder.name },
                { QStringLiteral("bundleIDs"), QJsonArray::fromStringList(folder.bundleIDs) },
            };
            element.insert(QStringLiteral("folder"), QJsonObject { { QStringLiteral("_0"), payload } });
        }
        array.append(element);
    }
    // QJsonObject sorts its keys, so the text does not follow the insertion order above; decoding
    // looks values up by key and does not depend on it.
    return QJsonDocument(QJsonObject { { QStringLiteral("items"), array } }).toJson(QJsonDocument::Compact);
}

namespace {

struct DecodingFailure {
    QString description;
};

QJsonObject requireObject(const QJsonValue& value, const QString& path)
{
    // A missing key arrives as an undefined value, which fails this test too, so absence and a
    // wrong type give the same message.
    if (!value.isObject())
        throw DecodingFailure { QStringLiteral("Expected an object at %1.").arg(path) };
    return value.toObject();
}

QString requireString(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw DecodingFailure { QStringLiteral("Expected a string at %1.%2.").arg(path, key) };
    return value.toString();
}

QStringList requireStrings(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        throw DecodingFailure { QStringLiteral("Expected an array at %1.%2.").arg(path, key) };
    QStringList strings;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // One element that is not a string fails the whole list, with a message such as "Expected
        // a string at items[2].folder._0.bundleIDs[1]."
        if (!array.at(i).isString())
            throw DecodingFailure { QStringLiteral("Expected a string at %1.%2[%3].").arg(path, key).arg(i) };
        strings.append(array.at(i).toString());
    }
    return strings;
}

LaunchpadLayoutItem decodeItem(const QJsonValue& value, const QString& path)
{
    const QJsonObject element = requireObject(value, path);
    const bool hasApp = element.contains(QStringLiteral("app"));
    const bool hasFolder = element.contains(QStringLiteral("folder"));
    // The two flags are equal when both keys are present or neither is, and both cases are
    // refused. Other keys beside the one expected are ignored.
    if (hasApp == hasFolder)
        throw DecodingFailure { LaunchpadLayout::invalidKeyCountDescription };
    if (hasApp) {
        const QJsonObject app = requireObject(element.value(QStringLiteral("app")), path + QStringLiteral(".app"));
        return LaunchpadLayoutItem::app(requireString(app, QStringLiteral("bundleID"), path + QStringLiteral(".app")));
    }
    const QString folderPath = path + QStringLiteral(".folder");
    const QJsonObject folder = requireObject(element.value(QStringLiteral("folder")), folderPath);
    const QString payloadPath = folderPath + QStringLiteral("._0");
    const QJsonObject payload = requireObject(folder.value(QStringLiteral("_0")), payloadPath);
    // Braced initialisation evaluates left to right, so with several bad fields the id is reported
    // before the name, and the name before the members.
    return LaunchpadLayoutItem::folder(LaunchpadFolder {
        requireString(payload, QStringLiteral("id"), payloadPath),
        requireString(payload, QStringLiteral("name"), payloadPath),
        requireStrings(payload, QStringLiteral("bundleIDs"), payloadPath),
    });
}

} // namespace

// Checks structure only: an empty items array gives an empty layout, which differs from no result.
// The error text is written on failure alone, so on success the caller's string keeps its old
// content.
std::optional<LaunchpadLayout> LaunchpadLayout::decode(const QByteArray& data, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    try {
        if (parseError.error != QJsonParseError::NoError)
            throw DecodingFailure { QStringLiteral("The data is not valid JSON: %1.").arg(parseError.errorString()) };
        if (!document.isObject())
            throw DecodingFailure { QStringLiteral("Expected an object at the top level.") };
        const QJsonValue items = document.object().value(QStringLiteral("items"));
        if (!items.isArray())
            throw DecodingFailure { QStringLiteral("Expected an array at items.") };
        LaunchpadLayout layout;
        const QJsonArray array = items.toArray();
        // The first bad item throws out of the loop, and the items decoded so far are dropped with
        // the local layout.
        for (qsizetype i = 0; i < array.size(); ++i)
            layout.items.append(decodeItem(array.at(i), QStringLiteral("items[%1]").arg(i)));
        return layout;
    } catch (const DecodingFailure& failure) {
        if (error)
            *error = failure.description;
        return std::nullopt;
    }
}

} // namespace palvo
