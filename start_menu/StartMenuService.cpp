#include "start_menu/StartMenuService.h"

#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

StartMenuService::StartMenuService()
{
    assertMainThread("StartMenuService::shared");
    // The key is grabbed only while the menu is enabled: a switched-off start menu
    // neither opens from it nor keeps the combination from other programs.
    settingObservation_ = ObservationBridge::observe([weak = std::weak_ptr(self_)] {
        const bool enabled = PalvoPreferences::shared().enablesStartMenuOverlay.get();
        if (auto self = weak.lock())
            (*self)->updateHotKey(enabled);
    });
}

StartMenuService::~StartMenuService() = default;

void StartMenuService::close()
{
    isPresented_.setIfChanged(false);
    showsAllApps_.setIfChanged(false);
}

void StartMenuService::toggle()
{
    if (isPresented_.get())
        close();
    else
        open();
}

void StartMenuService::updateHotKey(bool enabled)
{
    if (enabled == hotKeyWanted_)
        return;
    hotKeyWanted_ = enabled;
    hotKeyRef_.cancel();
    if (!enabled) {
        close();
        return;
    }
    auto hotKeys = Platform::find<GlobalHotKeys>();
    if (!hotKeys)
        return;
    // A refused combination leaves the menu without a hot key; the tiles and the URL
    // still open it.
    hotKeyRef_ = hotKeys->registerHotKey(hotKeyCode, hotKeyModifiers, [weak = std::weak_ptr(self_)] {
        postToMain([weak] {
            if (auto self = weak.lock())
                (*self)->toggle();
        });
    });
}

} // namespace palvo
