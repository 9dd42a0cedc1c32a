/*
 * Holds the cards a preview panel draws and hands them to QML as plain maps, together with the
 * panel's size and shown state. New cards or changed pictures raise a generation number that goes
 * into the image URLs, and one change signal makes the view read everything again. Clicks and
 * pointer moves travel the other way, through callbacks that may be unset.
 */
#include "window_previews/WindowPreviewPanelModel.h"

#include "window_previews/WindowPreviewImageProvider.h"

#include <QVariantMap>

namespace palvo {

WindowPreviewPanelModel::WindowPreviewPanelModel(QObject* parent)
    : QObject(parent)
{
}

void WindowPreviewPanelModel::setCards(QList<WindowPreviewCard> cards, WindowPreviewArrangement arrangement)
{
    cards_ = std::move(cards);
    arrangement_ = arrangement;
    // Measured before the signal goes out, because the panel's width and height are announced by
    // the same signal as the cards.
    size_ = WindowPreviewCards::panelSize(cards_, arrangement_);
    ++generation_;
    emit cardsChanged();
}

void WindowPreviewPanelModel::refreshImages(const WorkspaceService::PreviewImages& previews, const WorkspaceService::PreviewImages& minimizedPreviews)
{
    bool changed = false;
    for (auto& card : cards_) {
        const bool has = WindowPreviewCards::hasCardImage(card.window, previews, minimizedPreviews);
        // A card that has a picture counts as changed even if it had one before, since the picture
        // may have been replaced under the same identifier. The update is skipped when no card has
        // a picture now or had one before.
        changed = changed || has != card.hasImage || has;
        card.hasImage = has;
    }
    if (!changed)
        return;
    ++generation_;
    emit cardsChanged();
}

void WindowPreviewPanelModel::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    emit shownChanged();
}

QVariantList WindowPreviewPanelModel::cardsForView() const
{
    QVariantList result;
    for (const auto& card : cards_) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), card.title);
        entry.insert(QStringLiteral("appName"), card.appName);
        entry.insert(QStringLiteral("minimized"), card.isMinimized);
        entry.insert(QStringLiteral("label"), card.isMinimized ? WindowPreviewCards::minimizedLabel() : QString());
        entry.insert(QStringLiteral("appIcon"), WindowPreviewImageProvider::appIconSource(card.window.bundleIdentifier));
        // An empty source tells the view that there is no picture; the icon source is filled in
        // for each card regardless.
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

void WindowPreviewPanelModel::activate(int index)
{
    // The index comes from the view, so it is checked against the present list before it is passed
    // on.
    if (index >= 0 && index < cards_.size() && onActivate)
        onActivate(index);
}

void WindowPreviewPanelModel::setPointerInside(bool inside)
{
    if (onPointerInside)
        onPointerInside(inside);
}

} // namespace palvo
