// Every text of every settings pane on a Linux desktop, shown or one choice away (the
// entries of a picker), read from the panes' views as they are built: none may name a
// facility of the system Palvo was written for.
#include "app/services/PermissionsService.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "profiles/ProfileService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsPane.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/QuickItems.h"

#include <QQuickItem>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The other system's words, as the journey's word check has them.
const QRegularExpression& foreignWords()
{
    static const QRegularExpression words(QStringLiteral(
        "macOS|Finder|\\bSpaces?\\b|System Settings|System Events|Full Disk Access|Screen Recording|com\\.apple\\.|\u2318|\u2325|\\bMac\\b|Mail's"));
    return words;
}

// The texts an item shows: its own, and a picker's entries.
QStringList shownTexts(const QQuickItem* item)
{
    QStringList texts;
    for (const char* name : { "text", "displayText", "placeholderText", "title" }) {
        const QVariant value = item->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            texts << value.toString();
    }
    if (item->inherits("QQuickComboBox")) {
        const QVariant model = item->property("model");
        if (model.canConvert<QVariantList>())
            for (const QVariant& entry : model.toList())
                if (entry.typeId() == QMetaType::QString)
                    texts << entry.toString();
    }
    return texts;
}

void collect(const QQuickItem* item, QStringList& out)
{
    if (!item->isVisible())
        return;
    out << shownTexts(item);
    for (const QQuickItem* child : item->childItems())
        collect(child, out);
}

class DesktopWordsSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        // A desktop like the journey's: the file manager stands for the system's, an
        // editor and a terminal are pinned, one application is hidden.
        SimDesktopBuilder()
            .installedApp(QStringLiteral("com.apple.finder"), QStringLiteral("Files"))
            .installedApp(QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad"))
            .app(QStringLiteral("debian-xterm"), QStringLiteral("XTerm"))
            .install();
        Platform::install<PrivacyPermissions>(std::make_shared<test::NobodyAsksPermissions>());
        test::installLinuxDesktopNames();
        PalvoPreferences::shared().setAppHidden(QStringLiteral("org.xfce.mousepad"), true);
        // The calendar widget's owner stands for a calendar app this desktop lacks; a
        // profile switches when it comes to the front.
        PalvoPreferences::shared().widgetPlacements.set(
            { WidgetPlacement { WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::two } });
        ProfileService& profiles = ProfileService::shared();
        profiles.addTrigger(FrontmostAppTrigger { QStringLiteral("calendar-front"), QStringLiteral("com.apple.iCal") }, profiles.activeProfileID.peek());
    }
    void TearDown() override
    {
        host.reset();
        test::runUntilIdle();
    }
    void settle()
    {
        test::runUntilIdle();
        QCoreApplication::processEvents();
        test::runUntilIdle();
    }

    std::unique_ptr<SettingsWindowHost> host = std::make_unique<SettingsWindowHost>();
};

TEST_F(DesktopWordsSweep, NoPaneNamesTheOtherSystemsFacilities)
{
    ASSERT_TRUE(host->show());
    settle();
    QStringList foreign;
    for (const SettingsPaneInfo& info : allSettingsPanes()) {
        host->controller()->model()->select(QString::fromLatin1(info.rawValue));
        settle();
        QStringList texts;
        collect(host->controller()->window()->rootObject(), texts);
        for (const QString& text : texts)
            if (foreignWords().match(text).hasMatch())
                foreign << QString::fromLatin1(info.rawValue) + QStringLiteral(": ") + text;
    }
    foreign.removeDuplicates();
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
}

} // namespace
