#pragma once

// What the snapshot panel's text fields ask of the application shell, kept apart so that the fields need not know the
// shell's classes. The shell defines these functions (app/ShellNeighbours.cpp).
namespace inkora {

/// `-[AppDelegate updateToolbarKeyStatus]`: once editing in the panel has ended, the tool bar takes the keyboard back,
/// so that single keys reach it at once.
void updateToolbarKeyStatus();

} // namespace inkora
