/*
 * Checks that a pane saves to a one-page PDF under both a light and a dark window colour, driving
 * the save through a fake save panel and inspecting each file with the pdfinfo and pdftoppm tools.
 * Each pass sets the palette, points the panel at a file in the folder, saves, then checks the
 * panel request, the page count and size, and one pixel of the rendered page.
 */
#include "tests/support/PanePdf.h"

#include "platform/fake/FakeSavePanel.h"

#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

void expectOnePagePdfOverBothAppearances(QWidget &pane, const std::function<void()> &save,
                                         platform::FakeSavePanel &panel, const QString &folder,
                                         const QString &proposedName, QSize size)
{
    // Each pass pairs the dark flag with the grey level expected at the page's corner.
    for (const auto &[dark, grey] : {std::pair{false, 242}, std::pair{true, 33}}) {
        SCOPED_TRACE(dark);
        QPalette palette = pane.palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        pane.setPalette(palette);
        const QString path = folder + (dark ? QStringLiteral("/dark.pdf") : QStringLiteral("/light.pdf"));
        // Set before saving, so the fake panel hands back this pass's own path.
        panel.answer = path;

        save();

        // The last request is the one this save made; an empty list means the save asked no panel,
        // and the pass stops here.
        ASSERT_FALSE(panel.requests.isEmpty());
        ASSERT_EQ(panel.requests.last().proposedName, proposedName);
        EXPECT_EQ(panel.requests.last().allowedTypes, QStringList{QStringLiteral("pdf")});
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // The newline after the 1 keeps a count such as 10 from matching.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Page size:\\s+%1 x %2 pts").arg(size.width()).arg(size.height()))))
            << text.toStdString();
        QProcess raster;
        // At 72 dpi a point is one pixel; with -singlefile the output root `path` gives the image
        // `path` plus ".png".
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), path, path});
        ASSERT_TRUE(raster.waitForFinished(60000));
        const QImage page(path + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // The pixel two in from the right and bottom edges must carry the window's grey.
        EXPECT_EQ(qGray(page.pixel(page.width() - 2, page.height() - 2)), grey);
    }
}
