#pragma once

#include <QBackingStore>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWindow>

class QPainter;

namespace palvo {

// The tooltip beside a tile: a small frameless window of its own, outside the dock
// window, that never takes the focus or the pointer; a rounded plate with the title in
// it, each line centred. `TileTooltipHost` retitles, places, sizes, shows and hides it.
// It paints itself directly rather than through a scene: the pointer sweeping over a
// magnified dock retitles it at every tile it crosses and moves it at every frame.
// Its backing store only grows: each new size of a window's own store is a new image
// shared with the window system, and nearly every title has a width of its own.
class TileTooltipWindow : public QWindow {
    Q_OBJECT
    Q_PROPERTY(QString text READ text FINAL)

public:
    static constexpr double cornerRadius = 6;
    static constexpr int pixelSize = 13;

    TileTooltipWindow();

    QString text() const { return text_; }
    // Retitles, places and sizes the window in one step. It paints once per change: a new
    // size repaints the whole window anyway (and a hidden window paints when it shows), so
    // only a new title at the same size asks for a repaint of its own.
    void present(const QString& text, const QRect& geometry);

    // The size of `text` in the tooltip's font, measured once per text.
    QSizeF measure(const QString& text);

    // The window's picture at its size (for pictures of the dock taken without a screen).
    QImage picture() const;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    // The size last asked for.
    QSize plateSize() const;
    void paint(QPainter& painter) const;
    // Draws the title's picture into the backing store and shows it.
    void repaint();

    QBackingStore store_;
    // Where the window was last asked to be: its own geometry follows once the window
    // system has answered.
    QRect placed_;
    // What the window shows, so that an update asked for before an exposure painted the
    // same picture is not painted again.
    QString paintedText_;
    QSize paintedSize_;
    QString text_;
    QFont font_;
    QHash<QString, QSizeF> measured_;
    // The pictures painted last, by title: crossing the tiles back and forth shows the
    // same few titles again and again, and a copy costs less than laying the text out.
    QHash<QString, QImage> pictures_;
};

} // namespace palvo
