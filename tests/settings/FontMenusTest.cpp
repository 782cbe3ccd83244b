/*
 * Tests FontMenus against a private page whose only children are two push buttons carrying the
 * object names of the font pop-ups. The fixture waits until the shared font controller is
 * populated, builds FontMenus over the page with a callback that counts choices in chosen, and
 * triggers menu items by their title. The cases cover how a pop-up adopts a menu and titles
 * itself, how choosing a family and then a face stores the default font name, and how a page
 * without those named buttons is left without menus.
 */
#include "settings/FontMenus.h"

#include "objects/MRKOFontController.h"
#include "tests/settings/PreferencesFixture.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace {

using inkora::FontMenus;

/// Two pop-ups of their own on a bare widget, so that the shared pane's pop-ups are never touched.
class FontMenusTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        families = new QPushButton(&page);
        families->setObjectName(QStringLiteral("fontsButton"));
        faces = new QPushButton(&page);
        faces->setObjectName(QStringLiteral("fontFacesButton"));
    }

    // Makes up to 10000 passes of about a millisecond each, draining the main queue every time so
    // that work posted there can finish populating the controller. One more drain follows once it
    // reports populated.
    void waitForFonts()
    {
        MRKOFontController &fonts = MRKOFontController::sharedFontController();
        for (int i = 0; i < 10000 && !fonts.isPopulated(); ++i) {
            drainMainQueue();
            QThread::msleep(1);
        }
        ASSERT_TRUE(fonts.isPopulated());
        drainMainQueue();
    }

    // A missing title records a non-fatal failure and yields null.
    static QAction *item(QPushButton *popUp, const QString &title)
    {
        for (QAction *action : popUp->menu()->actions())
            if (action->text() == title)
                return action;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }

    QWidget page;
    QPushButton *families = nullptr;
    QPushButton *faces = nullptr;
    int chosen = 0;
};

TEST_F(FontMenusTest, APopUpTakesItsMenuAndShowsTheCheckedTitleOrTheFirst)
{
    struct Case
    {
        const char *name;
        int checked; // -1: none
        const char *title;
    };
    // With nothing checked, the pop-up shows its first item's title; otherwise it shows the
    // checked item's title.
    const Case cases[] = {
        {"none checked", -1, "One"},
        {"first checked", 0, "One"},
        {"last checked", 2, "Three"},
    };
    for (const Case &c : cases) {
        auto menu = std::make_unique<QMenu>();
        for (const char *title : {"One", "Two", "Three"})
            menu->addAction(QLatin1String(title))->setCheckable(true);
        if (c.checked >= 0)
            menu->actions().at(c.checked)->setChecked(true);
        // A QPointer reveals when the replaced menu is really deleted. In the first case the
        // button has no menu yet, so the check is skipped.
        QPointer<QMenu> old = families->menu();
        QMenu *given = menu.get();
        FontMenus::setPopUpMenu(families, std::move(menu));
        EXPECT_EQ(families->menu(), given) << c.name;
        EXPECT_EQ(given->parent(), families) << c.name;
        EXPECT_EQ(families->text(), QLatin1String(c.title)) << c.name;
        // The menu replaced may be the one whose item is being chosen: it goes only later.
        if (old) {
            EXPECT_FALSE(old.isNull()) << c.name;
            // The old menu is still alive right after the swap and goes only once its deferred
            // deletion is delivered.
            QCoreApplication::sendPostedEvents(old, QEvent::DeferredDelete);
            EXPECT_TRUE(old.isNull()) << c.name;
        }
    }
    // No pop-up: the menu is simply dropped.
    FontMenus::setPopUpMenu(nullptr, std::make_unique<QMenu>());
}

TEST_F(FontMenusTest, ChoosingAFamilyAndFaceStoresTheDefaultAndTellsOnce)
{
    waitForFonts();
    FontMenus menus(page, [this] { ++chosen; });
    menus.loadFonts();
    ASSERT_TRUE(families->menu() && faces->menu());
    EXPECT_EQ(families->text(), QStringLiteral("System"));
    const auto checked = [](QPushButton *popUp) {
        int count = 0;
        for (const QAction *action : popUp->menu()->actions())
            count += action->isChecked() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(checked(families), 1);

    item(families, QStringLiteral("DejaVu Sans"))->trigger();
    // The stored value is the font name without the space, while the pop-up shows the family's
    // title.
    EXPECT_EQ(stored(QStringLiteral("DefaultFont")), QVariant(QStringLiteral("DejaVuSans")));
    EXPECT_EQ(families->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(chosen, 1);
    // The faces follow the family chosen.
    item(faces, QStringLiteral("Bold"))->trigger();
    EXPECT_EQ(stored(QStringLiteral("DefaultFont")), QVariant(QStringLiteral("DejaVuSans-Bold")));
    EXPECT_EQ(faces->text(), QStringLiteral("Bold"));
    EXPECT_EQ(chosen, 2);

    // Filling the menus again checks the stored family, and only it.
    menus.updateFontsMenu();
    EXPECT_EQ(families->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(checked(families), 1);

    menus.setDefaultFont();
    EXPECT_FALSE(stored(QStringLiteral("DefaultFont")).isValid());
    EXPECT_EQ(families->text(), QStringLiteral("System"));
    EXPECT_EQ(chosen, 2) << "putting the default back is no choice from the menus";
}

TEST_F(FontMenusTest, APageWithoutThePopUpsIsLeftAlone)
{
    waitForFonts();
    QWidget bare;
    FontMenus menus(bare, [this] { ++chosen; });
    // Every filling call runs on a page that lacks both named buttons; none of them may create a
    // menu or call back.
    menus.loadFonts();
    menus.updateFontsMenu();
    menus.updateFontFacesMenu();
    EXPECT_TRUE(bare.findChildren<QMenu *>().isEmpty());
    EXPECT_EQ(chosen, 0);
}

} // namespace
