/*
 * Counts every key press delivered to the widget, ignoring the event's contents.
 */
#include "tests/support/KeyCounter.h"

void KeyCounter::keyPressEvent(QKeyEvent *)
{
    ++keys;
}
