/*
 * Presses Alt+Tab with xdotool up to three times. Alt stays down until a grab watch on the focused
 * window sees a grab, or ten seconds pass; then it waits for a wanted window to be both focused
 * and active.
 */
#include "tests/support/WindowSwitcher.h"

#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbKeyboardGrabWatch.h"

#include <QStringList>

#include <cstdint>

quint64 switchWithAltTab(const std::function<bool(quint64 window)> &wanted)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        XcbKeyboardGrabWatch grab{std::uint32_t(focusedWindow())};
        if (!xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("key"), QStringLiteral("Tab")}))
            return 0;
        (void)waitFor([&] { return grab.grabbed(); }, 10000);
        if (!xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}))
            return 0;
        quint64 brought = 0;
        // brought is reassigned on each poll, so the id returned is the one last checked.
        if (waitFor([&] { return wanted(brought = focusedWindow()) && activeWindow() == brought; }, 10000))
            return brought;
    }
    return 0;
}
