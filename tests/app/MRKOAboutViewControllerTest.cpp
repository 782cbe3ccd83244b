/*
 * Tests the about panel's controller: the version and project labels, how a stored rating of any
 * type is shown and saved, and what its message panel and feedback pane open and hide. The fixture
 * makes a recorder the desktop handler for file and mailto links, so opened URLs are collected
 * instead of launched. A delegate that starts shown counts each request to close the drawing
 * screens. Tests move time with advance and drainMainQueue to check the delayed hiding that
 * follows an opened link.
 */
#include "app/MRKOAboutViewController.h"

#include "app/AppDelegate.h"
#include "app/MRKORatingView.h"
#include "canvas/MRKOOverlay.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tools/MRKOMessageView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// Starts active and shown, so a later close shows up as a change in the count;
// closeAllDrawableScreens only counts and marks it hidden, and hides nothing real.
class ShownDelegate final : public AppDelegate
{
public:
    ShownDelegate() { setActiveAndShown(true); }
    void closeAllDrawableScreens() override
    {
        ++closed;
        setActiveAndShown(false);
    }
    int closed = 0;
};

// QDesktopServices calls the handler by its name, open, so it must be a slot; every URL a test
// opens is appended to urls in order.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class MRKOAboutViewControllerTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Routing both schemes here keeps a test from starting a browser or mail client; TearDown
        // unsets them, so no handler points at the recorder after the fixture is gone.
        for (const char *scheme : {"file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
    }
    void TearDown() override
    {
        for (const char *scheme : {"file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        InkoraFixture::TearDown();
    }
    ShownDelegate m_delegate;
    UrlRecorder m_recorder;
};

TEST_F(MRKOAboutViewControllerTest, ShowsTheVersionTheProjectAndTheStoredRating)
{
    EXPECT_EQ(MRKOUtils::ratingNameKey(), QStringLiteral("RateSavedKey_1.0.0"));
    {
        MRKOAboutViewController about;
        // The number the build was configured with: the commits of the clone, 1 without git history.
        EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("Version 1.0.0 (%1)").arg(INKORA_BUILD_NUMBER));
        EXPECT_TRUE(about.crLabel()->text().contains(QStringLiteral("Inkora")));
        EXPECT_EQ(about.rateView()->value(), 0.0);
        about.rateView()->setValue(3);
        EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("RateSavedKey_1.0.0")), 3);
    }
    MRKOAboutViewController again;
    EXPECT_EQ(again.rateView()->value(), 3.0);
}

TEST_F(MRKOAboutViewControllerTest, StoredRatingOfAnyTypeOrRangeShowsNoStarsOrItsValue)
{
    struct Row
    {
        QVariant stored;
        double shown;
    };
    // As the expectations show, out-of-range integers and a list show no stars, a string led by a
    // number shows that number, and 2.9 shows 2.
    const std::vector<Row> rows = {{7, 0}, {-2, 0}, {QStringLiteral("4 stars"), 4}, {QVariantList{1}, 0}, {2.9, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        MRKOUtils::userDefaults().setObject(row.stored, MRKOUtils::ratingNameKey());
        MRKOAboutViewController about;
        EXPECT_EQ(about.rateView()->value(), row.shown);
    }
}

TEST_F(MRKOAboutViewControllerTest, ContactThenAClickOnTheDarkOverlayOpensNothing)
{
    MRKOAboutViewController about;
    about.contactUs();
    EXPECT_EQ(about.reason(), MRKOAboutViewController::SendFeedback);
    EXPECT_EQ(about.messageLabel()->text(), QStringLiteral("Would you like to send feedback?"));
    ASSERT_NE(about.overlay(), nullptr);
    EXPECT_EQ(about.messageView()->y(), 0) << "along the top edge";
    // The click lands on the dark overlay away from the panel; the removal is queued, so
    // drainMainQueue must run before the overlay is gone and the panel sits at minus its height.
    QTest::mouseClick(about.overlay(), Qt::LeftButton, {}, QPoint(200, 300));
    drainMainQueue();
    EXPECT_EQ(about.overlay(), nullptr);
    EXPECT_EQ(about.messageView()->y(), -about.messageView()->height()) << "back above the top edge";
    // One second is past the 0.3 s hide delay seen in the other tests, so an empty URL list and a
    // zero count show that dismissing opens nothing and hides nothing.
    advance(1);
    EXPECT_TRUE(m_recorder.urls.isEmpty());
    EXPECT_EQ(m_delegate.closed, 0);
}

TEST_F(MRKOAboutViewControllerTest, RateThenConfirmOpensTheFeedbackPageAndHidesTheOverlayLater)
{
    MRKOAboutViewController about;
    about.rateTheApp();
    about.openMessage(); // asking again replaces the overlay and keeps the panel open
    drainMainQueue();
    EXPECT_EQ(about.findChildren<MRKOOverlay *>().size(), 1);
    about.messageView()->okButton()->click();
    ASSERT_EQ(m_recorder.urls.size(), 1);
    EXPECT_TRUE(m_recorder.urls.first().toLocalFile().endsWith(QStringLiteral("/pages/feedback.html")));
    // The hide falls exactly 0.3 s after the confirming click: nothing is closed at 0.29 s, and
    // there is one close at 0.30 s.
    advance(0.29);
    EXPECT_EQ(m_delegate.closed, 0);
    advance(0.01);
    EXPECT_EQ(m_delegate.closed, 1);
}

TEST_F(MRKOAboutViewControllerTest, FeedbackPaneLinksOpenThePagesAndTheMail)
{
    MRKOFeedbackViewController feedback;
    feedback.openMail();
    feedback.openInkoraWebPage();
    feedback.openWebPage();
    ASSERT_EQ(m_recorder.urls.size(), 3);
    EXPECT_EQ(m_recorder.urls[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(m_recorder.urls[1].toLocalFile().endsWith(QStringLiteral("/index.html")));
    EXPECT_TRUE(m_recorder.urls[2].toLocalFile().endsWith(QStringLiteral("/about.html")));
    // All three links were opened at the same moment, and 0.3 s later the delegate has been closed
    // once.
    advance(0.3);
    EXPECT_EQ(m_delegate.closed, 1);
}

#include "MRKOAboutViewControllerTest.moc"
