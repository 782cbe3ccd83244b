#include "platform/KeyboardLayout.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>

namespace {

// Keycodes of the evdev keymap: the keys that type Y and Z in the US layout.
constexpr quint32 kUsY = 21 + 8;
constexpr quint32 kUsZ = 44 + 8;

class XkbKeyboardLayoutX11Test : public InkoraFixture
{
protected:
    void TearDown() override
    {
        // The display serves the next tests with the keymap it started with.
        EXPECT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
        InkoraFixture::TearDown();
    }
};

TEST_F(XkbKeyboardLayoutX11Test, ReadsTheServersKeymap)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    const auto layout = platform::XkbKeyboardLayout::fromX11(x11->connection());
    ASSERT_TRUE(layout);
    // The virtual X server starts with a US keymap.
    EXPECT_EQ(layout->textForKeyCode(platform::kKeyA, 0), QStringLiteral("a"));
    EXPECT_EQ(layout->textForKeyCode(platform::kKeySlash, 0), QStringLiteral("/"));
    EXPECT_EQ(layout->textForKeyCode(platform::kKeyA, platform::KeyboardLayout::kShiftState), QStringLiteral("A"));
}

TEST_F(XkbKeyboardLayoutX11Test, KeysFollowALayoutChangedWhileRunning)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    const auto layout = platform::XkbKeyboardLayout::fromX11(x11->connection());
    ASSERT_TRUE(layout);
    ASSERT_EQ(platform::keyCodeFromX11(kUsZ), platform::kKeyZ);
    int changes = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kKeyboardLayoutDidChangeNotification), layout.get(),
        [&](const platform::Notification &) { ++changes; });

    const struct
    {
        const char *layout;
        quint32 keyOfZ;
        quint32 keyOfY;
        const char *semicolonText; // a key whose symbol the layout lacks shows what it types there
    } rows[] = {
        {"de", kUsY, kUsZ, "\u00f6"},
        {"us", kUsZ, kUsY, ";"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.layout);
        changes = 0;
        ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {QString::fromLatin1(row.layout)}));
        ASSERT_TRUE(waitFor([&] {
            drainMainQueue();
            return changes > 0 && platform::keyCodeFromX11(row.keyOfZ) == platform::kKeyZ;
        }));
        EXPECT_EQ(platform::x11KeyCodeFromKeyCode(platform::kKeyZ), row.keyOfZ);
        EXPECT_EQ(platform::keyCodeFromX11(row.keyOfY), platform::kKeyY);
        EXPECT_EQ(platform::x11KeyCodeFromKeyCode(platform::kKeyY), row.keyOfY);
        EXPECT_EQ(layout->textForKeyCode(platform::kKeyZ, 0), QStringLiteral("z"));
        EXPECT_EQ(layout->textForKeyCode(platform::kKeySemicolon, 0), QString::fromUtf8(row.semicolonText));
        // Keys outside the letters, digits and punctuation never move.
        EXPECT_EQ(platform::x11KeyCodeFromKeyCode(platform::kKeyF5), 63u + 8);
    }
}

} // namespace
