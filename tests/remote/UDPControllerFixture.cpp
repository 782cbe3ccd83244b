/*
 * Drives the shared UDP controller against a TestPhone. SetUp installs a fake shell and shows the
 * overlay before the phone binds. advertise hands the phone's raw address to the fake service
 * browser. connectPhone then walks the handshake by alternating phone replies with waits on the
 * phone's receive count.
 */
#include "tests/remote/UDPControllerFixture.h"

#include "canvas/Overlay.h"
#include "platform/fake/FakeServiceBrowser.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/MRKOUDPController.h"

void UDPControllerFixture::SetUp()
{
    RemoteFixture::SetUp();
    auto fake = std::make_unique<FakeRemoteShell>();
    // The raw pointer stays usable after ownership moves into installRemoteShell; TearDown
    // uninstalls the shell only after the base class has torn down.
    shell = fake.get();
    inkora::installRemoteShell(std::move(fake));
    inkora::overlay().setActiveAndShown(true);
    phone = std::make_unique<TestPhone>();
}

void UDPControllerFixture::TearDown()
{
    RemoteFixture::TearDown();
    inkora::installRemoteShell(nullptr);
}

MRKOUDPController &UDPControllerFixture::controller()
{
    return MRKOUDPController::sharedController();
}

// Touches the shared controller first, so it exists before the fake browser reports the service.
void UDPControllerFixture::advertise(const QString &name)
{
    (void)controller();
    fakes().serviceBrowser->addService(name, {phone->address()});
}

bool UDPControllerFixture::phoneReceives(int count)
{
    return waitFor([&] { return phone->poll() >= count; });
}

bool UDPControllerFixture::connectPhone()
{
    advertise();
    // The counts are taken relative to what the phone already holds, so earlier traffic does not
    // throw off the waits.
    const int before = phone->poll();
    if (!controller().connectToDeviceWithName(QStringLiteral("Test Phone")))
        return false;
    drainMainQueue();
    if (!phoneReceives(before + 1))
        return false;
    phone->reply(QByteArray::fromHex("FEEDFACEED"));
    if (!phoneReceives(before + 2))
        return false;
    phone->reply(QByteArray::fromHex("FEEDFACEA0"));
    // After the second reply the controller must report itself connected and send two more
    // datagrams, which makes four since the start.
    return waitFor([&] { return controller().isConnected(); }) && phoneReceives(before + 4);
}

void UDPControllerFixture::deliver(const QByteArray &data)
{
    controller().udpSocketDidReceiveDataFromAddressWithFilterContext(controller().socket(), data, phone->address(), {});
}

QList<QByteArray> UDPControllerFixture::receivedSince(int from) const
{
    return phone->received.mid(from);
}
