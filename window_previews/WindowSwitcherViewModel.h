#pragma once

#include "foundation/Cancellable.h"
#include "window_previews/WindowPreviewCards.h"

#include <QImage>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace palvo {

// The system key code of a letter or digit key (the key's place on the US layout), as
// the switcher's action keys are stored; none for other keys.
std::optional<std::uint16_t> switcherKeyCode(int qtKey);

// What the switcher overlay draws: the windows as cards, the selected one, the focus
// preview, and the panel's size; key presses come in as Qt keys. Main thread only.
class WindowSwitcherViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window switcher overlay")
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool thumbnails READ isThumbnails NOTIFY cardsChanged)
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY cardsChanged)
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY cardsChanged)
    Q_PROPERTY(QString focusPreviewSource READ focusPreviewSource NOTIFY focusPreviewChanged)
    Q_PROPERTY(int focusPreviewHeight READ focusPreviewHeight CONSTANT)

public:
    static constexpr int focusPreviewBoxHeight = 220;

    explicit WindowSwitcherViewModel(QObject* parent = nullptr);
    ~WindowSwitcherViewModel() override;

    QVariantList cards() const;
    int selectedIndex() const;
    QString selectedTitle() const;
    bool isThumbnails() const { return arrangement_ == WindowPreviewArrangement::thumbnails; }
    int panelWidth() const;
    int panelHeight() const;
    QString focusPreviewSource() const;
    int focusPreviewHeight() const { return focusPreviewBoxHeight; }
    const QList<WindowPreviewCard>& cardList() const { return cards_; }

    // A key while the switcher is open; true when it was the switcher's.
    Q_INVOKABLE bool handleKey(int qtKey, int qtModifiers);
    // The shortcut's modifiers were let go.
    Q_INVOKABLE void modifiersReleased();
    Q_INVOKABLE void activate(int index);

signals:
    void cardsChanged();
    void selectionChanged();
    void focusPreviewChanged();

private:
    void rebuild();

    QList<WindowPreviewCard> cards_;
    WindowPreviewArrangement arrangement_ = WindowPreviewArrangement::thumbnails;
    quint64 generation_ = 0;
    CancellableSet cancellables_;
};

} // namespace palvo
