#include "tests/support/OverlayProbe.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QTest>

#include <functional>

// The real program in freeze mode, typed into with xdotool: a text in two scripts with an emoji, two badges, the
// clear that keeps badges, and the two undo steps that bring everything back.

namespace {

/// Binds keysyms to keycodes that the keyboard leaves free, so that xdotool types them without changing the
/// keyboard mapping for each character: a program that reads the mapping late would miss such a character.
class SpareKeys
{
public:
    explicit SpareKeys(const QStringList &keysyms)
    {
        QProcess list;
        list.start(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
        if (!list.waitForFinished(10000))
            return;
        QStringList free;
        for (const QByteArray &line : list.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() == 3 && words.at(0) == "keycode" && words.at(2) == "=")
                free << QString::fromLatin1(words.at(1));
        }
        for (qsizetype i = 0; i < keysyms.size() && i < free.size(); ++i) {
            if (QProcess::execute(
                    QStringLiteral("xmodmap"),
                    {QStringLiteral("-e"), QStringLiteral("keycode %1 = %2").arg(free.at(i), keysyms.at(i))}) == 0)
                m_bound << free.at(i);
        }
    }
    ~SpareKeys()
    {
        for (const QString &keycode : m_bound)
            QProcess::execute(QStringLiteral("xmodmap"),
                              {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(keycode)});
    }
    [[nodiscard]] qsizetype bound() const { return m_bound.size(); }

private:
    QStringList m_bound;
};

bool isRed(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
}

/// The yellow face of the colour emoji; no text colour here makes it.
bool isEmojiYellow(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) > 140 && qBlue(p) < 100;
}

/// The badge's dark background over the grey desktop.
bool isBadgeDark(QRgb p)
{
    return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90;
}

int count(const QImage &image, const QRect &box, const std::function<bool(QRgb)> &kind)
{
    int found = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            found += image.valid(x, y) && kind(image.pixel(x, y));
    return found;
}

} // namespace

class TextX11Test : public ProgramFixture
{
protected:
    void TearDown() override
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("alt"), QStringLiteral("super")});
        ProgramFixture::TearDown();
    }

    void settle() { waitUntilIdle(m_inkora.processId()); }
    void keys(const char *combination)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(combination)}));
        settle();
    }
    void moveTo(QPoint p)
    {
        ASSERT_TRUE(xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())}));
        settle();
    }
    /// A window of another program, away from where the tests write, that can take the keyboard.
    void startAnotherProgram(QProcess &other, QList<quint64> &windows)
    {
        other.start(QStringLiteral("xmessage"),
                    {QStringLiteral("-name"), QStringLiteral("anotherprogram"), QStringLiteral("-geometry"),
                     QStringLiteral("300x100+900+600"), QStringLiteral("another program")});
        ASSERT_TRUE(other.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                windows = searchVisibleWindows({QStringLiteral("--classname"), QStringLiteral("^anotherprogram$")});
                return !windows.isEmpty();
            },
            20000));
    }
    /// The first screenshot for which `holds` is true, or the last one once 20 seconds passed.
    QImage screenWhere(const std::function<bool(const QImage &)> &holds)
    {
        QDeadlineTimer deadline(20000);
        QImage shot = screenshot();
        while (!holds(shot) && !deadline.hasExpired()) {
            QTest::qWait(200);
            shot = screenshot();
        }
        return shot;
    }
};

TEST_F(TextX11Test, TypedTextAndBadgesSurviveTheClearThatKeepsBadgesAndTwoUndosBringAllBack)
{
    writeSettings(QStringLiteral("'DissolveModeKey': 1, 'MouseFPSLimit': 0"));
    ASSERT_TRUE(startAndShowOverlay());
    settle();

    // Alt+T opens the editor at the pointer; the text sits above and to the right of it.
    const SpareKeys cyrillicAndEmoji({QStringLiteral("Cyrillic_PE"), QStringLiteral("Cyrillic_er"),
                                      QStringLiteral("Cyrillic_i"), QStringLiteral("Cyrillic_ve"),
                                      QStringLiteral("Cyrillic_ie"), QStringLiteral("Cyrillic_te"),
                                      QStringLiteral("U1F600")});
    ASSERT_EQ(cyrillicAndEmoji.bound(), 7);
    settle();
    moveTo({300, 300});
    keys("alt+t");
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Привет 😀")}));
    settle();
    keys("Return");
    moveTo({60, 840}); // the colour ball goes where nothing is looked at
    const QRect text(320, 200, 420, 96);
    const auto textShown = [&](const QImage &shot) {
        return count(shot, text, isRed) > 300 && count(shot, text, isEmojiYellow) > 100;
    };
    QImage shot = screenWhere(textShown);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(count(shot, text, isRed), 300) << "the Cyrillic glyphs in the text colour";
    EXPECT_GT(count(shot, text, isEmojiYellow), 100) << "the emoji in colour";

    // Super+= at two places: the badges 1 and 2, each on its dark background.
    moveTo({400, 500});
    keys("super+equal");
    moveTo({700, 500});
    keys("super+equal");
    moveTo({60, 840});
    const QRect first(340, 430, 140, 140);
    const QRect second(640, 430, 140, 140);
    const auto badgesShown = [&](const QImage &image) {
        return count(image, first, isBadgeDark) > 1500 && count(image, second, isBadgeDark) > 1500;
    };
    shot = screenWhere([&](const QImage &image) { return badgesShown(image) && textShown(image); });
    ASSERT_TRUE(badgesShown(shot)) << "two badges";
    EXPECT_GT(count(shot, first, isRed), 50) << "a numeral on the first";
    EXPECT_NE(shot.copy(first), shot.copy(second)) << "two different numerals";
    const QImage withAll = shot;

    // Alt+Backspace clears all but the badges.
    keys("alt+BackSpace");
    const auto textGone = [&](const QImage &image) {
        return count(image, text, isRed) == 0 && count(image, text, isEmojiYellow) == 0;
    };
    shot = screenWhere([&](const QImage &image) { return textGone(image) && badgesShown(image); });
    EXPECT_TRUE(textGone(shot)) << "the text is cleared";
    EXPECT_TRUE(badgesShown(shot)) << "the badges stay";

    // The clear is two steps: the first undo takes the badges it put back, the second restores everything.
    keys("ctrl+z");
    const QRect everything = text.united(first).united(second);
    shot = screenWhere([&](const QImage &image) { return count(image, everything, isBadgeDark) == 0; });
    EXPECT_EQ(count(shot, everything, isBadgeDark), 0) << "nothing left after the first undo";
    EXPECT_TRUE(textGone(shot));
    keys("ctrl+z");
    shot = screenWhere([&](const QImage &image) { return textShown(image) && badgesShown(image); });
    EXPECT_TRUE(textShown(shot)) << "the text is back";
    EXPECT_TRUE(badgesShown(shot)) << "the badges are back";
    // The badges come back without their spring, which ends a hair short of full size: compare the ink.
    EXPECT_NEAR(count(shot, text, isRed), count(withAll, text, isRed), count(withAll, text, isRed) / 20)
        << "the text as it was";
}

// The editor of an empty text loses the keyboard to another program: the edit ends, so the empty text goes.
TEST_F(TextX11Test, AnotherProgramTakingTheKeyboardEndsTheEdit)
{
    QProcess other;
    const auto stopOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished(5000);
    });
    QList<quint64> otherWindows;
    ASSERT_NO_FATAL_FAILURE(startAnotherProgram(other, otherWindows));
    writeSettings(QStringLiteral("'DissolveModeKey': 1"));
    ASSERT_TRUE(startAndShowOverlay());
    settle();

    // Alt+T: an empty text at the pointer, shown by the dashed outline of its placeholder in the text colour.
    moveTo({300, 300});
    keys("alt+t");
    const QRect text(310, 200, 290, 80); // above and to the right of the colour ball at the pointer
    QImage shot = screenWhere([&](const QImage &image) { return count(image, text, isRed) > 100; });
    ASSERT_GT(count(shot, text, isRed), 100) << "the placeholder shows";

    const QString otherWindow = QString::number(otherWindows.first());
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow}));
    settle();
    shot = screenWhere([&](const QImage &image) { return count(image, text, isRed) == 0; });
    EXPECT_EQ(count(shot, text, isRed), 0) << "the edit ended and took its empty text away";
    // The tool bar then takes back a keyboard taken unasked while the overlay shows (WindowManagerKeyboardTest).
}

namespace {

/// An input method daemon on the test's private bus with the Russian transliteration engine chosen; its address for
/// the programs that type through it.
class InputMethod
{
public:
    explicit InputMethod(const QString &bus)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(QStringLiteral("ibus-daemon"), {QStringLiteral("--panel=disable")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // The daemon writes its address for the display; the engine can be chosen once it answers.
        const QDir folder(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/ibus/bus"));
        (void)waitFor(
            [&] {
                for (const QString &name : folder.entryList(QDir::Files)) {
                    QFile file(folder.filePath(name));
                    if (!file.open(QIODevice::ReadOnly))
                        continue;
                    for (const QByteArray &line : file.readAll().split('\n'))
                        if (line.startsWith("IBUS_ADDRESS="))
                            m_address = QString::fromLocal8Bit(line.mid(13));
                }
                return !m_address.isEmpty();
            },
            30000);
        env.insert(QStringLiteral("IBUS_ADDRESS"), m_address);
        const auto ibus = [&](const QStringList &arguments) {
            QProcess tool;
            tool.setProcessEnvironment(env);
            tool.start(QStringLiteral("ibus"), arguments);
            tool.waitForFinished(20000);
            return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        };
        m_ready = !m_address.isEmpty() && QTest::qWaitFor(
                                              [&] {
                                                  ibus({QStringLiteral("engine"), kEngine});
                                                  return ibus({QStringLiteral("engine")}) == kEngine;
                                              },
                                              60000);
    }
    ~InputMethod()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(10000))
                m_daemon.kill();
        }
    }
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] QString address() const { return m_address; }
    [[nodiscard]] QByteArray output() { return m_daemon.readAll(); }

    static inline const QString kEngine = QStringLiteral("m17n:ru:translit");

private:
    QProcess m_daemon;
    QString m_address;
    bool m_ready = false;
};

} // namespace

// Latin keys typed through the transliterating input method reach the editor as Cyrillic: the text kept at quit holds
// what the input method committed, not the keys.
TEST_F(TextX11Test, TypingThroughAnInputMethodReachesTheEditor)
{
    InputMethod inputMethod(m_bus.address());
    ASSERT_TRUE(inputMethod.isReady()) << inputMethod.output().constData();
    qputenv("QT_IM_MODULE", "ibus");
    qputenv("IBUS_ADDRESS", inputMethod.address().toLocal8Bit());
    writeSettings(QStringLiteral("'DissolveModeKey': 1, 'SaveBeforeQuit': 1"));
    const bool shown = startAndShowOverlay();
    qunsetenv("QT_IM_MODULE");
    qunsetenv("IBUS_ADDRESS");
    ASSERT_TRUE(shown);
    settle();

    moveTo({300, 300});
    keys("alt+t");
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("privet")}));
    settle();
    keys("Return");

    // Quitting keeps the drawings in the Documents folder; Python reads the texts of their layers.
    m_inkora.terminate();
    ASSERT_TRUE(m_inkora.waitForFinished(60000)) << m_output.constData();
    const PythonResult texts = runPythonOnData(
        QByteArray(), home() + QStringLiteral("/texts.py"),
        QStringLiteral("import glob, os, plistlib\n"
                       "for path in glob.glob(os.path.join('%1', '**', '*.iksnapshot'), recursive=True):\n"
                       "    objects = plistlib.load(open(path, 'rb'))['$objects']\n"
                       "    for data in objects:\n"
                       "        if not (isinstance(data, bytes) and data.startswith(b'bplist')):\n"
                       "            continue\n"
                       "        layer = plistlib.loads(data)['$objects']\n"
                       "        for o in layer:\n"
                       "            if isinstance(o, dict) and 'runLengths' in o:\n"
                       "                print(layer[o['string'].data])\n")
            .arg(home()));
    ASSERT_TRUE(texts.ok) << qPrintable(texts.error);
    EXPECT_EQ(texts.lines, QStringList{QStringLiteral("привет")}) << m_output.constData();
}

// With an input method's daemon running, the emoji command started from the keyboard leaves no chooser that would
// keep the edit open: another program taking the keyboard ends it as it otherwise does.
TEST_F(TextX11Test, AfterEmojiAndSymbolsAnotherProgramTakingTheKeyboardEndsTheEdit)
{
    InputMethod inputMethod(m_bus.address());
    ASSERT_TRUE(inputMethod.isReady()) << inputMethod.output().constData();
    QProcess other;
    const auto stopOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished(5000);
    });
    QList<quint64> otherWindows;
    ASSERT_NO_FATAL_FAILURE(startAnotherProgram(other, otherWindows));
    qputenv("QT_IM_MODULE", "ibus");
    qputenv("IBUS_ADDRESS", inputMethod.address().toLocal8Bit());
    writeSettings(QStringLiteral("'DissolveModeKey': 1"));
    const bool shown = startAndShowOverlay();
    qunsetenv("QT_IM_MODULE");
    qunsetenv("IBUS_ADDRESS");
    ASSERT_TRUE(shown);
    settle();

    // Alt+E, the command's key: an empty text at the pointer, shown by its placeholder's dashed outline.
    moveTo({300, 300});
    keys("alt+e");
    const QRect text(310, 200, 290, 80);
    QImage shot = screenWhere([&](const QImage &image) { return count(image, text, isRed) > 100; });
    ASSERT_GT(count(shot, text, isRed), 100) << "the placeholder shows";

    const QString otherWindow = QString::number(otherWindows.first());
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow}));
    settle();
    shot = screenWhere([&](const QImage &image) { return count(image, text, isRed) == 0; });
    EXPECT_EQ(count(shot, text, isRed), 0) << "the edit ended and took its empty text away";
}
