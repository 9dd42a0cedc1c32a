// The least a Qt dock costs on this desktop: seven plain tiles on a rounded plate at the
// bottom of the screen, 48 px at rest and up to 64 px under the pointer, four of them with
// a running dot, drawn the way Palvo draws without a GPU (the Qt Quick software renderer,
// a frame at most every 16 ms). No pictures, text, tooltip, models or services: what it
// costs under `real-desktop-run` is the toolkit's share of a magnified sweep, the floor
// under any saving Palvo's own code can make.
//
//   palvo_toolkit_floor            the tiles as a Qt Quick scene
//   palvo_toolkit_floor --painter  the tiles painted with QPainter into a plain window
//                                  (the whole window at each frame)

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int tileCount = 7;
constexpr int runningCount = 4;
constexpr double restSize = 48;
constexpr double largeSize = 64;
constexpr double reach = 120;
constexpr int windowWidth = 1152;
constexpr int windowHeight = 96;

const char* const sceneSource = R"(
import QtQuick
Item {
    id: root
    // Given by the program, so that both ways of drawing show the same tiles.
    required property int tileCount
    required property int runningCount
    required property real restSize
    required property real largeSize
    required property real reach
    anchors.fill: parent
    property real pointerX: -1000
    HoverHandler {
        onPointChanged: root.pointerX = point.position.x
        onHoveredChanged: if (!hovered) root.pointerX = -1000
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: row.x - 8; width: row.width + 16; height: 56; radius: 12
        color: Qt.rgba(0.2, 0.2, 0.2, 0.6)
    }
    Row {
        id: row
        anchors.bottom: parent.bottom; anchors.bottomMargin: 4
        x: (root.width - width) / 2
        Repeater {
            model: root.tileCount
            Item {
                required property int index
                readonly property real restCentre: (root.width - root.tileCount * root.restSize) / 2 + (index + 0.5) * root.restSize
                width: root.restSize + (root.largeSize - root.restSize) * Math.max(0, 1 - Math.abs(restCentre - root.pointerX) / root.reach)
                height: width
                anchors.bottom: parent.bottom
                Rectangle { anchors.fill: parent; anchors.margins: 3; radius: 10; color: Qt.hsla(index / root.tileCount, 0.6, 0.5, 1) }
                Rectangle {
                    visible: index < root.runningCount
                    width: 4; height: 4; radius: 2; color: "white"
                    anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom
                }
            }
        }
    }
}
)";

// The same tiles painted whole at each frame.
class PaintedDock : public QRasterWindow {
protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        pointerX_ = event->position().x();
        update();
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Leave) {
            pointerX_ = -1000;
            update();
        }
        return QRasterWindow::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        std::array<double, tileCount> sides {};
        double total = 0;
        for (int i = 0; i < tileCount; ++i) {
            const double restCentre = (width() - tileCount * restSize) / 2 + i * restSize + restSize / 2;
            sides[i] = restSize + (largeSize - restSize) * std::max(0.0, 1 - std::abs(restCentre - pointerX_) / reach);
            total += sides[i];
        }
        double x = (width() - total) / 2;
        painter.setBrush(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f));
        painter.drawRoundedRect(QRectF(x - 8, height() - 56, total + 16, 56), 12, 12);
        for (int i = 0; i < tileCount; ++i) {
            const double side = sides[i];
            painter.setBrush(QColor::fromHslF(float(i) / tileCount, 0.6f, 0.5f));
            painter.drawRoundedRect(QRectF(x + 3, height() - 4 - side + 3, side - 6, side - 6), 10, 10);
            if (i < runningCount) {
                painter.setBrush(Qt::white);
                painter.drawEllipse(QRectF(x + side / 2 - 2, height() - 8, 4, 4));
            }
            x += side;
        }
    }

private:
    double pointerX_ = -1000;
};

QRect bottomCentre(const QGuiApplication& app)
{
    const QRect screen = app.primaryScreen()->geometry();
    return QRect(screen.center().x() - windowWidth / 2, screen.bottom() + 1 - windowHeight, windowWidth, windowHeight);
}

} // namespace

int main(int argc, char** argv)
{
    // As Palvo does: Qt's default asks for a frame 5 ms after a change.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "16");
    QGuiApplication app(argc, argv);
    const bool painter = app.arguments().contains(QStringLiteral("--painter"));
    const Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

    if (painter) {
        PaintedDock dock;
        dock.setFlags(flags);
        QSurfaceFormat format = dock.format();
        format.setAlphaBufferSize(8);
        dock.setFormat(format);
        dock.setGeometry(bottomCentre(app));
        dock.show();
        return QGuiApplication::exec();
    }

    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickView view;
    view.setFlags(flags);
    view.setColor(Qt::transparent);
    QQmlComponent component(view.engine());
    component.setData(sceneSource, QUrl(QStringLiteral("floor.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({ { QStringLiteral("tileCount"), tileCount },
        { QStringLiteral("runningCount"), runningCount }, { QStringLiteral("restSize"), restSize },
        { QStringLiteral("largeSize"), largeSize }, { QStringLiteral("reach"), reach } }));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        std::fprintf(stderr, "palvo_toolkit_floor: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    item->setParentItem(view.contentItem());
    view.setGeometry(bottomCentre(app));
    view.show();
    const int status = QGuiApplication::exec();
    // The scene goes before its window.
    root.reset();
    return status;
}
