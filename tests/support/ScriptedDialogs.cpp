// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QTest>

namespace {

// Names used by toString below; "?" for a value outside the listed ones.
const char* buttonsName(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return "Ok";
    case Dialogs::Buttons::YesNo:
        return "YesNo";
    case Dialogs::Buttons::YesNoDefaultNo:
        return "YesNoDefaultNo";
    }
    return "?";
}

const char* iconName(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Critical:
        return "Critical";
    case Dialogs::Icon::Exclamation:
        return "Exclamation";
    case Dialogs::Icon::Question:
        return "Question";
    case Dialogs::Icon::Information:
        return "Information";
    }
    return "?";
}

void unexpected(const QString& what)
{
    // qFail records the failure at this file and line, but the caller still returns a value, so
    // the program under test carries on.
    QTest::qFail(qPrintable(QStringLiteral("not scripted: ") + what), __FILE__, __LINE__);
}

} // namespace

// Each builder appends one step, and steps are used front to back, one per dialog call; returning
// *this lets calls be chained.
ScriptedDialogs& ScriptedDialogs::answer(Answer answer)
{
    m_script.emplace_back(answer);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::type(const QString& text)
{
    m_script.emplace_back(text);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onWindow(WindowScript script)
{
    m_script.emplace_back(std::move(script));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::typeFromPrompt(PromptReply reply)
{
    m_script.emplace_back(std::move(reply));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::chooseFile(const QString& path)
{
    // Wrapped in ChosenFile so it is a separate variant alternative from the QString that type()
    // adds; otherwise a file choice and typed text could not be told apart.
    m_script.emplace_back(ChosenFile{path});
    return *this;
}

Dialogs::Answer ScriptedDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    // Handled as a box with empty details, so it is recorded and answered in the same way.
    return messageWithDetails(text, title, buttons, icon, QString());
}

Dialogs::Answer ScriptedDialogs::messageWithDetails(const QString& text, const QString& title, Buttons buttons,
                                                    Icon icon, const QString& details)
{
    // Recorded before the script is checked, so an unexpected box is also in boxes.
    boxes.append({text, title, buttons, icon, details});
    // The next step must be an Answer; a step of another kind is left in place and the test fails.
    if (m_script.empty() || !std::holds_alternative<Answer>(m_script.front())) {
        unexpected(QStringLiteral("message box \"%1\": %2").arg(title, text));
        // Fallback after the failure: Ok for a box with only Ok, otherwise No, so YesNoDefaultNo
        // gives No.
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    const Answer answer = std::get<Answer>(m_script.front());
    m_script.pop_front();
    return answer;
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    prompts.append({prompt, title, defaultText});
    // A PromptReply is used first, working out the text from the prompt; otherwise the next step
    // must be typed text.
    if (!m_script.empty() && std::holds_alternative<PromptReply>(m_script.front())) {
        const PromptReply reply = std::get<PromptReply>(m_script.front());
        m_script.pop_front();
        return reply(prompt);
    }
    if (m_script.empty() || !std::holds_alternative<QString>(m_script.front())) {
        unexpected(QStringLiteral("input box \"%1\": %2").arg(title, prompt));
        return QString();
    }
    const QString text = std::get<QString>(m_script.front());
    m_script.pop_front();
    return text;
}

int ScriptedDialogs::exec(QDialog& dialog)
{
    windows.append(dialog.objectName());
    if (m_script.empty() || !std::holds_alternative<WindowScript>(m_script.front())) {
        unexpected(QStringLiteral("modal window %1").arg(dialog.objectName()));
        // A modal window with no script step counts as rejected.
        return QDialog::Rejected;
    }
    // Copied out before pop_front, which destroys the stored function; the copy runs after the
    // step is gone.
    WindowScript script = std::get<WindowScript>(m_script.front());
    m_script.pop_front();
    // The script's return value becomes the dialog's result, e.g. QDialog::Accepted after it has
    // filled in the fields.
    return script(dialog);
}

QString ScriptedDialogs::openFile(const QString& title, const QString& folder, const QString& fileName,
                                  const QString& filter)
{
    fileRequests.append({title, folder, fileName, filter});
    if (m_script.empty() || !std::holds_alternative<ChosenFile>(m_script.front())) {
        unexpected(QStringLiteral("file dialog \"%1\"").arg(title));
        return QString();
    }
    const QString path = std::get<ChosenFile>(m_script.front()).path;
    m_script.pop_front();
    return path;
}

void ScriptedDialogs::clear()
{
    // Drops the script and every record, so scriptDone() is true afterwards.
    m_script.clear();
    fileRequests.clear();
    boxes.clear();
    prompts.clear();
    windows.clear();
}

char* toString(const ScriptedDialogs::Box& box)
{
    // QCOMPARE prints mismatched values through toString; QTest::toString returns a new string
    // that QTest frees after printing it.
    return QTest::toString(QStringLiteral("Box{title \"%1\", text \"%2\", %3, %4, details \"%5\"}")
                               .arg(box.title, box.text, QLatin1String(buttonsName(box.buttons)),
                                    QLatin1String(iconName(box.icon)), box.details));
}

char* toString(const ScriptedDialogs::Prompt& prompt)
{
    return QTest::toString(QStringLiteral("Prompt{title \"%1\", prompt \"%2\", default \"%3\"}")
                               .arg(prompt.title, prompt.prompt, prompt.defaultText));
}

char* toString(const ScriptedDialogs::FileRequest& request)
{
    return QTest::toString(QStringLiteral("FileRequest{title \"%1\", folder \"%2\", file \"%3\", filter \"%4\"}")
                               .arg(request.title, request.folder, request.fileName, request.filter));
}
