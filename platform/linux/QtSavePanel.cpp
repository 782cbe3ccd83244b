/*
 * Runs the save panel as a modal Qt file dialog over the overlay. It opens on the proposed name in
 * the start folder, filtered to the allowed types, and returns the chosen path with an allowed
 * extension, or an empty string when cancelled.
 */
#include "platform/linux/QtSavePanel.h"

#include "platform/linux/QtFileDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

namespace platform {

namespace {

QString withExtension(QString path, const QStringList &allowedTypes)
{
    if (path.isEmpty() || allowedTypes.isEmpty())
        return path;
    // The suffix is kept when it matches an allowed type in any case. With png and pdf allowed,
    // "a.PNG" stays, "a" becomes "a.png" and "a.txt" becomes "a.txt.png".
    if (!allowedTypes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        path += QLatin1Char('.') + allowedTypes.first();
    return path;
}

QString proposedPath(const QString &proposedName, const QStringList &allowedTypes)
{
    QString proposed = proposedName;
    if (!allowedTypes.isEmpty())
        proposed += QLatin1Char('.') + allowedTypes.first();
    return QDir(fileDialogStartFolder()).filePath(proposed);
}

QString patternsOf(const QStringList &allowedTypes)
{
    QStringList patterns;
    for (const QString &type : allowedTypes)
        patterns << QStringLiteral("*.") + type;
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QString QtSavePanel::runModal(const QString &proposedName, const QStringList &allowedTypes)
{
    QFileDialog dialog(nullptr, QString(), proposedPath(proposedName, allowedTypes), patternsOf(allowedTypes));
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withExtension(dialog.selectedFiles().constFirst(), allowedTypes);
}

QString QtSavePanel::runModalWithCheckBox(const QString &proposedName, const QStringList &allowedTypes,
                                          const QString &checkBoxTitle, bool &checked)
{
    QFileDialog dialog(nullptr, QString(), proposedPath(proposedName, allowedTypes), patternsOf(allowedTypes));
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *box = new QCheckBox(checkBoxTitle, &dialog); // child
    box->setChecked(checked);
    // The box goes on a new row spanning every column, but only where the dialog's layout is a
    // grid; otherwise it is the dialog's child but laid out nowhere.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Read only on acceptance: a cancelled panel leaves the caller's flag as it came.
    checked = box->isChecked();
    return withExtension(dialog.selectedFiles().constFirst(), allowedTypes);
}

} // namespace platform
