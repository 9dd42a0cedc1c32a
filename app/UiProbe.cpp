/*
 * Answers requests on a local socket with a JSON snapshot of the visible windows. fromEnvironment
 * makes the probe and starts listening, the constructor's connections hand each socket to answer,
 * and answer sends what describe collects at that moment. describe walks the top-level windows: Qt
 * Quick windows go through describeQuickItems, widget windows through describeWidgets, which
 * passes menus on to describeMenu. These helpers append to one flat array per window, with frames
 * in global coordinates. Nothing is remembered between requests.
 */
#include "app/UiProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QWindow>

namespace palvo {

namespace {

QJsonObject frame(const QRect& rect)
{
    return { { QStringLiteral("x"), rect.x() }, { QStringLiteral("y"), rect.y() }, { QStringLiteral("width"), rect.width() },
        { QStringLiteral("height"), rect.height() } };
}

QJsonObject entry(const QString& type, const QRect& global)
{
    QJsonObject object = frame(global);
    object.insert(QStringLiteral("type"), type);
    return object;
}

// A property's text, when the object has one by that name.
QString textProperty(const QObject* object, const char* name)
{
    // A missing property gives an invalid variant and one of another type fails the check below,
    // so both read as empty text.
    const QVariant value = object->property(name);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Walks the item tree depth first. The clip is passed by value, so an item that narrows it affects
// its own descendants and not its siblings; a null clip means that no ancestor clips yet.
void describeQuickItems(const QQuickWindow* window, const QQuickItem* item, QRectF clip, QJsonArray& out)
{
    // Returning here skips the children too: visibility and opacity pass down the tree, so nothing
    // below such an item is drawn.
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    // The bounding rectangle in the scene, with the scaling and rotation of the item and its
    // ancestors applied.
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // What the ancestors' clips leave of the item: one spanning x 0 to 100 under a clip spanning 0
    // to 60 is reported 60 wide, so that its centre can be pointed at.
    const QRectF shown = clip.isNull() ? scene : scene.intersected(clip);
    if (item->clip())
        clip = clip.isNull() ? scene : clip.intersected(scene);
    const QString text = textProperty(item, "text");
    const QString tileId = textProperty(item, "tileId");
    // Every picture with a source, so that a journey can tell one that failed or is still
    // loading from one that is drawn.
    const bool picture = item->inherits("QQuickImageBase") || item->inherits("palvo::TileImageItem");
    const QUrl source = picture ? item->property("source").toUrl() : QUrl();
    // An item with nothing to identify it, such as a plain container, gets no entry, but its
    // children are still visited below.
    if ((!text.isEmpty() || !tileId.isEmpty() || !item->objectName().isEmpty() || !source.isEmpty()) && shown.width() > 0 && shown.height() > 0) {
        QJsonObject object = entry(QString::fromLatin1(item->metaObject()->className()),
            QRect(window->mapToGlobal(shown.topLeft().toPoint()), shown.size().toSize()));
        if (!item->objectName().isEmpty())
            object.insert(QStringLiteral("objectName"), item->objectName());
        if (!text.isEmpty())
            object.insert(QStringLiteral("text"), text);
        if (!tileId.isEmpty())
            object.insert(QStringLiteral("tileId"), tileId);
        object.insert(QStringLiteral("enabled"), item->isEnabled());
        if (!source.isEmpty()) {
            object.insert(QStringLiteral("source"), source.toString());
            // An Image's status (the tile pictures use its values): 0 null, 1 ready, 2 loading, 3 error.
            object.insert(QStringLiteral("imageStatus"), item->property("status").toInt());
        }
        out.append(object);
    }
    // Children come after their parent in the array, which keeps no other trace of the nesting.
    for (const QQuickItem* child : item->childItems())
        describeQuickItems(window, child, clip, out);
}

void describeMenu(const QMenu* menu, QJsonArray& out)
{
    for (QAction* action : menu->actions()) {
        const QRect geometry = menu->actionGeometry(action);
        // An action that is hidden or has no area in the menu cannot be pointed at.
        if (!action->isVisible() || geometry.isEmpty())
            continue;
        QJsonObject object = entry(QStringLiteral("menuEntry"), QRect(menu->mapToGlobal(geometry.topLeft()), geometry.size()));
        object.insert(QStringLiteral("text"), action->text());
        object.insert(QStringLiteral("enabled"), action->isEnabled());
        object.insert(QStringLiteral("separator"), action->isSeparator());
        // Tells only that a submenu exists. Its entries are listed under its own window while it
        // is open.
        object.insert(QStringLiteral("submenu"), action->menu() != nullptr);
        object.insert(QStringLiteral("checked"), action->isChecked());
        out.append(object);
    }
}

void describeWidgets(const QWidget* top, QJsonArray& out)
{
    // A menu paints its actions itself, so they would not turn up in the search for child widgets
    // below.
    if (const auto* menu = qobject_cast<const QMenu*>(top)) {
        describeMenu(menu, out);
        return;
    }
    // The search covers all depths but leaves out the top widget itself, whose class describe
    // records as widgetClass.
    for (const QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        // Other kinds of widget have no text here and are listed by their object name alone.
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = label->text();
        else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            text = field->text();
        if (text.isEmpty() && widget->objectName().isEmpty())
            continue;
        QJsonObject object = entry(QString::fromLatin1(widget->metaObject()->className()), QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
        if (!text.isEmpty())
            object.insert(QStringLiteral("text"), text);
        if (!widget->objectName().isEmpty())
            object.insert(QStringLiteral("objectName"), widget->objectName());
        object.insert(QStringLiteral("enabled"), widget->isEnabled());
        out.append(object);
    }
}

} // namespace

UiProbe::UiProbe(QObject* parent) : QObject(parent)
{
    // One signal may stand for several waiting connections, hence the loop. A socket is deleted
    // later rather than at once because it is still emitting its signal when it disconnects.
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

std::unique_ptr<UiProbe> UiProbe::fromEnvironment()
{
    const QString path = qEnvironmentVariable("PALVO_UI_PROBE");
    if (path.isEmpty())
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<UiProbe> inspector(new UiProbe);
    // A socket file left by an earlier run would make listen fail because the address is in use.
    QFile::remove(path);
    // The socket is the user's own: nobody else may ask what is on their screen.
    inspector->server_.setSocketOptions(QLocalServer::UserAccessOption);
    // The access option takes effect when listening starts, so it has to be set before this call.
    if (!inspector->server_.listen(path)) {
        QTextStream(stderr) << "[Palvo] The inspector socket " << path << " could not be made: " << inspector->server_.errorString() << Qt::endl;
        return nullptr;
    }
    return inspector;
}

void UiProbe::answer(QLocalSocket* socket)
{
    // The line may arrive in pieces. What has come so far stays in the buffer, and the next
    // readyRead tries again.
    if (!socket->canReadLine())
        return;
    // The request's content does not matter. Everything buffered is dropped, so lines that arrive
    // together get one answer.
    socket->readAll();
    // Compact JSON escapes line breaks inside strings, so the newline added here marks the end of
    // the answer.
    socket->write(QJsonDocument(describe()).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
}

QJsonObject UiProbe::describe()
{
    QJsonArray windows;
    // Widgets are fetched once and matched to their windows by handle further down.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        QJsonObject object = frame(window->geometry());
        object.insert(QStringLiteral("title"), window->title());
        object.insert(QStringLiteral("className"), QString::fromLatin1(window->metaObject()->className()));
        if (!window->objectName().isEmpty())
            object.insert(QStringLiteral("objectName"), window->objectName());
        object.insert(QStringLiteral("popup"), window->type() == Qt::Popup || window->type() == Qt::ToolTip);
        object.insert(QStringLiteral("opacity"), window->opacity());
        object.insert(QStringLiteral("exposed"), window->isExposed());
        // The window system's own name for it (the X window), to find it there.
        object.insert(QStringLiteral("windowId"), QString::number(window->winId()));
        QJsonArray items;
        if (const auto* quick = qobject_cast<const QQuickWindow*>(window)) {
            describeQuickItems(quick, quick->contentItem(), QRectF(), items);
            // The class and the object name are joined by a space, which stays at the end when the
            // item has no name.
            if (const QQuickItem* grabber = quick->mouseGrabberItem())
                object.insert(QStringLiteral("mouseGrabber"), QString::fromLatin1(grabber->metaObject()->className()) + QLatin1Char(' ') + grabber->objectName());
        } else {
            for (const QWidget* widget : widgets) {
                // A widget that has no native window yet returns a null handle and so matches
                // none.
                if (widget->windowHandle() == window) {
                    object.insert(QStringLiteral("widgetClass"), QString::fromLatin1(widget->metaObject()->className()));
                    describeWidgets(widget, items);
                }
            }
        }
        object.insert(QStringLiteral("items"), items);
        windows.append(object);
    }
    QJsonObject answer { { QStringLiteral("windows"), windows } };
    if (const QWidget* popup = QApplication::activePopupWidget())
        answer.insert(QStringLiteral("activePopup"), QString::fromLatin1(popup->metaObject()->className()));
    if (const QWindow* focus = QGuiApplication::focusWindow()) {
        answer.insert(QStringLiteral("focusWindow"), focus->title());
        answer.insert(QStringLiteral("focusWindowObjectName"), focus->objectName());
        // A hidden window can hold the focus and is then absent from the windows array, so this
        // flag explains the mismatch.
        answer.insert(QStringLiteral("focusWindowHidden"), !focus->isVisible());
    }
    // The number is Qt's own enum value, for example 4 for active and 2 for inactive.
    answer.insert(QStringLiteral("applicationState"), int(QGuiApplication::applicationState()));
    return answer;
}

} // namespace palvo
