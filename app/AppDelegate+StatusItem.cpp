/*
 * Runs the status bar item: its icon phase, its press handling, a short highlight when a shortcut
 * gives a command, and the menus it pops up. A press before launch has completed finishes the
 * launch first. Later presses show a small menu while the overlay is hidden, and the canvas's own
 * menu while it is shown. Menu items run commands by action name and are disabled when no handler
 * exists. The delegate owns the current menu and an optional placeholder window and frees both
 * with deleteLater. Common shortcuts are unregistered while a menu is up and registered again in
 * menuDidClose, which also restores the canvas ball.
 */
#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/MRKOMenuPlaceholder.h"
#include "app/MRKOQuickTour.h"
#include "app/StatusBarImages.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSMenu+TopTitleItem.h"
#include "foundation/NSMenuItem+KeyEquivalent.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"
#include "platform/UndoManager.h"
#include "remote/RemoteNeighbours.h"
#include "settings/MRKOPreferencesViewController.h"
#include "tools/MRKOToolType.h"
#include "tools/MRKOTools.h"

#include <QCoreApplication>
#include <QMenu>
#include <QScreen>

#include <array>

namespace {

constexpr double kHighlightTime = 0.2;  // seconds a shortcut's command keeps the item highlighted
constexpr double kGhostMenuDelay = 0.1; // seconds; lets a ghost-mode launch put up its overlay first
constexpr double kQuickTourDelay = 0.1;
constexpr int kMenuPlaceholderLevel = 25;             // the lowest level an overlay menu's placeholder takes
const QPointF kMenuPoint(24, -5);                     // in the placeholder of a canvas control's menu
const QString kPaneSuffix = QStringLiteral("\u2026"); // the titles that open a window end in an ellipsis

// Indexed by phase 0 to 5, where odd phases are the active ones and also show the green image
// view; 4 and 5 are used while a remote is connected.
const std::array<const char *, 6> kPhaseImages = {
    "MRKOStatusBar",          "MRKOStatusBarActive", "MRKOStatusBarInactivePin",
    "MRKOStatusBarActivePin", "MRKOStatusBarAir",    "MRKOStatusBarAirActive",
};

// The tool commands of the tool items, by tag, and the shortcuts they show.
const std::array<const char *, 4> kToolCommands = {
    "brushToolWithEvent:",
    "arrowToolWithEvent:",
    "rectangleToolWithEvent:",
    "textToolWithEvent:",
};
// Same order as kToolCommands, so menu tag 0 to 3 picks both the command and its shortcut.
const std::array<const char *, 4> kToolShortCuts = {
    "brushShortCut", "arrowShortCut", "rectangleShortCut",
    "lineShortCut", // the text tool's, under its historical name
};

// Null when the platform provides no status item; every caller checks for that.
platform::StatusItem *statusItem()
{
    return platform::services().statusItem.get();
}

} // namespace

void AppDelegate::makeStatusBarItem()
{
    platform::StatusItem *item = statusItem();
    // Without an item there is no press handler, so launch cannot be completed by a press.
    if (!item)
        return;
    // The icon shows ghost mode before the overlay exists when the launch will enter it.
    if (MRKOUtils::shouldEnterGhostModeAtLaunch())
        setStatusBarPhase(2);
    else
        updateStatusBarPhase();
    // The QPointer guard makes a press after the delegate is gone do nothing.
    item->setPressHandler([self = QPointer<AppDelegate>(this)] {
        if (!self)
            return;
        // Until the launch has completed (a delayed launch waits for this press), the press completes it.
        if (self->launchCompleted())
            self->statusBarButtonAction();
        else
            self->statusBarButtonActionFirstTime();
    });
    item->setVisible(true);
}

void AppDelegate::setStatusBarPhase(quint64 phase)
{
    // An unchanged phase returns early, so neither the green view nor the image is touched again.
    if (phase == m_statusBarPhase)
        return;
    m_statusBarPhase = phase;
    const bool odd = (phase & 1) != 0;
    if (odd != MRKOGreenStatusImageView::isShown())
        MRKOGreenStatusImageView::showHideWithFlag(odd);
    // A phase beyond the table still updates the stored phase and the green view but keeps the
    // current image.
    if (phase < kPhaseImages.size()) {
        if (platform::StatusItem *item = statusItem())
            item->setImage(inkora::statusBarImage(QLatin1String(kPhaseImages[phase])));
    }
}

// Example: shown, pinned and with fn pressed gives 1 + 1 + 1 = 3; shown and pinned without fn
// gives 2; hidden and not connected gives 0. A connected remote overrides all of these with 5 when
// shown and 4 when hidden.
void AppDelegate::updateStatusBarPhase()
{
    const bool shown = isActiveAndShown();
    quint64 phase = 0;
    if (isRemoteConnected())
        phase = shown ? 5 : 4;
    else if (shown)
        phase = 1 + quint64(isPinnedOnTop()) + quint64(fnPressed());
    setStatusBarPhase(phase);
}

void AppDelegate::highlightStatusBarButtonWithEvent(const platform::Event *sender)
{
    // Only a key event means a shortcut gave the command; menus and the tool bar pass none.
    if (!sender)
        return;
    // Deferred to the main queue, so the highlight starts after the command has returned.
    platform::DispatchQueue::main().async([self = QPointer<AppDelegate>(this)] {
        if (self)
            self->highlightStatusBarButton();
    });
}

void AppDelegate::highlightStatusBarButton()
{
    // The member flag is set at once and cleared after kHighlightTime; the item's highlight is
    // cleared even if the delegate is gone by then.
    m_statusBarButtonHighlighted = true;
    if (platform::StatusItem *item = statusItem())
        item->setHighlighted(true);
    platform::DispatchQueue::main().after(kHighlightTime, [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->m_statusBarButtonHighlighted = false;
        if (platform::StatusItem *item = statusItem())
            item->setHighlighted(false);
    });
}

void AppDelegate::statusBarButtonActionFirstTime()
{
    // Finishes the launch when needed. In ghost mode the menu waits kGhostMenuDelay and then goes
    // to the canvas under the pointer instead of the normal press path.
    if (!didFinishLaunching())
        applicationDidFinishLaunching();
    prepareToLaunchIfNeeded();
    if (MRKOUtils::shouldEnterGhostModeAtLaunch()) {
        platform::DispatchQueue::main().after(kGhostMenuDelay, [self = QPointer<AppDelegate>(this)] {
            if (self)
                self->showAdditionalMenuAfterDelay();
        });
        return;
    }
    statusBarButtonAction();
}

void AppDelegate::statusBarButtonAction()
{
    // While the overlay is hidden, the press shows the small external menu; while it is shown, the
    // press goes to the canvas menu, or to the delegate's own menu when no canvas is under the
    // pointer.
    if (!isActiveAndShown()) {
        showMenuForView();
        return;
    }
    // The canvas hides its ball and asks for its menu.
    if (MRKODraw *canvas = drawViewForMouseLocation())
        canvas->showMenuWithCustomFrame(QRectF());
    else
        showAdditionalMenuForView(nullptr, QRectF());
}

void AppDelegate::showAdditionalMenuAfterDelay()
{
    // Same fallback as a normal press, except the controller is found first and the canvas is
    // taken from it.
    MRKOWindowController *controller = windowControllerForMouseLocation();
    if (MRKODraw *canvas = controller ? controller->drawView() : nullptr)
        canvas->showMenuWithCustomFrame(QRectF());
    else
        showAdditionalMenuForView(nullptr, QRectF());
}

void AppDelegate::showMenuForView()
{
    // Marks this as the external menu, so menuDidClose skips the canvas and application-shortcut
    // restoration.
    m_externalAppMenu = true;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Menu"));
    (void)addCommandItem(*menu, QStringLiteral("Show Inkora"), QStringLiteral("runInkora:"),
                         QStringLiteral("activateShortCut"));
    (void)addCommandItem(*menu, QStringLiteral("Show Without Toolbar"), QStringLiteral("runInkoraWithoutToolbar:"),
                         QStringLiteral("activateWithoutShortCut"));
    if (isPinnedOnTop())
        addPinOnTopToMenu(*menu);
    addConnectionPartForMenu(*menu);
    addBottomPartToMenu(*menu, nullptr);
    // Keys typed into the menu reach it.
    unregisterCommonShortCuts();
    popUpMenu(std::move(menu));
}

// The placeholder sits one level above the overlay; any overlay below 24 gets level 25. For
// example, overlay level 30 gives 31 and overlay level 10 gives 25.
void AppDelegate::showAdditionalMenuForView(MRKODraw *view, const QRectF &customFrame)
{
    m_externalAppMenu = false;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Menu"));
    (void)addCommandItem(*menu, QStringLiteral("Hide Inkora"), QStringLiteral("runInkora:"),
                         QStringLiteral("activateShortCut"));
    (void)addCommandItem(*menu, isToolbarHidden() ? QStringLiteral("Show Toolbar") : QStringLiteral("Hide Toolbar"),
                         QStringLiteral("showHideToolbar:"), QStringLiteral("showHideToolbarShortCut"));
    addPinOnTopToMenu(*menu);
    addAdditionalItemsForMenu(*menu);
    addConnectionPartForMenu(*menu);
    addBottomPartToMenu(*menu, view);
    const int overlayLevel = MRKOAppLevel::appLevel().level();
    popUpMenuUnderPlaceholder(std::move(menu), view, customFrame, kMenuPoint,
                              overlayLevel < 24 ? kMenuPlaceholderLevel : overlayLevel + 1, true);
}

void AppDelegate::toolMenuSelected(int tag)
{
    const QString show = QStringLiteral("runInkora:");
    // Shows the overlay first when it is hidden, then runs the tool command for the tag; a tag
    // outside 0 to 3 only shows the overlay.
    if (!isActiveAndShown() && respondsToAction(show))
        performAction(show, nullptr);
    if (tag < 0 || tag >= int(kToolCommands.size()))
        return;
    const QString command = QLatin1String(kToolCommands[tag]);
    if (respondsToAction(command))
        performAction(command, nullptr);
}

void AppDelegate::menuDidClose()
{
    // Common shortcuts come back after every menu; the rest applies only to the overlay's own
    // menu.
    registerCommonShortCuts();
    if (!m_externalAppMenu) {
        if (platform::StatusItem *item = statusItem())
            item->setHighlighted(false);
        // Application shortcuts stay unregistered while pinned on top.
        if (!isPinnedOnTop())
            registerApplicationShortCuts();
        if (MRKODraw *canvas = drawViewForMouseLocation()) {
            canvas->colorBallNeedUpdate();
            (void)canvas->showBallIfNeeded();
        }
    }
    if (m_menuPlaceholder) {
        m_menuPlaceholder->hide();
        // Ownership is released to deleteLater, so the placeholder outlives this call.
        m_menuPlaceholder.release()->deleteLater(); // the closing menu may still refer to it
    }
    // Runs last, after the shortcuts have been registered again.
    handleFlagsChangedWithCurrentEvent();
}

// An empty shortCutProperty leaves the item without a key equivalent. The handler is checked again
// when triggered, because the item can outlive the state it was built in.
QAction *AppDelegate::addCommandItem(QMenu &menu, const QString &title, const QString &action,
                                     const QString &shortCutProperty)
{
    QAction *item = menu.addAction(title);
    if (!shortCutProperty.isEmpty())
        KeyEquivalent::setKeyEquivalentWithShortCut(*item, shortCutForProperty(shortCutProperty).get());
    // A command without a handler shows disabled rather than doing nothing.
    item->setEnabled(respondsToAction(action));
    connect(item, &QAction::triggered, this, [this, action] {
        if (respondsToAction(action))
            performAction(action, nullptr);
    });
    return item;
}

void AppDelegate::addPinOnTopToMenu(QMenu &menu)
{
    const bool ghost = isPinnedOnTop();
    QAction *item = addCommandItem(menu, ghost ? QStringLiteral("Exit Ghost Mode") : QStringLiteral("Enter Ghost Mode"),
                                   QStringLiteral("togglePinOnTop:"), QStringLiteral("pinOnTopShortCut"));
    item->setCheckable(true);
    item->setChecked(ghost);
}

// Builds the tool items, colour mode, freeze, clear, undo and redo. Undo and Redo are enabled only
// when a handler exists and the undo manager can undo or redo.
void AppDelegate::addAdditionalItemsForMenu(QMenu &menu)
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Each tool group's item names the variant last used in that group; a value of another group counts as none.
    const auto variantStored = [&defaults](const char *key, qint64 variant) {
        const QString name = QLatin1String(key);
        // The validity check means an absent key counts as no variant rather than reading as
        // integer 0. Example: "Arrow" stored as MRKOToolTypeLine titles the item Line Tool.
        return defaults.objectForKey(name).isValid() && defaults.integerForKey(name) == variant;
    };
    const std::array<QString, 4> titles = {
        variantStored("Brush", MRKOToolTypeQuickArrow) ? QStringLiteral("Quick Arrow Tool")
                                                       : QStringLiteral("Brush Tool"),
        variantStored("Arrow", MRKOToolTypeLine) ? QStringLiteral("Line Tool") : QStringLiteral("Arrow Tool"),
        variantStored("Rectangle", MRKOToolTypeEllipse) ? QStringLiteral("Ellipse Tool")
                                                        : QStringLiteral("Rectangle Tool"),
        QStringLiteral("Text Tool"),
    };
    menu.addSeparator();
    // The tag is stored as item data and also indexes kToolCommands and kToolShortCuts, so the
    // three arrays must keep the same order.
    for (int tag = 0; tag < int(titles.size()); ++tag) {
        QAction *item = menu.addAction(titles[size_t(tag)]);
        item->setData(tag);
        KeyEquivalent::setKeyEquivalentWithShortCut(
            *item, shortCutForProperty(QLatin1String(kToolShortCuts[size_t(tag)])).get());
        item->setEnabled(respondsToAction(QLatin1String(kToolCommands[size_t(tag)])));
        connect(item, &QAction::triggered, this, [this, tag] { toolMenuSelected(tag); });
    }
    (void)addCommandItem(menu, QStringLiteral("Switch Color Mode"), QStringLiteral("nextColorType:"),
                         QStringLiteral("colorModeShortCut"));
    menu.addSeparator();
    // The tool bar keeps the mode it shows in this key.
    const bool freeze = defaults.integerForKey(QStringLiteral("DissolveModeKey")) == 1;
    QAction *freezeItem =
        addCommandItem(menu, freeze ? QStringLiteral("Unfreeze") : QStringLiteral("Freeze - Stop Fade"),
                       QStringLiteral("dissolveModeWithEvent:"), QStringLiteral("dissolveShortCut"));
    freezeItem->setCheckable(true);
    freezeItem->setChecked(freeze);
    (void)addCommandItem(menu, QStringLiteral("Clear Screen"), QStringLiteral("clearCanvasWithEvent:"),
                         QStringLiteral("clearCanvasShortCut"));
    QAction *undo =
        addCommandItem(menu, QStringLiteral("Undo"), QStringLiteral("undoWithEvent:"), QStringLiteral("undoShortCut"));
    undo->setEnabled(undo->isEnabled() && undoManager().canUndo());
    QAction *redo =
        addCommandItem(menu, QStringLiteral("Redo"), QStringLiteral("redoWithEvent:"), QStringLiteral("redoShortCut"));
    redo->setEnabled(redo->isEnabled() && undoManager().canRedo());
}

void AppDelegate::addBottomPartToMenu(QMenu &menu, MRKODraw *view)
{
    // Snapshot, whiteboard, display and lower-third items appear only while the overlay is active
    // and shown.
    if (isActiveAndShown()) {
        menu.addSeparator();
        QAction *snapshot =
            addCommandItem(menu, QStringLiteral("Take Snapshot"), QStringLiteral("takeASnapshotWithEvent:"),
                           QStringLiteral("snapshotShortCut"));
        const MRKODraw *pointed = drawViewForMouseLocation();
        // Take Snapshot also needs a canvas under the pointer whose layer container has layers.
        snapshot->setEnabled(snapshot->isEnabled() && pointed && pointed->layerContainerHasLayers());
        (void)addCommandItem(menu, QStringLiteral("Snapshots") + kPaneSuffix, QStringLiteral("openSnapshots:"),
                             QStringLiteral("showSnapshotsShortCut"));
        QAction *whiteboard = addCommandItem(menu, QStringLiteral("Whiteboard"), QStringLiteral("toggleWhiteboard:"),
                                             QStringLiteral("whiteboardShortCut"));
        whiteboard->setCheckable(true);
        whiteboard->setChecked(isWhiteboardOn());
        addDisplaySubmenu(menu, view);
        QMenu *lowerThird = menu.addMenu(QStringLiteral("Lower Third"));
        (void)addCommandItem(*lowerThird, QStringLiteral("Show Lower Third"), QStringLiteral("lowerThirdWithEvent:"),
                             QStringLiteral("lowerThirdShortCut"));
        (void)addCommandItem(*lowerThird, QStringLiteral("Lower Third Settings") + kPaneSuffix,
                             QStringLiteral("openLowerThirdSettings"));
    }
    menu.addSeparator();
    (void)addCommandItem(menu, QStringLiteral("Quick Tour") + kPaneSuffix, QStringLiteral("quickTour:"));
    menu.addSeparator();
    (void)addCommandItem(menu, QStringLiteral("Preferences") + kPaneSuffix, QStringLiteral("openPreferences:"));
    (void)addCommandItem(menu, QStringLiteral("Shortcuts") + kPaneSuffix, QStringLiteral("openShortcuts:"));
    (void)addCommandItem(menu, QStringLiteral("Feedback") + kPaneSuffix, QStringLiteral("openFeedback:"));
    (void)addCommandItem(menu, QStringLiteral("Remote") + kPaneSuffix, QStringLiteral("openRemote:"));
    (void)addCommandItem(menu, QStringLiteral("Welcome") + kPaneSuffix, QStringLiteral("openFirstView:"));
    menu.addSeparator();
    QAction *quit = menu.addAction(QStringLiteral("Quit Inkora"));
    // Quit gets a fixed Ctrl+Q instead of a stored shortcut and does not go through performAction.
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Queued: the quit sequence must not run inside the menu's own delivery.
    connect(quit, &QAction::triggered, this, &AppDelegate::terminate, Qt::QueuedConnection);
}

void AppDelegate::addDisplaySubmenu(QMenu &menu, MRKODraw *view)
{
    const QList<MRKOWindowController *> controllers = windowControllersArray();
    const MRKOWindowController *active = activeWindowController();
    // The submenu appears only with at least two controllers, or when the active controller has
    // drawing disabled on its screen.
    if (controllers.size() < 2 && !(active && active->screenDisabled()))
        return;
    // Picks the controller of the given view, else the one under the pointer, else the first one;
    // with none, or with no canvas, there is no submenu.
    MRKOWindowController *controller = view ? windowControllerForView(view) : windowControllerForMouseLocation();
    if (!controller)
        controller = controllers.value(0);
    if (!controller || !controller->drawView())
        return;
    const MRKODraw *canvas = controller->drawView();
    const qint64 index = canvas->index();
    const bool disabled = controller->screenDisabled();
    QMenu *display =
        menu.addMenu(disabled ? QStringLiteral("Drawing Off on This Screen") : QStringLiteral("This Screen"));
    display->menuAction()->setIcon(
        TopTitleItem::offStateImage(disabled ? QStringLiteral("MRKOScreenOffIcon") : QStringLiteral("MRKOScreenIcon")));
    QAction *draw = display->addAction(QStringLiteral("Draw on This Screen"));
    draw->setData(index);
    draw->setCheckable(true);
    draw->setChecked(!disabled);
    connect(draw, &QAction::triggered, this, [this, index] { useScreenToDraw(index); });
    QAction *whiteboard = display->addAction(QStringLiteral("Whiteboard on This Screen"));
    whiteboard->setData(index);
    whiteboard->setCheckable(true);
    whiteboard->setChecked(!canvas->whiteboardIsHidden());
    // Whiteboard on This Screen is disabled while drawing is off on that screen.
    whiteboard->setEnabled(!disabled);
    connect(whiteboard, &QAction::triggered, this, [this, index] { useScreenForWhiteboard(index); });
}

void AppDelegate::popUpMenu(std::unique_ptr<QMenu> menu)
{
    // The menu is always taken over before the item pops it up, so menuDidClose is connected even
    // when no item exists.
    takeMenu(std::move(menu));
    if (platform::StatusItem *item = statusItem())
        item->popUpMenu(m_menu.get());
}

void AppDelegate::takeMenu(std::unique_ptr<QMenu> menu)
{
    // The previous menu may still be delivering its last action: it goes once control is back in the event loop.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
    // Each new menu gets its own aboutToHide connection; the old one goes away with its deleted
    // menu.
    connect(m_menu.get(), &QMenu::aboutToHide, this, &AppDelegate::menuDidClose);
}

void AppDelegate::popUpMenuUnderPlaceholder(std::unique_ptr<QMenu> menu, MRKODraw *view, const QRectF &customFrame,
                                            QPointF point, int level, bool ignoresMouseEvents)
{
    // Application shortcuts are also unregistered here; menuDidClose brings them back only when
    // not pinned and not for the external menu.
    unregisterCommonShortCuts();
    unregisterApplicationShortCuts();
    platform::StatusItem *item = statusItem();
    if (item)
        item->setHighlighted(true);
    QRectF frame;
    // A null custom frame places the placeholder over the item's geometry, or an empty rectangle
    // without an item. Otherwise the frame is moved by the origin of the view's screen and stays
    // unmoved when that screen is unknown.
    if (customFrame.isNull()) {
        frame = item ? item->geometry() : QRectF();
    } else {
        const QWidget *window = view ? view->window() : nullptr;
        const QScreen *display = window ? window->screen() : nullptr;
        const QRectF screen = display ? platform::frameFromQt(display->geometry()) : QRectF();
        frame = customFrame.translated(screen.x(), screen.y());
    }
    if (m_menuPlaceholder) {
        m_menuPlaceholder->hide();
        // A placeholder from an earlier menu is hidden and queued for deletion before the new one
        // replaces it.
        m_menuPlaceholder.release()->deleteLater();
    }
    m_menuPlaceholder = std::make_unique<MRKOMenuPlaceholder>(frame, level, ignoresMouseEvents);
    if (customFrame.isNull()) {
        popUpMenu(std::move(menu)); // the tray places it at the item, else at the pointer
        return;
    }
    // A little left of and below the point, as the newest systems place menus.
    point += QPointF(TopTitleItem::hasOnStateItems(*menu) ? -14 : -3, -2);
    takeMenu(std::move(menu));
    // The point is in placeholder coordinates and converted to a global Qt position.
    m_menu->popup(m_menuPlaceholder->qtGlobalPoint(point));
}

void AppDelegate::registerMenuActions()
{
    // The panes open on the tool bar's side panel, the overlay shown with its tool bar first.
    const auto pane = [this](void (MRKOTools::*open)()) {
        // Returns a handler that shows the overlay with its tool bar, then opens the given pane on
        // the active tool bar, if one exists.
        return [this, open](const platform::Event *) {
            activateInkoraWithToolbarIfNeeded();
            if (MRKOTools *toolBar = activeToolBar())
                (toolBar->*open)();
        };
    };
    setActionHandler(QStringLiteral("openShortcuts:"), pane(&MRKOTools::openShortcuts));
    setActionHandler(QStringLiteral("openFeedback:"), pane(&MRKOTools::openFeedback));
    setActionHandler(QStringLiteral("openFirstView:"), pane(&MRKOTools::openFirstView));
    setActionHandler(QStringLiteral("openRemote:"),
                     [](const platform::Event *) { inkora::remoteNeighbours().openRemote(); });
    setActionHandler(QStringLiteral("openLowerThirdSettings"),
                     [](const platform::Event *) { MRKOPreferencesViewController::openLowerThirdSettings(); });
    setActionHandler(QStringLiteral("quickTour:"), [this](const platform::Event *) { quickTour(); });
    setActionHandler(QStringLiteral("openPrivacyScreenRecPreferences:"),
                     [](const platform::Event *) { MRKOUtils::openPrivacyScreenRecPreferences(); });
}

void AppDelegate::quickTour()
{
    // Preparation runs at once; the tour itself waits kQuickTourDelay, then clears every
    // flashlight and aux action before starting.
    prepareToLaunchIfNeeded();
    platform::DispatchQueue::main().after(kQuickTourDelay, [self = QPointer<AppDelegate>(this)] {
        if (!self)
            return;
        self->activateInkoraWithToolbarIfNeeded();
        self->removeAllDarkOverlaysIfNeeded();
        self->removeAuxActionIfNeeded();
        MRKOQuickTour::startIfNeeded();
    });
}

void AppDelegate::openPreferences(const platform::Event *)
{
    // The pane opens on the tool bar's side panel, the overlay shown with its tool bar first.
    activateInkoraWithToolbarIfNeeded();
    // Without an active tool bar the overlay is still activated but no pane opens.
    if (MRKOTools *toolBar = activeToolBar())
        toolBar->openPreferences();
}
