#pragma once

#include <QObject>
#include <QTimer>

#include <map>

struct xcb_connection_t;

namespace platform {

/// Key codes that no key of the keymap uses, lent for a moment to a keysym that no key types, so that XTEST can type
/// it, as synthetic-input tools do. A lent key code goes back to no keysym once it has not been used for a while (the
/// program that gets the key reads the changed keymap before it reads the key, but in its own time), and when this
/// ends at the latest. Main thread only.
class XcbSpareKeys final : public QObject
{
public:
    /// `connection` is not owned and outlives this.
    explicit XcbSpareKeys(xcb_connection_t *connection);
    ~XcbSpareKeys() override;
    Q_DISABLE_COPY_MOVE(XcbSpareKeys)

    /// A key code that types `keysym` now: the one lent to it before while it still does, else a free one lent to it
    /// now; 0 when none is free.
    [[nodiscard]] quint32 lend(quint32 keysym);
    /// Gives every key code lent back to no keysym, where it still types what it was lent for.
    void giveBack();
    /// Whether the key code is lent now: it is no key of the keyboard, and the key tables leave it out.
    [[nodiscard]] static bool isLent(quint32 x11KeyCode);

private:
    xcb_connection_t *m_connection = nullptr; // not owned; Qt's
    std::map<quint32, quint32> m_lent;        // key code by keysym
    QTimer m_giveBack;
};

} // namespace platform
