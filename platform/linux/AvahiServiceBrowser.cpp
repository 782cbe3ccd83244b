#include "platform/linux/AvahiServiceBrowser.h"

#include "platform/Dispatch.h"
#include "platform/PlatformLog.h"
#include "platform/linux/BusProbe.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <vector>

namespace platform {

namespace {

// How long the quit waits for the browser's thread to let go of the daemon; a bus that does not answer holds it past
// that, and the process ends without it.
constexpr std::chrono::seconds kLetGoAtQuit{2};
// How long the bus is given to answer before the log tells that it does not; it is asked again until it does.
constexpr std::chrono::seconds kBusAnswer{5};

// One instance of a name: where it was seen.
struct Instance
{
    AvahiIfIndex interface = AVAHI_IF_UNSPEC;
    AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
    QByteArray type;
    QByteArray domain;
    bool operator==(const Instance &other) const
    {
        return interface == other.interface && protocol == other.protocol && type == other.type &&
               domain == other.domain;
    }
};

QByteArray socketAddress(const AvahiAddress &address, uint16_t port, AvahiIfIndex interface)
{
    if (address.proto == AVAHI_PROTO_INET) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = address.data.ipv4.address; // already in network order
        return {reinterpret_cast<const char *>(&in), sizeof(in)};
    }
    if (address.proto == AVAHI_PROTO_INET6) {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        std::memcpy(in6.sin6_addr.s6_addr, address.data.ipv6.address, sizeof(in6.sin6_addr.s6_addr));
        // A link-local address means nothing without the interface it was seen on.
        if (IN6_IS_ADDR_LINKLOCAL(&in6.sin6_addr) && interface > 0)
            in6.sin6_scope_id = uint32_t(interface);
        return {reinterpret_cast<const char *>(&in6), sizeof(in6)};
    }
    return {};
}

} // namespace

// One resolution: a resolver per instance, answered once.
struct ResolveState
{
    std::weak_ptr<ResolveState> self;
    ServiceBrowser::ResolveHandler handler;        // main thread
    RunLoop::TimerId timer = 0;                    // main thread
    bool done = false;                             // main thread
    AvahiServiceBrowser::Private *owner = nullptr; // outlives the resolvers, which it frees
    std::vector<AvahiServiceResolver *> resolvers; // under the poll lock
    // What resolved so far: the main thread reads it at a time-out while the poll thread may add to it.
    std::mutex mutex;
    QList<QByteArray> addresses;
    QString error;
};

// Every call into Avahi runs on the browser's own serial queue, and the daemon's answers on the poll's thread: making
// the client connects to the system bus, and each call waits for the daemon's answer, however long a busy bus takes.
// The main thread only queues work and takes the results.
struct AvahiServiceBrowser::Private : std::enable_shared_from_this<Private>
{
    Handlers handlers;                    // main thread
    std::shared_ptr<DispatchQueue> queue; // main thread; the Avahi calls run there
    // On the queue, and under the poll lock once the poll runs:
    AvahiThreadedPoll *poll = nullptr;
    bool pollRuns = false;
    AvahiClient *client = nullptr;
    ::AvahiServiceBrowser *browser = nullptr;
    QByteArray type;
    QByteArray domain;
    std::map<QString, std::vector<Instance>> instances;
    std::map<ResolveState *, std::shared_ptr<ResolveState>> resolving;
    bool failed = false;
    // Once closed, nothing more reaches the main thread: the browser is gone, and the process may be ending.
    std::mutex postMutex;
    bool closed = false;

    /// Runs `block` on the queue, under the poll lock once the poll runs. Main thread.
    void onQueue(std::function<void(Private &)> block);
    void post(std::function<void(Private &)> block);
    void postBlock(Block block);
    void close();
    [[nodiscard]] bool isClosed();

    // On the queue:
    void start(const QByteArray &newType, const QByteArray &newDomain);
    void browse(const QByteArray &newType, const QByteArray &newDomain);
    void stop();
    void startResolving(const std::shared_ptr<ResolveState> &state, const QByteArray &name);
    void tearDown();

    void makeBrowser(AvahiClient *c);
    void fail(const QString &error);
    void freeResolvers(ResolveState &state);
    /// Answers a resolution on the main thread.
    static void finish(const std::shared_ptr<ResolveState> &state, bool timedOut);

    static void clientCallback(AvahiClient *c, AvahiClientState state, void *userdata);
    static void browseCallback(::AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
                               AvahiLookupResultFlags, void *userdata);
    static void resolveCallback(AvahiServiceResolver *r, AvahiIfIndex interface, AvahiProtocol,
                                AvahiResolverEvent event, const char *, const char *, const char *, const char *,
                                const AvahiAddress *address, uint16_t port, AvahiStringList *, AvahiLookupResultFlags,
                                void *userdata);
};

namespace {

// Holds a resolution's state; cancels it when dropped.
class AvahiResolution final : public ServiceBrowser::Resolution
{
public:
    AvahiResolution(std::shared_ptr<ResolveState> state, std::weak_ptr<AvahiServiceBrowser::Private> owner)
        : m_state(std::move(state)), m_owner(std::move(owner))
    {}
    ~AvahiResolution() override
    {
        m_state->done = true;
        m_state->handler = nullptr;
        RunLoop::main().cancel(m_state->timer);
        if (const auto owner = m_owner.lock(); owner && owner->queue)
            owner->onQueue([state = m_state](AvahiServiceBrowser::Private &self) { self.freeResolvers(*state); });
    }

private:
    std::shared_ptr<ResolveState> m_state;
    std::weak_ptr<AvahiServiceBrowser::Private> m_owner;
};

} // namespace

void AvahiServiceBrowser::Private::onQueue(std::function<void(Private &)> block)
{
    queue->async([self = shared_from_this(), block = std::move(block)] {
        const bool locked = self->pollRuns;
        if (locked)
            avahi_threaded_poll_lock(self->poll);
        block(*self);
        if (locked)
            avahi_threaded_poll_unlock(self->poll);
    });
}

void AvahiServiceBrowser::Private::post(std::function<void(Private &)> block)
{
    postBlock([weak = weak_from_this(), block = std::move(block)] {
        if (const auto self = weak.lock())
            block(*self);
    });
}

void AvahiServiceBrowser::Private::postBlock(Block block)
{
    const std::lock_guard lock(postMutex);
    if (!closed)
        DispatchQueue::main().async(std::move(block));
}

void AvahiServiceBrowser::Private::close()
{
    const std::lock_guard lock(postMutex);
    closed = true;
}

bool AvahiServiceBrowser::Private::isClosed()
{
    const std::lock_guard lock(postMutex);
    return closed;
}

void AvahiServiceBrowser::Private::start(const QByteArray &newType, const QByteArray &newDomain)
{
    type = newType;
    domain = newDomain;
    // The client connects by the bus library's blocking calls, which a bus that never answers holds for ever, with
    // the library's locks that the process's other bus connections need to close: it comes only once the bus answers.
    for (bool told = false;;) {
        const auto answer = BusProbe::ask(BusProbe::systemBusAddress(), std::chrono::steady_clock::now() + kBusAnswer,
                                          [this] { return isClosed(); });
        if (isClosed())
            return;
        if (answer != BusProbe::Answer::Silent)
            break;
        if (!std::exchange(told, true))
            post([](Private &) {
                qCWarning(lcPlatform) << "ServiceBrowser: the system bus does not answer; devices are looked for once"
                                         " it does";
            });
    }
    poll = avahi_threaded_poll_new();
    int error = 0;
    // The poll does not run yet: the client's first states arrive here, on the queue.
    client = poll ? avahi_client_new(avahi_threaded_poll_get(poll), AvahiClientFlags(0), clientCallback, this, &error)
                  : nullptr;
    if (!client) {
        failed = true;
        const QString text = QString::fromUtf8(avahi_strerror(error));
        post([text](Private &self) {
            qCWarning(lcPlatform).noquote() << "ServiceBrowser: no Avahi daemon (" + text + "); no device is found";
            if (self.handlers.stopped)
                self.handlers.stopped(text);
        });
        return;
    }
    pollRuns = avahi_threaded_poll_start(poll) == 0;
}

void AvahiServiceBrowser::Private::browse(const QByteArray &newType, const QByteArray &newDomain)
{
    if (!poll) {
        start(newType, newDomain);
        return;
    }
    if (browser) {
        avahi_service_browser_free(browser);
        browser = nullptr;
    }
    instances.clear();
    type = newType;
    domain = newDomain;
    if (client && avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING)
        makeBrowser(client);
}

void AvahiServiceBrowser::Private::stop()
{
    if (browser) {
        avahi_service_browser_free(browser);
        browser = nullptr;
    }
    instances.clear();
    type.clear();
}

void AvahiServiceBrowser::Private::tearDown()
{
    // Joins the poll's thread, which may be waiting on the daemon's answer.
    if (pollRuns)
        avahi_threaded_poll_stop(poll);
    pollRuns = false;
    for (const auto &entry : std::map(resolving))
        freeResolvers(*entry.second);
    if (browser)
        avahi_service_browser_free(browser);
    browser = nullptr;
    if (client)
        avahi_client_free(client);
    client = nullptr;
    if (poll)
        avahi_threaded_poll_free(poll);
    poll = nullptr;
}

void AvahiServiceBrowser::Private::makeBrowser(AvahiClient *c)
{
    if (browser || type.isEmpty() || failed)
        return;
    browser = avahi_service_browser_new(c, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.constData(),
                                        domain.isEmpty() ? nullptr : domain.constData(), AvahiLookupFlags(0),
                                        browseCallback, this);
    if (!browser)
        fail(QString::fromUtf8(avahi_strerror(avahi_client_errno(c))));
}

void AvahiServiceBrowser::Private::fail(const QString &error)
{
    if (failed)
        return;
    failed = true;
    if (browser) {
        avahi_service_browser_free(browser);
        browser = nullptr;
    }
    QStringList names;
    for (const auto &entry : instances)
        names << entry.first;
    instances.clear();
    post([names, error](Private &self) {
        qCWarning(lcPlatform).noquote() << "ServiceBrowser: browsing stopped:" << error;
        for (const QString &name : names) {
            if (self.handlers.removed)
                self.handlers.removed(name);
        }
        if (self.handlers.stopped)
            self.handlers.stopped(error);
    });
}

void AvahiServiceBrowser::Private::freeResolvers(ResolveState &state)
{
    for (AvahiServiceResolver *resolver : state.resolvers)
        avahi_service_resolver_free(resolver);
    state.resolvers.clear();
    resolving.erase(&state); // may release the state: the last use
}

void AvahiServiceBrowser::Private::startResolving(const std::shared_ptr<ResolveState> &state, const QByteArray &name)
{
    state->owner = this;
    const auto it = instances.find(QString::fromUtf8(name));
    if (it != instances.end() && client) {
        for (const Instance &instance : it->second) {
            if (AvahiServiceResolver *resolver = avahi_service_resolver_new(
                    client, instance.interface, instance.protocol, name.constData(), instance.type.constData(),
                    instance.domain.constData(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), resolveCallback, state.get()))
                state->resolvers.push_back(resolver);
        }
    }
    if (!state->resolvers.empty()) {
        resolving.emplace(state.get(), state);
        return;
    }
    {
        const std::lock_guard lock(state->mutex);
        state->error = QStringLiteral("the service is not on the network");
    }
    postBlock([weak = state->self] {
        if (const auto s = weak.lock())
            finish(s, false);
    });
}

void AvahiServiceBrowser::Private::finish(const std::shared_ptr<ResolveState> &state, bool timedOut)
{
    if (state->done)
        return;
    state->done = true;
    RunLoop::main().cancel(state->timer);
    QList<QByteArray> addresses;
    QString error;
    {
        const std::lock_guard lock(state->mutex);
        addresses = state->addresses;
        error = timedOut ? QStringLiteral("timed out") : state->error;
    }
    if (addresses.isEmpty() && error.isEmpty())
        error = QStringLiteral("no address resolved");
    if (const auto handler = std::exchange(state->handler, nullptr))
        handler(addresses, addresses.isEmpty() ? error : QString());
}

void AvahiServiceBrowser::Private::clientCallback(AvahiClient *c, AvahiClientState state, void *userdata)
{
    auto *self = static_cast<Private *>(userdata);
    if (state == AVAHI_CLIENT_S_RUNNING)
        self->makeBrowser(c);
    else if (state == AVAHI_CLIENT_FAILURE)
        self->fail(QStringLiteral("the Avahi daemon went away (%1)")
                       .arg(QString::fromUtf8(avahi_strerror(avahi_client_errno(c)))));
}

void AvahiServiceBrowser::Private::browseCallback(::AvahiServiceBrowser *, AvahiIfIndex interface,
                                                  AvahiProtocol protocol, AvahiBrowserEvent event, const char *name,
                                                  const char *type, const char *domain, AvahiLookupResultFlags,
                                                  void *userdata)
{
    auto *self = static_cast<Private *>(userdata);
    if (event == AVAHI_BROWSER_FAILURE) {
        self->fail(QString::fromUtf8(avahi_strerror(avahi_client_errno(self->client))));
        return;
    }
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    const QString serviceName = QString::fromUtf8(name);
    const Instance instance{interface, protocol, QByteArray(type), QByteArray(domain)};
    auto &list = self->instances[serviceName];
    if (event == AVAHI_BROWSER_NEW) {
        if (std::find(list.begin(), list.end(), instance) != list.end())
            return;
        list.push_back(instance);
        if (list.size() == 1) {
            self->post([serviceName](Private &s) {
                if (s.handlers.found)
                    s.handlers.found(serviceName);
            });
        }
        return;
    }
    list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    if (!list.empty())
        return;
    self->instances.erase(serviceName);
    self->post([serviceName](Private &s) {
        if (s.handlers.removed)
            s.handlers.removed(serviceName);
    });
}

void AvahiServiceBrowser::Private::resolveCallback(AvahiServiceResolver *r, AvahiIfIndex interface, AvahiProtocol,
                                                   AvahiResolverEvent event, const char *, const char *, const char *,
                                                   const char *, const AvahiAddress *address, uint16_t port,
                                                   AvahiStringList *, AvahiLookupResultFlags, void *userdata)
{
    auto *state = static_cast<ResolveState *>(userdata);
    Private *owner = state->owner;
    {
        const std::lock_guard lock(state->mutex);
        if (event == AVAHI_RESOLVER_FOUND && address) {
            const QByteArray data = socketAddress(*address, port, interface);
            if (!data.isEmpty() && !state->addresses.contains(data))
                state->addresses << data;
        } else {
            state->error = QString::fromUtf8(avahi_strerror(avahi_client_errno(owner->client)));
        }
    }
    auto &resolvers = state->resolvers;
    resolvers.erase(std::remove(resolvers.begin(), resolvers.end(), r), resolvers.end());
    avahi_service_resolver_free(r);
    if (!resolvers.empty())
        return;
    // The main thread answers; the resolution may be dropped before then.
    owner->postBlock([weak = state->self] {
        if (const auto s = weak.lock())
            Private::finish(s, false);
    });
    owner->resolving.erase(state); // may release the state: the last use
}

AvahiServiceBrowser::AvahiServiceBrowser() : d(std::make_shared<Private>())
{
    d->queue = DispatchQueue::createSerial(QStringLiteral("ServiceBrowser"));
}

AvahiServiceBrowser::~AvahiServiceBrowser()
{
    d->handlers = {};
    d->close();
    // The queue's last owner is the block that lets go of the daemon: its thread ends after it, whenever that is.
    const std::shared_ptr<DispatchQueue> queue = std::exchange(d->queue, nullptr);
    auto letGo = std::make_shared<std::promise<void>>();
    const std::future<void> done = letGo->get_future();
    queue->async([self = d, queue, letGo] {
        self->tearDown();
        letGo->set_value();
    });
    if (done.wait_until(std::chrono::steady_clock::now() + kLetGoAtQuit) != std::future_status::ready)
        qCInfo(lcPlatform) << "ServiceBrowser: the system bus does not answer; the Avahi client is left behind";
}

void AvahiServiceBrowser::browse(const QString &type, const QString &domain, Handlers handlers)
{
    d->handlers = std::move(handlers);
    d->onQueue([type = type.toUtf8(), domain = domain.toUtf8()](Private &self) { self.browse(type, domain); });
}

void AvahiServiceBrowser::stop()
{
    d->onQueue([](Private &self) { self.stop(); });
}

std::unique_ptr<ServiceBrowser::Resolution> AvahiServiceBrowser::resolve(const QString &name, double timeout,
                                                                         ResolveHandler handler)
{
    auto state = std::make_shared<ResolveState>();
    state->self = state;
    state->handler = std::move(handler);
    state->timer = RunLoop::main().schedule(timeout, [weak = std::weak_ptr<ResolveState>(state)] {
        if (const auto s = weak.lock())
            Private::finish(s, true);
    });
    d->onQueue([state, name = name.toUtf8()](Private &self) { self.startResolving(state, name); });
    return std::make_unique<AvahiResolution>(std::move(state), d);
}

} // namespace platform
