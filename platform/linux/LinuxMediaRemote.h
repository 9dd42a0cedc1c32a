#pragma once

#include "platform/MediaRemote.h"

namespace palvo {

// The now-playing helper of this desktop: the program `palvo-now-playing` beside Palvo,
// which reads the session's media players over D-Bus (MPRIS).
class LinuxMediaRemote final : public MediaRemote {
public:
    // `executable` empty: the helper beside the running program.
    explicit LinuxMediaRemote(QString executable = {});

    // Whether a session bus answers (the helper has nothing to read without one).
    static bool sessionBusAvailable();

    std::optional<NowPlayingHelperLaunch> helperLaunchConfiguration() override;
    std::unique_ptr<NowPlayingHelperChannel> launchHelper(const NowPlayingHelperLaunch& launch, Handlers handlers, QString* error) override;

private:
    QString executable_;
};

} // namespace palvo
