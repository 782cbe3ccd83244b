#include "foundation/PanePdf.h"

#include "foundation/FailedSaves.h"
#include "foundation/InkoraLog.h"
#include "platform/OwnSaveFile.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

namespace inkora {

bool writePanePdf(QWidget &container, const QString &path, bool dark, const char *operation)
{
    const QSize size = container.size();
    // Drawn in memory and written whole: a PDF writer writes its file as it goes, over the user's old one.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one point per pixel: the page is the container's size in points
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&writer)) {
            qCWarning(lcFoundation).noquote()
                << QStringLiteral("%1: %2 cannot be drawn; no file is saved").arg(QLatin1String(operation), path);
            FailedSaves::presentOne(path, QStringLiteral("The page could not be drawn."));
            return false;
        }
        const double grey = dark ? 0.13 : 0.95;
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), QColor::fromRgbF(float(grey), float(grey), float(grey)));
        // The page's grey is the background: the container itself paints none, as inside the scroll view it would.
        const bool autoFill = container.autoFillBackground();
        container.setAutoFillBackground(false);
        container.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        container.setAutoFillBackground(autoFill);
        if (!painter.end())
            bytes.clear();
    }
    QString why = bytes.isEmpty() ? QStringLiteral("The page could not be drawn.") : QString();
    if (why.isEmpty() &&
        platform::OwnSaveFile::write(path, bytes, operation, &why, platform::OwnSaveFile::Kind::Document))
        return true;
    qCWarning(lcFoundation).noquote()
        << QStringLiteral("%1: cannot write %2 (%3); no file is saved").arg(QLatin1String(operation), path, why);
    FailedSaves::presentOne(path, why);
    return false;
}

} // namespace inkora
