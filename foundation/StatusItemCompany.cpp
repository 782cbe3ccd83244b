#include "foundation/StatusItemCompany.h"

#include "platform/Popover.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"

#include <QList>
#include <QPointer>

namespace inkora {

namespace {

QList<QPointer<platform::Popover>> &company()
{
    static QList<QPointer<platform::Popover>> popovers; // main thread only; gone ones drop at the next use
    return popovers;
}

} // namespace

void StatusItemCompany::join(platform::Popover &popover)
{
    QList<QPointer<platform::Popover>> &popovers = company();
    popovers.removeIf([](const QPointer<platform::Popover> &p) { return p.isNull(); });
    if (!popovers.contains(&popover))
        popovers.append(&popover);
}

QRectF StatusItemCompany::anchorClearOf(const QRectF &anchor, platform::RectEdge edge, const platform::Popover *self)
{
    // No anchor stands for a corner of the screen, which the popover picks itself.
    if (anchor.isEmpty())
        return anchor;
    QList<QRectF> frames;
    for (const QPointer<platform::Popover> &p : company()) {
        if (p && p != self && p->isShown())
            frames.append(p->frame());
    }
    if (const platform::StatusItem *item = platform::services().statusItem.get())
        frames.append(item->noticeFrame());
    // Along the edge's axis only: the window keeps its place along the panel, and stands past all of them on
    // whichever side has room.
    const bool vertical = edge == platform::RectEdge::MinY || edge == platform::RectEdge::MaxY;
    double from = vertical ? anchor.y() : anchor.x();
    double to = vertical ? anchor.y() + anchor.height() : anchor.x() + anchor.width();
    for (const QRectF &frame : frames) {
        if (frame.isEmpty())
            continue;
        from = qMin(from, vertical ? frame.y() : frame.x());
        to = qMax(to, vertical ? frame.y() + frame.height() : frame.x() + frame.width());
    }
    return vertical ? QRectF(anchor.x(), from, anchor.width(), to - from)
                    : QRectF(from, anchor.y(), to - from, anchor.height());
}

} // namespace inkora
