#pragma once

#include <cstdint>

/// Starts the window manager of the test's display anew as a user does after a change of theme (`--replace`), with the
/// command and settings scripts/test started the first one with (INKORA_TEST_WM, INKORA_TEST_WM_ENV): the new one takes
/// every window out of the old one's frames and puts it into frames of its own. It runs on after the test, for the
/// tests that come after on the display. Waits until the new one names itself and shows `window` in a frame of its own,
/// by which time it holds its key bindings too; one that gave up waiting for the old one to go is started again. False,
/// with a failure, when that does not come.
[[nodiscard]] bool replaceWindowManager(std::uint32_t window);
