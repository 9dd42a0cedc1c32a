/*
 * Each script is recorded, then answered from the test's queue or, when that is empty, by matching
 * its text against known forms, and the outcome is posted to the main loop. Interpreting a form
 * checks consent, changes the desktop and logs an act, so the three lists of scripts, requests and
 * acts tell different things: what was asked and what took effect. The desktop is held weakly,
 * since it owns this object.
 */
#include "platform/sim/SimScripting.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/ScriptForms.h"
#include "platform/sim/SimDesktop.h"

#include <QUrl>

namespace palvo {

namespace {

// Compared character for character, line breaks included. A script whose opening differs misses
// the Finder branch, and if no other form fits, it succeeds without doing anything.
const QString kSimFinderPrologue = QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n");
// Ends just after an opening quote, so the process name can be read from the very next character.
const QString kSystemEventsTell = QStringLiteral("tell application id \"com.apple.systemevents\"\n    tell application process \"");

// Takes the position after the opening quote; the position it returns lies just past the closing
// one, and the parsing below goes on from there.
std::optional<std::pair<QString, qsizetype>> readLiteral(const QString& text, qsizetype pos) { return readScriptStringLiteral(text, pos); }

ScriptRun scriptFailure(std::int64_t number, const QString& message) { return ScriptRun { true, ScriptErrorInfo { number, message }, {} }; }

} // namespace

SimScripting::SimScripting(std::weak_ptr<SimDesktop> desktop)
    : desktop_(std::move(desktop))
{
}

void SimScripting::addMenuItem(const QString& bundleIdentifier, const QStringList& path, bool optionOnly)
{
    menus_[bundleIdentifier].append({ path, optionOnly });
}

void SimScripting::run(const QString& source, double, std::function<void(ScriptRun)> completion)
{
    // Recorded before anything can cut the run short, so held scripts and scripts with a queued
    // answer are listed too.
    scripts_.append(source);
    if (auto desktop = desktop_.lock())
        desktop->request(QStringLiteral("script %1").arg(source.section(QLatin1Char('\n'), 0, 0)));
    // The exchange clears the flag, so one script hangs and its completion is dropped. A queued
    // answer is left for the next script: with a hold and one answer set, the first script hangs
    // and the second gets the answer.
    if (std::exchange(holdNext_, false))
        return;
    ScriptRun outcome;
    // A queued answer replaces interpretation altogether: no consent is asked, no act is logged
    // and the desktop stays as it is.
    if (!answers_.empty()) {
        outcome = std::move(answers_.front());
        answers_.pop_front();
    } else {
        outcome = interpret(source);
    }
    postToMain([completion = std::move(completion), outcome] {
        if (completion)
            completion(outcome);
    });
}

// Returns nothing when the script may go on, otherwise the error to hand back. An undetermined
// permission is settled here and stored on the desktop, so the next script finds it granted or
// denied and no second prompt is logged.
std::optional<ScriptErrorInfo> SimScripting::consent(Permission permission)
{
    auto desktop = desktop_.lock();
    if (!desktop)
        return std::nullopt;
    const QString target = permission == Permission::finderAutomation ? QStringLiteral("Finder") : QStringLiteral("System Events");
    const auto refused = ScriptErrorInfo { scripting::automationDeniedErrorNumber, QStringLiteral("Not authorized to send Apple events to %1.").arg(target) };
    switch (desktop->permission(permission)) {
    case PermissionStatus::granted:
        return std::nullopt;
    case PermissionStatus::denied:
        return refused;
    case PermissionStatus::notDetermined:
        desktop->request(QStringLiteral("automation prompt %1").arg(target));
        // Used up only when a prompt really appears; with a permission already settled, the
        // refusal stays armed for a later prompt.
        if (std::exchange(refuseNextPrompt_, false)) {
            desktop->setPermission(permission, PermissionStatus::denied);
            return refused;
        }
        desktop->setPermission(permission, PermissionStatus::granted);
        return std::nullopt;
    }
    return std::nullopt;
}

ScriptRun SimScripting::interpret(const QString& source)
{
    auto desktop = desktop_.lock();
    if (!desktop)
        return scriptFailure(-600, QStringLiteral("Application isn’t running."));

    if (source.startsWith(kSimFinderPrologue)) {
        // Consent comes before the text is parsed, so even a malformed Finder script can raise the
        // prompt, and a denied one reports the refusal instead of a syntax error.
        if (auto refused = consent(Permission::finderAutomation))
            return ScriptRun { true, refused, {} };
        const auto form = recogniseFinderScript(source);
        if (!form)
            return scriptFailure(-2741, QStringLiteral("Expected end of line but found unknown token."));
        // Counting windows leaves the front application alone; the other commands bring Finder
        // forward if it has a process.
        const auto finder = desktop->pidOf(QStringLiteral("com.apple.finder"));
        if (finder && form->kind != FinderScriptForm::Kind::countWindows)
            desktop->activate(*finder);
        switch (form->kind) {
        case FinderScriptForm::Kind::reveal:
            acts_.append(QStringLiteral("finder reveal ") + form->path);
            desktop->revealedURLs_.append(QUrl::fromLocalFile(form->path));
            return {};
        case FinderScriptForm::Kind::openFolder:
            acts_.append(QStringLiteral("finder open ") + form->path);
            desktop->openedURLs_.append(QUrl::fromLocalFile(form->path));
            return {};
        case FinderScriptForm::Kind::countWindows:
            // The count is always 0, whatever windows Finder has in the world.
            acts_.append(QStringLiteral("finder count windows"));
            return ScriptRun { true, std::nullopt, QStringLiteral("0") };
        case FinderScriptForm::Kind::openTrash:
            acts_.append(QStringLiteral("finder open trash"));
            return {};
        case FinderScriptForm::Kind::emptyTrash:
            acts_.append(QStringLiteral("finder empty trash"));
            trashItemCount_ = 0;
            return {};
        }
    }
    if (isSystemEventsProbe(source)) {
        if (auto refused = consent(Permission::systemEventsAutomation))
            return ScriptRun { true, refused, {} };
        acts_.append(QStringLiteral("system events name"));
        return ScriptRun { true, std::nullopt, QStringLiteral("System Events") };
    }
    // Searches the whole text because an activation line may come first; menuClick then checks the
    // exact layout.
    if (source.contains(kSystemEventsTell))
        return menuClick(source);
    return {};
}

// Parses strictly from left to right, then checks consent, Accessibility, the process and the
// menu, in that order. The activation takes effect while parsing, so a click that fails later has
// still brought the target forward. Relies on interpret holding the desktop alive.
ScriptRun SimScripting::menuClick(const QString& source)
{
    auto desktop = desktop_.lock();
    qsizetype pos = 0;
    // The optional first line brings the target to the front (launching it if needed).
    const QString activatePrefix = QStringLiteral("tell application id \"");
    // The System Events line begins with the same prefix, so it is ruled out first; otherwise its
    // own identifier would be taken for the application to activate.
    if (!source.startsWith(kSystemEventsTell) && source.startsWith(activatePrefix)) {
        auto target = readLiteral(source, activatePrefix.size());
        const QString activateSuffix = QStringLiteral(" to activate\n    delay 0.15\n");
        if (!target || QStringView(source).mid(target->second, activateSuffix.size()) != activateSuffix)
            return scriptFailure(-2741, QStringLiteral("Expected end of line but found unknown token."));
        // A running target is activated and any other is launched; a negative result from launch
        // means it could not be started.
        if (auto pid = desktop->pidOf(target->first))
            desktop->activate(*pid);
        else if (desktop->launch(target->first) < 0)
            return scriptFailure(-1728, QStringLiteral("Can’t get application id \"%1\".").arg(target->first));
        pos = target->second + activateSuffix.size();
    }
    if (QStringView(source).mid(pos, kSystemEventsTell.size()) != kSystemEventsTell)
        return scriptFailure(-2741, QStringLiteral("Expected end of line but found unknown token."));
    auto process = readLiteral(source, pos + kSystemEventsTell.size());
    const QString listPrefix = QStringLiteral("\n        set menuPath to {");
    if (!process || QStringView(source).mid(process->second, listPrefix.size()) != listPrefix)
        return scriptFailure(-2741, QStringLiteral("Expected end of line but found unknown token."));
    QStringList path;
    pos = process->second + listPrefix.size();
    // Each pass starts on an opening quote. In {"File", "Export"} the first pass reads File and
    // skips the comma and space to land on the next quote; the second reads Export and stops at
    // the brace, which ends the loop. An empty list gives an empty path.
    while (pos < source.size() && source.at(pos) == QLatin1Char('"')) {
        auto title = readLiteral(source, pos + 1);
        if (!title)
            return scriptFailure(-2741, QStringLiteral("Expected “\"” but found end of script."));
        path.append(title->first);
        pos = title->second;
        if (QStringView(source).mid(pos, 2) == QStringLiteral(", "))
            pos += 2;
    }
    if (pos >= source.size() || source.at(pos) != QLatin1Char('}'))
        return scriptFailure(-2741, QStringLiteral("Expected “}” but found unknown token."));
    const bool option = source.contains(QStringLiteral("key down option\n"));

    if (auto refused = consent(Permission::systemEventsAutomation))
        return ScriptRun { true, refused, {} };
    // Anything but granted fails here, undetermined included; no prompt is shown for
    // Accessibility.
    if (desktop->permission(Permission::accessibility) != PermissionStatus::granted)
        return scriptFailure(scripting::accessibilityDeniedErrorNumber, QStringLiteral("System Events got an error: Palvo is not allowed assistive access."));

    const SimProcess* target = nullptr;
    for (const SimProcess& candidate : desktop->processes())
        if (candidate.app.name == process->first) {
            target = &candidate;
            break;
        }
    if (!target)
        return scriptFailure(-1728, QStringLiteral("System Events got an error: Can’t get application process \"%1\".").arg(process->first));
    const QString bundle = target->app.bundleIdentifier.value_or(QString());
    // Every prefix of a listed path can be clicked: the menu-bar item and submenus open.
    bool found = false;
    // With only File > Export > PDF… listed as option-only, clicking File > Export succeeds
    // without the key, since just the full path needs it. The search goes on past an option-only
    // entry, so a plain entry with the same path can still match.
    for (const auto& [items, optionOnly] : menus_.value(bundle)) {
        if (items.size() < path.size() || items.mid(0, path.size()) != path)
            continue;
        if (items.size() == path.size() && optionOnly && !option)
            continue;
        found = true;
        break;
    }
    if (!found) {
        return scriptFailure(-1719, QStringLiteral("System Events got an error: Can’t get menu item \"%1\" of application process \"%2\".")
                                  .arg(path.isEmpty() ? QString() : path.last(), process->first));
    }
    acts_.append(QStringLiteral("click %1 %2 option=%3").arg(bundle, path.join(QStringLiteral(" > "))).arg(option ? 1 : 0));
    return {};
}

} // namespace palvo

namespace palvo {

SimScripting& SimDesktop::scripting()
{
    // Created on first use rather than in the constructor, where weak_from_this would still be
    // empty.
    if (!scripting_)
        scripting_ = std::make_shared<SimScripting>(weak_from_this());
    return *scripting_;
}

void SimDesktop::installScripting()
{
    // Called for its side effect: it makes sure the object exists, so tests and the platform share
    // one instance.
    scripting();
    Platform::install<Scripting>(scripting_);
}

} // namespace palvo
