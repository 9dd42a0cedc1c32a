/*
 * Checks how a folder gets its name from the applications inside it. The first tests call the two
 * pure steps directly: the fallback built from names, and the cleaning of a title. The later ones
 * go through suggestFolderName with a scripted model installed in Platform. There the order
 * matters: install the model, set its answer, then ask, because the answer is copied at the moment
 * a session is asked. Replies arrive through the main run loop, so nothing can be checked until
 * the loop has been run to idle.
 */
#include "folders/AppFolderNamingService.h"
#include "foundation/RunLoop.h"
#include "platform/LanguageModel.h"
#include "platform/Platform.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
// Identifiers are numbered by position, com.example.0, com.example.1 and so on, so blank or equal
// names still give distinct tiles.
QList<AppTile> apps(const QStringList& names)
{
    QList<AppTile> result;
    for (const QString& name : names)
        result.append(AppTile { QStringLiteral("com.example.") + QString::number(result.size()), name, std::nullopt });
    return result;
}
} // namespace

TEST(AppFolderNaming, FallbackNamesFromTheApplicationsNames)
{
    struct Case {
        QStringList names;
        QString expected;
    };
    // Blank names are dropped before the form is chosen, so "Mail", "", "Safari" counts as two
    // names. From three names on, the first is followed by the number of the others. The cut falls
    // on the joined text: "Twenty-six characters abcd" has 26 characters, so only " +" still fits
    // within 28.
    const Case cases[] = {
        { {}, "Folder" },
        { { "", " \n\t " }, "Folder" },
        { { "Safari" }, "Safari" },
        { { "  Final \t Cut  " }, "Final Cut" },
        { { "", "Mail", "  " }, "Mail" },
        { { "Mail", "Safari" }, "Mail + Safari" },
        { { "Mail", "", "Safari" }, "Mail + Safari" },
        { { "Mail", "Safari", "Notes" }, "Mail + 2" },
        { { "Mail", "Safari", "Notes", "Music" }, "Mail + 3" },
        // The two-or-more forms are cleaned as titles: quotes and punctuation go from the
        // ends, and the result is cut to 28 characters.
        { { "\"Quoted\"", "Notes!" }, "Quoted\" + Notes" },
        { { "A very long application name", "Another" }, "A very long application name" },
        { { "Twenty-six characters abcd", "Notes" }, "Twenty-six characters abcd +" },
        { { "-", "." }, "+" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppFolderNamingService::fallbackFolderName(apps(c.names)), c.expected) << c.names.join(u'|').toStdString();
}

TEST(AppFolderNaming, TitlesAreCleanedAndCutByUserPerceivedCharacters)
{
    struct Case {
        QString title;
        QString expected;
    };
    // Quotes and punctuation are stripped before the cut, and only whitespace after it. In
    // "abcdefghijklmnopqrstuvwxyz, next" the first 28 characters end in comma and space; the space
    // goes and the comma stays. A title with nothing left gives the fallback passed as second
    // argument.
    const Case cases[] = {
        { "  \u201CWork Tools\u201D. ", "Work Tools" },
        { "Work\nTools", "Work Tools" },
        { "'--'", "Folder" },
        { "   ", "Folder" },
        { "Mid-word, kept", "Mid-word, kept" },
        { "abcdefghijklmnopqrstuvwxyz, next", "abcdefghijklmnopqrstuvwxyz," },
        // 27 letters and an accented letter made of two code points: one character.
        { "abcdefghijklmnopqrstuvwxyzae\u0301 more", "abcdefghijklmnopqrstuvwxyzae\u0301" },
        { "abcdefghijklmnopqrstuvwxyz1 tail", "abcdefghijklmnopqrstuvwxyz1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitizeFolderTitle(c.title, QStringLiteral("Folder")), c.expected) << c.title.toStdString();
}

TEST(AppFolderNaming, WithoutAModelTheSuggestionIsTheFallbackAndArrivesLater)
{
    // The outer optional tells whether the callback ran, the inner one whether it brought a name,
    // so a reply without a name is not mistaken for silence.
    std::optional<std::optional<QString>> answer;
    AppFolderNamingService::suggestFolderName(apps({ "Mail", "Safari" }), [&answer](std::optional<QString> name) { answer = std::move(name); });
    EXPECT_FALSE(answer) << "never inside the caller's stack";
    // The callback writes to a local by reference, so the loop must run before this test returns.
    test::runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QStringLiteral("Mail + Safari")) << "without a language model, the fallback";
}

// ---- The suggestion through the language model ----

namespace {

// A model that answers every request with the scripted answer, later on the main thread,
// and keeps what it was asked.
class ScriptedLanguageModel final : public LanguageModel {
public:
    bool available = true;
    // Set this before the request: respond copies it, and a later change does not reach a reply
    // already posted.
    LanguageModelSession::Response answer;
    // Counts makeSession calls, so 0 shows that the model was never asked.
    int sessions = 0;
    QStringList instructions;
    // This list and the three after it grow together, one entry for each respond call, so the same
    // index in each belongs to the same request.
    QStringList prompts;
    QList<GenerationSchema> schemas;
    QList<bool> schemaIncluded;
    QList<GenerationOptions> options;
    // Weak references to the sessions made, to see them released.
    std::vector<std::weak_ptr<int>> alive;

    bool isAvailable() const override { return available; }
    std::unique_ptr<LanguageModelSession> makeSession(const QString& sessionInstructions) override
    {
        ++sessions;
        instructions << sessionInstructions;
        auto session = std::make_unique<Session>(*this);
        // The session is handed over as a unique_ptr, which cannot be watched weakly. Its token
        // can: the session holds the only strong reference, so the weak one expires when the
        // session is destroyed.
        alive.push_back(session->token);
        return session;
    }

private:
    struct Session final : LanguageModelSession {
        explicit Session(ScriptedLanguageModel& model) : model(model) {}
        void respond(const QString& prompt, const GenerationSchema& schema, bool includeSchema, const GenerationOptions& generation,
            std::function<void(Response)> completion) override
        {
            model.prompts << prompt;
            model.schemas << schema;
            model.schemaIncluded << includeSchema;
            model.options << generation;
            // The lambda owns the completion and a copy of the answer and does not touch the
            // session, so the reply still arrives if the session is destroyed first.
            postToMain([completion = std::move(completion), answer = model.answer] { completion(answer); });
        }
        ScriptedLanguageModel& model;
        std::shared_ptr<int> token = std::make_shared<int>(0);
    };
};

// Platform and the test share the same object, so the test can script the answer after installing
// and read the records afterwards.
std::shared_ptr<ScriptedLanguageModel> installModel()
{
    auto model = std::make_shared<ScriptedLanguageModel>();
    Platform::install<LanguageModel>(model);
    return model;
}

QString suggestion(const QStringList& names)
{
    std::optional<QString> result;
    AppFolderNamingService::suggestFolderName(apps(names), [&result](std::optional<QString> name) { result = name.value_or(QStringLiteral("<none>")); });
    test::runUntilIdle();
    return result.value_or(QStringLiteral("<no answer>"));
}

// Takes a QJsonValue and not a string, so that a case can also send a title of the wrong type,
// such as the number 3.
LanguageModelSession::Response titled(const QJsonValue& title)
{
    return { QJsonObject { { "title", title } }, {} };
}

} // namespace

TEST(AppFolderNaming, TheModelIsAskedWithTheFixedTextsAndSchema)
{
    auto model = installModel();
    model->answer = titled("Web Tools");
    EXPECT_EQ(suggestion({ "Mail", "  Safari  \t Pro" }), "Web Tools");
    // Asserted, not expected, because the first() calls below are undefined on an empty list.
    ASSERT_EQ(model->sessions, 1);
    EXPECT_EQ(model->instructions.first(),
        "You name macOS app folders. Respond with a short, natural title only. Avoid quotes, punctuation, and filler words like folder or apps unless they are essential.");
    EXPECT_EQ(model->prompts.first(), "Suggest a concise name for a macOS app folder containing these apps: Mail, Safari Pro.");
    const GenerationSchema& schema = model->schemas.first();
    EXPECT_EQ(schema.typeName, "AppFolderNameSuggestion");
    EXPECT_FALSE(schema.typeDescription);
    ASSERT_EQ(schema.properties.size(), 1);
    EXPECT_EQ(schema.properties.first(), (GenerationSchema::Property { "title", "string", "A concise app folder title using 1 to 3 words." }));
    EXPECT_TRUE(model->schemaIncluded.first());
    EXPECT_EQ(model->options.first(), GenerationOptions {}) << "the model's own defaults";
    test::runUntilIdle();
    EXPECT_TRUE(model->alive.front().expired()) << "one session per suggestion, released after its answer";
}

TEST(AppFolderNaming, TheSuggestionFallsBackWheneverTheModelGivesNothingUsable)
{
    struct Case {
        const char* name;
        bool available;
        LanguageModelSession::Response answer;
        QStringList apps;
        QString expected;
        int sessions;
    };
    // A title that cleans to nothing gives the fallback made from the names, "Mail + Safari", and
    // not the bare "Folder". Rows that expect 0 sessions still script "Never", which would show up
    // as the result if the model were asked.
    const Case cases[] = {
        { "a usable title, cleaned", true, titled("\u201CWork Tools\u201D."), { "Mail", "Safari" }, "Work Tools", 1 },
        { "a line feed between words", true, titled("Work\nTools"), { "Mail", "Safari" }, "Work Tools", 1 },
        { "a title longer than 28 characters", true, titled("abcdefghijklmnopqrstuvwxyz, next"), { "Mail", "Safari" }, "abcdefghijklmnopqrstuvwxyz,", 1 },
        { "only full stops", true, titled("...."), { "Mail", "Safari" }, "Mail + Safari", 1 },
        { "only whitespace", true, titled(" \n "), { "Mail", "Safari" }, "Mail + Safari", 1 },
        { "no title in the answer", true, { QJsonObject { { "name", "X" } }, {} }, { "Mail", "Safari" }, "Mail + Safari", 1 },
        { "a title that is no string", true, titled(3), { "Mail", "Safari" }, "Mail + Safari", 1 },
        { "the call failed", true, { std::nullopt, "generation failed" }, { "Mail", "Safari", "Notes" }, "Mail + 2", 1 },
        { "the model is not available", false, titled("Never"), { "Mail", "Safari" }, "Mail + Safari", 0 },
        { "one name only: the model is not asked", true, titled("Never"), { "  Final \t Cut  ", " " }, "Final Cut", 0 },
        { "no names at all", true, titled("Never"), {}, "Folder", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, so its session count starts at zero.
        auto model = installModel();
        model->available = c.available;
        model->answer = c.answer;
        EXPECT_EQ(suggestion(c.apps), c.expected);
        EXPECT_EQ(model->sessions, c.sessions);
    }
}

TEST(AppFolderNaming, ABlankNameIsLeftOutOfThePrompt)
{
    auto model = installModel();
    model->answer = titled("Pair");
    EXPECT_EQ(suggestion({ "Mail", " ", "Notes" }), "Pair");
    // value(0) yields an empty string when no prompt was recorded, so a missing request fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(model->prompts.value(0), "Suggest a concise name for a macOS app folder containing these apps: Mail, Notes.");
}

TEST(AppFolderNaming, WithoutAnInstalledModelTheDesktopHasNone)
{
    EXPECT_FALSE(defaultLanguageModel().isAvailable());
    EXPECT_EQ(defaultLanguageModel().makeSession("x"), nullptr);
}
