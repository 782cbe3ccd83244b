#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>

class AppDelegate;
class MRKODraw;
class MRKOMenuPlaceholder;
class QAction;
class QMenu;
namespace platform {
struct Event;
}

namespace inkora {

/// The tray's status item and the menus of the program: the item's icon by phase and its highlight, the menu of
/// the hidden overlay at the item, the overlay's menu at a canvas control and the whiteboard's layout menu. Works on
/// its delegate through a reference.
class StatusItemMenus final
{
public:
    /// The status icon's phases: 0 hidden, 1 shown, 2 shown with ghost mode or the Function key, 3 with both,
    /// 4 remote connected while hidden, 5 remote connected while shown. Odd phases carry the dot.
    static constexpr quint64 kStatusBarPhaseUnset = quint64(INT64_MAX); // so that the first phase counts as a change

    explicit StatusItemMenus(AppDelegate &app);
    ~StatusItemMenus();
    StatusItemMenus(const StatusItemMenus &) = delete;
    StatusItemMenus &operator=(const StatusItemMenus &) = delete;

    /// Puts the item into the tray with the icon of the current state; its presses open the menus.
    void makeStatusBarItem();
    /// Nothing when unchanged; otherwise the dot follows the low bit and phases 0 to 5 get their icon.
    void setStatusBarPhase(quint64 phase);
    /// Sets the phase from the shown state, ghost mode, the Function key and the remote link.
    void updateStatusBarPhase();
    /// Flashes the item when `sender` is a key event (the command came from a shortcut); menus pass null.
    void highlightStatusBarButtonWithEvent(const platform::Event *sender);
    /// Highlights the item at once and clears the highlight 0.2 s later.
    void highlightStatusBarButton();
    /// The item's press until the launch has completed: completes it, then opens the menu.
    void statusBarButtonActionFirstTime();
    /// Opens the status menu while the overlay is hidden, else the overlay menu.
    void statusBarButtonAction();
    void showAdditionalMenuAfterDelay();
    /// Builds and pops up the menu of the hidden overlay.
    void showMenuForView();
    /// The application's menu at a canvas's control (`frame` in the canvas's points; zero: under the status item).
    void showAdditionalMenuForView(MRKODraw *view, const QRectF &frame);
    /// Shows the overlay when hidden, then runs the tool command of the item's tag (0 brush ... 3 text).
    void toolMenuSelected(int tag);
    /// Every menu's closing.
    void menuDidClose();
    void registerMenuActions();
    /// Shows the overlay with its tool bar and opens the Preferences pane on the tool bar's side panel.
    void openPreferences(const platform::Event *sender);
    void showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame);

    [[nodiscard]] quint64 statusBarPhase() const { return m_statusBarPhase; }
    [[nodiscard]] bool isStatusBarButtonHighlighted() const { return m_statusBarButtonHighlighted; }
    /// Whether the menu open or last opened is the one at the status item while the overlay is hidden.
    [[nodiscard]] bool externalAppMenu() const { return m_externalAppMenu; }
    /// The menu open or last opened; null before the first.
    [[nodiscard]] QMenu *statusMenu() const { return m_menu.get(); }
    /// The window the open overlay or whiteboard menu belongs to; null otherwise.
    [[nodiscard]] MRKOMenuPlaceholder *menuPlaceholder() const { return m_menuPlaceholder.get(); }

private:
    /// An item that runs the command; it shows the shortcut of `shortCutProperty` ("undoShortCut") when given.
    [[nodiscard]] QAction *addCommandItem(QMenu &menu, const QString &title, const QString &action,
                                          const QString &shortCutProperty = QString());
    void addPinOnTopToMenu(QMenu &menu);
    void addAdditionalItemsForMenu(QMenu &menu);
    /// `view`: the canvas the menu belongs to; null for the status menu.
    void addBottomPartToMenu(QMenu &menu, MRKODraw *view);
    void addDisplaySubmenu(QMenu &menu, MRKODraw *view);
    /// At the status item.
    void popUpMenu(std::unique_ptr<QMenu> menu);
    /// The new menu replaces the last one; its closing runs `menuDidClose`.
    void takeMenu(std::unique_ptr<QMenu> menu);
    /// Under a new placeholder on the canvas's display at the custom frame (null: at the status item), `point`
    /// in the placeholder's points; both shortcut sets are unbound until the menu closes.
    void popUpMenuUnderPlaceholder(std::unique_ptr<QMenu> menu, MRKODraw *view, const QRectF &customFrame,
                                   QPointF point, int level, bool ignoresMouseEvents);
    /// Completes a postponed launch; then shows the overlay and starts the tour.
    void quickTour();

    AppDelegate &m_app; // the owner
    bool m_statusBarButtonHighlighted = false;
    quint64 m_statusBarPhase = kStatusBarPhaseUnset;
    bool m_externalAppMenu = false;
    std::unique_ptr<QMenu> m_menu; // the menu built at the last opening
    std::unique_ptr<MRKOMenuPlaceholder> m_menuPlaceholder;
};

} // namespace inkora
