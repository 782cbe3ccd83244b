/*
 * Runs the open panel as a modal Qt file dialog over the overlay and returns the chosen paths, or
 * an empty list when it is cancelled.
 */
#include "platform/linux/QtOpenPanel.h"

#include "platform/linux/QtFileDialog.h"

#include <QFileDialog>

namespace platform {

QStringList QtOpenPanel::runModal(const Options &options)
{
    QFileDialog dialog(nullptr, options.message, fileDialogStartFolder());
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Folders alone only when files cannot be chosen; where both may be chosen, the panel picks
    // existing files.
    if (options.canChooseDirectories && !options.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        QStringList patterns;
        for (const QString &type : options.allowedTypes)
            patterns << QStringLiteral("*.") + type;
        // With no types, no filter is set and every file shows.
        if (!patterns.isEmpty())
            dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    dialog.setOption(QFileDialog::ReadOnly, !options.canCreateDirectories);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace platform
