// A program of another process for the slide tests that names its process (_NET_WM_PID) only after its windows show,
// as Tk and plain Xlib programs do. It shows one window at a time and prints, one line each, flushed:
//   window 0x<window>    once a window shows, nameless
//   named 0x<window>     once it is named
//   key <name>           for every key that reaches one of its windows ("Right", or the keysym in hex)
// and reads commands from its standard input, one a line: "name" names the window shown, "full" hides it and shows a
// full-screen one in its place, "back" hides that and shows a plain one again.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

xcb_connection_t *c = nullptr;
xcb_window_t root = XCB_NONE;
xcb_window_t shown = XCB_NONE;
bool mapping = false; // the window shown waits for its map

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

void show(bool full)
{
    if (shown != XCB_NONE)
        xcb_unmap_window(c, shown);
    shown = xcb_generate_id(c);
    const std::uint32_t values[] = {0xffffffu, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, shown, root, 200, 150, 600, 400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char wmClass[] = "latenamed\0LateNamed";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, shown, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    if (full) {
        const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, shown, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
    }
    xcb_map_window(c, shown);
    xcb_flush(c);
    mapping = true;
}

const char *keyName(xcb_keycode_t keycode, char *buffer, std::size_t size)
{
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, keycode, 1), nullptr);
    const xcb_keysym_t sym = map && map->keysyms_per_keycode ? xcb_get_keyboard_mapping_keysyms(map)[0] : 0;
    std::free(map);
    if (sym == 0xff53)
        return "Right";
    if (sym == 0xff51)
        return "Left";
    std::snprintf(buffer, size, "0x%x", sym);
    return buffer;
}

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pid = atom("_NET_WM_PID");
    show(false);
    std::string line;
    for (;;) {
        pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            return 1;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && mapping &&
                reinterpret_cast<xcb_map_notify_event_t *>(event)->window == shown) {
                mapping = false;
                std::printf("window 0x%x\n", shown);
                std::fflush(stdout);
            } else if (type == XCB_KEY_PRESS) {
                char buffer[16];
                std::printf("key %s\n",
                            keyName(reinterpret_cast<xcb_key_press_event_t *>(event)->detail, buffer, sizeof buffer));
                std::fflush(stdout);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 0;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char ch = 0;
            if (::read(STDIN_FILENO, &ch, 1) != 1)
                return 0; // the test went
            if (ch != '\n') {
                line += ch;
                continue;
            }
            if (line == "full" || line == "back") {
                show(line == "full");
            } else if (line == "name") {
                const std::uint32_t self = std::uint32_t(::getpid());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, shown, pid, XCB_ATOM_CARDINAL, 32, 1, &self);
                // A round trip: named before the test hears of it.
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                std::printf("named 0x%x\n", shown);
                std::fflush(stdout);
            }
            line.clear();
        }
    }
}
