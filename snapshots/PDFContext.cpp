/*
 * Builds a PDF in memory and writes the file in one go at close. A QPdfWriter draws into a QBuffer
 * over m_bytes. Each beginPage sizes its page and returns the one painter, flipped to y up. close
 * ends the painter, drops the writer and hands the bytes to OwnSaveFile.
 */
#include "snapshots/PDFContext.h"

#include "foundation/InkoraLog.h"
#include "platform/OwnSaveFile.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

namespace inkora {

PDFContext::PDFContext(const QString &path) : m_path(path), m_buffer(std::make_unique<QBuffer>(&m_bytes)), m_writer()
{
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(72); // one painter unit is one point
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setCreator(QStringLiteral("Inkora"));
}

PDFContext::~PDFContext()
{
    if (m_painter.isActive())
        m_painter.end();
}

QPainter &PDFContext::beginPage(QSizeF size)
{
    m_writer->setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    // Only the first page begins the painter on the writer; each later one asks for a new page,
    // which takes the size set just above.
    if (m_pages++ == 0)
        m_painter.begin(m_writer.get());
    else
        m_writer->newPage();
    m_painter.resetTransform();
    // For a page 842 points high, the origin moves to device y 842 and y is flipped, so (0, 0)
    // lands at the bottom left.
    m_painter.translate(0, size.height());
    m_painter.scale(1, -1);
    m_painter.setClipping(false);
    return m_painter;
}

void PDFContext::endPage()
{
    m_painter.resetTransform();
}

bool PDFContext::close(QString *error)
{
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    m_buffer->close();
    QString why;
    if (m_pages == 0 || m_bytes.isEmpty()) {
        qCWarning(lcSnapshots) << "PDFContext: no page was drawn; nothing written to" << m_path;
        why = QStringLiteral("No page could be drawn.");
    } else if (!platform::OwnSaveFile::write(m_path, m_bytes, "PDFContext", &why,
                                             platform::OwnSaveFile::Kind::Document)) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral("PDFContext: cannot write %1 (%2)").arg(m_path, why);
    } else {
        return true;
    }
    if (error)
        *error = why;
    return false;
}

} // namespace inkora
