#pragma once

#include "foundation/MRKOInkoraState.h"
#include "platform/NotificationCenter.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <vector>

class AppDelegate;
class MRKODraw;
class QMenu;

namespace inkora {

/// The remote link's side in the program: the phone's view of the overlay (shown state, tool, colours, undo mask,
/// the air pointer's display) sent as it changes, the phone's hue, and the connection part of the menus. Works on
/// its delegate through a reference.
class RemoteLink final
{
public:
    explicit RemoteLink(AppDelegate &app);
    ~RemoteLink();
    RemoteLink(const RemoteLink &) = delete;
    RemoteLink &operator=(const RemoteLink &) = delete;

    void loadUDPController();
    /// Hides the overlay when it is shown, else shows it.
    void toggleInkora();
    /// A hue from the phone, 0...1.
    void changeHue(float hue);
    [[nodiscard]] MRKOInkoraState inkoraState() const;
    /// 2 can undo, 4 can redo, 8 a drawing can be repeated, 16 the active canvas is in freeze mode.
    [[nodiscard]] quint8 undoMask() const;
    /// The display whose canvas the air pointer drives.
    [[nodiscard]] qint64 activeScreenIndex() const;
    void makeScreenActiveAtIndex(qint64 index);
    void makeNextScreenActive();
    /// Tells a connected phone that the overlay was shown (with its tool, colour type, freeze mode and hue) or
    /// hidden.
    void sendOverlayStateToRemoteIfConnected(bool shown);
    /// The connection part of the menus: disconnect the current phone, or connect the last one found.
    void addConnectionPartForMenu(QMenu &menu);
    void connectMenuItemSelected(const QString &deviceName);
    void disconnectMenuItemSelected();

    [[nodiscard]] bool isRemoteConnected() const { return m_connectedWithDevice; }
    /// Whether the link's controllers were made and their notifications are observed.
    [[nodiscard]] bool isLoaded() const { return !m_remoteObservers.empty(); }

private:
    void didFindDevice(const QVariantMap &userInfo);
    /// What the Connect offer stands beside: the status item, past what else stands by it. Global points, y up.
    [[nodiscard]] static QRectF offerAnchor();
    /// Where the Connect offer stands over the overlay: beside the tray icon, else at its top right corner.
    [[nodiscard]] static QRectF offerAnchorInCanvas(const MRKODraw &canvas);
    /// An offer that stood before the overlay showed goes over it.
    void raiseOfferOverOverlay();
    void didConnectWithDevice();
    void didDisconnectWithDevice();

    AppDelegate &m_app; // the owner
    bool m_connectedWithDevice = false;
    bool m_offerMade = false; // a phone was offered once: the offer's popover exists
    std::vector<platform::ObserverToken> m_remoteObservers;
};

} // namespace inkora
