#include "platform/linux/QtFileDialog.h"

#include "platform/WindowStack.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

void prepareFileDialog(QFileDialog &dialog)
{
    // The desktop's native dialog is another toolkit's window, which our stack could not put above the overlay.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    WindowStack::shared().setDialogLevel(dialog, WindowStack::kFilePanelLevel);
}

QString fileDialogStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace platform
