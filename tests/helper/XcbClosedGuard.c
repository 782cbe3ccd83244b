// Preloaded into a program under test: a request or a flush on an X connection the program has already closed
// ends the program with status 3 and a line on stderr. Such a use is inside the X library, where the address
// sanitizer cannot see it, and it only hangs or crashes when the freed memory happens to be reused.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

// Each connection handed to xcb_disconnect is remembered, and every later flush or request send on
// that same pointer is stopped before it reaches the real library. Every wrapper finds the next
// definition of its own symbol with dlsym(RTLD_NEXT) and forwards its arguments unchanged once the
// check passes. The closed list is shared by all wrappers and is only ever appended to. It holds
// at most kKept pointers; disconnects past that are forwarded but not recorded.
enum { kKept = 16 };
static xcb_connection_t *closed[kKept];
static int closedCount;

// The check compares pointer values only and never reads through c, so it can run on a connection
// whose memory is already freed.
static void checkOpen(xcb_connection_t *c, const char *what)
{
    for (int i = 0; i < closedCount; ++i) {
        if (closed[i] == c) {
            fprintf(stderr, "XcbClosedGuard: %s on an X connection the program closed\n", what);
            // _exit skips atexit handlers and stdio flushing; stderr is unbuffered by default, so
            // the message above is already written.
            _exit(3);
        }
    }
}

void xcb_disconnect(xcb_connection_t *c)
{
    // The real function is looked up on every call rather than cached, so each wrapper keeps no
    // state of its own.
    void (*real)(xcb_connection_t *) = (void (*)(xcb_connection_t *))dlsym(RTLD_NEXT, "xcb_disconnect");
    // The pointer is recorded before the real disconnect frees it; null is never recorded, and
    // once 16 are kept further connections go unchecked.
    if (c && closedCount < kKept)
        closed[closedCount++] = c;
    real(c);
}

int xcb_flush(xcb_connection_t *c)
{
    int (*real)(xcb_connection_t *) = (int (*)(xcb_connection_t *))dlsym(RTLD_NEXT, "xcb_flush");
    // The check comes first so the real flush never touches a closed connection.
    checkOpen(c, "a flush");
    return real(c);
}

unsigned int xcb_send_request(xcb_connection_t *c, int flags, struct iovec *vector,
                              const xcb_protocol_request_t *request)
{
    unsigned int (*real)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *) =
        (unsigned int (*)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *))dlsym(
            RTLD_NEXT, "xcb_send_request");
    // Each of the four request entry points (32- and 64-bit sequence numbers, with and without
    // file descriptors) runs the same check before forwarding.
    checkOpen(c, "a request");
    return real(c, flags, vector, request);
}

uint64_t xcb_send_request64(xcb_connection_t *c, int flags, struct iovec *vector, const xcb_protocol_request_t *request)
{
    uint64_t (*real)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *) =
        (uint64_t(*)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *))dlsym(
            RTLD_NEXT, "xcb_send_request64");
    checkOpen(c, "a request");
    return real(c, flags, vector, request);
}

unsigned int xcb_send_request_with_fds(xcb_connection_t *c, int flags, struct iovec *vector,
                                       const xcb_protocol_request_t *request, unsigned int num_fds, int *fds)
{
    unsigned int (*real)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *, unsigned int,
                         int *) = (unsigned int (*)(xcb_connection_t *, int, struct iovec *,
                                                    const xcb_protocol_request_t *, unsigned int, int *))
        dlsym(RTLD_NEXT, "xcb_send_request_with_fds");
    checkOpen(c, "a request");
    return real(c, flags, vector, request, num_fds, fds);
}

uint64_t xcb_send_request_with_fds64(xcb_connection_t *c, int flags, struct iovec *vector,
                                     const xcb_protocol_request_t *request, unsigned int num_fds, int *fds)
{
    uint64_t (*real)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *, unsigned int, int *) =
        (uint64_t(*)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *, unsigned int,
                     int *))dlsym(RTLD_NEXT, "xcb_send_request_with_fds64");
    checkOpen(c, "a request");
    return real(c, flags, vector, request, num_fds, fds);
}
