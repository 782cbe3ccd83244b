#pragma once

#include <QString>

class QFileDialog;

namespace platform {

/// Readies a file dialog of the save and open panels to run over the overlay.
void prepareFileDialog(QFileDialog &dialog);
/// Where the panels open: the documents folder, or the home folder where there is no documents folder (a folder
/// that is not there would stand in the name field and leave the panel's button greyed).
[[nodiscard]] QString fileDialogStartFolder();

} // namespace platform
