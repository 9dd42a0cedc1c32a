#pragma once

#include "platform/LanguageModel.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// One entry of a proposed pinned dock, as the language model answers it. Every field is
// required whatever the kind; fields that do not apply come as an empty string or list.
// Reading checks types only: any kind word and any span read as given.
struct SmartPinnedLayoutSuggestionItem {
    QString kind;
    QString bundleIdentifier;
    QString title;
    QStringList bundleIdentifiers;
    QString widgetKind;
    QString widgetOwnerBundleIdentifier;
    qint64 widgetSpan = 0;

    bool operator==(const SmartPinnedLayoutSuggestionItem&) const = default;

    static GenerationSchema generationSchema();
    // None when a property is missing or of another type.
    static std::optional<SmartPinnedLayoutSuggestionItem> fromGeneratedContent(const QJsonObject& content);
    QJsonObject generatedContent() const;
};

// The whole pinned part of the dock as the model proposes it, first item first.
struct SmartPinnedLayoutSuggestion {
    QList<SmartPinnedLayoutSuggestionItem> items;

    bool operator==(const SmartPinnedLayoutSuggestion&) const = default;

    static GenerationSchema generationSchema();
    // None when `items` is missing, not a list, or any item cannot be read: one bad item
    // fails the whole answer.
    static std::optional<SmartPinnedLayoutSuggestion> fromGeneratedContent(const QJsonObject& content);
    QJsonObject generatedContent() const;
};

// The home of the smart organizer: the model proposes the pinned dock in the form above.
// It keeps no state and offers no operation; nothing starts an organizing run.
class PinnedDockSmartOrganizerService {
public:
    PinnedDockSmartOrganizerService() = delete;
};

} // namespace palvo
