/*
 * Builds the process's one delegate, keeps the process-wide pointer to it and runs the commands of
 * its action table. The constructor installs the shell, claims the pointer, makes the proxy
 * document and then fills the action table from each helper in a fixed order. performAction later
 * looks up a selector text in that table and calls its handler. The rest answers the canvases'
 * questions about the pointer, forwards undo and autosave to shared services, and
 * updateAllSettings reloads every held setting in one pass.
 */
#include "app/AppDelegate.h"

#include "app/AppShell.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOEventTap.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/MRKOMenuPlaceholder.h"
#include "app/MRKOOne.h"
#include "app/MRKORecentTools.h"
#include "app/MRKOXPCController.h"
#include "app/RegisteredDefaults.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOProxyDoc.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "foundation/SettingsTable.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "settings/MRKOGhostModePopover.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <atomic>

namespace {

// Holds the first delegate constructed; only that same delegate clears it again.
std::atomic<AppDelegate *> s_shared = nullptr;

} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    // The lower folders reach the shell through it from now on.
    inkora::AppShell::install();
    AppDelegate *expected = nullptr;
    // Succeeds only while the pointer is null, so a second delegate logs a warning and goes on
    // without becoming the shared one.
    if (!s_shared.compare_exchange_strong(expected, this))
        qCWarning(lcApp) << "AppDelegate: a delegate exists already; the first stays the process's delegate";
    // The proxy document receives the shared undo manager and a callback that runs
    // autosaveIfNeeded on this delegate.
    m_proxyDoc = std::make_unique<MRKOProxyDoc>(&undoManager(), [this] { autosaveIfNeeded(); });
    // Order matters here: setActionHandler replaces an entry with the same name, so for a name
    // registered twice, the later registration's handler stays.
    registerCommandActions();
    registerSelectionActions();
    registerActivationActions();
    registerFlashlightActions();
    registerToolCommandActions();
    registerMenuActions();
}

AppDelegate::~AppDelegate()
{
    AppDelegate *self = this;
    // Clears the pointer only when it still points at this delegate.
    s_shared.compare_exchange_strong(self, nullptr);
    // Runs in every delegate's destructor, shared or not.
    MRKOGhostModePopover::releaseSharedPopover();
}

AppDelegate *AppDelegate::shared()
{
    return s_shared.load();
}

void AppDelegate::prepareUserDefaults()
{
    MRKOUtils::userDefaults().registerDefaults(inkora::registeredDefaultSettings());
}

bool AppDelegate::isActiveAndShown() const
{
    return m_overlay->overlay().isActiveAndShown();
}

quint64 AppDelegate::colorType() const
{
    return m_overlay->overlay().colorType();
}

void AppDelegate::setActiveAndShown(bool shown)
{
    m_overlay->overlay().setActiveAndShown(shown);
}

bool AppDelegate::isFirstResponderTextInput() const
{
    // A null responder or any other widget gives false; qobject_cast also accepts subclasses of
    // the three text classes.
    const QWidget *responder = inkoraFirstResponder();
    return qobject_cast<const QTextEdit *>(responder) || qobject_cast<const QPlainTextEdit *>(responder) ||
           qobject_cast<const QLineEdit *>(responder);
}

void AppDelegate::updateAllSettings()
{
    // The mode is read from the store under the key that the settings table gives the
    // Notifications row.
    setNotifications(MRKOUtils::userDefaults().integerForKey(
        inkora::settingKey(inkora::settingRowForFollowUp(inkora::SettingFollowUp::Notifications))));
    updateDrawingOpacity();
    updateAllowDrawBaseLayer();
    updateDrawCroppedChunks();
    updateFadeTime();
    updateSplashMethod();
    updateInvertArrowDrawing();
    updateBlinkingRepeat();
    updateClearScreenWhenHides();
    updatePenPressure();
    updateConstantArrowWidth();
    updateKeepTouchBar();
    updateKeepTouchBarWithToolbar();
    updateFlashlightByShift();
    updateHueByScroll();
    updateHidePointingDot();
    updateUseToolTips();
    updateNeedSemitransparent();
    updateLimitMouseFPS();
    updateArrowHeadRatio();
    updateHighlightClicksGhostMode();
    updateDrawingDuringFlashlight();
    updateTextOnClick();
    updateFontSize();
    updateMagnifyScale();
    updateMagnifyToggleScale();
    updateUseMagnifying();
    updateMagnifyMethod();
    updateMagnifyMode();
    updateSharpRectangle();
    updateWhiteBoardColorType();
    updateSaveBeforeQuit();
    updateSimulateArrowKeys();
    updateFreezeModeHighlighting();
    updateFlashlightRectShape();
    updateFlashlightRatio();
    updateForwardUnusedKeys();
    updateWholeScreenToClipboard();
    updateRightClickExtraAction();
    updateRightClickControlAction();
    updateRightClickOptionAction();
    updateRightClickCommandAction();
    updateArrowStyle();
    updateQuickArrowHeadStyle();
    updateQuickArrowHeadSize();
    updateBrushCursor();
    updateZoomByZKey();
    updateArrowRoundedTip();
    updateArrowRoundedEnds();
    updateFlashlightEdgeSmoothness();
    updateFlashlightHideCursor();
    updatePlayKeyboardSounds();
    updatePlayMouseSounds();
    updateSnapshotExportFormat();
    updateSnapshotMultiExportFormat();
    updateTakeSnapshotOnClearCanvas();
    updateTakeDazadUdizBySelecting();
    updateTakeDazadUdizByClick();
    updateTakeCopyDazadUdizToClipboard();
    updateShowSnapshotNotification();
    updateOverallShadow();
    updateCutOutFlashlightShape();
    updateFlashLightCircleSelection();
    updateCursorHaloOpacity();
    updateCursorHaloSize();
    updateCleanUpRecentlyDeletedOnQuit();
    updateApplySnapshotWithWhiteboard();
    updateLowerThirdOnAppear();
    updateUseTextBackground();
    updateUseTimerBackground();
    updateUseBadgeBackground();
    updateTextBackgroundSharpCorners();
    updateFlashlightRadius();
    updateUseConstantArrowHeadSize();
    updateConstantArrowHeadSize();
    updateBadgeCutOutBackground();
    updateBadgeAppearAnimated();
    updateEraserSize();
    updateEraserPreserveText();
    updateEraserPreserveArrowLine();
    updateEraserPreserveRectEllipse();
    updateDrawToScreenMethod();
    updateFPSLimiterAction();
    updateUseConstantTextColor();
    updateBadgeFontSize();
    updateCustomClearScreenMask();
    updateRemoveTimersWhenClearCanvas();
    updateResetBadgeCountWhenClearCanvas();
    updateResetBadgeCountWhenAppHides();
    updateFadeClearScreenInFreezeMode();
    updateQuickGhostModeWithWhiteBoard();
    MRKORecentTools::updateWantsRecentTools();
    MRKOGreenStatusImageView::updateWantsGreenStatus();
    MRKOAppLevel::appLevel().updateLevel();
    MRKOToolColor::toolColor().updateToolColorFormat();
    MRKOTextBadgeController::textBadgeController().updateNumeralFormat();
}

bool AppDelegate::respondsToAction(const QString &action) const
{
    // Answers from the table only; a name removed with an empty handler is not found.
    return m_actions.contains(action);
}

void AppDelegate::performAction(const QString &action, const platform::Event *event)
{
    // An unknown name logs a warning and runs nothing.
    const auto handler = m_actions.constFind(action);
    if (handler == m_actions.constEnd()) {
        qCWarning(lcApp).noquote() << QStringLiteral("performAction: no command for %1; nothing runs").arg(action);
        return;
    }
    (*handler)(event);
}

void AppDelegate::setActionHandler(const QString &action, ActionHandler handler)
{
    if (!handler) {
        m_actions.remove(action);
        return;
    }
    // Insert replaces a handler already stored under the same name.
    m_actions.insert(action, std::move(handler));
}

// What the canvases ask of the shell about the pointer: whether the colour ball and the halo show, and the
// commands the right button runs.

bool AppDelegate::shouldShowColorBall() const
{
    const quint64 flags = platform::EventQueue::shared().currentModifierFlags();
    const quint64 shiftCommand = platform::kShiftFlag | platform::kCommandFlag;
    // Both Shift and Command must be held to hide the ball; either one alone leaves it shown.
    if ((flags & shiftCommand) == shiftCommand)
        return false;
    if (isPinnedOnTop())
        return fnPressed();
    return true;
}

bool AppDelegate::wantsCursorHaloToShowInGhostMode() const
{
    // A halo opacity of 0 or less turns this off, whatever the other two conditions are.
    return inkora::liveSettings().cursorHaloOpacity > 0 && highlightClicksGhostMode() && eventTapActive();
}

void AppDelegate::changeToolForcedOnActiveToolBar(quint64 toolType, bool forced)
{
    // Does nothing when no tool bar is active.
    if (MRKOTools *toolBar = activeToolBar())
        toolBar->changeToolForced(toolType, forced);
}

platform::UndoManager &AppDelegate::undoManager()
{
    return inkora::sharedUndoManager();
}

void AppDelegate::postUpdateUndoRedo()
{
    inkora::postUpdateUndoRedo();
}

void AppDelegate::resetCounterOnProxyDoc()
{
    // The change count is cleared before the autosave timer is updated.
    m_proxyDoc->updateChangeCount(MRKOProxyDoc::ChangeCleared);
    m_proxyDoc->updateAutoSaveTimer();
}

void AppDelegate::autosaveIfNeeded()
{
    MRKOSnapshotManager::saveCanvasToDocumentsIfNeededMainThread(false);
}
