/*
 * A line edit that shows a snapshot's name read-only and becomes editable when clicked. While
 * editing, it switches off the app's typing keys and marks the shared manager as editing, which
 * lets the panel take focus. Return, Enter or losing focus commits the edit by emitting
 * nameFieldChanged with the typed text; Escape drops it. In both cases the field shows the stored
 * name again.
 */
#include "snapshots/MRKOSnapshotNameField.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/SnapshotsShell.h"

#include <QKeyEvent>

MRKOSnapshotNameField::MRKOSnapshotNameField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::ClickFocus);
    setReadOnly(true);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: rgb(230, 230, 230); }"
                                 "QLineEdit:focus { background: rgba(0, 0, 0, 120); }"));
}

void MRKOSnapshotNameField::setShownName(const QString &name)
{
    // The name is stored even during an edit, so the typed text stays in place and this name is
    // what the field returns to when the edit ends.
    m_shownName = name;
    if (!m_editing)
        setText(name);
}

void MRKOSnapshotNameField::startEditingUnregisterKeys()
{
    if (m_editing)
        return;
    m_editing = true;
    setReadOnly(false);
    // This must come before makeKeyWindow, whose canBecomeKeyWindow check reads this editing flag;
    // otherwise the panel would refuse focus.
    MRKOSnapshotManager::sharedSnapshotManager().setSnapshotNameEditing(true);
    if (MRKOSnapshotPanel::panelHasInit())
        MRKOSnapshotPanel::sharedSnapshotPanel().makeKeyWindow();
    MRKOUtils::unregisterKeysForTypingIfNeeded();
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

void MRKOSnapshotNameField::finalizeEditingRegisterKeys()
{
    MRKOSnapshotManager::sharedSnapshotManager().setSnapshotNameEditing(false);
    // The manager's flag is now false, so this makes the panel refuse focus again.
    if (MRKOSnapshotPanel::panelHasInit())
        MRKOSnapshotPanel::sharedSnapshotPanel().updateAcceptsFocus();
    inkora::snapshotsShell().updateToolbarKeyStatus();
    MRKOUtils::registerKeysForTypingIfNeeded();
}

void MRKOSnapshotNameField::endEditing(bool commit)
{
    if (!m_editing)
        return;
    // This is cleared before clearFocus, whose focusOutEvent calls endEditing(true) again; the
    // guard above then returns, so the name is emitted at most once.
    m_editing = false;
    setReadOnly(true);
    const QString typed = text();
    // The field shows the stored name until the owner passes the new one through setShownName.
    setText(m_shownName);
    deselectAllText();
    if (hasFocus())
        clearFocus();
    if (commit)
        emit nameFieldChanged(typed);
    finalizeEditingRegisterKeys();
    if (commit)
        qCInfo(lcSnapshots) << "END";
}

void MRKOSnapshotNameField::cancelOperation()
{
    endEditing(false);
}

void MRKOSnapshotNameField::deselectAllText()
{
    if (hasSelectedText())
        setSelection(0, 0);
}

void MRKOSnapshotNameField::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // Editing starts before the base handler runs, so the click lands in a writable field.
    startEditingUnregisterKeys();
    QLineEdit::mousePressEvent(event);
}

void MRKOSnapshotNameField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endEditing(true);
        return;
    case Qt::Key_Escape:
        cancelOperation();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void MRKOSnapshotNameField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the field ends the edit as Return does.
    endEditing(true);
}
