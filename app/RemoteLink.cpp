/*
 * Ties the app to a phone remote through the shared UDP and position controllers. The constructor
 * forwards the overlay's tool, colour type, hue and dissolve changes to the tool bar remote while
 * it is connected. loadUDPController registers the device observers, and until it has run, the
 * menu part and the overlay-state sends do nothing. A found device may bring up an offer popover
 * beside the tray icon, or over the overlay while it is shown. Connect and disconnect notices set
 * the status image, m_connectedWithDevice and the status bar phase. The screen methods read and
 * write m_app.m_lastActiveScreen.
 */
#include "app/RemoteLink.h"

#include "app/AppDelegate.h"
#include "app/MRKOGreenStatusImageView.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/StatusItemAnchor.h"
#include "foundation/StatusItemCompany.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "remote/MRKOConPopover.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKOUDPController.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"
#include "tools/ToolBarRemote.h"

#include <QFontMetrics>
#include <QMenu>

#include <cmath>

namespace {

// A phone names itself: its name must neither stretch the menu nor turn a letter into a mnemonic.
QString deviceTitle(const QMenu &menu, const QString &name)
{
    const QFontMetrics metrics(menu.font());
    // A long name keeps its start and end with an ellipsis between them, and is at most about 30
    // average characters of the menu's font wide.
    QString shown = metrics.elidedText(name, Qt::ElideMiddle, 30 * metrics.averageCharWidth());
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

namespace inkora {

RemoteLink::RemoteLink(AppDelegate &app) : m_app(app)
{
    // The phone shows the overlay's tool, colour type, colour and dissolve mode, whoever changed them.
    Overlay &overlay = m_app.m_overlay->overlay();
    // toolBarRemote() is looked up on each change; with &m_app as the context, these connections
    // end with the app.
    QObject::connect(&overlay, &Overlay::toolTypeChanged, &m_app, [](quint64 toolType) {
        if (ToolBarRemote &remote = toolBarRemote(); remote.isConnected())
            remote.sendToolType(toolType);
    });
    QObject::connect(&overlay, &Overlay::colorTypeChanged, &m_app, [](quint64 colorType) {
        if (ToolBarRemote &remote = toolBarRemote(); remote.isConnected()) {
            remote.sendColorType(colorType);
            remote.sendHue();
        }
    });
    QObject::connect(&overlay, &Overlay::customColorChanged, &m_app, [] {
        if (ToolBarRemote &remote = toolBarRemote(); remote.isConnected())
            remote.sendHue();
    });
    QObject::connect(&overlay, &Overlay::dissolveModeChanged, &m_app, [](qint64 mode) {
        if (ToolBarRemote &remote = toolBarRemote(); remote.isConnected())
            remote.sendDissolve(quint64(mode));
    });
    // An offer that stands as the overlay shows must not end up under it, where a click would draw. The overlay says
    // it shows before its windows are made and shown.
    QObject::connect(&overlay, &Overlay::shownChanged, &m_app,
                     [this, self = QPointer<AppDelegate>(&m_app)](bool shown) {
                         // Only a change to shown counts, and only once didFindDevice has made an
                         // offer.
                         if (!shown || !m_offerMade)
                             return;
                         // Deferred to the main queue so the overlay's windows are made and shown
                         // first; the QPointer drops the call if the app is gone by then.
                         platform::DispatchQueue::main().async([this, self] {
                             if (self)
                                 raiseOfferOverOverlay();
                         });
                     });
}

RemoteLink::~RemoteLink() = default;

void RemoteLink::loadUDPController()
{
    // Non-empty observers mean it has already run, so the observers are registered only once;
    // touching the shared controllers creates them.
    if (!m_remoteObservers.empty())
        return;
    (void)MRKOUDPController::sharedController();
    (void)MRKOPositionController::sharedController();
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    QPointer<AppDelegate> self(&m_app);
    // Each handler does nothing once the app is gone; the tokens stay in m_remoteObservers, whose
    // emptiness other methods test.
    m_remoteObservers.push_back(center.addObserver(kMRKODidConnectWithDevice, nullptr, [this, self](const auto &) {
        if (self)
            didConnectWithDevice();
    }));
    m_remoteObservers.push_back(center.addObserver(kMRKODidDisconnectWithDevice, nullptr, [this, self](const auto &) {
        if (self)
            didDisconnectWithDevice();
    }));
    m_remoteObservers.push_back(center.addObserver(kMRKODidFindDevice, nullptr, [this, self](const auto &notification) {
        if (self)
            didFindDevice(notification.userInfo);
    }));
}

void RemoteLink::toggleInkora()
{
    // Shown and active: every drawable screen closes; otherwise the app is brought up.
    if (m_app.isActiveAndShown())
        m_app.closeAllDrawableScreens();
    else
        m_app.activateInkora();
}

void RemoteLink::changeHue(float hue)
{
    // The hue comes from the network: a value that is no number is dropped, one outside 0...1 wraps round.
    if (!std::isfinite(hue)) {
        qCWarning(lcApp) << "changeHue: the hue is not a number; the hue stays";
        return;
    }
    // For example, 1.25 becomes 0.25 and -0.25 becomes 0.75; 0 and 1 stay as they are.
    double wrapped = hue;
    if (wrapped < 0 || wrapped > 1)
        wrapped -= std::floor(wrapped);
    // While the overlay is not shown, the hue goes only to MRKODraw and the saved defaults.
    if (!m_app.isActiveAndShown()) {
        MRKODraw::setHue(wrapped);
        MRKOUtils::userDefaults().setDouble(wrapped, QStringLiteral("HueSavedKey"));
        return;
    }
    MRKOTools *toolBar = m_app.activeToolBar();
    // The active tool bar's colour type wins over the app's.
    if ((toolBar ? toolBar->colorType() : m_app.colorType()) != MRKOColorTypeRainbow) {
        // The custom colour takes the hue with its own saturation and brightness.
        double unused = 0;
        double saturation = 0;
        double brightness = 0;
        // Only the saturation and brightness of the current tool colour are kept; its hue gives
        // way to the wrapped one.
        inkora::srgbToHsb(MRKOToolColor::toolColor().color(), &unused, &saturation, &brightness);
        m_app.m_toolState->pickColor(
            OnOffColor::rainbowColorWithHueSaturationBrightness(wrapped, saturation, brightness));
        return;
    }
    // With the rainbow colour type, the overlay itself takes the hue.
    m_app.m_overlay->overlay().changeHue(wrapped);
}

MRKOInkoraState RemoteLink::inkoraState() const
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    MRKOInkoraState state;
    // Each value is read from the user defaults and narrowed to one byte.
    state.toolType = quint8(defaults.integerForKey(QStringLiteral("ToolTypeKey")));
    state.colorType = quint8(defaults.integerForKey(QStringLiteral("ColorTypeKey")));
    state.thickness = quint8(defaults.integerForKey(QStringLiteral("AllToolsThicknessKey")));
    state.dissolveMode = quint8(defaults.integerForKey(QStringLiteral("DissolveModeKey")));
    state.toolColor = OnOffColor::uint32HexOpaqueAlpha(MRKOToolColor::toolColor().color());
    state.hue = float(AppDelegate::savedHue());
    state.undoMask = undoMask();
    // 0 while m_currentNoToolbar is set.
    state.toolbarShown = m_app.m_currentNoToolbar ? 0 : 1;
    state.overlayShown = m_app.isActiveAndShown() ? 1 : 0;
    state.screenCount = quint8(platform::services().screens->screens().size());
    // activeScreenIndex also stores its answer in m_lastActiveScreen.
    state.activeScreenIndex = quint8(activeScreenIndex());
    return state;
}

quint8 RemoteLink::undoMask() const
{
    platform::UndoManager &undo = AppDelegate::undoManager();
    const MRKOHolder &holder = MRKOHolder::sharedHolder();
    const MRKODraw *active = m_app.activeDrawView();
    // Bits add up: 2 can undo, 4 can redo, 8 the holder has both a layer and a draw, 16 the active
    // view's dissolve mode is 1. For example, undo possible with dissolve mode 1 gives 2 + 16 =
    // 18.
    return quint8((undo.canUndo() ? 2 : 0) + (undo.canRedo() ? 4 : 0) + (holder.layer() && holder.draw() ? 8 : 0) +
                  (active && active->dissolveMode() == 1 ? 16 : 0));
}

qint64 RemoteLink::activeScreenIndex() const
{
    const MRKODraw *view = MRKOPositionController::sharedController().view();
    const QList<MRKOWindowController *> controllers = m_app.windowControllersArray();
    qint64 index = 0;
    // The index of the controller whose draw view is the position controller's view; with no view
    // or no match it stays 0, and a later match overrides an earlier one.
    for (qsizetype i = 0; i < controllers.size(); ++i) {
        if (view && controllers.at(i)->drawView() == view)
            index = i;
    }
    m_app.m_lastActiveScreen = index;
    return m_app.m_lastActiveScreen;
}

void RemoteLink::makeScreenActiveAtIndex(qint64 index)
{
    const QList<MRKOWindowController *> controllers = m_app.windowControllersArray();
    // An index at or past the count falls back to 0; with no controllers nothing is set, yet the
    // last active screen still becomes 0.
    const qint64 chosen = index < controllers.size() ? index : 0;
    if (chosen < controllers.size())
        MRKOPositionController::sharedController().setView(controllers.at(chosen)->drawView());
    m_app.m_lastActiveScreen = chosen;
}

void RemoteLink::makeNextScreenActive()
{
    const qsizetype count = m_app.windowControllersArray().size();
    // With fewer than two screens there is nothing to switch to.
    if (count < 2)
        return;
    // Wraps round: with 3 screens and screen 2 active, (2 + 1) % 3 chooses screen 0.
    makeScreenActiveAtIndex((activeScreenIndex() + 1) % count);
}

void RemoteLink::sendOverlayStateToRemoteIfConnected(bool shown)
{
    // Nothing is sent before loadUDPController, or while the remote is not connected.
    if (m_remoteObservers.empty())
        return;
    MRKOUDPController &remote = MRKOUDPController::sharedController();
    if (!remote.isConnected())
        return;
    remote.sendIsAppShown();
    // Whether the app is shown is always sent; the tool state is sent only when shown, with 0 for
    // tool and dissolve when there is no active draw view.
    if (!shown)
        return;
    const MRKODraw *canvas = m_app.activeDrawView();
    remote.sendToolType(canvas ? canvas->toolType() : 0);
    remote.sendColorType(qint64(m_app.colorType()));
    remote.sendDissolve(canvas ? canvas->dissolveMode() : 0);
    remote.sendHue();
}

void RemoteLink::didFindDevice(const QVariantMap &userInfo)
{
    // Runs for every found device, whether or not it asks for the popover.
    m_app.prepareToLaunchIfNeeded();
    if (!userInfo.value(QStringLiteral("needPopover")).toBool())
        return;
    MRKOConPopover &popover = MRKOConPopover::sharedPopover();
    // Lets the shownChanged handler raise the offer over the overlay later.
    m_offerMade = true;
    popover.setName(userInfo.value(QStringLiteral("device")).toString());
    // The popover stands beside the tray icon, on its upper edge; over the overlay while it is shown, where a click
    // on it must reach it.
    if (MRKODraw *canvas = m_app.isActiveAndShown() ? m_app.activeDrawView() : nullptr) {
        // Over the overlay, the anchor is turned into the canvas's own coordinates and the popover
        // hangs on the canvas view.
        popover.showRelativeToRectOfViewPreferredEdge(offerAnchorInCanvas(*canvas), canvas, platform::RectEdge::MaxY);
        return;
    }
    // Otherwise the anchor stays in screen coordinates.
    popover.showRelativeToScreenRectPreferredEdge(offerAnchor(), platform::RectEdge::MaxY);
}

QRectF RemoteLink::offerAnchor()
{
    // Beside what else stands by the item, the first-time tip and the item's notice, not over them.
    platform::Popover &popover = MRKOConPopover::sharedPopover().popover();
    StatusItemCompany::join(popover);
    // The anchor is sized for the popover's content and moved clear of the item's other company on
    // the upper edge.
    return StatusItemCompany::anchorClearOf(statusItemAnchor(popover.contentSize()), platform::RectEdge::MaxY,
                                            &popover);
}

QRectF RemoteLink::offerAnchorInCanvas(const MRKODraw &canvas)
{
    // The tray icon, or what stands in for it, in the canvas's points (y up); without a screen, the overlay's top
    // right corner.
    const QRectF anchor = offerAnchor();
    // An empty anchor gives a 1-point square at the canvas's top right in y-up points.
    if (anchor.isEmpty())
        return QRectF(canvas.width() - 1, canvas.height() - 1, 1, 1);
    const QRect qt = platform::qtFromFrame(anchor);
    const QPoint topLeft = canvas.mapFromGlobal(qt.topLeft());
    // Flips y: with a canvas 1000 high, a top-left at y 0 and a height of 24, the rect starts at y
    // 976.
    return QRectF(topLeft.x(), canvas.height() - topLeft.y() - qt.height(), qt.width(), qt.height());
}

void RemoteLink::raiseOfferOverOverlay()
{
    MRKOConPopover &popover = MRKOConPopover::sharedPopover();
    MRKODraw *canvas = m_app.isActiveAndShown() ? m_app.activeDrawView() : nullptr;
    // Nothing while no offer is showing or the overlay is not shown.
    if (!popover.isShown() || !canvas)
        return;
    // Where a new offer would stand, and for as long: the presenter's eyes were elsewhere until now.
    popover.showRelativeToRectOfViewPreferredEdge(offerAnchorInCanvas(*canvas), canvas, platform::RectEdge::MaxY);
}

void RemoteLink::didConnectWithDevice()
{
    MRKOGreenStatusImageView::statusAir();
    m_connectedWithDevice = true;
    // The flag is set before the status bar phase is updated.
    m_app.updateStatusBarPhase();
}

void RemoteLink::didDisconnectWithDevice()
{
    // Mirrors didConnectWithDevice: the normal image, the flag cleared, the phase updated.
    MRKOGreenStatusImageView::statusNormal();
    m_connectedWithDevice = false;
    m_app.updateStatusBarPhase();
}

void RemoteLink::addConnectionPartForMenu(QMenu &menu)
{
    // No menu part before loadUDPController has run.
    if (m_remoteObservers.empty())
        return;
    const MRKOUDPController &remote = MRKOUDPController::sharedController();
    // While connected or connecting, the only entry offered is Disconnect.
    if (remote.isConnected() || remote.isConnectingProcess()) {
        menu.addSeparator();
        QAction *item = menu.addAction(QStringLiteral("Disconnect %1").arg(deviceTitle(menu, remote.deviceName())));
        QObject::connect(item, &QAction::triggered, &m_app, [this] { disconnectMenuItemSelected(); });
        return;
    }
    const QStringList devices = remote.devices();
    if (devices.isEmpty())
        return;
    menu.addSeparator();
    QAction *item = menu.addAction(QStringLiteral("Connect to %1").arg(deviceTitle(menu, devices.last())));
    // The action keeps the full name; its title may be elided or have its ampersands doubled.
    item->setData(devices.last());
    QObject::connect(item, &QAction::triggered, &m_app,
                     [this, item] { connectMenuItemSelected(item->data().toString()); });
}

void RemoteLink::connectMenuItemSelected(const QString &deviceName)
{
    // An empty name is ignored, and the result of the connect call is dropped.
    if (!deviceName.isEmpty())
        (void)MRKOUDPController::sharedController().connectToDeviceWithName(deviceName);
}

void RemoteLink::disconnectMenuItemSelected()
{
    // Asks the shared controller to end the connection; the disconnect notice then updates the
    // status.
    MRKOUDPController::sharedController().disconnect();
}

} // namespace inkora
