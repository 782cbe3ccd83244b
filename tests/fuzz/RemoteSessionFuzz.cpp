// Hands any bytes to the remote controller as its connected phone's datagrams, through the socket delegate's receive
// path into the real command handlers: the application with its overlay on a fake display, its tools, text editing,
// the flashlight, the presentation clicker and the pointer.
#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeServiceBrowser.h"
#include "platform/fake/FakeServices.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKOUDPController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kPhoneName = QStringLiteral("Fuzz Phone");
constexpr int kClearEvery = 256; // inputs between two clearings, so drawings do not pile up without end

// The phone's end: a UDP socket on loopback that answers the handshake.
class Phone
{
public:
    Phone()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &in.sin_addr);
        (void)::bind(m_fd, reinterpret_cast<const sockaddr *>(&in), sizeof(in));
        socklen_t length = sizeof(in);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&in), &length);
        address = QByteArray(reinterpret_cast<const char *>(&in), sizeof(in));
    }
    ~Phone() { ::close(m_fd); }
    Phone(const Phone &) = delete;
    Phone &operator=(const Phone &) = delete;

    /// Takes what arrived; answers with the last datagram's first command byte, or -1.
    int poll()
    {
        int command = -1;
        char buffer[65536];
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n < 0)
                return command;
            m_sender = QByteArray(reinterpret_cast<const char *>(&from), sizeof(from));
            if (n >= 5)
                command = static_cast<unsigned char>(buffer[4]);
        }
    }
    void reply(const QByteArray &data)
    {
        (void)::sendto(m_fd, data.constData(), size_t(data.size()), 0,
                       reinterpret_cast<const sockaddr *>(m_sender.constData()), socklen_t(m_sender.size()));
    }

    QByteArray address;

private:
    int m_fd = -1;
    QByteArray m_sender;
};

struct Session
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTemporaryDir> home;
    platform::FakeServices fakes;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<Phone> phone;
};

bool pumpUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::drainMainQueue();
    }
    return true;
}

/// Runs the whole handshake with the phone; the fuzzing has no point without it.
void connectPhone(Session &session)
{
    MRKOUDPController &controller = MRKOUDPController::sharedController();
    Phone &phone = *session.phone;
    bool ok = controller.connectToDeviceWithName(kPhoneName);
    int heard = -1;
    ok = ok && pumpUntil([&] { return (heard = phone.poll()) == 0xED || heard == 0xEF; });
    phone.reply(QByteArray::fromHex("FEEDFACEED"));
    ok = ok && pumpUntil([&] { return phone.poll() == 0xA0; });
    phone.reply(QByteArray::fromHex("FEEDFACEA0"));
    ok = ok && pumpUntil([&] { return controller.isConnected(); });
    if (!ok) {
        std::fprintf(stderr, "fuzz_remote_session: the phone could not be connected\n");
        std::abort();
    }
    (void)phone.poll();
}

Session &setUp()
{
    // Lives for the process: its windows must not go after the application's end.
    static Session &session = *new Session;
    static int argc = 1;
    static char name[] = "fuzz_remote_session";
    static char *argv[] = {name, nullptr};
    session.home = std::make_unique<QTemporaryDir>();
    const QString h = session.home->path();
    qputenv("HOME", h.toLocal8Bit());
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR", "XDG_DOCUMENTS_DIR"})
        qputenv(variable, h.toLocal8Bit());
    session.app = std::make_unique<QApplication>(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ninkora.*=false\nqt.*=false"));
    platform::uninstall();
    (void)platform::install(platform::makeFakeServices(session.fakes));
    platform::RunLoop::main().setAutoFire(false);

    session.delegate = std::make_unique<AppDelegate>();
    session.delegate->prepareUserDefaults();
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
    session.delegate->updateAllSettings();
    session.delegate->applicationDidFinishLaunching();
    platform::drainMainQueue();
    session.delegate->performAction(QStringLiteral("runInkora:"), nullptr);
    platform::drainMainQueue();

    session.phone = std::make_unique<Phone>();
    (void)MRKOUDPController::sharedController();
    session.fakes.serviceBrowser->addService(kPhoneName, {session.phone->address});
    platform::drainMainQueue();
    connectPhone(session);
    return session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Session &session = setUp();
    static int inputs = 0;
    MRKOUDPController &controller = MRKOUDPController::sharedController();
    // A datagram that ends the session (161) leaves the next ones without a phone: it comes back first.
    if (!controller.isConnected()) {
        session.fakes.clock->advance(1.0);
        connectPhone(session);
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    controller.udpSocketDidReceiveDataFromAddressWithFilterContext(controller.socket(), bytes, session.phone->address,
                                                                   {});
    MRKOPositionController::sharedController().timerTick();
    platform::drainMainQueue();
    // Timers, animations and delayed work fall due as time goes by.
    session.fakes.clock->advance(0.05);
    (void)session.phone->poll();
    if (++inputs % kClearEvery == 0)
        session.delegate->performAction(QStringLiteral("clearCanvasWithEvent:"), nullptr);
    return 0;
}
