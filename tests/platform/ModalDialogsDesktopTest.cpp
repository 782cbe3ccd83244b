#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/linux/QtAlerts.h"
#include "platform/linux/QtOpenPanel.h"
#include "platform/linux/QtSavePanel.h"
#include "platform/linux/XcbWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Modal dialogs under a window manager (openbox), over full-screen override-redirect windows as the overlay is: the
// window manager keeps the frames it draws under such windows unless our stack places the dialog.
namespace {

using platform::WindowStack;

void clickAt(QPoint global)
{
    QProcess xdotool;
    // No --sync: it would wait forever for a move to where the pointer already is.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(20000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().constData();
}

/// The button of a running dialog that a user would click to answer it.
QAbstractButton *answerButton(QWidget &dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(&dialog))
        return box->buttons().value(0);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
}

/// Once a modal dialog runs, clicks its answer button until it closes; gives up after a while and closes it itself,
/// so that a dialog the clicks cannot reach fails the test instead of hanging it.
class DialogClicker final
{
public:
    DialogClicker()
    {
        QTimer::singleShot(0, [this] { clickWhenShown(); });
    }

    bool gaveUp = false;

private:
    void clickWhenShown()
    {
        QPointer<QWidget> dialog;
        (void)QTest::qWaitFor(
            [&] {
                dialog = QApplication::activeModalWidget();
                return dialog && dialog->isVisible();
            },
            20000);
        if (dialog)
            (void)QTest::qWaitForWindowExposed(dialog.data());
        QDeadlineTimer deadline(15000);
        while (dialog && dialog->isVisible() && !deadline.hasExpired()) {
            QAbstractButton *button = answerButton(*dialog);
            if (!button)
                break;
            clickAt(button->mapToGlobal(button->rect().center()));
            (void)QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 1000);
        }
        if (dialog && dialog->isVisible()) {
            gaveUp = true;
            if (auto *modal = qobject_cast<QDialog *>(dialog.data()))
                modal->reject();
        }
    }
};

/// A full-screen window of ours that takes every click, as the overlay and its tool bar do.
std::unique_ptr<QWidget> coverAtLevel(int level)
{
    auto cover = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                        Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    cover->setGeometry(QGuiApplication::primaryScreen()->geometry());
    cover->show();
    WindowStack::shared().setLevel(*cover, level);
    WindowStack::shared().orderFront(*cover);
    return cover;
}

class ModalDialogsDesktopTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::services().windowSystem = platform::XcbWindowSystem::create();
        ASSERT_TRUE(platform::services().windowSystem);
    }
};

} // namespace

TEST_F(ModalDialogsDesktopTest, AModalDialogOpensAboveTheOverlayAndTakesItsClicks)
{
    struct Row
    {
        const char *name;
        std::vector<int> coverLevels; // bottom first
        std::function<bool()> runAndAnswer;
    };
    const Row rows[] = {
        {"an alert over the overlay and a window one level up",
         {29, 30},
         [] {
             return platform::QtAlerts().runModal({QStringLiteral("Not saved"), QString(), {QStringLiteral("OK")}}) ==
                    platform::Alerts::kFirstButton;
         }},
        {"an alert over the overlay at the highest level a user can choose",
         {2147483631},
         [] {
             return platform::QtAlerts().runModal({QStringLiteral("Not saved"), QString(), {QStringLiteral("OK")}}) ==
                    platform::Alerts::kFirstButton;
         }},
        // The active overlay waits at the modal-panel level with its tool bar one level up.
        {"a save panel",
         {WindowStack::kModalPanelLevel, WindowStack::kModalPanelLevel + 1},
         [] { return platform::QtSavePanel().runModal(QStringLiteral("Drawing"), {QStringLiteral("pdf")}).isEmpty(); }},
        {"an open panel",
         {WindowStack::kModalPanelLevel, WindowStack::kModalPanelLevel + 1},
         [] { return platform::QtOpenPanel().runModal({}).isEmpty(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<QWidget>> covers;
        for (const int level : row.coverLevels)
            covers.push_back(coverAtLevel(level));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(covers.back().get()));
        DialogClicker clicker;

        EXPECT_TRUE(row.runAndAnswer()) << "the dialog answers as its button says";
        EXPECT_FALSE(clicker.gaveUp) << "the clicks reach the dialog";
    }
}
