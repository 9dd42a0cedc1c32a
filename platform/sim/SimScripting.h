#pragma once

#include "platform/PrivacyPermissions.h"
#include "platform/Scripting.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

namespace palvo {

class SimDesktop;

// The scripting system of the simulated desktop. It understands the few script forms
// Palvo itself writes (the Finder commands, the System Events probe, the menu click)
// and acts on the world; any other script succeeds with an empty result unless a test
// queued another outcome. Automation consent is the desktop's finderAutomation and
// systemEventsAutomation permission: denied refuses (-1743), not determined asks the
// user, who agrees unless `refuseNextAutomationPrompt()`; user-interface scripting
// needs Accessibility (1002 without it). Every script is recorded.
class SimScripting final : public Scripting {
public:
    explicit SimScripting(std::weak_ptr<SimDesktop> desktop);

    void run(const QString& source, double timeoutSeconds, std::function<void(ScriptRun)> completion) override;

    // --- What a test sets up ----------------------------------------------------------
    // The outcome of the next script, whatever it says (queued in order).
    void answerNextScript(ScriptRun run) { answers_.push_back(std::move(run)); }
    // The next script never answers (a target that hangs).
    void holdNextScript() { holdNext_ = true; }
    // The user refuses the next automation consent prompt.
    void refuseNextAutomationPrompt() { refuseNextPrompt_ = true; }
    // The menu items of an application's menu bar, each a path of titles from the
    // menu-bar item down ("File", "Export", "PDF…"). Items that need the option key
    // held are added with `optionOnly`.
    void addMenuItem(const QString& bundleIdentifier, const QStringList& path, bool optionOnly = false);
    // The number of items in the Trash (emptying sets it to 0).
    void setTrashItemCount(int count) { trashItemCount_ = count; }
    int trashItemCount() const { return trashItemCount_; }

    // --- What Palvo asked ---------------------------------------------------------------
    const QStringList& scripts() const { return scripts_; }
    // One line per act: "finder reveal <path>", "finder open <path>", "finder open trash",
    // "finder empty trash", "finder count windows", "system events name",
    // "click <bundle> File > Export option=0".
    const QStringList& acts() const { return acts_; }

private:
    ScriptRun interpret(const QString& source);
    std::optional<ScriptErrorInfo> consent(Permission permission);
    ScriptRun menuClick(const QString& source);

    std::weak_ptr<SimDesktop> desktop_;
    std::deque<ScriptRun> answers_;
    bool holdNext_ = false;
    bool refuseNextPrompt_ = false;
    QHash<QString, QList<QPair<QStringList, bool>>> menus_;
    int trashItemCount_ = 0;
    QStringList scripts_;
    QStringList acts_;
};

} // namespace palvo
