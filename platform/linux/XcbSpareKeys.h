#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <vector>

struct xcb_connection_t;

namespace platform {

/// Key codes that no key of the keymap uses, lent for a moment to a keysym that no key types, so that XTEST can type
/// it, as synthetic-input tools do. A lent key code goes back to no keysym once it has not been used for a while (the
/// program that gets the key reads the changed keymap before it reads the key, but in its own time), and when this
/// ends at the latest. While lent, a property of the root window notes it with a window of the lender, so that a start
/// after a run that ended without giving it back (a crash, a kill, a lost connection) gives it back. Main thread only.
class XcbSpareKeys final : public QObject
{
public:
    /// `connection` is not owned and outlives this. Gives back what lenders that are gone left lent.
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
    /// The note as found on the root window.
    struct Notes
    {
        std::vector<quint32> values;  // key codes noted lent, in threes: the lender's window, the key code, the keysym
        const char *damage = nullptr; // why the note is none that lenders write (then `values` is empty)
    };

    [[nodiscard]] Notes notes() const;
    void writeNotes(const std::vector<quint32> &notes);
    /// Whether the lender whose window this is still runs: its window names itself.
    [[nodiscard]] bool isRunning(quint32 holder) const;
    void giveBackLeftBehind();
    void note(quint32 x11KeyCode, quint32 keysym);
    void forgetNotes();

    xcb_connection_t *m_connection = nullptr; // not owned; Qt's
    quint32 m_root = 0;
    quint32 m_atom = 0;
    quint32 m_holder = 0;              // ours, made when first needed
    bool m_noted = false;              // whether the root window notes a key code we lent
    std::map<quint32, quint32> m_lent; // key code by keysym
    QTimer m_giveBack;
};

} // namespace platform
