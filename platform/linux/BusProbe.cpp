#include "platform/linux/BusProbe.h"

#include <dbus/dbus.h>
#include <memory>

namespace platform {

namespace {

constexpr int kLookMs = 100;

struct ConnectionEnd
{
    void operator()(DBusConnection *connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};

} // namespace

QByteArray BusProbe::systemBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QByteArrayLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

BusProbe::Answer BusProbe::ask(const QByteArray &address, std::chrono::steady_clock::time_point deadline,
                               const std::function<bool()> &calledOff)
{
    DBusError error;
    dbus_error_init(&error);
    // Private: opening it takes none of the library's shared state, and closing it only for a moment.
    const std::unique_ptr<DBusConnection, ConnectionEnd> connection(
        dbus_connection_open_private(address.constData(), &error));
    dbus_error_free(&error);
    if (!connection)
        return Answer::Fails;
    dbus_connection_set_exit_on_disconnect(connection.get(), false);
    DBusMessage *hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    DBusPendingCall *pending = nullptr;
    const bool sent =
        hello && dbus_connection_send_with_reply(connection.get(), hello, &pending, DBUS_TIMEOUT_INFINITE);
    if (hello)
        dbus_message_unref(hello);
    if (!sent || !pending)
        return Answer::Fails;
    // Reading a slice at a time: the library's own waits ignore their time-out while the bus has not let us in.
    Answer answer = Answer::Silent;
    while (std::chrono::steady_clock::now() < deadline && !(calledOff && calledOff())) {
        if (!dbus_connection_read_write_dispatch(connection.get(), kLookMs)) {
            answer = Answer::Fails; // the bus hung up
            break;
        }
        if (dbus_pending_call_get_completed(pending)) {
            DBusMessage *reply = dbus_pending_call_steal_reply(pending);
            answer = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN ? Answer::Answers
                                                                                              : Answer::Fails;
            if (reply)
                dbus_message_unref(reply);
            break;
        }
    }
    dbus_pending_call_cancel(pending);
    dbus_pending_call_unref(pending);
    return answer;
}

} // namespace platform
