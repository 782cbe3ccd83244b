/*
 * Sets up the status item, builds its menus and the whiteboard layout menu, and runs the
 * delegate's named actions from their items. A press goes to the delegate, which reaches
 * statusBarButtonAction: a hidden app gets the short menu of showMenuForView, a shown one the
 * canvas's menu or the full menu of showAdditionalMenuForView. Menus are built with addCommandItem
 * and the add…ToMenu helpers, then go to popUpMenu or popUpMenuUnderPlaceholder, which keep them
 * in m_menu and m_menuPlaceholder. Each kept menu's aboutToHide is wired to the delegate's
 * menuDidClose, and menuDidClose here restores shortcuts, highlight and ball and drops the
 * placeholder.
 */
#include "app/StatusItemMenus.h"

#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/MRKOMenuPlaceholder.h"
#include "app/MRKOQuickTour.h"
#include "app/StatusBarImages.h"
#include "canvas/CanvasTracking.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSMenu+TopTitleItem.h"
#include "foundation/NSMenuItem+KeyEquivalent.h"
#include "platform/AlertTurns.h"
#include "platform/Alerts.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"
#include "platform/UndoManager.h"
#include "remote/RemoteShell.h"
#include "settings/MRKOPreferencesViewController.h"
#include "tools/MRKOTools.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <array>

namespace {

constexpr double kHighlightTime = 0.2;  // seconds a shortcut's command keeps the item highlighted
constexpr double kGhostMenuDelay = 0.1; // seconds; lets a ghost-mode launch put up its overlay first
constexpr double kQuickTourDelay = 0.1;
constexpr int kMenuPlaceholderLevel = 25;             // the lowest level an overlay menu's placeholder takes
const QPointF kMenuPoint(24, -5);                     // in the placeholder of a canvas control's menu
const QString kPaneSuffix = QStringLiteral("\u2026"); // the titles that open a window end in an ellipsis

// Indexed by status phase 0 to 5, the same names in the same order as statusBarMarkNames.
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
// Indexed by the same tag as kToolCommands and the titles of addAdditionalItemsForMenu; the three
// must stay in step.
const std::array<const char *, 4> kToolShortCuts = {
    "brushShortCut", "arrowShortCut", "rectangleShortCut",
    "lineShortCut", // the text tool's, under its historical name
};

// May be null; every caller here checks before use.
platform::StatusItem *statusItem()
{
    return platform::services().statusItem.get();
}

const QPointF kWhiteboardMenuPoint(-2, -4); // in the placeholder, under the control

// A layout item's visible title and the name of its icon image.
struct LayoutItem
{
    const char *title;
    const char *image;
};

// By tag: the layout value.
const std::array<LayoutItem, 9> kLayouts = {{
    {"Fullscreen", "MRKOWBLayoutFullSize"},
    {"Left Half", "MRKOWBLayoutLeftHalf"},
    {"Right Half", "MRKOWBLayoutRightHalf"},
    {"Top Half", "MRKOWBLayoutTopHalf"},
    {"Bottom Half", "MRKOWBLayoutBottomHalf"},
    {"Top Left Corner", "MRKOWBLayoutTopLeftCorner"},
    {"Top Right Corner", "MRKOWBLayoutTopRightCorner"},
    {"Bottom Left Corner", "MRKOWBLayoutBottomLeft"},
    {"Bottom Right Corner", "MRKOWBLayoutBottomRight"},
}};

// By tag: the colour type.
const std::array<const char *, 4> kColors = {"White", "Dark Gray", "Black", "Custom"};

} // namespace

namespace inkora {

// Only a reference is kept; the deferred lambdas below guard with a QPointer to the delegate, not
// to this object.
StatusItemMenus::StatusItemMenus(AppDelegate &app) : m_app(app) {}

StatusItemMenus::~StatusItemMenus() = default;

void StatusItemMenus::makeStatusBarItem()
{
    platform::StatusItem *item = statusItem();
    // Without a status item nothing is set up, not even the press handler.
    if (!item)
        return;
    // The icon shows ghost mode before the overlay exists when the launch will enter it.
    if (MRKOUtils::shouldEnterGhostModeAtLaunch())
        setStatusBarPhase(2);
    else
        updateStatusBarPhase();
    // The QPointer makes a press that arrives after the delegate is gone do nothing.
    item->setPressHandler([self = QPointer<AppDelegate>(&m_app)] {
        if (!self)
            return;
        // An alert's event loop runs the press too: its menus would reach what waits on the user's answer.
        if (platform::AlertTurns::isAlertUp()) {
            qCInfo(lcApp) << "statusBarButtonAction: refused while an alert is up";
            platform::beep();
            return;
        }
        // Until the launch has completed (a delayed launch waits for this press), the press completes it.
        if (self->launchCompleted())
            self->statusBarButtonAction();
        else
            self->statusBarButtonActionFirstTime();
    });
    // Shown only once its image and press handler are in place.
    item->setVisible(true);
}

void StatusItemMenus::setStatusBarPhase(quint64 phase)
{
    // Skips re-rendering the image and re-checking the dot when the phase is unchanged.
    if (phase == m_statusBarPhase)
        return;
    m_statusBarPhase = phase;
    // Bit 0 marks the shown states 1, 3 and 5, and the green dot view follows it.
    const bool odd = (phase & 1) != 0;
    if (odd != MRKOGreenStatusImageView::isShown())
        MRKOGreenStatusImageView::showHideWithFlag(odd);
    // A phase above 5 updates the dot only and keeps the previous image.
    if (phase < kPhaseImages.size()) {
        if (platform::StatusItem *item = statusItem())
            item->setImage(inkora::statusBarImage(QLatin1String(kPhaseImages[phase])));
    }
}

void StatusItemMenus::updateStatusBarPhase()
{
    const bool shown = m_app.isActiveAndShown();
    quint64 phase = 0;
    // Remote connection wins over pinning: a connected app gets 4 or 5 whatever its pin and fn
    // state.
    if (m_app.isRemoteConnected())
        phase = shown ? 5 : 4;
    else if (shown)
        phase = 1 + quint64(m_app.isPinnedOnTop()) + quint64(m_app.fnPressed());
    // Shown, pinned and fn down gives 1 + 1 + 1 = 3; shown with only one of pinned or fn gives 2,
    // which is even and hides the dot; hidden and not connected gives 0.
    setStatusBarPhase(phase);
}

void StatusItemMenus::highlightStatusBarButtonWithEvent(const platform::Event *sender)
{
    // Only a key event means a shortcut gave the command; menus and the tool bar pass none.
    if (!sender)
        return;
    // Deferred so the highlight comes after the key event has been handled.
    platform::DispatchQueue::main().async([self = QPointer<AppDelegate>(&m_app)] {
        if (self)
            self->highlightStatusBarButton();
    });
}

void StatusItemMenus::highlightStatusBarButton()
{
    // Cleared again after kHighlightTime by the lambda below.
    m_statusBarButtonHighlighted = true;
    if (platform::StatusItem *item = statusItem())
        item->setHighlighted(true);
    platform::DispatchQueue::main().after(kHighlightTime, [this, self = QPointer<AppDelegate>(&m_app)] {
        // The flag is a member of this object, written only while the delegate still exists; the
        // item is unhighlighted either way.
        if (self)
            m_statusBarButtonHighlighted = false;
        if (platform::StatusItem *item = statusItem())
            item->setHighlighted(false);
    });
}

void StatusItemMenus::statusBarButtonActionFirstTime()
{
    // A delayed launch has not yet finished launching; the first press does that before anything
    // else.
    if (!m_app.didFinishLaunching())
        m_app.applicationDidFinishLaunching();
    m_app.prepareToLaunchIfNeeded();
    // In ghost mode the menu waits kGhostMenuDelay so the overlay is up when the delegate opens
    // it.
    if (MRKOUtils::shouldEnterGhostModeAtLaunch()) {
        platform::DispatchQueue::main().after(kGhostMenuDelay, [self = QPointer<AppDelegate>(&m_app)] {
            if (self)
                self->showAdditionalMenuAfterDelay();
        });
        return;
    }
    statusBarButtonAction();
}

void StatusItemMenus::statusBarButtonAction()
{
    // A hidden app gets the short menu at the status item; the full menu needs a shown overlay.
    if (!m_app.isActiveAndShown()) {
        showMenuForView();
        return;
    }
    // The canvas hides its ball and asks for its menu.
    if (MRKODraw *canvas = m_app.drawViewForMouseLocation())
        canvas->tracking().showMenuWithCustomFrame(QRectF());
    else
        showAdditionalMenuForView(nullptr, QRectF());
}

void StatusItemMenus::showAdditionalMenuAfterDelay()
{
    MRKOWindowController *controller = m_app.windowControllerForMouseLocation();
    // Finds the canvas through the window controller under the pointer instead of asking the
    // delegate for the draw view.
    if (MRKODraw *canvas = controller ? controller->drawView() : nullptr)
        canvas->tracking().showMenuWithCustomFrame(QRectF());
    else
        showAdditionalMenuForView(nullptr, QRectF());
}

void StatusItemMenus::showMenuForView()
{
    // Marks the short menu so menuDidClose leaves highlight, application shortcuts and ball alone.
    m_externalAppMenu = true;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Menu"));
    (void)addCommandItem(*menu, QStringLiteral("Show Inkora"), QStringLiteral("runInkora:"),
                         QStringLiteral("activateShortCut"));
    (void)addCommandItem(*menu, QStringLiteral("Show Without Toolbar"), QStringLiteral("runInkoraWithoutToolbar:"),
                         QStringLiteral("activateWithoutShortCut"));
    // The ghost-mode item appears here only while pinned, so ghost mode can still be left with the
    // overlay hidden.
    if (m_app.isPinnedOnTop())
        addPinOnTopToMenu(*menu);
    m_app.addConnectionPartForMenu(*menu);
    addBottomPartToMenu(*menu, nullptr);
    // Keys typed into the menu reach it.
    m_app.unregisterCommonShortCuts();
    popUpMenu(std::move(menu));
}

void StatusItemMenus::showAdditionalMenuForView(MRKODraw *view, const QRectF &customFrame)
{
    // An overlay menu: menuDidClose restores highlight, application shortcuts and ball afterwards.
    m_externalAppMenu = false;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Menu"));
    (void)addCommandItem(*menu, QStringLiteral("Hide Inkora"), QStringLiteral("runInkora:"),
                         QStringLiteral("activateShortCut"));
    (void)addCommandItem(*menu,
                         m_app.isToolbarHidden() ? QStringLiteral("Show Toolbar") : QStringLiteral("Hide Toolbar"),
                         QStringLiteral("showHideToolbar:"), QStringLiteral("showHideToolbarShortCut"));
    addPinOnTopToMenu(*menu);
    addAdditionalItemsForMenu(*menu);
    m_app.addConnectionPartForMenu(*menu);
    addBottomPartToMenu(*menu, view);
    // The placeholder sits at least at level 25 and above the overlay: level 10 gives 25, 24 gives
    // 25, 30 gives 31.
    const int overlayLevel = MRKOAppLevel::appLevel().level();
    popUpMenuUnderPlaceholder(std::move(menu), view, customFrame, kMenuPoint,
                              overlayLevel < 24 ? kMenuPlaceholderLevel : overlayLevel + 1, true);
}

void StatusItemMenus::toolMenuSelected(int tag)
{
    const QString show = QStringLiteral("runInkora:");
    // runInkora: also backs "Hide Inkora", so it is sent only while the app is not shown.
    if (!m_app.isActiveAndShown() && m_app.respondsToAction(show))
        m_app.performAction(show, nullptr);
    // A tag outside 0 to 3 still shows the app but runs no tool command.
    if (tag < 0 || tag >= int(kToolCommands.size()))
        return;
    const QString command = QLatin1String(kToolCommands[tag]);
    if (m_app.respondsToAction(command))
        m_app.performAction(command, nullptr);
}

void StatusItemMenus::menuDidClose()
{
    // Pairs with the unregistering done when either kind of menu was popped up.
    m_app.registerCommonShortCuts();
    // Only overlay menus unregistered application shortcuts and highlighted the item; the short
    // menu did neither.
    if (!m_externalAppMenu) {
        if (platform::StatusItem *item = statusItem())
            item->setHighlighted(false);
        // While pinned, the application shortcuts stay unregistered.
        if (!m_app.isPinnedOnTop())
            m_app.registerApplicationShortCuts();
        // The canvas under the pointer gets its colour ball refreshed and shown again now that the
        // menu is gone.
        if (MRKODraw *canvas = m_app.drawViewForMouseLocation()) {
            canvas->colorBallNeedUpdate();
            (void)canvas->showBallIfNeeded();
        }
    }
    if (m_menuPlaceholder) {
        m_menuPlaceholder->hide();
        // Released before deleteLater so the unique_ptr no longer owns it.
        m_menuPlaceholder.release()->deleteLater(); // the closing menu may still refer to it
    }
    // Lets the delegate act on the current modifier state once the menu has closed.
    m_app.handleFlagsChangedWithCurrentEvent();
}

QAction *StatusItemMenus::addCommandItem(QMenu &menu, const QString &title, const QString &action,
                                         const QString &shortCutProperty)
{
    QAction *item = menu.addAction(title);
    // An empty property adds no key equivalent, as for the panes at the bottom of the menu.
    if (!shortCutProperty.isEmpty())
        KeyEquivalent::setKeyEquivalentWithShortCut(*item, m_app.shortCutForProperty(shortCutProperty).get());
    // A command without a handler shows disabled rather than doing nothing.
    item->setEnabled(m_app.respondsToAction(action));
    // Context m_app drops the connection when the delegate goes; the lambda also uses this object.
    QObject::connect(item, &QAction::triggered, &m_app, [this, action] {
        if (m_app.respondsToAction(action))
            m_app.performAction(action, nullptr);
    });
    return item;
}

void StatusItemMenus::addPinOnTopToMenu(QMenu &menu)
{
    const bool ghost = m_app.isPinnedOnTop();
    QAction *item = addCommandItem(menu, ghost ? QStringLiteral("Exit Ghost Mode") : QStringLiteral("Enter Ghost Mode"),
                                   QStringLiteral("togglePinOnTop:"), QStringLiteral("pinOnTopShortCut"));
    // Checked while in ghost mode, alongside a title that names the opposite action.
    item->setCheckable(true);
    item->setChecked(ghost);
}

void StatusItemMenus::addAdditionalItemsForMenu(QMenu &menu)
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Each tool group's item names the variant last used in that group; a value of another group counts as none.
    const auto variantStored = [&defaults](const char *key, qint64 variant) {
        const QString name = QLatin1String(key);
        // A missing key would otherwise read as 0 and could match a variant of that value;
        // presence is checked first.
        return defaults.objectForKey(name).isValid() && defaults.integerForKey(name) == variant;
    };
    // For example "Arrow" stored as MRKOToolTypeLine gives "Line Tool"; any other or no value
    // gives "Arrow Tool".
    const std::array<QString, 4> titles = {
        variantStored("Brush", MRKOToolTypeQuickArrow) ? QStringLiteral("Quick Arrow Tool")
                                                       : QStringLiteral("Brush Tool"),
        variantStored("Arrow", MRKOToolTypeLine) ? QStringLiteral("Line Tool") : QStringLiteral("Arrow Tool"),
        variantStored("Rectangle", MRKOToolTypeEllipse) ? QStringLiteral("Ellipse Tool")
                                                        : QStringLiteral("Rectangle Tool"),
        QStringLiteral("Text Tool"),
    };
    menu.addSeparator();
    // Tags 0 to 3 index kToolCommands and kToolShortCuts; the text tool has no variant.
    for (int tag = 0; tag < int(titles.size()); ++tag) {
        QAction *item = menu.addAction(titles[size_t(tag)]);
        item->setData(tag);
        KeyEquivalent::setKeyEquivalentWithShortCut(
            *item, m_app.shortCutForProperty(QLatin1String(kToolShortCuts[size_t(tag)])).get());
        // A tool item runs through toolMenuSelected, which shows the app first when it is hidden.
        item->setEnabled(m_app.respondsToAction(QLatin1String(kToolCommands[size_t(tag)])));
        QObject::connect(item, &QAction::triggered, &m_app, [this, tag] { toolMenuSelected(tag); });
    }
    (void)addCommandItem(menu, QStringLiteral("Switch Color Mode"), QStringLiteral("nextColorType:"),
                         QStringLiteral("colorModeShortCut"));
    menu.addSeparator();
    // The tool bar keeps the mode it shows in this key.
    // The title tells the state and what the item does; a tick beside "Unfreeze" would read as unfrozen.
    const bool freeze = defaults.integerForKey(QStringLiteral("DissolveModeKey")) == 1;
    (void)addCommandItem(menu, freeze ? QStringLiteral("Unfreeze") : QStringLiteral("Freeze - Stop Fade"),
                         QStringLiteral("dissolveModeWithEvent:"), QStringLiteral("dissolveShortCut"));
    (void)addCommandItem(menu, QStringLiteral("Clear Screen"), QStringLiteral("clearCanvasWithEvent:"),
                         QStringLiteral("clearCanvasShortCut"));
    QAction *undo =
        addCommandItem(menu, QStringLiteral("Undo"), QStringLiteral("undoWithEvent:"), QStringLiteral("undoShortCut"));
    // Needs both a handler for the command and something to undo.
    undo->setEnabled(undo->isEnabled() && AppDelegate::undoManager().canUndo());
    QAction *redo =
        addCommandItem(menu, QStringLiteral("Redo"), QStringLiteral("redoWithEvent:"), QStringLiteral("redoShortCut"));
    // Needs both a handler for the command and something to redo.
    redo->setEnabled(redo->isEnabled() && AppDelegate::undoManager().canRedo());
}

void StatusItemMenus::addBottomPartToMenu(QMenu &menu, MRKODraw *view)
{
    // The drawing items, snapshot, whiteboard, screen and lower third, appear only while the
    // overlay is shown.
    if (m_app.isActiveAndShown()) {
        menu.addSeparator();
        QAction *snapshot =
            addCommandItem(menu, QStringLiteral("Take Snapshot"), QStringLiteral("takeASnapshotWithEvent:"),
                           QStringLiteral("snapshotShortCut"));
        const MRKODraw *pointed = m_app.drawViewForMouseLocation();
        // Needs a canvas under the pointer, not the passed view, whose layer container has layers.
        snapshot->setEnabled(snapshot->isEnabled() && pointed && pointed->finishing().layerContainerHasLayers());
        (void)addCommandItem(menu, QStringLiteral("Snapshots") + kPaneSuffix, QStringLiteral("openSnapshots:"),
                             QStringLiteral("showSnapshotsShortCut"));
        QAction *whiteboard = addCommandItem(menu, QStringLiteral("Whiteboard"), QStringLiteral("toggleWhiteboard:"),
                                             QStringLiteral("whiteboardShortCut"));
        whiteboard->setCheckable(true);
        whiteboard->setChecked(m_app.isWhiteboardOn());
        addDisplaySubmenu(menu, view);
        QMenu *lowerThird = menu.addMenu(QStringLiteral("Lower Third"));
        (void)addCommandItem(*lowerThird, QStringLiteral("Show Lower Third"), QStringLiteral("lowerThirdWithEvent:"),
                             QStringLiteral("lowerThirdShortCut"));
        (void)addCommandItem(*lowerThird, QStringLiteral("Lower Third Settings") + kPaneSuffix,
                             QStringLiteral("openLowerThirdSettings"));
    }
    // The tour, panes and quit appear in both the short and the full menu.
    menu.addSeparator();
    (void)addCommandItem(menu, QStringLiteral("Quick Tour") + kPaneSuffix, QStringLiteral("quickTour:"));
    menu.addSeparator();
    (void)addCommandItem(menu, QStringLiteral("Preferences") + kPaneSuffix, QStringLiteral("openPreferences:"));
    (void)addCommandItem(menu, QStringLiteral("Shortcuts") + kPaneSuffix, QStringLiteral("openShortcuts:"));
    (void)addCommandItem(menu, QStringLiteral("Feedback") + kPaneSuffix, QStringLiteral("openFeedback:"));
    (void)addCommandItem(menu, QStringLiteral("Remote") + kPaneSuffix, QStringLiteral("openRemote:"));
    (void)addCommandItem(menu, QStringLiteral("Welcome") + kPaneSuffix, QStringLiteral("openFirstView:"));
    menu.addSeparator();
    // Added directly rather than through addCommandItem: it has no named action and is always
    // enabled.
    QAction *quit = menu.addAction(QStringLiteral("Quit Inkora"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Queued: the quit sequence must not run inside the menu's own delivery.
    QObject::connect(quit, &QAction::triggered, &m_app, &AppDelegate::terminate, Qt::QueuedConnection);
}

void StatusItemMenus::addDisplaySubmenu(QMenu &menu, MRKODraw *view)
{
    const QList<MRKOWindowController *> controllers = m_app.windowControllersArray();
    const MRKOWindowController *active = m_app.activeWindowController();
    // Shown with two or more screens, or with one whose drawing is off so it can be turned back
    // on.
    if (controllers.size() < 2 && !(active && active->screenDisabled()))
        return;
    // Prefers the passed view's controller, then the one under the pointer, then the first.
    MRKOWindowController *controller =
        view ? m_app.windowControllerForView(view) : m_app.windowControllerForMouseLocation();
    if (!controller)
        controller = controllers.value(0);
    if (!controller || !controller->drawView())
        return;
    const MRKODraw *canvas = controller->drawView();
    // The index, not a pointer, goes to the handlers, so a closed window leaves no dangling
    // capture.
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
    // The same call turns drawing on this screen on or off; the tick shows the current state.
    QObject::connect(draw, &QAction::triggered, &m_app, [this, index] { m_app.useScreenToDraw(index); });
    QAction *whiteboard = display->addAction(QStringLiteral("Whiteboard on This Screen"));
    whiteboard->setData(index);
    whiteboard->setCheckable(true);
    whiteboard->setChecked(!canvas->whiteboard().whiteboardIsHidden());
    // The whiteboard choice is disabled while drawing is off on that screen.
    whiteboard->setEnabled(!disabled);
    QObject::connect(whiteboard, &QAction::triggered, &m_app, [this, index] { m_app.useScreenForWhiteboard(index); });
}

void StatusItemMenus::popUpMenu(std::unique_ptr<QMenu> menu)
{
    // The menu becomes m_menu first, so the status item pops up a menu this object keeps alive.
    takeMenu(std::move(menu));
    if (platform::StatusItem *item = statusItem())
        item->popUpMenu(m_menu.get());
}

void StatusItemMenus::takeMenu(std::unique_ptr<QMenu> menu)
{
    // The previous menu may still be delivering its last action: it goes once control is back in the event loop.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
    // Connected anew for each menu, so every kept menu reports its close to the delegate.
    QObject::connect(m_menu.get(), &QMenu::aboutToHide, &m_app, &AppDelegate::menuDidClose);
}

void StatusItemMenus::popUpMenuUnderPlaceholder(std::unique_ptr<QMenu> menu, MRKODraw *view, const QRectF &customFrame,
                                                QPointF point, int level, bool ignoresMouseEvents)
{
    // Both shortcut sets are dropped so keys typed reach the menu; menuDidClose restores them.
    m_app.unregisterCommonShortCuts();
    m_app.unregisterApplicationShortCuts();
    platform::StatusItem *item = statusItem();
    if (item)
        item->setHighlighted(true);
    QRectF frame;
    // A null frame puts the placeholder over the status item; otherwise the frame is relative to
    // the view's screen.
    if (customFrame.isNull()) {
        frame = item ? item->geometry() : QRectF();
    } else {
        const QWidget *window = view ? view->window() : nullptr;
        const QScreen *display = window ? window->screen() : nullptr;
        const QRectF screen = display ? platform::frameFromQt(display->geometry()) : QRectF();
        // A frame at x 100 on a screen whose origin is x 1920 ends at x 2020.
        frame = customFrame.translated(screen.x(), screen.y());
    }
    // Any earlier placeholder is hidden and deleted later before the new one replaces it.
    if (m_menuPlaceholder) {
        m_menuPlaceholder->hide();
        m_menuPlaceholder.release()->deleteLater();
    }
    m_menuPlaceholder = std::make_unique<MRKOMenuPlaceholder>(frame, level, ignoresMouseEvents);
    // The status item's menu goes through the tray; the placeholder only marks the item's frame.
    if (customFrame.isNull()) {
        popUpMenu(std::move(menu)); // the tray places it at the item, else at the pointer
        return;
    }
    // A little left of and below the point, as the newest systems place menus.
    point += QPointF(TopTitleItem::hasOnStateItems(*menu) ? -14 : -3, -2);
    takeMenu(std::move(menu));
    // The point is in the placeholder's coordinates and is turned into a Qt global point there.
    m_menu->popup(m_menuPlaceholder->qtGlobalPoint(point));
}

void StatusItemMenus::registerMenuActions()
{
    // The panes open on the tool bar's side panel, the overlay shown with its tool bar first.
    const auto pane = [this](void (MRKOTools::*open)()) {
        return [this, open](const platform::Event *) {
            m_app.activateInkoraWithToolbarIfNeeded();
            if (MRKOTools *toolBar = m_app.activeToolBar())
                (toolBar->*open)();
        };
    };
    m_app.setActionHandler(QStringLiteral("openShortcuts:"), pane(&MRKOTools::openShortcuts));
    m_app.setActionHandler(QStringLiteral("openFeedback:"), pane(&MRKOTools::openFeedback));
    m_app.setActionHandler(QStringLiteral("openFirstView:"), pane(&MRKOTools::openFirstView));
    // Remote, lower third settings, tour and privacy settings do not need the tool bar.
    m_app.setActionHandler(QStringLiteral("openRemote:"),
                           [](const platform::Event *) { inkora::remoteShell().openRemote(); });
    m_app.setActionHandler(QStringLiteral("openLowerThirdSettings"),
                           [](const platform::Event *) { MRKOPreferencesViewController::openLowerThirdSettings(); });
    m_app.setActionHandler(QStringLiteral("quickTour:"), [this](const platform::Event *) { quickTour(); });
    m_app.setActionHandler(QStringLiteral("openPrivacyScreenRecPreferences:"),
                           [](const platform::Event *) { MRKOUtils::openPrivacyScreenRecPreferences(); });
}

void StatusItemMenus::quickTour()
{
    // Runs now; the rest waits kQuickTourDelay.
    m_app.prepareToLaunchIfNeeded();
    platform::DispatchQueue::main().after(kQuickTourDelay, [self = QPointer<AppDelegate>(&m_app)] {
        // Does nothing if the delegate is gone by then.
        if (!self)
            return;
        // The overlay with its tool bar is shown and dark overlays and the aux action removed
        // before the tour starts.
        self->activateInkoraWithToolbarIfNeeded();
        self->removeAllDarkOverlaysIfNeeded();
        self->removeAuxActionIfNeeded();
        MRKOQuickTour::startIfNeeded();
    });
}

void StatusItemMenus::openPreferences(const platform::Event *)
{
    // The pane opens on the tool bar's side panel, the overlay shown with its tool bar first.
    m_app.activateInkoraWithToolbarIfNeeded();
    // Without an active tool bar nothing opens.
    if (MRKOTools *toolBar = m_app.activeToolBar())
        toolBar->openPreferences();
}

// The whiteboard's layout menu, opened from the options control a whiteboard shows.

void StatusItemMenus::showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame)
{
    // Without a view there is no menu and no placeholder.
    if (!view)
        return;
    // An overlay menu, so menuDidClose restores highlight, application shortcuts and ball.
    m_externalAppMenu = false;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Menu"));
    // Item handlers check this pointer, so a canvas deleted while the menu is open is not touched.
    QPointer<MRKODraw> canvas(view);

    QAction *title = TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("Whiteboard Layout"));
    title->setIcon(TopTitleItem::offStateImage(QStringLiteral("MRKOWhiteboardIcon")));
    // Tags 0 to 8 are the layout values; the current layout's item is checked.
    for (int tag = 0; tag < int(kLayouts.size()); ++tag) {
        const LayoutItem &layout = kLayouts[size_t(tag)];
        QAction *item = menu->addAction(QLatin1String(layout.title));
        item->setData(tag);
        item->setIcon(TopTitleItem::offStateImage(QLatin1String(layout.image)));
        item->setCheckable(true);
        item->setChecked(view->whiteboard().whiteboardLayout() == tag);
        QObject::connect(item, &QAction::triggered, &m_app, [canvas, tag] {
            if (canvas)
                canvas->whiteboard().whiteBoardLayoutSelected(tag);
        });
    }

    const QList<MRKOWindowController *> controllers = m_app.windowControllersArray();
    // The per-screen part appears only with two or more screens.
    if (controllers.size() >= 2) {
        menu->addSeparator();
        QAction *screen = TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("This Screen"));
        screen->setIcon(TopTitleItem::offStateImage(QStringLiteral("MRKOScreenIcon")));
        QAction *hide = menu->addAction(QStringLiteral("Hide Whiteboard for This Screen"));
        QObject::connect(hide, &QAction::triggered, &m_app, [canvas] {
            if (canvas)
                canvas->whiteboard().hideWhiteBoardSelected();
        });
        const MRKOWindowController *owner = m_app.windowControllerForView(view);
        // Uses the owning controller's canvas index, or the view's own when there is no owner or
        // canvas.
        const qint64 index = owner && owner->drawView() ? owner->drawView()->index() : view->index();
        QAction *disable = menu->addAction(QStringLiteral("Disable Drawing on This Screen"));
        disable->setData(index);
        // Calls the same handler as "Draw on This Screen", which turns drawing on this screen on
        // or off.
        QObject::connect(disable, &QAction::triggered, &m_app, [this, index] { m_app.useScreenToDraw(index); });
        menu->addSeparator();
        const bool anyDisabled = std::any_of(controllers.begin(), controllers.end(),
                                             [](const MRKOWindowController *c) { return c->screenDisabled(); });
        const bool anyHidden = std::any_of(controllers.begin(), controllers.end(), [](const MRKOWindowController *c) {
            return c->drawView() && c->drawView()->whiteboard().whiteboardIsHidden();
        });
        // Re-enabling drawing comes before showing whiteboards; with neither disabled nor hidden
        // screens no all-screens item shows.
        if (anyDisabled) {
            QAction *all = menu->addAction(QStringLiteral("Allow Drawing on All Screens"));
            QObject::connect(all, &QAction::triggered, &m_app, [this] { m_app.enableDrawingOnAllScreens(); });
        } else if (anyHidden) {
            QAction *all = menu->addAction(QStringLiteral("Show All Whiteboards"));
            QObject::connect(all, &QAction::triggered, &m_app, [canvas] {
                if (canvas)
                    canvas->whiteboard().showAllWhiteBoards();
            });
        }
    }

    // Parented to the menu, so it goes when the menu is deleted.
    auto *colors = new QMenu(QStringLiteral("Color"), menu.get());
    const qint64 colorType = inkora::liveSettings().whiteBoardColorType;
    for (int tag = 0; tag < int(kColors.size()); ++tag) {
        QAction *item = colors->addAction(QLatin1String(kColors[size_t(tag)]));
        item->setData(tag);
        item->setCheckable(true);
        // Checked by the stored colour type, not by the canvas.
        item->setChecked(colorType == tag); // a type outside 0...3 checks nothing
        QObject::connect(item, &QAction::triggered, &m_app, [canvas, tag] {
            if (canvas)
                canvas->whiteboard().whiteBoardColorSelected(tag);
        });
    }
    menu->addSeparator();
    // addMenu's action carries the submenu's title, replaced here with the one shown.
    QAction *colorItem = menu->addMenu(colors);
    colorItem->setText(QStringLiteral("Whiteboards Color"));

    // One level above the overlay, and the placeholder takes mouse events.
    popUpMenuUnderPlaceholder(std::move(menu), view, frame, kWhiteboardMenuPoint, MRKOAppLevel::appLevel().level() + 1,
                              false);
}

} // namespace inkora
