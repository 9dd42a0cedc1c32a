#pragma once

#include "window_previews/WindowPreviewCards.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace palvo {

// What the preview panel draws: its cards (title, "(minimized)" label, picture source,
// frame), its size, the arrangement and whether it is shown. Clicks and the pointer come
// back through the invokables. Main thread only.
class WindowPreviewPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window preview controller")
    Q_PROPERTY(QVariantList cards READ cardsForView NOTIFY cardsChanged)
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY cardsChanged)
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY cardsChanged)
    Q_PROPERTY(bool thumbnails READ isThumbnails NOTIFY cardsChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit WindowPreviewPanelModel(QObject* parent = nullptr);

    void setCards(QList<WindowPreviewCard> cards, WindowPreviewArrangement arrangement);
    const QList<WindowPreviewCard>& cards() const { return cards_; }
    WindowPreviewArrangement arrangement() const { return arrangement_; }
    // The caches changed: pictures are looked up again.
    void refreshImages(const WorkspaceService::PreviewImages& previews, const WorkspaceService::PreviewImages& minimizedPreviews);
    void setShown(bool shown);

    QVariantList cardsForView() const;
    int panelWidth() const { return size_.width(); }
    int panelHeight() const { return size_.height(); }
    bool isThumbnails() const { return arrangement_ == WindowPreviewArrangement::thumbnails; }
    bool isShown() const { return shown_; }

    // Set by the controller.
    std::function<void(int index)> onActivate;
    std::function<void(bool inside)> onPointerInside;

    Q_INVOKABLE void activate(int index);
    Q_INVOKABLE void setPointerInside(bool inside);

signals:
    void cardsChanged();
    void shownChanged();

private:
    QList<WindowPreviewCard> cards_;
    WindowPreviewArrangement arrangement_ = WindowPreviewArrangement::thumbnails;
    QSize size_;
    quint64 generation_ = 0;
    bool shown_ = false;
};

} // namespace palvo
