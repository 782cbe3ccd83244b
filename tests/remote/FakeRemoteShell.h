/*
 * Fakes the application shell and the text view that remote code talks to. Calls that act are
 * recorded as strings in `calls`, in order. Calls that ask return public fields a test sets. The
 * text view keeps a string whose edits its own undo manager can reverse. A test points `textView`
 * at a FakeTextView to make the shell report text editing.
 */
#pragma once

#include "platform/UndoManager.h"
#include "remote/RemoteShell.h"

#include <QStringList>

/// The text view the phone types into: a string, a caret and its own undo manager.
class FakeTextView final : public inkora::RemoteTextView
{
public:
    [[nodiscard]] qsizetype selectedLocation() const override { return caret; }
    [[nodiscard]] QString string() const override { return text; }
    void replaceCharactersInRangeWithString(qsizetype location, qsizetype length, const QString &with) override;
    [[nodiscard]] platform::UndoManager &undoManager() override { return undo; }

    QString text;
    // Index into `text` just past the last replacement, so inserting "ab" at 3 leaves it at 5; it
    // starts at 0.
    qsizetype caret = 0;
    platform::UndoManager undo;
};

/// Records what the remote asks of the application shell, one line per call ("undoWithEvent", "changeHue 0.5"), and
/// answers as a test sets it up.
class FakeRemoteShell final : public inkora::RemoteShell
{
public:
    void toggleInkora() override { record("toggleInkora"); }
    void undoWithEvent() override { record("undoWithEvent"); }
    void redoWithEvent() override { record("redoWithEvent"); }
    void repeatLayer() override { record("repeatLayer"); }
    void nextThickness() override { record("nextThickness"); }
    void dissolveModeWithEvent() override { record("dissolveModeWithEvent"); }
    void makeNextScreenActive() override { record("makeNextScreenActive"); }
    void showHideToolbar() override { record("showHideToolbar"); }
    void nextColorType() override { record("nextColorType"); }
    quint64 colorType() override { return colorTypeValue; }
    // Records the value only: colorType keeps returning colorTypeValue, so a test sees the call in
    // `calls` but not in the getter.
    void setColorType(quint64 value) override { record(QStringLiteral("setColorType %1").arg(value)); }
    void clearCanvasWithEvent() override { record("clearCanvasWithEvent"); }
    bool darkOverlayIsActive() override { return flashlight; }
    void toggleDarkOverlay() override { record("toggleDarkOverlay"); }
    void removeAllDarkOverlaysIfNeeded() override { record("removeAllDarkOverlaysIfNeeded"); }
    void changeHue(float hue) override { record(QStringLiteral("changeHue %1").arg(hue)); }
    std::optional<QByteArray> inkoraState() override { return state; }
    quint8 undoMask() override { return mask; }
    bool simulateArrowKeys() override { return arrowKeys; }
    bool hasActiveToolBar() override { return toolBar; }
    void changeToolForced(quint64 toolType, bool forced) override
    {
        record(QStringLiteral("changeToolForced %1 %2").arg(toolType).arg(forced));
    }
    double colorPopoverHue() override { return popoverHue; }
    double canvasHue() override { return hue; }
    int screensCount() override { return screens; }
    void openRemote() override { record("openRemote"); }
    // Text editing is reported exactly when textView is set, so a null pointer makes both this and
    // commonTextView report no text view.
    bool isTextEditing() override { return textView != nullptr; }
    inkora::RemoteTextView *commonTextView() override { return textView; }
    void removeTextViewAndUndoActionsIfNeeded() override { record("removeTextViewAndUndoActionsIfNeeded"); }
    void updateColorBallUnderPointer() override { record("updateColorBallUnderPointer"); }

    // Every recorded call in order, with repeats kept.
    QStringList calls;
    quint64 colorTypeValue = 0;
    bool flashlight = false;
    std::optional<QByteArray> state;
    quint8 mask = 0;
    bool arrowKeys = false;
    bool toolBar = false;
    // The two hues default to different values, so which one the remote reads can be told apart in
    // what it sends.
    double popoverHue = 0.75;
    double hue = 0.25;
    int screens = 1;
    // Must outlive any call that reaches it through commonTextView.
    FakeTextView *textView = nullptr; // not owned

private:
    void record(const QString &call) { calls << call; }
};
