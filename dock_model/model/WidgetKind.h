#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace palvo {

// Which widget: one of the eight built-in widgets, or a widget supplied by a plug-in
// (`external`, carrying the plug-in's identifier). Persisted as one JSON string.
class WidgetKind {
public:
    enum class Case { calendar, calendarDate, reminders, batteries, systemStatus, nowPlaying, weather, search, external };

    static WidgetKind calendar() { return WidgetKind(Case::calendar); }
    static WidgetKind calendarDate() { return WidgetKind(Case::calendarDate); }
    static WidgetKind reminders() { return WidgetKind(Case::reminders); }
    static WidgetKind batteries() { return WidgetKind(Case::batteries); }
    static WidgetKind systemStatus() { return WidgetKind(Case::systemStatus); }
    static WidgetKind nowPlaying() { return WidgetKind(Case::nowPlaying); }
    static WidgetKind weather() { return WidgetKind(Case::weather); }
    static WidgetKind search() { return WidgetKind(Case::search); }
    static WidgetKind external(QString pluginIdentifier);
    // One of the eight built-in kinds (not `external`).
    static WidgetKind builtIn(Case kind);

    Case kindCase() const { return case_; }
    bool isExternal() const { return case_ == Case::external; }
    // The plug-in identifier of an external kind; empty for the built-in kinds.
    const QString& externalIdentifier() const { return identifier_; }

    // The coded string, which is also the kind's identity.
    QString id() const;

    bool operator==(const WidgetKind& other) const { return case_ == other.case_ && identifier_ == other.identifier_; }

    QJsonValue toJson() const;
    // Throws JsonError ("Unknown WidgetKind rawValue: <text>") for a string that names no kind.
    static WidgetKind fromJson(const QJsonValue& value, const QString& path = {});

private:
    explicit WidgetKind(Case kind, QString identifier = {})
        : case_(kind)
        , identifier_(std::move(identifier))
    {
    }
    Case case_;
    QString identifier_;
};

inline constexpr const char* kExternalWidgetKindPrefix = "external:";

// The coded string: the built-in kind's name, or "external:" and the plug-in identifier.
QString widgetKindRawValue(const WidgetKind& kind);
// The inverse: none for any other string and for "external:" with nothing after it.
std::optional<WidgetKind> widgetKindFromRawValue(const QString& raw);

inline size_t qHash(const WidgetKind& kind, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(kind.kindCase()), kind.externalIdentifier());
}

} // namespace palvo

template <>
struct std::hash<palvo::WidgetKind> {
    size_t operator()(const palvo::WidgetKind& kind) const { return palvo::qHash(kind); }
};
