#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

/// The shared font chooser: the family and face menus that the editor and the preferences show, a preview of the
/// highlighted font on the edited text, "Change Font" undo steps, and the stored default font. Clients hear about
/// changes coalesced, 25 ms after the last one. Main thread only; the family list is read on a worker.
class MRKOFontController final : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(MRKOFontController &controller)>;

    static MRKOFontController &sharedFontController();
    ~MRKOFontController() override;

    /// The font shown and previewed; a null font stands for the 14-point system font. It becomes the committed font.
    void setFont(const std::optional<QFont> &font);
    [[nodiscard]] const QFont &font() const { return m_font; }
    [[nodiscard]] const QFont &currentFont() const { return m_currentFont; }
    [[nodiscard]] const std::optional<QFont> &defaultFont() const { return m_customDefaultFont; }
    void updateDefaultFont();

    /// The client told after every change; held weakly.
    void setTarget(QObject *target, Action action);
    void clearTarget();
    [[nodiscard]] bool hasTarget() const { return m_target && m_action; }
    /// Told once the full family menu is ready.
    void setTargetPrefs(QObject *target, Action action);
    [[nodiscard]] bool isPopulated() const { return m_isPopulated; }

    [[nodiscard]] QMenu *fontFamiliesMenu() const { return m_familiesMenu.get(); }
    [[nodiscard]] QMenu *fontFacesMenu() const { return m_facesMenu.get(); }
    /// One item per face of the font's family; the font's own face is checked. `target` receives the choices:
    /// the controller itself, or null for a menu whose owner connects its own handler.
    [[nodiscard]] std::unique_ptr<QMenu> fontFaceMenuWithFont(const QFont &font, bool forController);
    [[nodiscard]] QAction *checkedFaceItem() const;
    /// A family item's family name, or a face item's weight and traits.
    [[nodiscard]] static QString identifierOfItem(const QAction *item);
    /// The "System" family item, or the system family's own face.
    [[nodiscard]] static bool isSystemItem(const QAction *item);

    // Menu callbacks (also called by the preferences)
    void menuWillOpen();
    void menuDidClose();
    /// `item` null: the pointer left the items.
    void menuWillHighlightItem(const QMenu *menu, QAction *item);
    void restoreCurrentFont();

    void fontFamilySelected(QAction *item);
    void fontFaceSelected(QAction *item);
    void defaultFontFamilySelected(QAction *item);
    void defaultFontFaceSelected(QAction *item);
    void resetDefaultFont();
    [[nodiscard]] QFont fontWithFontFaceMenuItem(const QAction *item) const;
    [[nodiscard]] QFont fontWithFamilyName(const QString &family) const;
    [[nodiscard]] double fontSize() const { return m_font.pointSizeF(); }

    void undoFont(const std::optional<QFont> &font);
    void performUpdateFontChange();

private:
    struct Face
    {
        QString style;
        QString postScriptName;
        QString identifier; // weight and traits
    };

    MRKOFontController();
    /// The faces of a family, in the font database's order. Thread-safe.
    [[nodiscard]] static std::vector<Face> facesOfFamily(const QString &family);
    void loadController();
    void makeTemporaryFontMenu();
    void makeFontMenu(const std::vector<std::pair<QString, QString>> &families);
    void syncFacesWithFont(const QFont &font);
    void syncPopUpButtons();
    void makeUndoFont();
    void makeUndoCurrentFont();
    void invokeTargetAction();
    void watchMenu(QMenu *menu);

    bool m_fontMenuWasHighlighted = false;
    bool m_fontMenuWasSelected = false;
    std::optional<QFont> m_customDefaultFont;
    bool m_isPopulated = false;
    QPointer<QObject> m_target;
    Action m_action;
    QPointer<QObject> m_targetPrefs;
    Action m_actionPrefs;
    std::unique_ptr<QMenu> m_familiesMenu;
    std::unique_ptr<QMenu> m_facesMenu;
    QFont m_font;
    QFont m_currentFont;
    QPointer<QAction> m_selectedFamilyItem;
    quint64 m_changeCount = 0;
};
