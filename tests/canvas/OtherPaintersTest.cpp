#include "canvas/OtherPainters.h"

#include "canvas/OverlayShape.h"
#include "tests/support/InkoraFixture.h"

#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

using inkora::OtherPainters;

namespace {

class OtherPaintersTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        canvas = new QWidget(window.get()); // child of the window
        canvas->setGeometry(10, 20, 300, 200);
        others = std::make_unique<OtherPainters>(*canvas);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        others.reset();
        window.reset();
        InkoraFixture::TearDown();
    }

    /// A visible widget with the geometry (its parent's pixels).
    static QWidget *shown(QWidget *parent, const QRect &geometry, bool paintsNothing = false)
    {
        auto *widget = new QWidget(parent); // child of the parent
        if (paintsNothing)
            widget->setProperty(OtherPainters::kPaintsNothing, true);
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }

    std::unique_ptr<QWidget> window;
    QWidget *canvas = nullptr; // child of the window
    std::unique_ptr<OtherPainters> others;
};

// What was learnt before a frame is never taken for what the window holds now: whatever changes between two
// frames of a stroke, the next frame sees it.
TEST_F(OtherPaintersTest, AChangeOfTheWindowsWidgetsBetweenTwoQuestionsIsSeenByTheSecond)
{
    const QRect area(50, 50, 40, 40); // canvas pixels; (60, 70) to (100, 110) in the window
    const QRect over(80, 80, 50, 50); // window pixels, meeting the area
    const QRect away(300, 240, 50, 50);
    QWidget *sibling = nullptr;
    QWidget *probe = nullptr;
    const struct
    {
        const char *what;
        std::function<void()> before; // the window as the first question finds it
        std::function<void()> change; // between the two questions
        bool paintsBefore;
        bool paintsAfter;
    } cases[] = {
        {"nothing else there", [] {}, [] {}, false, false},
        {"a sibling made over the area", [] {}, [&] { shown(window.get(), over); }, false, true},
        {"a hidden sibling over the area shown",
         [&] {
             sibling = shown(window.get(), over);
             sibling->hide();
         },
         [&] { sibling->show(); }, false, true},
        {"a sibling over the area hidden", [&] { sibling = shown(window.get(), over); }, [&] { sibling->hide(); }, true,
         false},
        {"a sibling over the area deleted", [&] { sibling = shown(window.get(), over); }, [&] { delete sibling; }, true,
         false},
        {"a sibling moved over the area", [&] { sibling = shown(window.get(), away); },
         [&] { sibling->move(over.topLeft()); }, false, true},
        {"a sibling over the area moved away", [&] { sibling = shown(window.get(), over); },
         [&] { sibling->move(away.topLeft()); }, true, false},
        {"a sibling grown over the area", [&] { sibling = shown(window.get(), QRect(20, 30, 10, 10)); },
         [&] { sibling->resize(100, 100); }, false, true},
        {"the canvas moved under a sibling", [&] { sibling = shown(window.get(), QRect(200, 200, 20, 20)); },
         [&] { canvas->move(150, 130); }, false, true},
        {"a child made on the canvas over the area", [] {}, [&] { shown(canvas, QRect(70, 70, 10, 10)); }, false, true},
        {"a probe over the window", [] {}, [&] { shown(window.get(), window->rect(), true); }, false, false},
        {"a child made on a probe, over the area", [&] { probe = shown(window.get(), window->rect(), true); },
         [&] { shown(probe, over); }, false, true},
        {"a child of a probe moved away with the probe",
         [&] {
             probe = shown(window.get(), QRect(0, 0, 200, 200), true);
             shown(probe, over);
         },
         [&] { probe->move(250, 150); }, true, false},
        {"a probe that starts painting", [&] { probe = shown(window.get(), window->rect(), true); },
         [&] { probe->setProperty(OtherPainters::kPaintsNothing, QVariant()); }, false, true},
        {"a sibling that stops painting", [&] { sibling = shown(window.get(), over); },
         [&] { sibling->setProperty(OtherPainters::kPaintsNothing, true); }, true, false},
        {"a widget of another window moved into this one over the area",
         [&] {
             sibling = new QWidget; // owned by the window once moved
             sibling->setGeometry(over);
         },
         [&] {
             sibling->setParent(window.get());
             sibling->show();
         },
         false, true},
        {"a tree made apart and moved onto a probe", [&] { probe = shown(window.get(), window->rect(), true); },
         [&] {
             auto *holder = new QWidget;        // owned by the probe once moved
             auto *inner = new QWidget(holder); // child of the holder
             inner->setGeometry(over);
             holder->setGeometry(window->rect());
             holder->setProperty(OtherPainters::kPaintsNothing, true);
             holder->setParent(probe);
             holder->show();
         },
         false, true},
    };
    for (const auto &c : cases) {
        // A fresh window each time: what one case adds stays out of the next.
        qDeleteAll(canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != canvas)
                delete child;
        }
        canvas->setGeometry(10, 20, 300, 200);
        c.before();
        EXPECT_EQ(others->paintIn(area), c.paintsBefore) << c.what << ": before";
        c.change();
        EXPECT_EQ(others->paintIn(area), c.paintsAfter) << c.what;
    }
}

// The shape keeper lives on the window; one made after the first question is found at the next.
TEST_F(OtherPaintersTest, TheWindowsShapeKeeperIsFoundWheneverItIsMade)
{
    EXPECT_EQ(others->shape(), nullptr);
    auto *shape = new inkora::OverlayShape(*window); // child of the window
    EXPECT_EQ(others->shape(), shape);
    delete shape;
    EXPECT_EQ(others->shape(), nullptr);
}

} // namespace
