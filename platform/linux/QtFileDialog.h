#pragma once

class QFileDialog;

namespace platform {

/// Readies a file dialog of the save and open panels to run over the overlay.
void prepareFileDialog(QFileDialog &dialog);

} // namespace platform
