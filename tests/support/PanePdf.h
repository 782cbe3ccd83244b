#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace platform {
class FakeSavePanel;
}

/// Saves `pane` with `save` once over a light and once over a dark window colour, answering the save panel with a
/// file in `folder`, and checks each file: the panel proposed `proposedName` for a "pdf", the file has one page of
/// `size` points, and its bottom-right corner shows the window's grey.
void expectOnePagePdfOverBothAppearances(QWidget &pane, const std::function<void()> &save,
                                         platform::FakeSavePanel &panel, const QString &folder,
                                         const QString &proposedName, QSize size);
