/*
 * Builds the panel that explains the status icon's pictures. A bold title sits centred across the
 * top row. Below it, each row pairs one picture in the left column with its explaining line in the
 * right column. The rows follow the order of `imageNames()`, and each picture is rendered in the
 * off colour.
 */
#include "app/MRKOStatusBarIconDescription.h"

#include "app/StatusBarImages.h"
#include "foundation/NSColor+OnOffColor.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

// The pictures get a ratio of 2 below, so a 52×44-pixel image shows at exactly this size.
const QSize kIconSize(26, 22); // points, the size of the status pictures themselves

} // namespace

MRKOStatusBarIconDescription::MRKOStatusBarIconDescription(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this); // child
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    auto *title = new QLabel(tr("The Inkora icon in the status area"), this); // child
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The title spans both columns of row 0, so the picture rows start at row 1.
    grid->addWidget(title, 0, 0, 1, 2, Qt::AlignHCenter);
    // `lines()` is read with the same index, so it must hold at least as many entries as
    // `imageNames()`.
    for (int row = 0; row < imageNames().size(); ++row) {
        auto *icon = new QLabel(this); // child
        // The tip is dark in every theme: the marks are drawn light there, not in the panel's dark ink.
        QImage image = inkora::statusBarImage(imageNames()[row], OnOffColor::iconOffColor());
        // At ratio 2 the pixmap's logical size is half its pixel size, which keeps the marks sharp
        // on dense screens.
        image.setDevicePixelRatio(2.0);
        icon->setPixmap(QPixmap::fromImage(image));
        icon->setFixedSize(kIconSize);
        grid->addWidget(icon, row + 1, 0);
        grid->addWidget(new QLabel(lines()[row], this), row + 1, 1); // child
    }
    // Sizes the widget to the grid's hint, so that whoever shows it gets its natural size.
    adjustSize();
}

const QStringList &MRKOStatusBarIconDescription::imageNames()
{
    return inkora::statusBarMarkNames();
}

const QStringList &MRKOStatusBarIconDescription::lines()
{
    // Built once on the first call; the returned reference stays valid for the rest of the run.
    static const QStringList texts = {
        QStringLiteral("Hidden: click the icon or use the activation shortcut to draw."),
        QStringLiteral("Shown: you draw over everything on the screen."),
        QStringLiteral("Ghost mode or the Menu key: clicks reach the programs below."),
        QStringLiteral("Ghost mode while the drawings are shown."),
        QStringLiteral("A phone remote is connected."),
        QStringLiteral("A phone remote is connected and the drawings are shown."),
    };
    return texts;
}
