/*
 * Keeps one global hot key in step with the launchpad settings and turns its presses into showing
 * or hiding the overlay. The constructor registers the stored shortcut, then installs two
 * observers that call registerHotKey again. Callbacks hold only a weak pointer to self_, so they
 * do nothing once the service is gone.
 */
#include "launchpad/LaunchpadHotKeyService.h"

#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

LaunchpadHotKeyService::LaunchpadHotKeyService()
{
    assertMainThread("LaunchpadHotKeyService::shared");
    const KeyboardShortcut shortcut = PalvoPreferences::shared().launchpadShortcut.peek();
    registerHotKey(shortcut.keyCode, shortcut.modifierFlagsRawValue);
    observeSettings();
}

LaunchpadHotKeyService::~LaunchpadHotKeyService() = default;

void LaunchpadHotKeyService::registerHotKey(std::uint16_t keyCode, std::uint64_t modifierFlags)
{
    // Cancelled before the checks, so disabling the launchpad or clearing the shortcut also leaves
    // no key registered.
    hotKeyRef_.cancel();
    const KeyboardShortcut shortcut { keyCode, modifierFlags };
    if (!PalvoPreferences::shared().enablesLaunchpadOverlay.peek() || !shortcut.isSet())
        return;
    auto hotKeys = Platform::find<GlobalHotKeys>();
    if (!hotKeys)
        return;
    // The press is answered in a later main-thread job, never inside the delivery.
    hotKeyRef_ = hotKeys->registerHotKey(keyCode, shortcut.carbonModifiers(), [weak = std::weak_ptr(self_)] {
        // The weak pointer is locked inside the queued job, because the service may be destroyed
        // between the press and the job.
        postToMain([weak] {
            if (auto self = weak.lock())
                (*self)->toggleLaunchpad();
        });
    });
}

void LaunchpadHotKeyService::observeSettings()
{
    ObservationBridge::observe([weak = std::weak_ptr(self_)] {
        auto self = weak.lock();
        if (!self)
            return;
        const KeyboardShortcut shortcut = PalvoPreferences::shared().launchpadShortcut.get();
        (*self)->registerHotKey(shortcut.keyCode, shortcut.modifierFlagsRawValue);
    }).storeIn(cancellables_);
    ObservationBridge::observe([weak = std::weak_ptr(self_)] {
        auto self = weak.lock();
        if (!self)
            return;
        PalvoPreferences& preferences = PalvoPreferences::shared();
        // registerHotKey only peeks at this flag, so the observer reads it with get itself.
        const bool enabled = preferences.enablesLaunchpadOverlay.get();
        const KeyboardShortcut shortcut = preferences.launchpadShortcut.get();
        (*self)->registerHotKey(shortcut.keyCode, shortcut.modifierFlagsRawValue);
        // Turning the feature off also closes an open launchpad, which the hot key could no longer
        // dismiss.
        if (!enabled)
            LaunchpadOverlayService::shared().setPresented(false);
    }).storeIn(cancellables_);
}

void LaunchpadHotKeyService::toggleLaunchpad()
{
    // Checked again because the setting may have changed while the press was queued.
    if (!PalvoPreferences::shared().enablesLaunchpadOverlay.peek())
        return;
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    if (overlay.isPresented().get())
        overlay.setPresented(false);
    else
        overlay.present();
}

} // namespace palvo
