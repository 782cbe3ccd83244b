/*
 * Tests the first-time tips. Each key shows its popover only once, a new tip closes the open one,
 * and a tip goes when its view goes. A link in a tip either runs a delegate action or opens
 * through the desktop. The status icon tip waits 0.3 s and shares its anchor with the item's
 * notice and the Connect offer. Keys are kept in MRKOUtils::userDefaults, and tests remove a key
 * to let its tip show again. Closing runs through the main queue, so tests drain the queue before
 * checking that a tip is gone.
 */
#include "app/AppDelegate.h"
#include "app/MRKOStatusBarIconDescription.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/StatusItemAnchor.h"
#include "foundation/StatusItemCompany.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/Screens.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeStatusItem.h"
#include "tests/support/InkoraFixture.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>

namespace {

/// A shown overlay whose action table records the names it is asked to run.
class RecordingDelegate final : public AppDelegate
{
public:
    RecordingDelegate() { setActiveAndShown(true); }
    // Only quickTour: is claimed, so a link naming any other action finds no handler.
    [[nodiscard]] bool respondsToAction(const QString &action) const override
    {
        return action == QStringLiteral("quickTour:");
    }
    void performAction(const QString &action, const platform::Event *) override { performed << action; }
    // Counts the close and hides the overlay itself, without calling the base class.
    void closeAllDrawableScreens() override
    {
        ++closed;
        setActiveAndShown(false);
    }
    QStringList performed;
    int closed = 0;
};

class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Finds the QLabel named "title" in a popover's content. A null popover, or one without that
// label, gives an empty string that matches no key.
QString tipTitle(const platform::Popover *popover)
{
    const auto *title = popover ? popover->contentWidget()->findChild<QLabel *>(QStringLiteral("title")) : nullptr;
    return title ? title->text() : QString();
}

} // namespace

class MRKOUtilsToolTipsTest : public InkoraFixture
{
protected:
    // Uses the key as the title too, so tipTitle tells which key's tip is up. The answer of
    // whether the tip showed is dropped.
    void showTip(const QString &key, const std::optional<MRKOLink> &link)
    {
        (void)MRKOUtils::firstTimeToolTip(key, &m_anchor, platform::RectEdge::MaxY, key, QStringLiteral("Text"), link);
    }
    MRKOBlueLinkButton *linkButton() const
    {
        // The link button of the current tip, or null when no tip is up or the tip has no link.
        platform::Popover *tip = MRKOUtils::currentToolTipPopover();
        return tip ? tip->contentWidget()->findChild<MRKOBlueLinkButton *>() : nullptr;
    }

    // Built with the fixture, so every test has a shown overlay that records actions and counts
    // closes.
    RecordingDelegate m_delegate;
    QWidget m_anchor;
};

TEST_F(MRKOUtilsToolTipsTest, TipShowsOnceAndANewTipClosesTheOpenOne)
{
    m_anchor.resize(20, 20);
    // The first request for a key shows the tip and returns true, and from then on the key counts
    // as shown.
    ASSERT_TRUE(MRKOUtils::firstTimeToolTip(QStringLiteral("FirstKey"), &m_anchor, platform::RectEdge::MaxY,
                                            QStringLiteral("First"), QStringLiteral("Text"), std::nullopt));
    QPointer<platform::Popover> first = MRKOUtils::currentToolTipPopover();
    ASSERT_TRUE(first && first->isShown());
    EXPECT_TRUE(MRKOUtils::isShownForKey(QStringLiteral("FirstKey")));

    // Asked again: NO, and the open tip stays.
    EXPECT_FALSE(MRKOUtils::firstTimeToolTip(QStringLiteral("FirstKey"), &m_anchor, platform::RectEdge::MaxY,
                                             QStringLiteral("First"), QStringLiteral("Text"), std::nullopt));
    EXPECT_TRUE(first && first->isShown());

    showTip(QStringLiteral("SecondKey"), std::nullopt);
    // The old tip closes through the main queue, so the queue is drained before the check.
    drainMainQueue();
    EXPECT_TRUE(!first || !first->isShown());
    EXPECT_EQ(tipTitle(MRKOUtils::currentToolTipPopover()), QStringLiteral("SecondKey"));

    // "Got it" closes it; the current tip is then gone.
    MRKOUtils::currentToolTipPopover()->contentWidget()->findChild<QPushButton *>(QStringLiteral("gotIt"))->click();
    drainMainQueue();
    EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr);
}

// A tip beside a view goes with the view: a tool bar rebuilt for new displays leaves no tip standing alone.
TEST_F(MRKOUtilsToolTipsTest, ATipGoesWithItsView)
{
    auto toolBar = std::make_unique<QWidget>();
    toolBar->resize(60, 446);
    ASSERT_TRUE(MRKOUtils::firstTimeToolTip(QStringLiteral("FirstKey"), toolBar.get(), platform::RectEdge::MaxY,
                                            QStringLiteral("First"), QStringLiteral("Text"), std::nullopt));
    const QPointer<platform::Popover> tip = MRKOUtils::currentToolTipPopover();
    ASSERT_TRUE(tip && tip->isShown());

    // Destroying the anchor view closes the tip beside it, and once the queue runs there is no
    // current tip.
    toolBar.reset();
    drainMainQueue();
    EXPECT_FALSE(tip && tip->isShown());
    EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr);
}

TEST_F(MRKOUtilsToolTipsTest, ContentIsFourteenPointsTallerWithALink)
{
    platform::Popover popover;
    const auto plain =
        MRKOUtils::toolTipViewControllerWithTitle(QString(), QStringLiteral("One line"), std::nullopt, &popover);
    const auto linked = MRKOUtils::toolTipViewControllerWithTitle(
        QString(), QStringLiteral("One line"), MRKOLink(QStringLiteral("inkra://quickTour:"), "Tour"), &popover);
    const QLabel *text = plain->findChildren<QLabel *>().first();
    // The content is 32 wider and 86 taller than its text label. A link button adds 14 more
    // height, and a plain tip has no button.
    EXPECT_EQ(plain->width(), text->width() + 32);
    EXPECT_EQ(plain->height(), text->height() + 86);
    EXPECT_EQ(linked->height(), plain->height() + 14);
    EXPECT_EQ(plain->findChild<MRKOBlueLinkButton *>(), nullptr);
    ASSERT_NE(linked->findChild<MRKOBlueLinkButton *>(), nullptr);
    EXPECT_EQ(linked->findChild<MRKOBlueLinkButton *>()->text(), QStringLiteral("Tour"));
}

TEST_F(MRKOUtilsToolTipsTest, ActionLinksRunThroughTheDelegateAndCloseTheTip)
{
    struct Row
    {
        const char *url;
        QStringList performed;
    };
    // An action the delegate claims is performed, and one it does not claim runs nothing. Both
    // close the tip.
    const std::vector<Row> rows = {{"inkra://quickTour:", {"quickTour:"}}, {"inkra://noSuchThing:", {}}};
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        m_delegate.performed.clear();
        // Each row needs its own key, since a key already shown gives no tip.
        showTip(QStringLiteral("LinkKey%1").arg(n++), MRKOLink(QString::fromLatin1(row.url), "Go"));
        ASSERT_NE(linkButton(), nullptr);
        linkButton()->click();
        drainMainQueue();
        EXPECT_EQ(m_delegate.performed, row.performed);
        EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr);
    }
}

TEST_F(MRKOUtilsToolTipsTest, OutsideLinkOpensThroughTheDesktopAndHidesTheOverlayLater)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    showTip(QStringLiteral("OutsideKey"), MRKOLink(QStringLiteral("https://example.org/x"), "Read"));
    ASSERT_NE(linkButton(), nullptr);
    linkButton()->click();
    // Unset before any assertion, so a failed check cannot leave the handler pointing at a
    // recorder that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_TRUE(m_delegate.performed.isEmpty());
    // An outside link runs no action. The overlay closes 0.3 s after the click, not at 0.29 s.
    advance(0.29);
    EXPECT_EQ(m_delegate.closed, 0);
    advance(0.01);
    EXPECT_EQ(m_delegate.closed, 1);
}

TEST_F(MRKOUtilsToolTipsTest, NewUserSeesTheFullSnapshotsTipAndNeverTheUpdateNote)
{
    // A new user gets the full tip once. After it has closed, the same call shows nothing.
    MRKOUtils::snapshotsToolTipWithView(&m_anchor);
    EXPECT_EQ(tipTitle(MRKOUtils::currentToolTipPopover()), QStringLiteral("Snapshots & DazadUdizs"));
    MRKOUtils::currentToolTipPopover()->close();
    drainMainQueue();
    MRKOUtils::snapshotsToolTipWithView(&m_anchor);
    EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr);

    // Someone who knew the panel before the update sees the note once.
    MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("UpdatedSnapshotsFirstTime"));
    MRKOUtils::snapshotsToolTipWithView(&m_anchor);
    EXPECT_EQ(tipTitle(MRKOUtils::currentToolTipPopover()), QStringLiteral("Snapshots has been updated"));
}

TEST_F(MRKOUtilsToolTipsTest, StatusIconTipComesAfterThreeTenthsOfASecondAtTheTrayIcon)
{
    fakes().statusItem->setGeometry(QRectF(300, 500, 22, 22));
    MRKOUtils::statusBarIndicationToolTip();
    MRKOUtils::statusBarIndicationToolTip(); // a second showing in the meantime adds nothing
    // The tip waits 0.3 s and then stands on the icon's MinY edge, with the icon description as
    // its content.
    advance(0.29);
    EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr);
    advance(0.01);
    platform::Popover *tip = MRKOUtils::currentToolTipPopover();
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(qobject_cast<MRKOStatusBarIconDescription *>(tip->contentWidget()), nullptr);
    EXPECT_EQ(tip->shownEdge(), platform::RectEdge::MinY);
    // Right under the icon, and across it: it tells of the icon.
    const QRect icon = platform::qtFromFrame(QRectF(300, 500, 22, 22));
    const QRect shown = tip->window()->geometry();
    // In Qt coordinates, the tip's top row is the row right after the icon's last row.
    EXPECT_EQ(shown.top(), icon.bottom() + 1);
    EXPECT_TRUE(shown.left() <= icon.left() && shown.right() >= icon.right()) << shown.left() << " " << shown.right();
    EXPECT_EQ(MRKOStatusBarIconDescription::imageNames().size(), 6);
    EXPECT_TRUE(MRKOUtils::isShownForKey(QStringLiteral("StatusBarIndicationFirstTime")));

    // Its six pictures, as their labels paint them on the tip's dark face, stand out as WCAG asks of text.
    const QColor face = tip->contentWidget()->palette().color(QPalette::Window);
    ASSERT_LT(OnOffColor::contrastRatio(face, Qt::black), 2.0) << "the tip is dark";
    int pictures = 0;
    for (const QLabel *label : tip->contentWidget()->findChildren<QLabel *>()) {
        if (label->pixmap().isNull())
            continue;
        ++pictures;
        // Each picture is painted over a fill of the face colour, so transparent pixels count as
        // face. The best pixel contrast against the face must then reach 4.5.
        QImage painted(label->pixmap().size(), QImage::Format_RGB32);
        painted.fill(face);
        QPainter(&painted).drawImage(0, 0, label->pixmap().toImage());
        // Starts at 1, the lowest possible ratio: that of a colour against itself.
        double best = 1;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x)
                best = std::max(best, OnOffColor::contrastRatio(QColor(painted.pixel(x, y)), face));
        }
        EXPECT_GE(best, 4.5) << pictures;
    }
    EXPECT_EQ(pictures, 6);
}

// The tip and the item's notice both stand at the tray icon: one waits for the other, so neither covers the other.
TEST_F(MRKOUtilsToolTipsTest, StatusIconTipAndTheItemsNoticeTakeTurns)
{
    platform::FakeStatusItem &item = *fakes().statusItem;
    // The notice lasts kMessageSeconds. The loop runs once for a notice that times out and once
    // for a notice clicked away.
    const double wait = platform::StatusItem::kMessageSeconds;
    for (const bool clickedAway : {false, true}) {
        SCOPED_TRACE(clickedAway ? "the notice clicked away" : "the notice's time runs out");
        MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("StatusBarIndicationFirstTime"));
        item.showMessage(QStringLiteral("Inkora"), QStringLiteral("Super+D is taken"));
        MRKOUtils::statusBarIndicationToolTip();
        advance(0.3);
        EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr) << "the notice is up";
        advance(2);
        if (clickedAway) {
            item.dismissMessage();
            drainMainQueue();
        } else {
            EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr);
            advance(wait);
        }
        // Either way, the waiting tip shows once the notice has gone.
        ASSERT_FALSE(item.isShowingMessage());
        platform::Popover *tip = MRKOUtils::currentToolTipPopover();
        ASSERT_NE(tip, nullptr) << "the tip follows the notice";
        tip->close();
        drainMainQueue();
    }

    // A notice while the tip stands waits until the tip has gone.
    MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("StatusBarIndicationFirstTime"));
    MRKOUtils::statusBarIndicationToolTip();
    advance(0.3);
    platform::Popover *tip = MRKOUtils::currentToolTipPopover();
    ASSERT_NE(tip, nullptr);
    // The number of notices shown so far, to tell whether the new one waited.
    const qsizetype shown = item.messages().size();
    item.showMessage(QStringLiteral("Inkora"), QStringLiteral("Ctrl+Z is taken"));
    advance(wait);
    // The notice is held back for its whole time while the tip stands. It is shown only after the
    // tip closes, with title and text joined.
    EXPECT_EQ(item.messages().size(), shown);
    tip->close();
    drainMainQueue();
    ASSERT_EQ(item.messages().size(), shown + 1);
    EXPECT_EQ(item.messages().last(), QStringLiteral("Inkora: Ctrl+Z is taken"));
}

// The tip, the Connect offer and the item's notice share the item's anchor: whichever comes while another stands goes
// beside it, by a tray icon along the top and by a side panel's foot alike.
TEST_F(MRKOUtilsToolTipsTest, StatusIconTipTheOfferAndTheNoticeStandApart)
{
    platform::FakeStatusItem &item = *fakes().statusItem;
    const QRectF screen = platform::frameFromQt(QGuiApplication::primaryScreen()->geometry());
    // The screen is in frame coordinates, where its top edge is y plus height.
    const double top = screen.y() + screen.height();
    struct Place
    {
        const char *name;
        QRectF icon;                              // empty where the tray keeps it to itself
        std::optional<platform::TrayPanel> panel; // then
    };
    // Two places for the item: an icon rect along the top, or an empty icon with a 26-wide tray
    // panel down the screen's right side.
    const Place places[] = {
        {"a tray icon along the top", QRectF(screen.right() - 40, top - 24, 24, 24), std::nullopt},
        {"a side panel's foot", QRectF(),
         platform::TrayPanel{QRectF(screen.right() - 26, screen.y(), 26, screen.height()), platform::TrayPanel::Right}},
    };
    // The offer: a popover of its size by the item, as the remote link shows it.
    const auto showOffer = [](platform::Popover &offer) {
        inkora::StatusItemCompany::join(offer);
        offer.showRelativeToScreenRect(
            inkora::StatusItemCompany::anchorClearOf(inkora::statusItemAnchor(offer.contentSize()),
                                                     platform::RectEdge::MaxY, &offer),
            platform::RectEdge::MaxY);
    };
    const auto at = [](const QRectF &frame) {
        return testing::Message() << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        item.setGeometry(place.icon);
        item.setTrayPanel(place.panel);
        for (const bool tipFirst : {true, false}) {
            SCOPED_TRACE(tipFirst ? "the tip first" : "the offer first");
            platform::Popover offer;
            auto *content = new QWidget; // the popover's
            content->resize(260, 44);
            offer.setContentWidget(content);
            // The key is removed each round so the status tip can show again.
            MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("StatusBarIndicationFirstTime"));
            if (!tipFirst)
                showOffer(offer);
            MRKOUtils::statusBarIndicationToolTip();
            advance(0.3);
            platform::Popover *tip = MRKOUtils::currentToolTipPopover();
            ASSERT_NE(tip, nullptr);
            if (tipFirst)
                showOffer(offer);
            ASSERT_TRUE(offer.isShown() && tip->isShown());
            // Whichever came first, the two must not overlap, and both must lie on the screen.
            EXPECT_FALSE(offer.frame().intersects(tip->frame()))
                << "the offer at " << at(offer.frame()) << ", the tip at " << at(tip->frame());
            EXPECT_TRUE(screen.contains(offer.frame()) && screen.contains(tip->frame()));
            // The item's notice, up as the offer comes, where the tip stood.
            const QRectF notice = tip->frame();
            tip->close();
            drainMainQueue();
            // The fake item now reports a notice where the tip stood, and the reshown offer must
            // keep clear of it.
            item.setNoticeFrame(notice);
            offer.close();
            showOffer(offer);
            EXPECT_FALSE(offer.frame().intersects(notice)) << "the offer at " << at(offer.frame());
            // Cleared so the next round starts with no notice.
            item.setNoticeFrame(QRectF());
        }
    }
}

TEST_F(MRKOUtilsToolTipsTest, ClosingTheTipsClosesTheOpenOneAndDropsTheStatusTipStillWaiting)
{
    m_anchor.resize(20, 20);
    showTip(QStringLiteral("OpenKey"), std::nullopt);
    QPointer<platform::Popover> open = MRKOUtils::currentToolTipPopover();
    ASSERT_TRUE(open && open->isShown());
    MRKOUtils::statusBarIndicationToolTip();

    // One call does both jobs: it closes the open tip through the queue and drops the status tip
    // still in its 0.3 s wait.
    MRKOUtils::closeToolTips();
    drainMainQueue();
    EXPECT_TRUE(!open || !open->isShown());
    advance(0.3);
    EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr) << "the status tip waiting then never shows";
    EXPECT_FALSE(MRKOUtils::isShownForKey(QStringLiteral("StatusBarIndicationFirstTime"))) << "it shows next time";

    // Asked again, the status tip shows as it would on a first run.
    MRKOUtils::statusBarIndicationToolTip();
    advance(0.3);
    EXPECT_NE(MRKOUtils::currentToolTipPopover(), nullptr);
}

TEST_F(MRKOUtilsToolTipsTest, TipKeysOfAnyTypeReadByTheStoresRules)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Stored values of other types: "garbage" reads as not shown, "YES" as shown, and a list as
    // not shown.
    defaults.setObject(QStringLiteral("garbage"), QStringLiteral("FlashLightFirstTime"));
    defaults.setObject(QStringLiteral("YES"), QStringLiteral("HandToolFirstTime"));
    defaults.setObject(QVariantList{1, 2}, QStringLiteral("ScissorsToolFirstTime"));
    MRKOUtils::flashLightToolTipWithView(&m_anchor);
    EXPECT_EQ(tipTitle(MRKOUtils::currentToolTipPopover()), QStringLiteral("Flashlight"));
    MRKOUtils::handToolTipWithView(&m_anchor);
    // The hand tip counts as shown, so the flashlight tip stays current.
    EXPECT_EQ(tipTitle(MRKOUtils::currentToolTipPopover()), QStringLiteral("Flashlight"));
    MRKOUtils::scissorsToolTipWithView(&m_anchor);
    EXPECT_EQ(tipTitle(MRKOUtils::currentToolTipPopover()), QStringLiteral("Scissors Tool - Remove or Erase"));
}

#include "MRKOUtilsToolTipsTest.moc"
