/*
 * A search line edit for the snapshot panel that, while it holds the focus, marks snapshot-name
 * editing in the snapshot manager, makes the panel key and unbinds the typing shortcuts, and
 * undoes all three when the focus leaves. A click and the focus-in that follows both start
 * editing, and focus-out ends it; the m_editing flag makes a repeated start or end do nothing.
 * Text changes drive the start and end of a search, and searchAction is emitted on every change.
 */
#include "snapshots/MRKOSearchField.h"

#include "foundation/MRKOUtils.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/SnapshotsShell.h"

#include <QKeyEvent>
#include <QMouseEvent>

MRKOSearchField::MRKOSearchField(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("Search"));
    setClearButtonEnabled(true);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::textChanged, this, &MRKOSearchField::textDidChange);
}

void MRKOSearchField::startEditingUnregisterKeys()
{
    // One click runs both mousePressEvent and focusInEvent, so the second call must stop here.
    if (m_editing)
        return;
    m_editing = true;
    MRKOSnapshotManager::sharedSnapshotManager().setSnapshotNameEditing(true);
    if (MRKOSnapshotPanel::panelHasInit())
        MRKOSnapshotPanel::sharedSnapshotPanel().makeKeyWindow();
    MRKOUtils::unregisterKeysForTypingIfNeeded();
}

void MRKOSearchField::finalizeEditingRegisterKeys()
{
    // The focus can leave without editing having started, and then nothing is bound again.
    if (!m_editing)
        return;
    m_editing = false;
    MRKOSnapshotManager::sharedSnapshotManager().setSnapshotNameEditing(false);
    inkora::snapshotsShell().updateToolbarKeyStatus();
    MRKOUtils::registerKeysForTypingIfNeeded();
}

void MRKOSearchField::deselectAllText()
{
    // Moving the cursor to 0 drops the selection and leaves the text as it is.
    if (hasSelectedText())
        setCursorPosition(0);
}

void MRKOSearchField::cancelSearch()
{
    // clear() emits textChanged when there was text, so textDidChange ends the search just as
    // deleting the text by hand does.
    clear();
}

void MRKOSearchField::mousePressEvent(QMouseEvent *event)
{
    // The panel takes the keyboard only while a text is typed into it, so a click must ask for it before the field
    // can have the focus.
    if (isEnabled()) {
        startEditingUnregisterKeys();
        setFocus(Qt::MouseFocusReason);
    }
    QLineEdit::mousePressEvent(event);
}

void MRKOSearchField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    startEditingUnregisterKeys();
}

void MRKOSearchField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    finalizeEditingRegisterKeys();
}

void MRKOSearchField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Emptying the field ends the search through textDidChange, and dropping the focus runs
        // focusOutEvent, which binds the keys again.
        clear();
        clearFocus();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return only gives up the focus, so the text and the search stay.
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MRKOSearchField::textDidChange(const QString &text)
{
    // Example: typing "a" into an empty field emits searchFieldDidStartSearching, then
    // searchAction; deleting it again emits searchFieldDidEndSearching, then searchAction.
    if (!m_searching && !text.isEmpty()) {
        m_searching = true;
        emit searchFieldDidStartSearching();
    }
    if (m_searching && text.isEmpty()) {
        m_searching = false;
        emit searchFieldDidEndSearching();
    }
    emit searchAction();
}
