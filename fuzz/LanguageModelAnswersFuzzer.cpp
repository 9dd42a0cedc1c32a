// The language model's structured answers: a folder title and a proposed pinned dock.
#include "folders/AppFolderNamingService.h"
#include "folders/SmartPinnedLayoutSuggestion.h"
#include "fuzz/FuzzSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Bytes that are no JSON object give an empty one, so both readers also meet content without
    // keys.
    const QJsonObject content = QJsonDocument::fromJson(fuzzBytes(data, size)).object();
    // A second read that yields nothing fails too: an empty optional never equals a filled one.
    if (const auto suggestion = SmartPinnedLayoutSuggestion::fromGeneratedContent(content))
        FUZZ_CHECK(SmartPinnedLayoutSuggestion::fromGeneratedContent(suggestion->generatedContent()) == suggestion);
    if (const auto name = AppFolderNameSuggestion::fromGeneratedContent(content)) {
        const QString title = sanitizeFolderTitle(name->title, QStringLiteral("Folder"));
        FUZZ_CHECK(!title.isEmpty());
        // The fallback may be longer than the title it replaces, six letters against none, so it
        // is exempt from the bound.
        FUZZ_CHECK(title.size() <= name->title.size() || title == QStringLiteral("Folder"));
    }
    return 0;
}
