/*
 * Shows error reports and questions as Qt message boxes held above the overlay, and beeps through
 * Qt. Each box is built on the stack, raised, and run by exec. An XcbDialogDestroyWatch on each
 * box clicks the button that ends it when its window is destroyed from outside, so exec returns
 * instead of waiting on a window that is gone.
 */
#include "platform/linux/QtAlerts.h"

#include "platform/PlatformLog.h"
#include "platform/WindowStack.h"
#include "platform/linux/XcbDialogDestroyWatch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

void raiseAboveEverything(QMessageBox &box)
{
    // The overlay covers every display and takes every click; a dialog must not open beneath it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Application-modal, so that no other window of ours takes a click while the box is up.
    box.setWindowModality(Qt::ApplicationModal);
    WindowStack::shared().setDialogLevel(box, WindowStack::kAlertLevel);
}

} // namespace

bool QtAlerts::presentError(const ErrorReport &error)
{
    QMessageBox box(QMessageBox::Critical, QString(), error.description);
    raiseAboveEverything(box);
    QString details = error.failureReason;
    // The reason and the underlying description go on separate lines, and either one alone stands
    // with no stray newline.
    if (!error.underlyingDescription.isEmpty())
        details += (details.isEmpty() ? QString() : QStringLiteral("\n")) + error.underlyingDescription;
    box.setInformativeText(details);
    QAbstractButton *ok = box.addButton(QMessageBox::Ok);
    const XcbDialogDestroyWatch watch(
        box, [ok, message = error.description] {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("presentError: the window of \"%1\" was destroyed by another program; taken as seen")
                       .arg(message);
            ok->click();
        });
    box.exec();
    return false;
}

int QtAlerts::runModal(const AlertContent &alert)
{
    QMessageBox box(QMessageBox::Warning, QString(), alert.message);
    raiseAboveEverything(box);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton *> buttons;
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (buttons.isEmpty())
        buttons.append(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    // Escape answers with the second button, where there is one: the one that declines.
    QAbstractButton *dismissal = buttons.value(1, buttons.first());
    box.setEscapeButton(dismissal);
    const XcbDialogDestroyWatch watch(
        box, [dismissal, message = alert.message] {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("runModal: the window of \"%1\" was destroyed by another program; answered \"%2\"")
                       .arg(message, dismissal->text());
            dismissal->click();
        });
    box.exec();
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    // A pressed button that is not one of ours, or none at all, counts as the first. With titles
    // Save and Cancel and Cancel pressed, the answer is kFirstButton + 1.
    return kFirstButton + int(pressed < 0 ? 0 : pressed);
}

void QtAlerts::beep()
{
    QApplication::beep();
}

} // namespace platform
