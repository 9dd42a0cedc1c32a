#include "widget_data/MediaPlaybackService.h"

namespace palvo {

std::optional<MediaPlaybackState> MediaPlaybackService::currentState() const
{
    const MediaPlaybackState* current = nullptr;
    for (const MediaPlaybackState& state : states_.get()) {
        if (!state.hasNowPlayingContent())
            continue;
        if (!current || state.lastUpdated > current->lastUpdated)
            current = &state;
    }
    if (!current)
        return std::nullopt;
    return *current;
}

} // namespace palvo
