#include "platform/WindowInputShape.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestWorld.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;

namespace {

// A transparent window drawing a few parts, each marked as taking the pointer, in the
// ways views mark them: one shown, one hidden, one faded out, one disabled with its
// column, one cut by a clipping parent.
const char* const kView = R"(
import QtQuick
import Palvo.InputShape
Item {
    width: 400; height: 300
    Item {
        objectName: "holder"
        x: 10; y: 20
        Rectangle { width: 100; height: 50; InputArea { anchors.fill: parent } }
    }
    Rectangle { objectName: "hidden"; x: 200; y: 0; width: 50; height: 50; visible: false; InputArea { anchors.fill: parent } }
    Rectangle { objectName: "faded"; x: 200; y: 100; width: 50; height: 50; opacity: 0; InputArea { anchors.fill: parent } }
    Item {
        objectName: "column"
        enabled: false
        Rectangle { x: 300; y: 0; width: 50; height: 50; InputArea { anchors.fill: parent } }
    }
    Item {
        x: 0; y: 200; width: 60; height: 40; clip: true
        Rectangle { x: -20; width: 200; height: 100; InputArea { anchors.fill: parent } }
    }
}
)";

class InputAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = test::temporaryFolder() + QStringLiteral("/Parts.qml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kView);
        file.close();
        view = std::make_unique<QQuickView>();
        view->setColor(Qt::transparent);
        view->setSource(QUrl::fromLocalFile(path));
        for (const QQmlError& error : view->errors())
            ADD_FAILURE() << error.toString().toStdString();
        ASSERT_NE(view->rootObject(), nullptr);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    WindowInputShape* shape() const { return WindowInputShape::find(*view); }
    QQuickItem* item(const char* name) const { return test::findItem(view->rootObject(), QString::fromLatin1(name)); }
    // Waits until the window's shape is `wanted` (the shape follows at the next turn or frame).
    bool shapeBecomes(const QRegion& wanted) const
    {
        return QTest::qWaitFor([&] { return shape() && shape()->region() == wanted; }, 5000);
    }

    std::unique_ptr<QQuickView> view;
};

} // namespace

TEST_F(InputAreaTest, TheWindowTakesThePointerOnlyWhereItsShownPartsAre)
{
    ASSERT_NE(shape(), nullptr) << "the window is shaped by the parts it holds";
    const QRegion shown = QRegion(10, 20, 100, 50) | QRegion(0, 200, 60, 40);
    EXPECT_TRUE(shapeBecomes(shown)) << "the hidden, faded and disabled parts take nothing; the clipped one only what is drawn";

    // The shape follows a part's ancestor as it moves (the frame it is drawn in tells it).
    item("holder")->setX(60);
    EXPECT_TRUE(shapeBecomes(QRegion(60, 20, 100, 50) | QRegion(0, 200, 60, 40)));

    // Parts that come up join it; the column's parts come with the column.
    item("hidden")->setVisible(true);
    item("faded")->setOpacity(1);
    item("column")->setEnabled(true);
    EXPECT_TRUE(shapeBecomes(QRegion(60, 20, 100, 50) | QRegion(0, 200, 60, 40) | QRegion(200, 0, 50, 50) | QRegion(200, 100, 50, 50)
        | QRegion(300, 0, 50, 50)));

    item("column")->setEnabled(false);
    item("hidden")->setVisible(false);
    EXPECT_TRUE(shapeBecomes(QRegion(60, 20, 100, 50) | QRegion(0, 200, 60, 40) | QRegion(200, 100, 50, 50)));
}

TEST_F(InputAreaTest, WithoutItsPartsTheWholeWindowTakesThePointerAgain)
{
    ASSERT_NE(shape(), nullptr);
    view->setSource(QUrl());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shape()->region().has_value(); }, 5000));
    EXPECT_TRUE(shape()->contains(QPointF(390, 290)));
}
