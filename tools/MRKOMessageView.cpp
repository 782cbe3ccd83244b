/*
 * Builds a fixed 400 by 96 panel with a centred message, Cancel and OK buttons side by side and a
 * hidden busy bar. It paints its own window-coloured background and accepts every press, so no
 * press reaches the widgets beneath it.
 */
#include "tools/MRKOMessageView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

MRKOMessageView::MRKOMessageView(QWidget *parent) : QWidget(parent)
{
    resize(400, 96);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setGeometry(16, 10, width() - 32, 40);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // The buttons sit 10 points either side of the centre: at width 400, Cancel spans 70 to 190
    // and OK spans 210 to 330.
    m_cancelButton->setGeometry(width() / 2 - 130, 56, 120, 28);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(width() / 2 + 10, 56, 120, 28);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar show busy motion instead of a fraction.
    m_progress->setRange(0, 0);
    m_progress->setGeometry(16, 86, width() - 32, 6);
    m_progress->hide();
}

void MRKOMessageView::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // swallowed, so nothing beneath the panel takes it
}

void MRKOMessageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}
