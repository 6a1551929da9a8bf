// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/CodeBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyle>

#include <algorithm>

namespace {

// What an assistive technology learns of a code box: its name (from its caption), its role and
// state, and as text the echo the screen shows; never a character typed.
class CodeBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CodeBoxInterface(CodeBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    CodeBox* box() const { return static_cast<CodeBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->masked(box()->text().size());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.passwordEdit = true;
        state.editable = !box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        const int count = characterCount();
        const int start = std::clamp(startOffset, 0, count);
        const int end = std::clamp(endOffset, start, count);
        return box()->masked(end - start);
    }
    int characterCount() const override { return static_cast<int>(box()->text().size()); }

    // Where each echo character stands is not told: nothing reads it, and it tells the length only.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int endIndex) override { box()->setCursorPosition(endIndex); }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("CodeBox"))
        return new CodeBoxInterface(static_cast<CodeBox*>(object));
    return nullptr;
}

// Whoever had the events before: another handler, or the platform's own bridge when null.
QAccessible::UpdateHandler g_next = nullptr;

void screen(QAccessibleEvent* event);

void pass(QAccessibleEvent* event)
{
    if (g_next) {
        g_next(event);
        return;
    }
    // With no handler installed Qt gives the event to the platform's bridge. A table's model change
    // is applied to its interface again on the way: it re-reads the model, so twice is as once.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(screen);
}

// The line edit's text events carry the characters inserted and removed: a code box's are passed
// on with as many echo characters instead.
void screen(QAccessibleEvent* event)
{
    auto* box = qobject_cast<CodeBox*>(event->object());
    if (!box) {
        pass(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* typed = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(box, typed->changePosition(), box->masked(typed->textInserted().size()));
        masked.setCursorPosition(typed->cursorPosition());
        pass(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* typed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(box, typed->changePosition(), box->masked(typed->textRemoved().size()));
        masked.setCursorPosition(typed->cursorPosition());
        pass(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* typed = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(box, typed->changePosition(), box->masked(typed->textRemoved().size()),
                                          box->masked(typed->textInserted().size()));
        masked.setCursorPosition(typed->cursorPosition());
        pass(&masked);
        return;
    }
    case QAccessible::ValueChanged:
        // A value event would carry the value itself; the box has none to tell.
        return;
    default:
        pass(event);
        return;
    }
}

// Once for the factory; the handler again whenever another one was put in its place since, so that
// it stays in front of whatever is installed.
void guardScreenReaders()
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(screen);
    if (previous != screen)
        g_next = previous;
}

} // namespace

CodeBox::CodeBox(QWidget* parent) : QLineEdit(parent)
{
    guardScreenReaders();
    setEchoMode(QLineEdit::Password);
}

QString CodeBox::masked(qsizetype count) const
{
    const int echo = style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, this);
    return QString(count, QChar(static_cast<char16_t>(echo)));
}

QVariant CodeBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        // An input method needs none of the code to do its work.
        return QString();
    default:
        return QLineEdit::inputMethodQuery(query);
    }
}
