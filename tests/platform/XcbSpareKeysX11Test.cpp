#include "platform/linux/XcbSpareKeys.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/XcbDisplay.h"

#include <gmock/gmock.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// The note of lent key codes on the root window, as a start finds it: left by a run that ended, or written by anyone.
namespace {

constexpr char kNoteName[] = "_INKORA_LENT_KEYS";

class XcbSpareKeysX11Test : public InkoraFixture
{
protected:
    struct Note
    {
        xcb_atom_t type = XCB_ATOM_NONE;
        quint8 format = 0;
        std::vector<quint32> values; // of format 32
    };

    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_connection = connectToDisplay(m_root);
        ASSERT_NE(m_root, 0u);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(kNoteName)), kNoteName), nullptr);
        ASSERT_TRUE(atom);
        m_note = atom->atom;
        std::free(atom);
        m_start = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_start));
    }

    void TearDown() override
    {
        // The display serves the next tests with the keymap and the root window it had.
        for (const auto &[x11KeyCode, keysyms] : m_rowsBefore) {
            if (rowOf(x11KeyCode) != keysyms)
                setRow(x11KeyCode, keysyms);
        }
        if (m_root) {
            xcb_delete_property(m_connection, m_root, m_note);
            roundTrip();
        }
        xcb_disconnect(m_start);
        xcb_disconnect(m_connection);
        InkoraFixture::TearDown();
    }

    [[nodiscard]] std::vector<xcb_keysym_t> rowOf(quint32 x11KeyCode)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, xcb_keycode_t(x11KeyCode), 1), nullptr);
        std::vector<xcb_keysym_t> row;
        if (reply && x11KeyCode >= setup->min_keycode) {
            const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply);
            row.assign(keysyms, keysyms + reply->keysyms_per_keycode);
        }
        std::free(reply);
        return row;
    }

    /// The key code gets its keysyms of now back after the test, should it lose them.
    void restoreAfterwards(quint32 x11KeyCode) { m_rowsBefore.emplace(x11KeyCode, rowOf(x11KeyCode)); }

    /// Gives the key code what a lend gives it, as a run that ended without giving it back left it.
    void lendAsARunThatEnded(quint32 x11KeyCode, xcb_keysym_t keysym)
    {
        restoreAfterwards(x11KeyCode);
        std::vector<xcb_keysym_t> row(rowOf(x11KeyCode).size(), 0);
        row[0] = row[1] = keysym;
        setRow(x11KeyCode, row);
    }

    void setRow(quint32 x11KeyCode, const std::vector<xcb_keysym_t> &keysyms)
    {
        xcb_change_keyboard_mapping(m_connection, 1, xcb_keycode_t(x11KeyCode), quint8(keysyms.size()), keysyms.data());
        roundTrip();
    }

    void writeNote(xcb_atom_t type, quint8 format, const void *data, std::size_t count)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_note, type, format, quint32(count), data);
        roundTrip();
    }
    void writeNote(const std::vector<quint32> &values)
    {
        writeNote(XCB_ATOM_CARDINAL, 32, values.data(), values.size());
    }

    /// The note as it is now, read whole.
    [[nodiscard]] Note note()
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, m_note, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
            nullptr);
        Note found;
        if (reply) {
            found.type = reply->type;
            found.format = reply->format;
            if (reply->format == 32) {
                const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
                found.values.assign(data, data + xcb_get_property_value_length(reply) / 4);
            }
        }
        std::free(reply);
        return found;
    }

    /// A window of a lender that runs: it names itself in the note's property.
    [[nodiscard]] quint32 runningLender()
    {
        const xcb_window_t window = newWindow();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_note, XCB_ATOM_WINDOW, 32, 1, &window);
        roundTrip();
        return window;
    }
    /// The window of a lender that ended: gone.
    [[nodiscard]] quint32 goneLender()
    {
        const xcb_window_t window = newWindow();
        xcb_destroy_window(m_connection, window);
        roundTrip();
        return window;
    }

    xcb_connection_t *m_start = nullptr; // the connection of the start: errors of its own stay there

private:
    xcb_window_t newWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, window, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    void roundTrip() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    xcb_atom_t m_note = XCB_ATOM_NONE;
    std::map<quint32, std::vector<xcb_keysym_t>> m_rowsBefore;
};

} // namespace

// A note of a lender that ended names key codes with their keysyms, but anyone may have written it: the start clears
// only a key code that types its keysym as a lend makes it, and never a key of the keyboard that types it.
TEST_F(XcbSpareKeysX11Test, TheStartGivesBackOnlyAKeyCodeThatTypesAsALendMadeIt)
{
    struct Entry
    {
        const char *what;
        quint32 x11KeyCode;
        xcb_keysym_t keysym;
        bool givenBack;
    };
    const quint32 spare = freeKeycode();
    ASSERT_NE(spare, 0u);
    lendAsARunThatEnded(spare, XKB_KEY_F35);
    const Entry entries[] = {
        {"a key of letters", keycodeOf(XKB_KEY_a), XKB_KEY_a, false},
        {"a key of one level", keycodeOf(XKB_KEY_Escape), XKB_KEY_Escape, false},
        {"a key lent", spare, XKB_KEY_F35, true},
    };
    const quint32 gone = goneLender();
    std::vector<quint32> values;
    std::map<quint32, std::vector<xcb_keysym_t>> before;
    for (const Entry &entry : entries) {
        ASSERT_NE(entry.x11KeyCode, 0u) << entry.what;
        restoreAfterwards(entry.x11KeyCode);
        values.insert(values.end(), {gone, entry.x11KeyCode, entry.keysym});
        before[entry.x11KeyCode] = rowOf(entry.x11KeyCode);
    }
    writeNote(values);

    const platform::XcbSpareKeys start(m_start);
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.what);
        const std::vector<xcb_keysym_t> row = rowOf(entry.x11KeyCode);
        if (entry.givenBack)
            EXPECT_EQ(row, std::vector<xcb_keysym_t>(row.size(), 0));
        else
            EXPECT_EQ(row, before[entry.x11KeyCode]);
    }
    EXPECT_EQ(note().type, xcb_atom_t(XCB_ATOM_NONE)) << "nothing of the lender that ended is left";
}

// A note that no lender writes (of another type or format, or longer than lenders' notes grow) is taken off at the
// start with one line, so that the lends that follow are noted; a long note that lenders write is read to its end.
TEST_F(XcbSpareKeysX11Test, ANoteNoLenderWritesIsTakenOffAndALongOneIsReadToItsEnd)
{
    const quint32 running = runningLender();
    const quint32 gone = goneLender();
    const quint32 spare = freeKeycode();
    ASSERT_NE(spare, 0u);
    const auto notesOfTheRunning = [&](std::size_t entries) {
        std::vector<quint32> values;
        for (std::size_t i = 0; i < entries; ++i)
            values.insert(values.end(), {running, spare - 1, XKB_KEY_F34});
        return values;
    };
    const std::vector<quint16> shorts{quint16(spare), 0, 0, quint16(spare), 0xffe0, 0};
    const std::vector<quint32> wrongType{gone, spare, XKB_KEY_F35};
    const std::vector<quint32> tooLong = notesOfTheRunning(1366); // 4,098 values
    std::vector<quint32> longAndLent = notesOfTheRunning(1364);   // 4,095 values with the last
    longAndLent.insert(longAndLent.end(), {gone, spare, XKB_KEY_F35});
    struct Row
    {
        const char *what;
        xcb_atom_t type;
        quint8 format;
        const void *data;
        std::size_t count;
        const char *damage; // nullptr: read
    };
    const Row rows[] = {
        {"of another type", XCB_ATOM_INTEGER, 32, wrongType.data(), wrongType.size(), "of another type"},
        {"of another format", XCB_ATOM_CARDINAL, 16, shorts.data(), shorts.size(), "of another format"},
        {"too long", XCB_ATOM_CARDINAL, 32, tooLong.data(), tooLong.size(), "too long"},
        {"long, the last entry lent", XCB_ATOM_CARDINAL, 32, longAndLent.data(), longAndLent.size(), nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const int takenOff = log().count(QStringLiteral("taken off"));
        lendAsARunThatEnded(spare, XKB_KEY_F35);
        writeNote(row.type, row.format, row.data, row.count);
        if (row.damage)
            log().expectWarning(QStringLiteral("is %1 and was taken off").arg(QLatin1String(row.damage)));

        auto start = std::make_unique<platform::XcbSpareKeys>(m_start);
        if (!row.damage) {
            EXPECT_EQ(rowOf(spare), std::vector<xcb_keysym_t>(rowOf(spare).size(), 0))
                << "the last entry's, given back";
            EXPECT_EQ(note().values, notesOfTheRunning(1364)) << "the running lender's kept whole";
            EXPECT_EQ(log().count(QStringLiteral("taken off")), takenOff);
            continue;
        }
        EXPECT_EQ(log().count(QStringLiteral("taken off")), takenOff + 1) << "one line";
        EXPECT_EQ(note().type, xcb_atom_t(XCB_ATOM_NONE));
        const quint32 lent = start->lend(XKB_KEY_F33);
        ASSERT_NE(lent, 0u);
        const Note noted = note();
        EXPECT_EQ(noted.type, xcb_atom_t(XCB_ATOM_CARDINAL));
        EXPECT_THAT(noted.values, testing::ElementsAre(testing::_, lent, quint32(XKB_KEY_F33))) << "the lend is noted";
        start.reset();
        EXPECT_EQ(note().type, xcb_atom_t(XCB_ATOM_NONE)) << "given back and forgotten";
    }
}
