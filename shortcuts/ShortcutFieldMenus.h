#pragma once

#include <memory>

class KQShortCut;
class KQTextField;
class QContextMenuEvent;
class QMenu;
class QPoint;

namespace inkora {

/// A recorder field's menus: the context menu (edit, copy, paste as assign or swap, function and single keys,
/// enable, restore, remove), built afresh each time, and the one open menu, shown from a right click or the
/// drop-down button.
class ShortcutFieldMenus final
{
public:
    explicit ShortcutFieldMenus(KQTextField &field);
    ~ShortcutFieldMenus();
    ShortcutFieldMenus(const ShortcutFieldMenus &) = delete;
    ShortcutFieldMenus &operator=(const ShortcutFieldMenus &) = delete;

    [[nodiscard]] std::unique_ptr<QMenu> menuForEvent();
    [[nodiscard]] std::unique_ptr<QMenu> assignFunctionKeyMenu();
    [[nodiscard]] std::unique_ptr<QMenu> assignSingleKeyMenu();

    /// Pops the menu up at a global position; it replaces any menu still open.
    void showMenu(std::unique_ptr<QMenu> menu, const QPoint &globalPosition);
    /// Shows the context menu below the drop-down button after a short delay.
    void dropdownMenuAction();
    void contextMenuEvent(QContextMenuEvent &event);
    [[nodiscard]] QMenu *openMenu() const { return m_menu.get(); }

    /// The shortcut on the clipboard; null when it holds none.
    [[nodiscard]] static std::shared_ptr<KQShortCut> pastedShortCut();

private:
    void menuDidClose();

    KQTextField &m_field;          // not owned; owns this
    std::unique_ptr<QMenu> m_menu; // the open menu
};

} // namespace inkora
