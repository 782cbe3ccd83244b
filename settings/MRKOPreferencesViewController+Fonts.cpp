/*
 * Fills the preferences' two font pop-ups, fontsButton and fontFacesButton, from the shared font
 * controller. loadFonts either builds the menus at once or, while the controller is still listing
 * families, shows copies of its first menus and registers updateFontsMenu to run when the listing
 * ends. updateFontsMenu checks the stored default family and always rebuilds the faces menu after
 * it. Choosing an item tells the controller, retitles the pop-up and refreshes the preview, and
 * setPopUpMenu hands each new menu to its button.
 */
#include "foundation/InkoraLog.h"
#include "objects/MRKOFontController.h"
#include "objects/MRKOFontUtils.h"
#include "settings/MRKOPreferencesViewController.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

namespace {

// Point size of the system font used when no default is stored.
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
    // Copies are checkable whatever the original was, so the callers can check the stored default.
    copy->setCheckable(true);
    return copy;
}

} // namespace

void MRKOPreferencesViewController::setPopUpMenu(QPushButton *popUp, std::unique_ptr<QMenu> menu)
{
    if (!popUp)
        return;
    QString title;
    // The title is the first item's text unless a checked item comes later, and the loop stops at
    // the first checked item; for example, items A and B (checked) give "B", and with none checked
    // they give "A".
    for (const QAction *item : menu->actions()) {
        if (item->isChecked() || title.isEmpty())
            title = item->text();
        if (item->isChecked())
            break;
    }
    if (QMenu *old = popUp->menu())
        old->deleteLater(); // it may be the menu whose item is being chosen
    // Parenting to the button ties the menu's lifetime to it, and passing the window flags keeps
    // it a pop-up window.
    menu->setParent(popUp, menu->windowFlags());
    popUp->setMenu(menu.release());
    popUp->setText(title);
}

void MRKOPreferencesViewController::loadFonts()
{
    MRKOFontController &controller = fonts();
    if (controller.isPopulated()) {
        updateFontsMenu();
        return;
    }
    // Listing the families takes a while: the pop-ups show the controller's first menus until it is done.
    controller.setTargetPrefs(this, [this](MRKOFontController &) { updateFontsMenu(); });
    auto families = std::make_unique<QMenu>();
    for (const QAction *item : controller.fontFamiliesMenu()->actions())
        copyItem(*item, *families);
    auto faces = std::make_unique<QMenu>();
    for (const QAction *item : controller.fontFacesMenu()->actions())
        copyItem(*item, *faces);
    setPopUpMenu(outlet<QPushButton>("fontsButton"), std::move(families));
    setPopUpMenu(outlet<QPushButton>("fontFacesButton"), std::move(faces));
}

void MRKOPreferencesViewController::updateFontsMenu()
{
    auto *popUp = outlet<QPushButton>("fontsButton");
    if (!popUp)
        return;
    // With no default stored, "System" is the choice, even where a listed family is the system's.
    const std::optional<QFont> font = fonts().defaultFont();
    // QFontInfo gives the family the stored font actually resolves to, and each item's identifier
    // is compared against it.
    const QString family = font ? QFontInfo(*font).family() : QString();
    auto menu = std::make_unique<QMenu>(fonts().fontFamiliesMenu()->title());
    auto *group = new QActionGroup(menu.get());
    for (const QAction *item : fonts().fontFamiliesMenu()->actions()) {
        QAction *copy = copyItem(*item, *menu);
        if (copy->isSeparator())
            continue;
        group->addAction(copy);
        // With a stored default, the non-system item whose identifier equals the resolved family
        // is checked; without one, the system item is checked. The action group keeps at most one
        // item checked.
        copy->setChecked(font ? !MRKOFontController::isSystemItem(copy) &&
                                    MRKOFontController::identifierOfItem(copy) == family
                              : MRKOFontController::isSystemItem(copy));
        connect(copy, &QAction::triggered, this, [this, copy] { fontFamilySelected(copy); });
    }
    // Tells the controller each time the menu is about to open.
    connect(menu.get(), &QMenu::aboutToShow, &fonts(), &MRKOFontController::menuWillOpen);
    setPopUpMenu(popUp, std::move(menu));
    // Faces depend on the family, so the faces menu is rebuilt after every rebuild of the
    // families.
    updateFontFacesMenu();
}

void MRKOPreferencesViewController::updateFontFacesMenu()
{
    auto *popUp = outlet<QPushButton>("fontFacesButton");
    if (!popUp)
        return;
    // Faces of the stored default, or of the 14-point system font when none is stored.
    std::unique_ptr<QMenu> menu = fonts().fontFaceMenuWithFont(defaultOrSystemFont(), false);
    auto *group = new QActionGroup(menu.get());
    for (QAction *item : menu->actions()) {
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { fontFaceSelected(item); });
    }
    connect(menu.get(), &QMenu::aboutToShow, &fonts(), &MRKOFontController::menuWillOpen);
    setPopUpMenu(popUp, std::move(menu));
}

void MRKOPreferencesViewController::fontFamilySelected(QAction *item)
{
    qCInfo(lcSettings).noquote() << item->text();
    // The controller takes the new family as the default before the faces menu is rebuilt for it.
    fonts().defaultFontFamilySelected(item);
    if (auto *popUp = outlet<QPushButton>("fontsButton"))
        popUp->setText(item->text());
    updateFontFacesMenu();
    previewText();
}

void MRKOPreferencesViewController::fontFaceSelected(QAction *item)
{
    fonts().defaultFontFaceSelected(item);
    if (auto *popUp = outlet<QPushButton>("fontFacesButton"))
        popUp->setText(item->text());
    previewText();
}

void MRKOPreferencesViewController::setDefaultFont()
{
    // Resets the controller's default and has it updated, then rebuilds both pop-ups from the
    // result.
    fonts().resetDefaultFont();
    fonts().updateDefaultFont();
    updateFontsMenu();
}
