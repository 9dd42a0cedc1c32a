#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace palvo {

// The shape of a structured answer asked of the language model: a named type and its
// properties, each with the type the model must give and the description it reads.
// A property's type is "string", "integer", "boolean", "array<string>", or "array<T>"
// / "T" for a nested schema given in `nested`.
struct GenerationSchema {
    struct Property {
        QString name;
        QString type;
        QString description;
        bool operator==(const Property&) const = default;
    };
    QString typeName;
    // None: the type carries no description of its own.
    std::optional<QString> typeDescription;
    QList<Property> properties;
    std::vector<GenerationSchema> nested;

    bool operator==(const GenerationSchema&) const = default;
};

// Sampling settings of one request; unset values leave the model's defaults.
struct GenerationOptions {
    std::optional<double> temperature;
    std::optional<int> maximumResponseTokens;
    bool operator==(const GenerationOptions&) const = default;
};

// One conversation with the model, used for one request and then released.
class LanguageModelSession {
public:
    virtual ~LanguageModelSession() = default;

    // The complete structured answer (the generated content, an object keyed by the
    // schema's property names), or the error that ended the request. The completion runs
    // once, later, on the main thread.
    struct Response {
        std::optional<QJsonObject> content;
        QString error;
    };
    virtual void respond(const QString& prompt, const GenerationSchema& schema, bool includeSchemaInPrompt,
        const GenerationOptions& options, std::function<void(Response)> completion)
        = 0;
};

// The system's on-device language model. A desktop without one installs nothing, or an
// implementation that answers "not available"; callers then use their fallbacks.
class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    // Every reason for unavailability counts alike.
    virtual bool isAvailable() const = 0;
    // A session with the given instructions and no tools.
    virtual std::unique_ptr<LanguageModelSession> makeSession(const QString& instructions) = 0;
};

// The installed model, or one that is never available.
LanguageModel& defaultLanguageModel();

} // namespace palvo
