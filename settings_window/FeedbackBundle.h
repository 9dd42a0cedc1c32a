#pragma once

#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace palvo {

// The address feedback mail goes to.
inline const QString feedbackRecipient = QStringLiteral("feedback@palvo.app");

// What a diagnostics archive holds, gathered on the main thread.
struct FeedbackInputs {
    QString message;
    std::optional<QString> attachmentPath;
    // Every "palvo." setting.
    PlistValue::Dictionary defaults;
    // The system dock's settings; none or empty leaves its file out.
    std::optional<PlistValue::Dictionary> systemDock;
    QJsonObject systemInfo;
    QDateTime now;
    // Where archives are made: a folder only the user can read.
    QString archivesFolder;
};

struct FeedbackBundleError {
    QString message;
};

// The folder a send's files are gathered in: "palvo-feedback-" and the UTC time
// as yyyy-MM-ddTHH-mm-ssZ.
QString feedbackFolderName(const QDateTime& now);

// Gathers the files in a folder of their own inside a fresh staging folder, zips the
// folder (its name the archive's top entry) to "<archives folder>/<folder name>.zip"
// ("-2", "-3"... when a second send in the same second finds that name taken) and
// removes the staging folder, whether the build succeeds or not. Touches only the
// file system: safe off the main thread. Returns the archive's path.
std::variant<QString, FeedbackBundleError> buildFeedbackBundle(const FeedbackInputs& inputs);

// Creates the archives folder (readable by the user alone) and deletes what earlier
// sends left there.
std::optional<QString> prepareArchivesFolder(const QString& folder);
// The archives folder of this user.
QString defaultFeedbackArchivesFolder();

// Main thread: the application's version ("?" when unknown), system, locale and screens.
QJsonObject collectSystemInfo();
QString appVersionString();
// "Palvo Feedback (v<version>)".
QString feedbackSubject();

} // namespace palvo
