#pragma once

#include <QtGlobal>

/// Waits, at most 30 seconds, until the process has used no CPU for half a second: it has handled all the input it
/// was given. A program driven by xdotool may drop input that comes while it still finishes the one before.
void waitUntilIdle(qint64 pid);
