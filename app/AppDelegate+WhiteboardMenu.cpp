// The whiteboard's layout menu, opened from the options control a whiteboard shows.
#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSMenu+TopTitleItem.h"

#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <array>

namespace {

// Passed unchanged to popUpMenuUnderPlaceholder as the menu's offset.
const QPointF kWhiteboardMenuPoint(-2, -4); // in the placeholder, under the control

// One layout entry: the menu text and the name of its icon image.
struct LayoutItem
{
    const char *title;
    const char *image;
};

// By tag: the layout value.
const std::array<LayoutItem, 9> kLayouts = {{
    {"Fullscreen", "MRKOWBLayoutFullSize"},
    {"Left Half", "MRKOWBLayoutLeftHalf"},
    {"Right Half", "MRKOWBLayoutRightHalf"},
    {"Top Half", "MRKOWBLayoutTopHalf"},
    {"Bottom Half", "MRKOWBLayoutBottomHalf"},
    {"Top Left Corner", "MRKOWBLayoutTopLeftCorner"},
    {"Top Right Corner", "MRKOWBLayoutTopRightCorner"},
    {"Bottom Left Corner", "MRKOWBLayoutBottomLeft"},
    {"Bottom Right Corner", "MRKOWBLayoutBottomRight"},
}};

// By tag: the colour type.
const std::array<const char *, 4> kColors = {"White", "Dark Gray", "Black", "Custom"};

} // namespace

// Builds the menu afresh on each call: a title, one checkable item per layout with the current one
// checked, a screen section only when there are two or more window controllers, and a colour
// submenu. Each action reaches the canvas through a guarded pointer, so a choice made after the
// canvas is gone does nothing. A null view shows nothing.
void AppDelegate::showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame)
{
    if (!view)
        return;
    m_externalAppMenu = false;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Menu"));
    // QPointer becomes null when the canvas is destroyed; the lambdas below hold this copy, not
    // the raw view.
    QPointer<MRKODraw> canvas(view);

    QAction *title = TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("Whiteboard Layout"));
    title->setIcon(TopTitleItem::offStateImage(QStringLiteral("MRKOWhiteboardIcon")));
    for (int tag = 0; tag < int(kLayouts.size()); ++tag) {
        const LayoutItem &layout = kLayouts[size_t(tag)];
        QAction *item = menu->addAction(QLatin1String(layout.title));
        // The tag is both the array index and the layout value the canvas receives, so the table's
        // order decides which value each title sends.
        item->setData(tag);
        item->setIcon(TopTitleItem::offStateImage(QLatin1String(layout.image)));
        item->setCheckable(true);
        // At most one item ends up checked; a layout outside 0 to 8 checks none.
        item->setChecked(view->whiteboardLayout() == tag);
        connect(item, &QAction::triggered, this, [canvas, tag] {
            if (canvas)
                canvas->whiteBoardLayoutSelected(tag);
        });
    }

    const QList<MRKOWindowController *> controllers = windowControllersArray();
    if (controllers.size() >= 2) {
        menu->addSeparator();
        QAction *screen = TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("This Screen"));
        screen->setIcon(TopTitleItem::offStateImage(QStringLiteral("MRKOScreenIcon")));
        QAction *hide = menu->addAction(QStringLiteral("Hide Whiteboard for This Screen"));
        connect(hide, &QAction::triggered, this, [canvas] {
            if (canvas)
                canvas->hideWhiteBoardSelected();
        });
        const MRKOWindowController *owner = windowControllerForView(view);
        // Prefers the index of the draw view held by the view's window controller, and falls back
        // to the view's own index.
        const qint64 index = owner && owner->drawView() ? owner->drawView()->index() : view->index();
        QAction *disable = menu->addAction(QStringLiteral("Disable Drawing on This Screen"));
        disable->setData(index);
        connect(disable, &QAction::triggered, this, [this, index] { useScreenToDraw(index); });
        menu->addSeparator();
        // At most one of the two closing items is added, and a disabled screen takes precedence
        // over a hidden whiteboard.
        const bool anyDisabled = std::any_of(controllers.begin(), controllers.end(),
                                             [](const MRKOWindowController *c) { return c->screenDisabled(); });
        const bool anyHidden = std::any_of(controllers.begin(), controllers.end(), [](const MRKOWindowController *c) {
            return c->drawView() && c->drawView()->whiteboardIsHidden();
        });
        if (anyDisabled) {
            QAction *all = menu->addAction(QStringLiteral("Allow Drawing on All Screens"));
            connect(all, &QAction::triggered, this, [this] { enableDrawingOnAllScreens(); });
        } else if (anyHidden) {
            QAction *all = menu->addAction(QStringLiteral("Show All Whiteboards"));
            connect(all, &QAction::triggered, this, [canvas] {
                if (canvas)
                    canvas->showAllWhiteBoards();
            });
        }
    }

    // Parented to the menu, so Qt deletes the submenu together with it.
    auto *colors = new QMenu(QStringLiteral("Color"), menu.get());
    const qint64 colorType = inkora::liveSettings().whiteBoardColorType;
    for (int tag = 0; tag < int(kColors.size()); ++tag) {
        QAction *item = colors->addAction(QLatin1String(kColors[size_t(tag)]));
        item->setData(tag);
        item->setCheckable(true);
        item->setChecked(colorType == tag); // a type outside 0...3 checks nothing
        connect(item, &QAction::triggered, this, [canvas, tag] {
            if (canvas)
                canvas->whiteBoardColorSelected(tag);
        });
    }
    menu->addSeparator();
    QAction *colorItem = menu->addMenu(colors);
    colorItem->setText(QStringLiteral("Whiteboards Color"));

    // The menu is handed over by move and shown one level above the app's current level.
    popUpMenuUnderPlaceholder(std::move(menu), view, frame, kWhiteboardMenuPoint, MRKOAppLevel::appLevel().level() + 1,
                              false);
}
