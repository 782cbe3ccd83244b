#include "foundation/WheelPastPopUps.h"

#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace inkora {

void WheelPastPopUps::install(QWidget &content)
{
    auto *filter = content.findChild<WheelPastPopUps *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new WheelPastPopUps(&content); // child
    for (QComboBox *popUp : content.findChildren<QComboBox *>()) {
        popUp->removeEventFilter(filter); // installed once however often the content is built
        popUp->installEventFilter(filter);
    }
}

bool WheelPastPopUps::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    // Taken from the pop-up but left unaccepted: Qt then offers it to the parents, up to the scroll area.
    event->ignore();
    return true;
}

} // namespace inkora
