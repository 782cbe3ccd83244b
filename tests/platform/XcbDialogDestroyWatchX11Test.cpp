#include "platform/Alerts.h"
#include "platform/linux/QtAlerts.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

class XcbDialogDestroyWatchX11Test : public InkoraFixture
{
protected:
    /// Runs `show`, which shows an alert and waits for its answer, while another program destroys the alert's window
    /// once it is on screen, as `xdotool windowclose` does. A dialog that outlives its window is closed after all, so
    /// that a failing test ends.
    void whileAnotherProgramDestroysTheAlert(const std::function<void()> &show)
    {
        XcbWindowProbe probe;
        bool destroyed = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->internalWinId())
                return;
            if (destroyed) {
                // Still up with its window gone: nothing ends it but this.
                if (!probe.window(std::uint32_t(box->internalWinId())).has_value()) {
                    ADD_FAILURE() << "the alert stays up without its window";
                    poll.stop();
                    box->done(0);
                }
                return;
            }
            if (!probe.window(std::uint32_t(box->internalWinId())).value_or(XcbWindowProbe::Window()).mapped)
                return;
            destroyed = xdotool({QStringLiteral("windowclose"), QString::number(box->internalWinId())});
            EXPECT_TRUE(destroyed);
            poll.setInterval(30000); // time for the dismissal to come, on a busy machine too
        });
        poll.start();
        show();
        poll.stop();
        EXPECT_TRUE(destroyed);
    }

    platform::QtAlerts alerts;
};

// A question whose window another program destroys is answered as Escape answers it, with the button that declines:
// "Quit anyway?" must not quit. Qt's requests on the gone window fail without a word in the log.
TEST_F(XcbDialogDestroyWatchX11Test, AQuestionWhoseWindowIsDestroyedIsAnsweredWithItsDecliningButton)
{
    log().expectWarning(QStringLiteral("was destroyed by another program; answered \"Cancel\""));
    int answer = -1;
    whileAnotherProgramDestroysTheAlert([&] {
        answer = alerts.runModal({QStringLiteral("Could not save changes while quitting. Quit anyway?"),
                                  QStringLiteral("Quitting now will lose any changes"),
                                  {QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}});
    });
    EXPECT_EQ(answer, platform::Alerts::kFirstButton + 1);
    EXPECT_EQ(log().count(QStringLiteral("was destroyed by another program")), 1);
}

TEST_F(XcbDialogDestroyWatchX11Test, AnErrorOrANoticeWhoseWindowIsDestroyedEnds)
{
    log().expectWarning(QStringLiteral("was destroyed by another program"));
    whileAnotherProgramDestroysTheAlert([&] {
        EXPECT_FALSE(alerts.presentError(
            {QStringLiteral("Snapshots"), 0, QStringLiteral("The roll is damaged"), QString(), QString()}));
    });
    int answer = -1;
    whileAnotherProgramDestroysTheAlert([&] {
        answer = alerts.runModal({QStringLiteral("A snapshot could not be saved."), QString(), {QStringLiteral("OK")}});
    });
    EXPECT_EQ(answer, platform::Alerts::kFirstButton);
    EXPECT_EQ(log().count(QStringLiteral("was destroyed by another program")), 2);
}

} // namespace
