#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QTest>

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps in the event loop: a busy wait would take the processor from the program the test waits for.
        QTest::qWait(20);
    }
    return true;
}
