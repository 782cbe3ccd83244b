#pragma once

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace inkora {

/// The default font's two pop-ups of a pane ("fontsButton" and "fontFacesButton"): copies of the font controller's
/// menus with the stored default checked, choosing from which stores a new default.
class FontMenus final
{
public:
    /// `fontChosen` runs after a family or face is chosen from a pop-up.
    FontMenus(QWidget &pane, std::function<void()> fontChosen);
    ~FontMenus();
    FontMenus(const FontMenus &) = delete;
    FontMenus &operator=(const FontMenus &) = delete;

    /// Fills the pop-ups: at once when the controller has listed the families, otherwise with its first menus
    /// until it has.
    void loadFonts();
    void updateFontsMenu();
    void updateFontFacesMenu();
    void setDefaultFont();

    /// The pop-up shows the menu (its own from here on) and the title of its checked item, or of its first.
    static void setPopUpMenu(QPushButton *popUp, std::unique_ptr<QMenu> menu);

private:
    void fontFamilySelected(QAction *item);
    void fontFaceSelected(QAction *item);
    [[nodiscard]] QPushButton *popUp(const char *name) const;

    QWidget &m_pane; // not owned; owns this
    std::function<void()> m_fontChosen;
};

} // namespace inkora
