/*
 * Turns the switcher service's state into what QML draws, and Qt key presses into calls on the
 * service. A change of the window list or of either preview cache rebuilds the cards, while a new
 * selection or focus picture only sends its signal. The selection itself stays in the service and
 * is read from there each time. A counter raised with each rebuild and focus picture goes into the
 * image addresses, so QML loads the picture again instead of reusing the one it holds for the same
 * address.
 */
#include "window_previews/WindowSwitcherViewModel.h"

#include "app/services/PermissionsService.h"
#include "settings_store/PalvoPreferences.h"
#include "window_previews/WindowPreviewImageProvider.h"
#include "window_previews/WindowSwitcherService.h"
#include "workspace/WorkspaceService.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>

namespace palvo {

std::optional<std::uint16_t> switcherKeyCode(int qtKey)
{
    // Built on the first call and then reused. The codes follow key places, not the alphabet: A is
    // 0, S is 1 and B is 11.
    static const QHash<int, std::uint16_t> codes = [] {
        QHash<int, std::uint16_t> c;
        const std::pair<int, std::uint16_t> table[] = {
            { Qt::Key_A, 0 }, { Qt::Key_S, 1 }, { Qt::Key_D, 2 }, { Qt::Key_F, 3 }, { Qt::Key_H, 4 }, { Qt::Key_G, 5 }, { Qt::Key_Z, 6 },
            { Qt::Key_X, 7 }, { Qt::Key_C, 8 }, { Qt::Key_V, 9 }, { Qt::Key_B, 11 }, { Qt::Key_Q, 12 }, { Qt::Key_W, 13 }, { Qt::Key_E, 14 },
            { Qt::Key_R, 15 }, { Qt::Key_Y, 16 }, { Qt::Key_T, 17 }, { Qt::Key_1, 18 }, { Qt::Key_2, 19 }, { Qt::Key_3, 20 }, { Qt::Key_4, 21 },
            { Qt::Key_6, 22 }, { Qt::Key_5, 23 }, { Qt::Key_9, 25 }, { Qt::Key_7, 26 }, { Qt::Key_8, 28 }, { Qt::Key_0, 29 }, { Qt::Key_O, 31 },
            { Qt::Key_U, 32 }, { Qt::Key_I, 34 }, { Qt::Key_P, 35 }, { Qt::Key_L, 37 }, { Qt::Key_J, 38 }, { Qt::Key_K, 40 }, { Qt::Key_N, 45 },
            { Qt::Key_M, 46 },
        };
        for (const auto& [key, code] : table)
            c.insert(key, code);
        return c;
    }();
    auto it = codes.constFind(qtKey);
    if (it == codes.cend())
        return std::nullopt;
    return *it;
}

WindowSwitcherViewModel::WindowSwitcherViewModel(QObject* parent)
    : QObject(parent)
{
    // The subscriptions capture a guarded pointer, which turns null when the view model is
    // destroyed, so a later delivery does nothing.
    QPointer<WindowSwitcherViewModel> self(this);
    auto& service = WindowSwitcherService::shared();
    service.entries().publisher().receiveOnMain().sink([self](const QList<AppWindow>&) {
        if (self)
            self->rebuild();
    }).storeIn(cancellables_);
    service.selectedIndex().publisher().receiveOnMain().sink([self](const int&) {
        if (self)
            emit self->selectionChanged();
    }).storeIn(cancellables_);
    service.focusPreview().publisher().receiveOnMain().sink([self](const QImage&) {
        if (self) {
            ++self->generation_;
            emit self->focusPreviewChanged();
        }
    }).storeIn(cancellables_);
    auto images = [self](const WorkspaceService::PreviewImages&) {
        if (self)
            self->rebuild();
    };
    WorkspaceService::shared().appWindowPreviews().publisher().receiveOnMain().sink(images).storeIn(cancellables_);
    WorkspaceService::shared().minimizedWindowPreviews().publisher().receiveOnMain().sink(images).storeIn(cancellables_);
    // Fills the cards from the current state without waiting for a first change to be delivered.
    rebuild();
}

WindowSwitcherViewModel::~WindowSwitcherViewModel() = default;

void WindowSwitcherViewModel::rebuild()
{
    // Layout and capture permission are read afresh here, so a change of either shows from the
    // next rebuild on.
    arrangement_ = WindowPreviewCards::arrangement(PalvoPreferences::shared().windowSwitcherLayout.peek(),
        PermissionsService::shared().isScreenCaptureGranted());
    const auto& workspace = WorkspaceService::shared();
    cards_ = WindowPreviewCards::cards(WindowSwitcherService::shared().entries().get(), arrangement_, workspace.appWindowPreviews().get(),
        workspace.minimizedWindowPreviews().get());
    ++generation_;
    emit cardsChanged();
    // The selected title depends on the cards too, so it is announced even when the index is the
    // same.
    emit selectionChanged();
}

QVariantList WindowSwitcherViewModel::cards() const
{
    QVariantList result;
    for (const auto& card : cards_) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), card.title);
        entry.insert(QStringLiteral("appName"), card.appName);
        entry.insert(QStringLiteral("minimized"), card.isMinimized);
        entry.insert(QStringLiteral("label"), card.isMinimized ? WindowPreviewCards::minimizedLabel() : QString());
        entry.insert(QStringLiteral("appIcon"), WindowPreviewImageProvider::appIconSource(card.window.bundleIdentifier));
        entry.insert(QStringLiteral("imageSource"),
            card.hasImage ? WindowPreviewImageProvider::source(card.window.previewIdentifier(), card.isMinimized, generation_) : QString());
        entry.insert(QStringLiteral("x"), card.frame.x());
        entry.insert(QStringLiteral("y"), card.frame.y());
        entry.insert(QStringLiteral("width"), card.frame.width());
        entry.insert(QStringLiteral("height"), card.frame.height());
        result.append(entry);
    }
    return result;
}

int WindowSwitcherViewModel::selectedIndex() const { return WindowSwitcherService::shared().selectedIndex().get(); }

QString WindowSwitcherViewModel::selectedTitle() const
{
    const int index = selectedIndex();
    // The index comes straight from the service while the cards wait for a rebuild, so it can lie
    // outside them for a moment.
    if (index < 0 || index >= cards_.size())
        return {};
    const auto& card = cards_.at(index);
    // An app "Notes" with a window "List" gives "Notes — List"; equal names are shown once.
    return card.appName == card.title ? card.title : card.appName + QStringLiteral(" — ") + card.title;
}

int WindowSwitcherViewModel::panelWidth() const
{
    // A few narrow cards still get a panel 360 wide.
    return std::max(WindowPreviewCards::panelSize(cards_, arrangement_).width(), 360);
}

int WindowSwitcherViewModel::panelHeight() const
{
    // The cards, then the selected window's title line, then its preview.
    const int cardsHeight = WindowPreviewCards::panelSize(cards_, arrangement_).height();
    // Cards 200 high give 200 + 28 + 220 = 448 plus the padding. The preview's box counts even
    // without a picture, so the height does not jump when one arrives.
    return cardsHeight + 28 + focusPreviewBoxHeight + static_cast<int>(WindowPreviewCards::panelPadding);
}

QString WindowSwitcherViewModel::focusPreviewSource() const
{
    if (WindowSwitcherService::shared().focusPreview().get().isNull())
        return {};
    return QStringLiteral("image://%1/focus/%2").arg(QLatin1String(WindowPreviewImageProvider::providerID)).arg(generation_);
}

bool WindowSwitcherViewModel::handleKey(int qtKey, int qtModifiers)
{
    auto& service = WindowSwitcherService::shared();
    if (!service.isPresented().get())
        return false;
    const bool shift = qtModifiers & Qt::ShiftModifier;
    switch (qtKey) {
    // Shift with Tab can arrive as Tab with the modifier or as Backtab; both step back.
    case Qt::Key_Tab:
        service.advance(shift ? -1 : 1);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
        service.advance(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        service.advance(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        service.commit();
        return true;
    case Qt::Key_Escape:
        service.cancel();
        return true;
    default:
        break;
    }
    // Only letters and digits in the table go on to the service, which says whether the key is an
    // action key; other keys are reported as not handled.
    if (auto code = switcherKeyCode(qtKey))
        return service.handleActionKey(*code);
    return false;
}

// Does nothing when the switcher is already closed, as after Escape, because commit checks that
// first.
void WindowSwitcherViewModel::modifiersReleased() { WindowSwitcherService::shared().commit(); }

void WindowSwitcherViewModel::activate(int index)
{
    auto& service = WindowSwitcherService::shared();
    // The card already selected is ignored here, but commit still focuses it.
    service.select(index);
    service.commit();
}

} // namespace palvo
