/*
 * Feedback archives are built in a temporary folder, unpacked again and compared with what went
 * in, first through the bundle functions alone and then through the pane's view model. A send runs
 * in two stages: the archive is built on a queue, then a mail composer gets the draft and reports
 * back through a completion. A recording composer stands in for the mail program, so a test can
 * look at the state between the stages. The archives folder and the attachment chooser are set on
 * the view model's class, not on an instance, so they carry over from one model to the next. The
 * last test leaves the pane out and runs the real composer with small programs.
 */
#include "platform/MailComposer.h"
#include "platform/Platform.h"
#include "platform/linux/XdgMailComposer.h"
#include "platform/linux/ZipArchive.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/FeedbackBundle.h"
#include "settings_window/FeedbackSettingsViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Records every message and answers as the test tells it; `hold` keeps the answer back.
class RecordingMailComposer final : public MailComposer {
public:
    // Answers inside the call unless the answer is held back, so a test that doesn't hold sees the
    // send finished as soon as the queues are idle.
    void compose(const MailDraft& draft, std::function<void(std::optional<QString>)> completion) override
    {
        drafts.push_back(draft);
        // Looked up at the moment of the call, because a later send deletes the archive. The entry
        // has the same index as its draft.
        attachmentExisted.push_back(QFileInfo::exists(draft.attachmentPath));
        if (hold)
            pending = std::move(completion);
        else
            completion(answer);
    }
    std::vector<MailDraft> drafts;
    std::vector<bool> attachmentExisted;
    // Empty means the mail program took the message; a text is the error that the pane should
    // show.
    std::optional<QString> answer;
    bool hold = false;
    // Set only while holding. The test calls it to finish the send, and a second held message
    // would replace the first.
    std::function<void(std::optional<QString>)> pending;
};

// Hidden entries are included, so a leftover temporary file would show up too. The names come
// sorted, which lets tests compare them with a fixed list. A folder that does not exist gives an
// empty list.
QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    return names;
}

// Gives each test its own temporary folder, a simulated desktop and a recording composer in place
// of the mail program.
class FeedbackPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        desktop = SimDesktopBuilder().install();
        // A failure here ends the set-up and the test body is skipped, so nothing is written
        // outside a valid temporary folder.
        ASSERT_TRUE(dir.isValid());
        archives = dir.filePath("archives");
        FeedbackSettingsViewModel::setArchivesFolder(archives);
        composer = std::make_shared<RecordingMailComposer>();
        Platform::install<MailComposer>(composer);
    }
    // The setting belongs to the class and would otherwise still point into the temporary folder,
    // which is deleted together with the fixture.
    void TearDown() override { FeedbackSettingsViewModel::setArchivesFolder({}); }

    // Unpacks the archive with libarchive into a fresh folder and returns that folder.
    QString unpacked(const QString& archive)
    {
        // The counter gives out1, out2 and so on, so the files of two archives unpacked in one
        // test never mix.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(++unpackCount));
        QDir().mkpath(out);
        EXPECT_EQ(unpackZip(archive, out), std::nullopt);
        return out;
    }

    // Builds inputs with a fixed time, so the archive's name is known in advance. It also prepares
    // the archives folder, which deletes the archives already there: a test that needs two
    // archives side by side must copy the inputs, not call this twice.
    FeedbackInputs inputs(const QString& message)
    {
        FeedbackInputs in;
        in.message = message;
        in.defaults = { { "palvo.tileSize", PlistValue(48.0) }, { "palvo.pinnedItems", PlistValue(QStringList { "a" }) } };
        in.systemInfo = QJsonObject { { "palvoVersion", "1.2" }, { "screens", QJsonArray() } };
        in.now = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9), Qt::UTC);
        in.archivesFolder = archives;
        EXPECT_EQ(prepareArchivesFolder(archives), std::nullopt);
        return in;
    }

    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<RecordingMailComposer> composer;
    QTemporaryDir dir;
    QString archives;
    int unpackCount = 0;
};

TEST_F(FeedbackPane, TheArchiveHoldsTheFolderWithEveryFile)
{
    const QString shot = test::writeFile(dir.filePath("shot.png"), "PNGDATA");
    // The blanks and line ends around the message are deliberate: the text file must hold them
    // unchanged.
    FeedbackInputs in = inputs(QStringLiteral("  It crashed\n\n"));
    in.attachmentPath = shot;
    in.systemDock = PlistValue::Dictionary { { "tilesize", PlistValue(64.0) } };
    const auto result = buildFeedbackBundle(in);
    ASSERT_TRUE(std::holds_alternative<QString>(result)) << std::get<FeedbackBundleError>(result).message.toStdString();
    const QString archive = std::get<QString>(result);
    // The time of the inputs, 14:07:09 UTC on 5 March 2025, goes into the name with hyphens in
    // place of colons and a Z for UTC.
    EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("palvo-feedback-2025-03-05T14-07-09Z.zip"));
    // Only the archive is left: the folder it was made from is gone, and only the user reads it.
    EXPECT_EQ(entriesOf(archives), (QStringList { "palvo-feedback-2025-03-05T14-07-09Z.zip" }));
    // Masking leaves just the bits for group and others, and none of them may be set. The owner's
    // bits are not compared.
    EXPECT_EQ(QFileInfo(archive).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(archives).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());

    const QString out = unpacked(archive);
    // Everything sits in one top folder named like the archive, so unpacking does not scatter
    // files.
    EXPECT_EQ(entriesOf(out), (QStringList { "palvo-feedback-2025-03-05T14-07-09Z" }));
    const QString top = out + "/palvo-feedback-2025-03-05T14-07-09Z";
    EXPECT_EQ(entriesOf(top), (QStringList { "com.apple.dock.plist", "feedback.txt", "palvo-defaults.plist", "shot.png", "system.json" }));
    EXPECT_EQ(test::readFile(top + "/feedback.txt"), QByteArray("  It crashed\n\n"));
    EXPECT_EQ(test::readFile(top + "/shot.png"), QByteArray("PNGDATA"));
    // Property lists are parsed and compared by value, so the order of keys and the layout of the
    // file do not matter.
    const auto defaults = plist::parse(test::readFile(top + "/palvo-defaults.plist"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(*defaults, PlistValue(in.defaults));
    const auto dock = plist::parse(test::readFile(top + "/com.apple.dock.plist"));
    ASSERT_TRUE(dock);
    EXPECT_EQ(*dock, PlistValue(*in.systemDock));
    EXPECT_EQ(QJsonDocument::fromJson(test::readFile(top + "/system.json")).object(), in.systemInfo);
}

TEST_F(FeedbackPane, ASecondSendInTheSameSecondZipsOnlyItsOwnFiles)
{
    const QString shot = test::writeFile(dir.filePath("shot.png"), "PNGDATA");
    FeedbackInputs first = inputs(QStringLiteral("one"));
    first.attachmentPath = shot;
    // Present but empty, unlike the unset value in the other tests; both must leave the dock file
    // out.
    first.systemDock = PlistValue::Dictionary {};
    const auto a = buildFeedbackBundle(first);
    // The copy keeps the same time, so both sends want the same name and the second archive has to
    // get another one. Only the message and the attachment differ: if files of the first send were
    // picked up again, shot.png would appear in the second archive.
    FeedbackInputs second = first;
    second.message = QStringLiteral("two");
    second.attachmentPath.reset();
    const auto b = buildFeedbackBundle(second);
    ASSERT_TRUE(std::holds_alternative<QString>(a) && std::holds_alternative<QString>(b));
    EXPECT_NE(std::get<QString>(a), std::get<QString>(b));
    // Only the archive's own name had to change; the folder inside still has the plain name made
    // from the time.
    const QString top = unpacked(std::get<QString>(b)) + "/palvo-feedback-2025-03-05T14-07-09Z";
    // No attachment, and an empty system dock leaves its file out.
    EXPECT_EQ(entriesOf(top), (QStringList { "feedback.txt", "palvo-defaults.plist", "system.json" }));
    EXPECT_EQ(test::readFile(top + "/feedback.txt"), QByteArray("two"));

    // The next send starts by deleting both.
    EXPECT_EQ(prepareArchivesFolder(archives), std::nullopt);
    EXPECT_TRUE(entriesOf(archives).isEmpty());
}

TEST_F(FeedbackPane, AMissingAttachmentFailsTheBuildAndLeavesNothingBehind)
{
    FeedbackInputs in = inputs(QStringLiteral("x"));
    // This file is never created. The error must name it, and no half-built folder may remain.
    in.attachmentPath = dir.filePath("gone.mov");
    const auto result = buildFeedbackBundle(in);
    ASSERT_TRUE(std::holds_alternative<FeedbackBundleError>(result));
    EXPECT_TRUE(std::get<FeedbackBundleError>(result).message.contains("gone.mov"));
    EXPECT_TRUE(entriesOf(archives).isEmpty());
}

TEST_F(FeedbackPane, AnAttachmentThatIsNoFileFailsTheBuildAtOnce)
{
    FeedbackInputs in = inputs(QStringLiteral("x"));
    // Opening a pipe for reading normally waits until somebody writes to it, and nobody does here.
    // The build has to check the kind of file before it reads, or this test would hang.
    in.attachmentPath = test::makeNamedPipe(dir.filePath("pipe.mov"));
    const auto result = buildFeedbackBundle(in);
    ASSERT_TRUE(std::holds_alternative<FeedbackBundleError>(result));
    EXPECT_TRUE(std::get<FeedbackBundleError>(result).message.contains("pipe.mov is not a regular file"))
        << std::get<FeedbackBundleError>(result).message.toStdString();
    EXPECT_TRUE(entriesOf(archives).isEmpty());
}

TEST_F(FeedbackPane, SendingIsOfferedOnlyForAMessageThatIsNotBlank)
{
    FeedbackSettingsViewModel model;
    // Whitespace alone counts as blank, yet blanks around real text do not stop the send.
    const std::pair<const char*, bool> cases[] = { { "", false }, { "  \n\t ", false }, { " hi ", true } };
    for (const auto& [text, enabled] : cases) {
        model.setFeedbackText(QString::fromLatin1(text));
        EXPECT_EQ(model.canSend(), enabled) << text;
    }
}

TEST_F(FeedbackPane, SendHandsTheArchiveToTheMailProgramAfterBuildingItInTheBackground)
{
    PalvoPreferences::shared().tileSpacing.set(6);
    FeedbackSettingsViewModel model;
    model.setFeedbackText(QStringLiteral(" Steps: open it \n"));
    // Without this the composer would answer at once, and the state between hand-off and answer
    // could not be seen.
    composer->hold = true;
    model.sendFeedback();
    // The build runs on a queue: the pane shows its progress and cannot send twice.
    EXPECT_TRUE(model.isPreparing());
    EXPECT_FALSE(model.canSend());
    // Nothing has been handed over yet, because the build has not finished when the call returns.
    EXPECT_TRUE(composer->drafts.empty());
    test::runUntilIdle();
    ASSERT_EQ(composer->drafts.size(), 1u);
    // The pane stays busy until the mail program has answered, not just until the archive is
    // built.
    EXPECT_TRUE(model.isPreparing());
    const MailDraft draft = composer->drafts[0];
    EXPECT_EQ(draft.recipient, feedbackRecipient);
    EXPECT_EQ(draft.subject, feedbackSubject());
    EXPECT_EQ(draft.body, QStringLiteral(" Steps: open it \n"));
    EXPECT_TRUE(composer->attachmentExisted[0]);
    // No error is passed, so the send ends as a success.
    composer->pending(std::nullopt);
    EXPECT_FALSE(model.isPreparing());
    EXPECT_TRUE(model.errorMessage().isEmpty());
    // The message and attachment stay in the form.
    EXPECT_EQ(model.feedbackText(), QStringLiteral(" Steps: open it \n"));

    // The base name drops the ".zip" and gives the top folder's name. The two match because this
    // is the first archive in its folder.
    const QString top = unpacked(draft.attachmentPath) + "/" + QFileInfo(draft.attachmentPath).completeBaseName();
    const auto defaults = plist::parse(test::readFile(top + "/palvo-defaults.plist"));
    ASSERT_TRUE(defaults && defaults->isDictionary());
    // The spacing was set as the whole number 6 and is stored as a real number, hence 6.0. Finding
    // it shows that the archive holds the current preferences.
    EXPECT_EQ(defaults->dictionary().at("palvo.tileSpacing"), PlistValue(6.0));
    // Settings that do not belong to the app must stay out of what the user mails.
    for (const auto& [key, value] : defaults->dictionary())
        EXPECT_TRUE(key.startsWith("palvo.")) << key.toStdString();
}

TEST_F(FeedbackPane, AFailedHandOffIsShown)
{
    FeedbackSettingsViewModel model;
    model.setFeedbackText(QStringLiteral("hi"));
    composer->answer = QStringLiteral("No mail program is set up.");
    model.sendFeedback();
    test::runUntilIdle();
    EXPECT_FALSE(model.isPreparing());
    // The pane puts its own words before the composer's error; what follows them is not compared.
    EXPECT_TRUE(model.errorMessage().startsWith(QStringLiteral("Could not open your mail program: No mail program is set up.")));

    // Installing null removes the composer. The message is still in the form, so the same model
    // can send again, and the archive is built and kept even though nobody takes it.
    Platform::install<MailComposer>(std::shared_ptr<MailComposer>());
    model.sendFeedback();
    test::runUntilIdle();
    EXPECT_TRUE(model.errorMessage().startsWith(QStringLiteral("No mail program is available on this desktop.")));
    // The next send deleted the first archive.
    EXPECT_EQ(entriesOf(archives).size(), 1);
}

TEST_F(FeedbackPane, AttachmentsAreChosenAndCleared)
{
    FeedbackSettingsViewModel model;
    // The path need not exist: choosing only records it, and the file is first read when the
    // archive is built.
    FeedbackSettingsViewModel::setAttachmentChooser([] { return std::optional<QString>("/tmp/clip.mp4"); });
    model.chooseAttachment();
    EXPECT_FALSE(model.hasAttachment()) << "the panel runs after the click";
    test::runUntilIdle();
    EXPECT_EQ(model.attachmentFileName(), QStringLiteral("clip.mp4"));
    // An empty result is how the chooser reports a cancelled panel.
    FeedbackSettingsViewModel::setAttachmentChooser([] { return std::optional<QString>(); });
    model.chooseAttachment(); // cancelled: unchanged
    test::runUntilIdle();
    EXPECT_TRUE(model.hasAttachment());
    model.clearAttachment();
    EXPECT_FALSE(model.hasAttachment());
}

TEST(XdgMailComposer, PassesTheMessageAsArgumentsWithoutAShell)
{
    // The body is full of characters that a shell would act on, and the file name has a space.
    // Each must arrive as one unchanged argument. The "--" before the recipient ends the options,
    // so an address starting with a hyphen is not taken for one.
    const MailDraft draft { "me@example.org", "Palvo Feedback (v1)", "a; rm -rf ~ $(x)", "/tmp/a b.zip" };
    EXPECT_EQ(XdgMailComposer::arguments(draft), (QStringList { "--utf8", "--subject", "Palvo Feedback (v1)", "--body", "a; rm -rf ~ $(x)",
                                                     "--attach", "/tmp/a b.zip", "--", "me@example.org" }));

    struct Case {
        const char* program;
        bool succeeds;
    };
    // The three ways a run can end: the program exits with success, exits with a failure, or
    // cannot be started at all. The last two must both report an error.
    for (const Case& c : { Case { "true", true }, Case { "false", false }, Case { "/nonexistent/xdg-email", false } }) {
        XdgMailComposer composer { QString::fromLatin1(c.program) };
        // The outer optional tells whether the completion has run, the inner one holds its error.
        // A success is thus a set outer value with nothing inside, distinct from no answer yet.
        std::optional<std::optional<QString>> outcome;
        composer.compose(draft, [&](std::optional<QString> error) { outcome = error; });
        // The program runs as a separate process, so the event loop is kept going until the answer
        // arrives, for at most ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        EXPECT_EQ(!outcome->has_value(), c.succeeds) << c.program;
    }
}

} // namespace
