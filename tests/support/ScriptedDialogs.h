// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Dialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <utility>
#include <variant>

// Records every box the program shows and answers from a script written by the test, in the
// order the program asks. A box or window the script did not expect fails the test.
class ScriptedDialogs : public Dialogs {
public:
    struct Box {
        Box(QString boxText = {}, QString boxTitle = {}, Buttons boxButtons = Buttons::Ok,
            Icon boxIcon = Icon::Information, QString boxDetails = {})
            : text(std::move(boxText)), title(std::move(boxTitle)), buttons(boxButtons), icon(boxIcon),
              details(std::move(boxDetails))
        {
        }
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::Information;
        QString details; // the cause shown on request; empty for a box without it
        bool operator==(const Box&) const = default;
    };
    struct FileRequest {
        QString title;
        QString folder;
        QString fileName;
        QString filter;
        bool operator==(const FileRequest&) const = default;
    };
    struct Prompt {
        QString prompt;
        QString title;
        QString defaultText;
        bool operator==(const Prompt&) const = default;
    };
    // Works the modal window while it is "shown" and returns its result.
    using WindowScript = std::function<int(QDialog&)>;
    // Answers an input box from what its prompt says, as a user reading it would.
    using PromptReply = std::function<QString(const QString& prompt)>;

    ScriptedDialogs& answer(Answer answer);
    ScriptedDialogs& type(const QString& text);
    ScriptedDialogs& onWindow(WindowScript script);
    ScriptedDialogs& typeFromPrompt(PromptReply reply);
    // Answers the next file dialog with this path; the empty text cancels it.
    ScriptedDialogs& chooseFile(const QString& path);

    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    Answer messageWithDetails(const QString& text, const QString& title, Buttons buttons, Icon icon,
                              const QString& details) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText = QString()) override;
    int exec(QDialog& dialog) override;
    QString openFile(const QString& title, const QString& folder, const QString& fileName,
                     const QString& filter) override;

    // Everything scripted has been asked for.
    bool scriptDone() const { return m_script.empty(); }
    void clear();

    QList<Box> boxes;
    QList<Prompt> prompts;
    QStringList windows; // objectNames of the modal windows shown
    QList<FileRequest> fileRequests;

private:
    struct ChosenFile {
        QString path;
    };
    using Step = std::variant<Answer, QString, WindowScript, PromptReply, ChosenFile>;
    std::deque<Step> m_script;
};

char* toString(const ScriptedDialogs::Box& box);
char* toString(const ScriptedDialogs::Prompt& prompt);
char* toString(const ScriptedDialogs::FileRequest& request);
