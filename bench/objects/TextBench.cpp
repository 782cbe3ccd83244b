// Text objects on a 1440 x 900 point display at scale 2: a keystroke in the editor until the text layer is
// rendered again, a timer's tick, and how long the font list holds the main thread while it is made.
#include "canvas/CanvasText.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOFontController.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/MRKOTimerLayer.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeServices.h"
#include "tools/MRKOColorType.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

platform::FakeServices s_fakes;

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Words and line breaks, as typed: a line of about 60 characters.
QString typedText(int length)
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
    QString text;
    while (text.size() < length) {
        text += words;
        text.back() = QLatin1Char('\n');
    }
    text.truncate(length);
    return text;
}

void key(QWidget *editor, Qt::Key code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
}

// The font controller made at first use (so this runs first): the families are listed on a worker; the main thread
// only makes the controller and later takes the finished menu. Figures: those two stretches and the whole wait, in ms.
void fontListOnTheMainThread(benchmark::State &state)
{
    for (auto _ : state) {
        // The program has shown text before: the system font is resolved, as at any start.
        state.PauseTiming();
        const auto resolving = std::chrono::steady_clock::now();
        (void)QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
        state.counters["system_font_ms"] = milliseconds(std::chrono::steady_clock::now() - resolving);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        MRKOFontController &controller = MRKOFontController::sharedFontController();
        const double making = milliseconds(std::chrono::steady_clock::now() - start);
        double longest = 0;
        while (!controller.isPopulated()) {
            const auto before = std::chrono::steady_clock::now();
            platform::drainMainQueue();
            longest = std::max(longest, milliseconds(std::chrono::steady_clock::now() - before));
            QThread::usleep(200);
        }
        state.counters["making_ms"] = making;
        state.counters["menu_handover_ms"] = longest;
        state.counters["until_populated_ms"] = milliseconds(std::chrono::steady_clock::now() - start);
        state.counters["families"] = double(controller.fontFamiliesMenu()->actions().size() - 2);
    }
}
BENCHMARK(fontListOnTheMainThread)->Iterations(1)->Unit(benchmark::kMillisecond);

// One keystroke at the end of a text of the given length, with a background: the model takes the editor's text
// and the layer is rendered again. Each iteration types a letter and deletes it: two keystrokes.
void keystrokeToLayer(benchmark::State &state)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    live.useTextBackground = true;
    live.fontSize = 48;
    QWidget view;
    view.resize(1440, 900);
    auto *canvas = new MRKODraw(QRectF(0, 0, 1440, 900), 2.0, &view);
    canvas->setColorType(MRKOColorTypeCustom);
    canvas->setToolType(MRKOToolTypeText);
    canvas->setDissolveMode(MRKODissolveModeFreeze);
    canvas->text().forceStartTextTyping();
    platform::drainMainQueue();
    MRKOTextView *editor = inkora::CanvasText::commonTextView();
    if (!editor) {
        state.SkipWithError("no editor");
        return;
    }
    editor->insertPlainText(typedText(int(state.range(0))));
    platform::drainMainQueue();
    const platform::LayerPtr layer = editor->currentTextLayer();
    for (auto _ : state) {
        key(editor, Qt::Key_A, QStringLiteral("a"));
        key(editor, Qt::Key_Backspace, QString());
    }
    platform::drainMainQueue();
    state.counters["per_keystroke"] =
        benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["layer_pixels"] =
        layer && layer->contents() ? double(layer->contents()->width()) * double(layer->contents()->height()) : 0;
    state.counters["text_units"] = double(OpaqueContent::textPill(*layer)->attributedString().length());
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
    platform::drainMainQueue();
}
BENCHMARK(keystrokeToLayer)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// A text drawn whole, as after a change of style or of its corner radius, or a gradient that follows its glyphs.
void wholeTextToLayer(benchmark::State &state)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(48);
    const auto pill = std::make_shared<MRKOTextPill>(inkora::AttributedString(typedText(int(state.range(0))), font, 0),
                                                     inkora::SrgbColor(1, 0, 0, 1), inkora::SrgbColor(1, 0, 0, 1), 1,
                                                     12, inkora::SrgbColor(0, 0, 0, 0.5));
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = platform::Layer::create(); // nothing to draw against
        layer->setContentsScale(2);
        layer->setFrame(QRectF(0, 0, 1440, 900));
        OpaqueContent::setTextPill(*layer, pill);
        state.ResumeTiming();
        OpaqueContent::updateTextLayer(*layer);
    }
}
BENCHMARK(wholeTextToLayer)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// One second of a running countdown: the shown time changes and the layer is rendered again.
void timerTick(benchmark::State &state)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(48);
    const platform::LayerPtr root = platform::Layer::create();
    auto text = platform::Layer::create();
    text->setContentsScale(2);
    text->setFrame(QRectF(100, 100, 160, 70));
    OpaqueContent::setTextPill(
        *text, std::make_shared<MRKOTextPill>(inkora::AttributedString(QStringLiteral("59:00"), font, 0),
                                              inkora::SrgbColor(1, 0, 0, 1), inkora::SrgbColor(1, 0, 0, 1), 1, 12,
                                              inkora::SrgbColor(0, 0, 0, 0.5)));
    auto timer = std::static_pointer_cast<MRKOTimerLayer>(OpaqueContent::timerLayer(*text));
    timer->setTimeInterval(MRKOTimerLayer::intervalOfTimerString(QStringLiteral("59:00")));
    root->addSublayer(timer);
    timer->start();
    for (auto _ : state) {
        state.PauseTiming();
        s_fakes.clock->advance(1.0); // without firing: the tick below is the one measured
        state.ResumeTiming();
        timer->animationTimerTick();
        platform::drainMainQueue(); // the tick renders the layer on the main queue
    }
    timer->stop();
}
BENCHMARK(timerTick)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The face menu the editor and the preferences rebuild on the main thread for every font shown.
void faceMenu(benchmark::State &state)
{
    MRKOFontController &controller = MRKOFontController::sharedFontController();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    for (auto _ : state)
        benchmark::DoNotOptimize(controller.fontFaceMenuWithFont(font, false).get());
}
BENCHMARK(faceMenu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // the settings store must not touch the user's own
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    platform::install(platform::makeFakeServices(s_fakes));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
