#pragma once

#include <QtGlobal>

#include <functional>

/// Alt+Tab, with Alt held as a person holds it until the window manager's switcher has the keyboard: let go before,
/// xfwm4 would keep it open. The window it brings to the front, of those `wanted` takes, once it has the focus and the
/// window manager names it active, which it does after it gives it the focus. A switcher that missed the keys on a
/// busy display is tried again, as a person would. 0 where none came.
[[nodiscard]] quint64 switchWithAltTab(const std::function<bool(quint64 window)> &wanted);
