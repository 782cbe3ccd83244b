/*
 * Builds the font family and font face pop-up menus of a settings pane and keeps them in step with
 * the shared font controller's default font. If the controller is already populated, loadFonts
 * builds them straight away. Otherwise it shows copies of the controller's first menus and
 * registers a callback that rebuilds them once the family list is ready. Each rebuild hands a new
 * menu to a button found by object name, and the button takes its title from the checked item.
 * Choosing an item passes it to the controller, retitles the button, refreshes the face menu after
 * a family change and then calls the fontChosen callback.
 */
#include "settings/FontMenus.h"

#include "foundation/InkoraLog.h"
#include "objects/MRKOFontController.h"
#include "objects/MRKOFontUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

namespace {

// Point size of the system font that stands in when the controller has no default font.
constexpr double kMenuFontSize = 14.0;

MRKOFontController &fonts()
{
    return MRKOFontController::sharedFontController();
}

QFont defaultOrSystemFont()
{
    return fonts().defaultFont().value_or(MRKOFontUtils::systemFontOfSize(kMenuFontSize));
}

/// An item of the controller's menu with its title and the identifier and tag the controller reads back.
QAction *copyItem(const QAction &item, QMenu &menu)
{
    if (item.isSeparator())
        return menu.addSeparator();
    QAction *copy = menu.addAction(item.text());
    copy->setData(item.data());
    for (const QByteArray &property : item.dynamicPropertyNames())
        copy->setProperty(property.constData(), item.property(property.constData()));
    // Copies are checkable so updateFontsMenu can check the current family; separators return
    // earlier and stay plain.
    copy->setCheckable(true);
    return copy;
}

} // namespace

namespace inkora {

FontMenus::FontMenus(QWidget &pane, std::function<void()> fontChosen)
    : m_pane(pane), m_fontChosen(std::move(fontChosen))
{}

FontMenus::~FontMenus() = default;

QPushButton *FontMenus::popUp(const char *name) const
{
    // Returns null when the pane has no button with that object name, so every caller checks the
    // result.
    return m_pane.findChild<QPushButton *>(QLatin1String(name));
}

void FontMenus::setPopUpMenu(QPushButton *popUp, std::unique_ptr<QMenu> menu)
{
    if (!popUp)
        return;
    QString title;
    // The title is the checked item's text, or else the first non-empty text. For example,
    // "System" then a checked "Arial" gives "Arial", and with nothing checked it gives "System".
    for (const QAction *item : menu->actions()) {
        if (item->isChecked() || title.isEmpty())
            title = item->text();
        if (item->isChecked())
            break;
    }
    if (QMenu *old = popUp->menu())
        old->deleteLater(); // it may be the menu whose item is being chosen
    // Passing the menu's own window flags keeps it a pop-up window instead of a child widget,
    // while the button becomes its owner.
    menu->setParent(popUp, menu->windowFlags());
    popUp->setMenu(menu.release());
    popUp->setText(title);
}

void FontMenus::loadFonts()
{
    MRKOFontController &controller = fonts();
    if (controller.isPopulated()) {
        updateFontsMenu();
        return;
    }
    // Listing the families takes a while: the pop-ups show the controller's first menus until it is done.
    controller.setTargetPrefs(&m_pane, [this](MRKOFontController &) { updateFontsMenu(); });
    auto families = std::make_unique<QMenu>();
    for (const QAction *item : controller.fontFamiliesMenu()->actions())
        copyItem(*item, *families);
    auto faces = std::make_unique<QMenu>();
    for (const QAction *item : controller.fontFacesMenu()->actions())
        copyItem(*item, *faces);
    setPopUpMenu(popUp("fontsButton"), std::move(families));
    setPopUpMenu(popUp("fontFacesButton"), std::move(faces));
}

void FontMenus::updateFontsMenu()
{
    QPushButton *families = popUp("fontsButton");
    if (!families)
        return;
    // With no default stored, "System" is the choice, even where a listed family is the system's.
    const std::optional<QFont> font = fonts().defaultFont();
    // QFontInfo yields the family actually matched, which is what the item identifiers are
    // compared against.
    const QString family = font ? QFontInfo(*font).family() : QString();
    auto menu = std::make_unique<QMenu>(fonts().fontFamiliesMenu()->title());
    // The menu owns the group, and the group makes the family items mutually exclusive.
    auto *group = new QActionGroup(menu.get());
    for (const QAction *item : fonts().fontFamiliesMenu()->actions()) {
        QAction *copy = copyItem(*item, *menu);
        if (copy->isSeparator())
            continue;
        group->addAction(copy);
        copy->setChecked(font ? !MRKOFontController::isSystemItem(copy) &&
                                    MRKOFontController::identifierOfItem(copy) == family
                              : MRKOFontController::isSystemItem(copy));
        // The connection's context is the pane, so it is dropped when the pane is destroyed.
        QObject::connect(copy, &QAction::triggered, &m_pane, [this, copy] { fontFamilySelected(copy); });
    }
    QObject::connect(menu.get(), &QMenu::aboutToShow, &fonts(), &MRKOFontController::menuWillOpen);
    setPopUpMenu(families, std::move(menu));
    updateFontFacesMenu();
}

void FontMenus::updateFontFacesMenu()
{
    QPushButton *faces = popUp("fontFacesButton");
    if (!faces)
        return;
    std::unique_ptr<QMenu> menu = fonts().fontFaceMenuWithFont(defaultOrSystemFont(), false);
    auto *group = new QActionGroup(menu.get());
    for (QAction *item : menu->actions()) {
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, &m_pane, [this, item] { fontFaceSelected(item); });
    }
    QObject::connect(menu.get(), &QMenu::aboutToShow, &fonts(), &MRKOFontController::menuWillOpen);
    setPopUpMenu(faces, std::move(menu));
}

void FontMenus::fontFamilySelected(QAction *item)
{
    qCInfo(lcSettings).noquote() << item->text();
    fonts().defaultFontFamilySelected(item);
    if (QPushButton *families = popUp("fontsButton"))
        families->setText(item->text());
    // The face list depends on the family, so it is rebuilt after every family choice.
    updateFontFacesMenu();
    if (m_fontChosen)
        m_fontChosen();
}

void FontMenus::fontFaceSelected(QAction *item)
{
    fonts().defaultFontFaceSelected(item);
    if (QPushButton *faces = popUp("fontFacesButton"))
        faces->setText(item->text());
    if (m_fontChosen)
        m_fontChosen();
}

void FontMenus::setDefaultFont()
{
    // The default is cleared and reapplied before the rebuild, so the family menu then checks the
    // System item.
    fonts().resetDefaultFont();
    fonts().updateDefaultFont();
    updateFontsMenu();
}

} // namespace inkora
