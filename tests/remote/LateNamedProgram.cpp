// A program of another process for the slide tests that names its windows (_NET_WM_PID, WM_CLASS, WM_CLIENT_LEADER)
// only after they show, as Tk and plain Xlib programs do. It prints, one line each, flushed:
//   window 0x<window>       once a window shows, nameless
//   named 0x<window>        once it is named
//   gone 0x<window>         once a window it closed is destroyed
//   key <name> 0x<window>   for every key that reaches one of its windows ("Right", or the keysym in hex)
// and reads commands from its standard input, one a line: "name" names the window shown last; "full" hides it and
// shows a full-screen one in its place, "back" hides that and shows a plain one again; "open" shows a full-screen one
// over it, which "close" destroys.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t *c = nullptr;
xcb_window_t root = XCB_NONE;
xcb_window_t leader = XCB_NONE;  // never shown: stands for the program, as toolkits' leaders do
std::vector<xcb_window_t> shown; // bottom first; the last one is named and closed
xcb_window_t mapping = XCB_NONE; // waits for its map

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

void roundTrip()
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A new window over the one shown last, or in its place.
void show(bool full, bool over)
{
    if (!over && !shown.empty()) {
        xcb_unmap_window(c, shown.back());
        shown.pop_back();
    }
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0xffffffu, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 200, 150, 600, 400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (full) {
        const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    shown.push_back(window);
    mapping = window;
}

void name(xcb_window_t window)
{
    const std::uint32_t self = std::uint32_t(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &self);
    const char wmClass[] = "latenamed\0LateNamed";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW, 32, 1, &leader);
    roundTrip(); // named before the test hears of it
    std::printf("named 0x%x\n", window);
}

void close()
{
    if (shown.size() < 2)
        return; // the last one stays
    const xcb_window_t window = shown.back();
    shown.pop_back();
    xcb_destroy_window(c, window);
    roundTrip(); // gone before the test hears of it
    std::printf("gone 0x%x\n", window);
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

void run(const std::string &command)
{
    if (command == "full" || command == "back")
        show(command == "full", false);
    else if (command == "open")
        show(true, true);
    else if (command == "close")
        close();
    else if (command == "name" && !shown.empty())
        name(shown.back());
    std::fflush(stdout);
}

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    leader = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, leader, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    show(false, false);
    std::string line;
    for (;;) {
        pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            return 1;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == mapping) {
                std::printf("window 0x%x\n", mapping);
                std::fflush(stdout);
                mapping = XCB_NONE;
            } else if (type == XCB_KEY_PRESS) {
                const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
                char buffer[16];
                std::printf("key %s 0x%x\n", keyName(key->detail, buffer, sizeof buffer), key->event);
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
            run(line);
            line.clear();
        }
    }
}
