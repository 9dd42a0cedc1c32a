#include "platform/LanguageModel.h"

#include "platform/Platform.h"

namespace palvo {

namespace {

class UnavailableLanguageModel final : public LanguageModel {
public:
    bool isAvailable() const override { return false; }
    std::unique_ptr<LanguageModelSession> makeSession(const QString&) override { return nullptr; }
};

} // namespace

LanguageModel& defaultLanguageModel()
{
    if (const auto installed = Platform::find<LanguageModel>())
        return *installed;
    // Static, so the reference outlives this call.
    static UnavailableLanguageModel unavailable;
    return unavailable;
}

} // namespace palvo
