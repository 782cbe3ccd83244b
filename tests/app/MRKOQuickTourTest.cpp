#include "app/MRKOQuickTour.h"

#include "app/KYSocialButton.h"
#include "app/MRKOQuickTourView.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/PointerBall.h"
#include "foundation/KQShortCut.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "objects/MRKOTextView.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "platform/UndoManager.h"
#include "platform/WindowStack.h"
#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeScreens.h"
#include "settings/MRKOOptionsController.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "tests/support/ImageDifference.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOTools.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

platform::Event pointer(platform::EventType type, QPointF at)
{
    platform::Event event;
    event.type = type;
    event.locationInWindow = at;
    event.clickCount = 1;
    event.pressure = 1;
    return event;
}

platform::Event key(quint16 code)
{
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.keyCode = code;
    return event;
}

/// A stroke on a canvas, 60 points to the right of `from`, through the press's own loop.
void stroke(MRKODraw &canvas, QPointF from)
{
    platform::EventQueue &queue = platform::EventQueue::shared();
    queue.postEvent(pointer(platform::EventType::LeftMouseDragged, from + QPointF(30, 8)));
    queue.postEvent(pointer(platform::EventType::LeftMouseUp, from + QPointF(60, 16)));
    canvas.mouseDown(pointer(platform::EventType::LeftMouseDown, from));
}

} // namespace

class MRKOQuickTourTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        defaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip over the tour
        launchAndShow();
    }
    void TearDown() override
    {
        MRKOPersistentData::sharedData().settlePendingWrites(); // the tour's snapshots are written in the background
        ToolBarFixture::TearDown();
    }
    static MRKOQuickTour &tour() { return MRKOQuickTour::sharedQuickTour(); }
    void press(quint16 code)
    {
        ASSERT_NE(toolBar(), nullptr);
        (void)toolBar()->keyDown(key(code));
        drainMainQueue();
    }
    quint64 snapshotCount() { return MRKOSnapshotManager::sharedSnapshotManager().snapshots().size(); }
};

TEST_F(MRKOQuickTourTest, StartCoversTheFirstDisplayAndPutsThePanelAtItsDefaultPlace)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    ASSERT_TRUE(tour().isTourShown());
    EXPECT_EQ(tour().index(), 1);
    MRKOWindow *window = tour().quickTourWindow();
    ASSERT_NE(window, nullptr);
    const platform::ScreenInfo first = MRKOScreensController::screens().first();
    EXPECT_EQ(window->frame(), first.frame);
    EXPECT_EQ(platform::WindowStack::shared().level(*window), 2147483631);
    EXPECT_FALSE(window->isActiveWindow());

    const double h = first.frame.height();
    const QRectF panelFrame = panel()->frame();
    EXPECT_EQ(panelFrame.x(), first.frame.x());
    EXPECT_EQ(panelFrame.y(), first.frame.y() + h - std::ceil(0.125 * h + 446));

    MRKODrawMan *demo = tour().drawMan();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->tour());
    EXPECT_EQ(demo->dissolveMode(), 0) << "what the last step drew fades";
    advance(0.3);
    EXPECT_EQ(demo->dissolveMode(), 1);
    EXPECT_EQ(tour().quickTourView()->textLayer()->string(), QStringLiteral("Toolbar"));
    EXPECT_TRUE(AppDelegate::quickTourIsShown());
    EXPECT_EQ(delegate().drawViewForMouseLocationRespectingQuickTour(), demo);
}

TEST_F(MRKOQuickTourTest, KeysStepThroughTheTwentyStepsAndBackButNotBelowTheFirst)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    press(platform::kKeyLeftArrow);
    EXPECT_EQ(tour().index(), 1) << "nothing before step 0";
    for (const quint16 code : {platform::kKeyRightArrow, platform::kKeySpace})
        press(code);
    EXPECT_EQ(tour().index(), 3);
    press(platform::kKeyLeftArrow);
    EXPECT_EQ(tour().index(), 2);
    EXPECT_EQ(tour().quickTourView()->textLayer()->string(), QStringLiteral("Brush & Quick Arrow Tool"));
    while (tour().index() < 20) {
        tour().next();
        advance(0.1);
    }
    EXPECT_EQ(tour().quickTourView()->textLayer()->string(), QStringLiteral("Settings"));
    EXPECT_FALSE(tour().quickTourView()->skipButton()->isVisibleTo(tour().quickTourView()));
    EXPECT_EQ(tour().quickTourView()->nextButton()->imageName(), QStringLiteral("MRKOQuickTourOk"));

    // Going back keeps the texts at the right edge; Next on the last step ends the tour.
    tour().prev();
    EXPECT_EQ(tour().index(), 19);
    EXPECT_EQ(tour().quickTourView()->textLayer()->alignmentMode(), platform::TextLayer::Alignment::Right);
    tour().next();
    tour().quickTourView()->nextButton()->click();
    drainMainQueue();
    EXPECT_FALSE(tour().isTourShown());
    EXPECT_EQ(tour().quickTourWindow(), nullptr);
}

// Every page names keys in the words of a PC keyboard, from the shortcuts as the user has set them, and names no
// program or phone of another platform.
TEST_F(MRKOQuickTourTest, PagesNameTheUsersKeysInTheWordsOfThisDesktop)
{
    ShortcutEncode::setShortcutForKey(defaults(),
                                      KQShortCut::shortCutWithKeyCode(platform::kKeyP, platform::kControlFlag, nullptr,
                                                                      QStringLiteral("takeASnapshotWithEvent:")),
                                      QStringLiteral("ShortcutSnapshot"));
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    QStringList pages;
    while (tour().index() <= 20) {
        pages << tour().quickTourView()->descriptionLayer()->string();
        if (tour().index() == 20)
            break;
        tour().next();
        advance(0.1);
    }
    ASSERT_EQ(pages.size(), 20);
    for (const QString &page : std::as_const(pages)) {
        for (const char *foreign : {"Cmd", "Option", "Fn-", "Control key", "Ctrl(", "\u2318", "\u2325", "\u21E7",
                                    "\u2303", "Keynote", "PowerPoint", "iPhone", "%1", "{"})
            EXPECT_FALSE(page.contains(QString::fromUtf8(foreign))) << foreign << " in " << qPrintable(page);
    }
    EXPECT_TRUE(pages[14].startsWith(QStringLiteral("Create a snapshot of drawings on the screen by Super+P.\n")))
        << qPrintable(pages[14]);
    EXPECT_TRUE(pages[14].contains(QStringLiteral("Open this panel using Super+S shortcut.")));
    EXPECT_TRUE(pages[9].contains(QStringLiteral("or using Ctrl+Z shortcut")));
    EXPECT_TRUE(pages[4].contains(QStringLiteral("or by Alt+1... Alt+9, Alt+0 shortcuts.")));
    EXPECT_TRUE(pages[12].contains(QStringLiteral("Erase drawings using Eraser by holding Super+Alt.")));
    EXPECT_TRUE(pages[17].contains(QStringLiteral("your phone"))) << qPrintable(pages[17]);
    EXPECT_TRUE(pages[17].contains(QStringLiteral("your presentation")));
}

// Measured with the font the desktop has (DejaVu here), every page's title and description fit their boxes, the
// title stays above the description and the description above the tour's buttons.
TEST_F(MRKOQuickTourTest, EveryPagesTextsFitTheirBoxes)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    const MRKOQuickTourView *view = tour().quickTourView();
    for (int page = 0; page < 20; ++page) {
        SCOPED_TRACE(page);
        const platform::TextLayer &title = *view->textLayer();
        const platform::TextLayer &description = *view->descriptionLayer();
        const QRectF titleBox = title.frame();
        const QRectF descriptionBox = description.frame();
        EXPECT_LE(title.preferredSizeInWidth(titleBox.width()).height(), titleBox.height())
            << qPrintable(title.string());
        EXPECT_LE(description.preferredSizeInWidth(descriptionBox.width()).height(), descriptionBox.height());
        EXPECT_GE(titleBox.y(), descriptionBox.y() + descriptionBox.height()) << "the title lies above";
        EXPECT_GE(descriptionBox.y(), 150) << "the buttons lie below";
        EXPECT_GE(description.fontSize(), 12);
        tour().next();
        advance(0.1);
    }
}

TEST_F(MRKOQuickTourTest, TheLastThreeStepsCircleTheOptionsPanelOpenAtTheirRows)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    while (tour().index() < 17) {
        tour().next();
        advance(0.1);
    }
    const struct
    {
        int row;
        QString title;
    } steps[] = {
        {MRKOOptionsController::kRemoteRow, QStringLiteral("Remote")},
        {MRKOOptionsController::kShortcutsRow, QStringLiteral("Shortcuts")},
        {MRKOOptionsController::kPreferencesRow, QStringLiteral("Settings")},
    };
    for (const auto &step : steps) {
        tour().next();
        advance(0.3); // the hole has moved
        MRKOOptionsController *options = toolBar()->optionsController();
        ASSERT_TRUE(options->isVisibleTo(toolBar())) << step.title.toStdString();
        EXPECT_EQ(options->selectedRow(), step.row);
        EXPECT_EQ(tour().quickTourView()->textLayer()->string(), step.title);
        const QRectF circle = tour().quickTourView()->circleLayer()->path().toSubpathPolygons().last().boundingRect();
        EXPECT_NEAR(circle.width(), 2 * 0.68 * 1.2 * options->height(), 1) << step.title.toStdString();
        EXPECT_NEAR(circle.center().x(), MRKOQuickTour::rectOfView(options).center().x(), 1);
    }
    tour().skip();
}

TEST_F(MRKOQuickTourTest, SecondStartOnlyLogs)
{
    MRKOQuickTour::startIfNeeded();
    tour().next();
    tour().start();
    EXPECT_TRUE(log().contains(QStringLiteral("Quick Tour is already shown. return;")));
    EXPECT_EQ(tour().index(), 2);
}

TEST_F(MRKOQuickTourTest, DrawingOnTheToolStepsAddsOneSnapshotEach)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    tour().next(); // step 1, the brush
    const quint64 before = snapshotCount();
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        stroke(*tour().drawMan(), QPointF(300, 300));
        drainMainQueue();
        tour().next();
        advance(0.3); // the demo canvas is in freeze mode again
        EXPECT_EQ(snapshotCount(), before + quint64(step));
    }
    tour().next(); // step 6, nothing drawn
    EXPECT_EQ(snapshotCount(), before + 4);
}

TEST_F(MRKOQuickTourTest, TheSamplesOfTheToolStepsAloneAddNoSnapshot)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    const quint64 before = snapshotCount();
    while (tour().index() < 6) {
        tour().next();
        advance(2); // the samples have grown and stay
        if (tour().index() >= 3 && tour().index() <= 5)
            ASSERT_TRUE(tour().drawMan()->finishing().layerContainerHasLayers()) << "the step drew its samples";
    }
    EXPECT_EQ(snapshotCount(), before);

    // A drawing of the user's beside the samples is kept, samples and all.
    tour().prev();
    tour().prev();
    advance(2);
    stroke(*tour().drawMan(), QPointF(300, 300));
    drainMainQueue();
    tour().next();
    EXPECT_EQ(snapshotCount(), before + 1);
}

TEST_F(MRKOQuickTourTest, AClickWithTheTextToolOnTheTourCanvasOpensItsEditor)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    while (tour().index() < 5) // step 4, the text tool
        tour().next();
    advance(0.3);
    MRKODrawMan *demo = tour().drawMan();
    ASSERT_EQ(demo->toolType(), 3u);

    platform::EventQueue::shared().postEvent(pointer(platform::EventType::LeftMouseUp, QPointF(300, 300)));
    demo->mouseDown(pointer(platform::EventType::LeftMouseDown, QPointF(300, 300)));
    drainMainQueue();

    ASSERT_TRUE(inkora::CanvasText::isTextEditing());
    EXPECT_EQ(inkora::CanvasText::commonTextView()->parentDrawView(), demo);
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
}

TEST_F(MRKOQuickTourTest, TheHandTheScissorsAndTheModifierKeysReachTheTourCanvas)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    tour().next(); // step 1, the brush
    advance(0.3);
    MRKODrawMan *demo = tour().drawMan();
    stroke(*demo, QPointF(300, 300));
    drainMainQueue();
    ASSERT_EQ(demo->undo().layers().size(), 1u);

    delegate().toggleHand();
    EXPECT_EQ(demo->auxAction(), quint64(MRKOAuxActionMove));
    delegate().toggleScissors();
    EXPECT_EQ(demo->auxAction(), quint64(MRKOAuxActionScissors));
    delegate().toggleScissors();
    EXPECT_EQ(demo->auxAction(), quint64(MRKOAuxActionNone));

    // Command over the stroke selects it on the tour canvas, as on an overlay.
    QCursor::setPos(demo->mapToGlobal(QPointF(330, demo->height() - 308)).toPoint());
    fakes().rawInput->postFlagsChanged(platform::kCommandFlag);
    drainMainQueue();
    EXPECT_EQ(demo->layerTrees().selectedLayer, demo->undo().layers().front());

    // Without keys the ball comes back on the tour canvas where the overlay draws.
    demo->hideBall();
    fakes().rawInput->postFlagsChanged(0);
    drainMainQueue();
    EXPECT_FALSE(demo->hasSelection());
    EXPECT_FALSE(demo->pointerBall().ballIsHidden());
}

TEST_F(MRKOQuickTourTest, SkipAndEscapeLeaveTheBrushAndNoUndoHistory)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Skip");
        MRKOQuickTour::startIfNeeded();
        drainMainQueue();
        for (int i = 0; i < 7; ++i)
            tour().next(); // step 7 waits 0.05 s for the colour popover
        toolBar()->changeToolForced(2, true);
        stroke(*canvas(0), QPointF(100, 100));
        ASSERT_TRUE(AppDelegate::undoManager().canUndo());
        if (escape)
            press(platform::kKeyEscape);
        else
            tour().quickTourView()->skipButton()->click();
        advance(0.5); // the step's wait finds no tour
        EXPECT_FALSE(tour().isTourShown());
        EXPECT_EQ(toolBar()->toolType(), 0u);
        EXPECT_EQ(toolBar()->brushButton()->state(), 1);
        EXPECT_FALSE(AppDelegate::undoManager().canUndo());
    }
}

// The close command's shortcut ends the tour as its Skip button does: the overlay stays, and the status icon does not
// flash over the tour.
TEST_F(MRKOQuickTourTest, TheCloseShortcutSkipsTheTourWithoutFlashingTheStatusIcon)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    ASSERT_TRUE(tour().isTourShown());
    const platform::Event closeKey = key(platform::kKeyEscape);

    delegate().performAction(QStringLiteral("closeWithEvent:"), &closeKey);
    drainMainQueue();

    EXPECT_FALSE(tour().isTourShown());
    EXPECT_TRUE(delegate().isActiveAndShown());
    EXPECT_FALSE(delegate().isStatusBarButtonHighlighted());
    advance(0.5); // the tour's own fading
}

TEST_F(MRKOQuickTourTest, StartKeepsTheBrowsersSelectionAndSkipBringsFreezeDrawingsBack)
{
    // A roll with a snapshot, selected in the shown browser: the clear before the tour must not bin it.
    log().expectWarning(QStringLiteral("This plugin does not support setting window masks")); // the rounded panel
    MRKOSnapshotManager &manager = MRKOSnapshotManager::sharedSnapshotManager();
    MRKOSnapshotManager::showPanel();
    advance(0.3);
    delegate().changeDissolveMode(1);
    stroke(*canvas(0), QPointF(100, 100));
    manager.addSnapshot(canvas(0)->snapshots().snapshot());
    drainMainQueue();
    MRKOSnapshotPanel::sharedSnapshotPanel().collectionView()->setSelectionIndexes({0});
    ASSERT_TRUE(manager.isShownAndHasSelection());
    const quint64 roll = snapshotCount();
    ASSERT_GE(roll, 1u);
    stroke(*canvas(0), QPointF(200, 200));
    ASSERT_TRUE(canvas(0)->finishing().layerContainerHasLayers());

    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    EXPECT_EQ(snapshotCount(), roll);
    EXPECT_FALSE(canvas(0)->finishing().layerContainerHasLayers());

    tour().skip();
    drainMainQueue();
    EXPECT_TRUE(canvas(0)->finishing().layerContainerHasLayers());
    EXPECT_EQ(snapshotCount(), roll);
}

TEST_F(MRKOQuickTourTest, HoleFollowsTheScaleOfTheHighlight)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    advance(0.3); // the hole has moved
    QWidget *toolView = toolBar();
    const QRectF r = MRKOQuickTour::rectOfView(toolView);
    const QRectF centre = MRKOQuickTour::pointWithRadiusOfView(toolView);
    EXPECT_EQ(centre.topLeft(), r.center());
    EXPECT_EQ(centre.width(), 1.2 * toolView->height());

    // Scale 0.5: a circle of 0.6 × the view's height; -1.18: the rectangle grown by 18 % on every side.
    const QRectF circle = tour().quickTourView()->circleLayer()->path().toSubpathPolygons().last().boundingRect();
    EXPECT_NEAR(circle.width(), 2 * 0.6 * toolView->height(), 1);
    tour().showForView(toolView, QStringLiteral("T"), QStringLiteral("D"), -1.18);
    advance(0.3);
    const QRectF ellipse = tour().quickTourView()->circleLayer()->path().toSubpathPolygons().last().boundingRect();
    EXPECT_NEAR(ellipse.width(), r.width() * 1.36, 1);
    EXPECT_NEAR(ellipse.height(), r.height() * 1.36, 1);

    // A missing view shrinks the hole to a point at the origin and still shows the texts.
    tour().showForView(nullptr, QStringLiteral("Nothing"), QStringLiteral("here"), 1.0);
    EXPECT_EQ(tour().quickTourView()->textLayer()->string(), QStringLiteral("Nothing"));
}

TEST_F(MRKOQuickTourTest, AHoleMoveRepaintsOnlyWhereTheHoleWasAndGoes)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    advance(0.6); // the fade-in and the first move are over
    MRKOQuickTourView *view = tour().quickTourView();
    const auto hole = [view] { return view->circleLayer()->path().toSubpathPolygons().last().boundingRect(); };
    const QRectF from = hole();
    const QRectF to(400, 300, 120, 80);
    QRectF asked;
    view->rootLayer()->setDisplayObserver([&asked](const QRectF &area) { asked |= area; });

    view->showCircleWithRect(to, true);
    advance(0.1);
    const QRectF midway = hole();
    EXPECT_TRUE(midway != from && midway != to) << "the hole moves over a quarter second";
    advance(0.2);
    EXPECT_NEAR(hole().left(), to.left(), 0.5);
    EXPECT_NEAR(hole().width(), to.width(), 0.5);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE((from | to).adjusted(-3, -3, 3, 3).contains(asked)) << "not the whole veil";
    EXPECT_TRUE(view->animatedArea().isEmpty());
}

TEST_F(MRKOQuickTourTest, TheFadingVeilLooksAsItsLayersComposeIt)
{
    MRKOQuickTour::startIfNeeded();
    drainMainQueue();
    MRKOQuickTourView *view = tour().quickTourView();
    ASSERT_NE(view, nullptr);
    // Paints the view as the screen gets it, and as its layers compose it, at a display's scale.
    const auto painted = [view](double scale = 1) {
        QImage image(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), {}); // neither background nor buttons
        return image;
    };
    const auto composed = [view](double scale = 1) {
        QImage image(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(0, view->height());
        painter.scale(1, -1);
        view->rootLayer()->renderPresentationInContext(painter);
        return image;
    };

    advance(0.1); // the hole is on its way to the tool bar, the title is set
    const QImage early = painted();
    EXPECT_LE(worstChannelDifference(early, composed()), 2);
    advance(0.2); // the hole is at the tool bar; the texts were drawn with a fainter alpha before
    const double fade = view->container()->presentationState().opacity;
    ASSERT_GT(fade, 0.2);
    ASSERT_LT(fade, 0.9);
    const QImage later = painted();
    EXPECT_LE(worstChannelDifference(later, composed()), 2);

    // It is the veil at the frame's alpha, with the title over it.
    EXPECT_NEAR(qAlpha(later.pixel(view->width() - 20, 20)), 0.6 * fade * 255, 2);
    const QRect title = platform::flipY(view->textLayer()->frame(), view->height()).toRect();
    int brightest = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            brightest = std::max(brightest, qRed(later.pixel(x, y)));
    EXPECT_GT(brightest, 100) << "the title is drawn, not only the black veil";
    // Painted at scale 2, the texts are composed at its pixels, not enlarged from those of the widget's own screen.
    // (Glyph edges come out a few levels apart along the two ways; an enlarged picture is off by far more.)
    EXPECT_LE(worstChannelDifference(painted(2), composed(2)), 16);

    // What changes during the fade shows in the next frame: new texts, a hole over the title.
    view->showText(QStringLiteral("Another title"), QStringLiteral("Another description"));
    EXPECT_LE(worstChannelDifference(painted(), composed()), 2);
    view->showCircleWithRect(view->textLayer()->frame(), false);
    EXPECT_LE(worstChannelDifference(painted(), composed()), 2);

    advance(0.3); // faded in: the layers are drawn as they are
    EXPECT_EQ(painted(), composed());
}
