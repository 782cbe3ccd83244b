/*
 * Declares two WindowSystem implementations for Linux: XcbWindowSystem, which works through X, and
 * NullWindowSystem, which fills in when there is no X server. XcbWindowSystem is built only
 * through create(), which hands a prepared Private to the private constructor. Every override then
 * works through that Private, which holds the state the methods share. NullWindowSystem overrides
 * just four methods and leaves every other call to WindowSystem.
 */
#pragma once

#include "platform/WindowSystem.h"

#include <memory>

namespace platform {

/// Window hints and the active window through Qt's X connection; modifier changes through XInput2 raw key events on
/// a connection of its own.
class XcbWindowSystem final : public WindowSystem
{
public:
    /// Null when Qt does not run on X11.
    [[nodiscard]] static std::unique_ptr<XcbWindowSystem> create();
    // Defined out of line because Private is incomplete here, and the unique_ptr needs Private's
    // full type to destroy it.
    ~XcbWindowSystem() override;

    void prepareFloatingWindow(QWidget &window) override;
    [[nodiscard]] FrontmostWindow frontmostWindow() override;
    void activateWindow(QWidget &window) override;
    void returnKeyboard(quint64 window) override;
    void takeKeyboardBackAfterDialog(QWidget &window) override;
    void takeKeyboard(QWidget &window) override;
    [[nodiscard]] bool pointerIsOverOurWindow() override;
    [[nodiscard]] KeyboardHolder keyboardHolder() override;
    [[nodiscard]] quint64 foreignWindowUnderPointer() override;
    [[nodiscard]] quint64 foreignClientIn(quint64 window) override;
    [[nodiscard]] bool isPanelOrDesktop(quint64 window) override;
    [[nodiscard]] bool pressReachedUs(const Event &press) override;
    [[nodiscard]] bool isOnScreen(QWidget &window) override;
    [[nodiscard]] bool hasCompositingManager() override;
    [[nodiscard]] std::unique_ptr<Monitor> addForeignStackingMonitor(std::function<void()> handler) override;
    [[nodiscard]] std::unique_ptr<Monitor> addActiveWindowMonitor(std::function<void()> handler) override;
    [[nodiscard]] std::unique_ptr<Monitor> addWindowGoneMonitor(quint64 window,
                                                                std::function<void(quint32)> handler) override;
    [[nodiscard]] std::unique_ptr<Monitor>
    addProgramMonitor(quint64 window, std::function<void(const FrontmostWindow &)> handler) override;
    [[nodiscard]] bool isWindowOnScreen(quint64 window) override;
    [[nodiscard]] std::unique_ptr<Monitor> addCompositingMonitor(std::function<void(bool)> handler) override;
    void updateWindowShape(QWidget &window, const QRegion &dirty, const QRegion &painted) override;
    void removeWindowShape(QWidget &window) override;
    void removeInputShape(QWidget &window) override;
    [[nodiscard]] std::unique_ptr<WindowSurface> makeWindowSurface(QWidget &window) override;
    void setPointerCatcher(QWidget &window, bool on) override;
    void stackBelow(QWidget &window, QWidget &above) override;
    [[nodiscard]] bool raiseUnderHelper(QWidget &window) override;

private:
    // Only declared here; its fields stay out of the header, so the state it holds can change
    // without touching this interface.
    struct Private;
    // Private, so create() is the only way to make one; the object takes ownership of the state
    // that create() prepared.
    explicit XcbWindowSystem(std::unique_ptr<Private> d);
    // Const: set once by the constructor and never replaced, which also leaves the class neither
    // copyable nor assignable.
    const std::unique_ptr<Private> d;
};

/// Stands in where there is no X server: hints do nothing, nothing is frontmost, no modifier can be watched.
class NullWindowSystem final : public WindowSystem
{
public:
    void prepareFloatingWindow(QWidget &) override {}
    // A value-initialised FrontmostWindow, which stands for no frontmost window.
    [[nodiscard]] FrontmostWindow frontmostWindow() override { return {}; }
    void activateWindow(QWidget &window) override;
    // Always true, so code asking this without an X server never finds compositing missing.
    [[nodiscard]] bool hasCompositingManager() override { return true; }
};

} // namespace platform
