#include "common/media/jack_activation.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/system/library_import.h"

namespace Qev::media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kCyclePoll = std::chrono::microseconds(200);

// A client's process callback, and whether it has run since the client's
// activation. The process thread reads it; it lives until the client's
// close.
struct Cycles {
    JackProcessCallback callback = nullptr;
    void* argument = nullptr;
    std::atomic<bool> cycled{false};
    Clock::time_point activated = Clock::now();
};

int CountedCycle(jack_nframes_t frames, void* argument)
{
    auto* cycles = static_cast<Cycles*>(argument);
    // Noted first: a callback that waits for its caller still counts.
    cycles->cycled.store(true, std::memory_order_release);
    return cycles->callback ? cycles->callback(frames, cycles->argument) : 0;
}

class Clients {
public:
    static Clients& The()
    {
        // Never destroyed: clients close until the process's very end.
        static auto* clients = new Clients;
        return *clients;
    }

    // The client's callback set to count its cycles: jack_set_process_callback's
    // result. The record it had is dropped only once JACK took the new one (an
    // active client's callback stays).
    int Set(jack_client_t* client, JackProcessCallback callback, void* argument)
    {
        auto cycles = std::make_unique<Cycles>();
        cycles->callback = callback;
        cycles->argument = argument;
        const int result = jack_set_process_callback(client, &CountedCycle, cycles.get());
        if (result == 0) {
            std::lock_guard guard(m_lock);
            // A record left at that address is of a client closed without
            // our close, or of this one before: no thread calls it.
            m_clients[client] = std::move(cycles);
        }
        return result;
    }

    void Activated(jack_client_t* client)
    {
        std::lock_guard guard(m_lock);
        if (const auto found = m_clients.find(client); found != m_clients.end()) {
            found->second->cycled.store(false, std::memory_order_relaxed);
            found->second->activated = Clock::now();
        }
    }

    // Until the client's first cycle, or the bound after its activation.
    void AwaitFirstCycle(jack_client_t* client)
    {
        Cycles* cycles = nullptr;
        Clock::time_point limit;
        {
            // (The activation's time is written under the lock.)
            std::lock_guard guard(m_lock);
            const auto found = m_clients.find(client);
            if (found == m_clients.end())
                return;
            cycles = found->second.get();
            limit = cycles->activated + kMostFirstCycleWait;
        }
        // Only a close forgets the record, and the close comes after this.
        while (!cycles->cycled.load(std::memory_order_acquire) && Clock::now() < limit)
            std::this_thread::sleep_for(kCyclePoll);
    }

    bool Cycled(jack_client_t* client)
    {
        std::lock_guard guard(m_lock);
        const auto found = m_clients.find(client);
        return found != m_clients.end() && found->second->cycled.load(std::memory_order_acquire);
    }

    void Forget(jack_client_t* client)
    {
        std::lock_guard guard(m_lock);
        m_clients.erase(client);
    }

private:
    std::mutex m_lock;
    std::map<jack_client_t*, std::unique_ptr<Cycles>> m_clients;
};

}  // namespace

int SetJackProcessCallback(jack_client_t* client, JackProcessCallback callback, void* argument)
{
    if (!client)
        return -1;
    return Clients::The().Set(client, callback, argument);
}

int ActivateJackClient(jack_client_t* client)
{
    if (client)
        Clients::The().Activated(client);
    return jack_activate(client);
}

int DeactivateJackClient(jack_client_t* client)
{
    if (client)
        Clients::The().AwaitFirstCycle(client);
    return jack_deactivate(client);
}

bool JackClientHasCycled(jack_client_t* client)
{
    return client && Clients::The().Cycled(client);
}

void ForgetJackClient(jack_client_t* client)
{
    if (client)
        Clients::The().Forget(client);
}

void RouteJackActivations(const char* library)
{
    static std::mutex lock;
    static std::set<std::string> routed;
    // Set back as this code goes (the module that holds it unloaded, or the
    // process's end): the library's calls must not reach code that is gone.
    static std::vector<std::unique_ptr<ImportRedirect>> kept;
    std::lock_guard guard(lock);
    if (!routed.insert(library).second)
        return;
    struct Route {
        const char* symbol;
        void* ours;
        void* original;
    };
    const Route routes[] = {
        {"jack_set_process_callback", reinterpret_cast<void*>(&SetJackProcessCallback),
         reinterpret_cast<void*>(&jack_set_process_callback)},
        {"jack_activate", reinterpret_cast<void*>(&ActivateJackClient), reinterpret_cast<void*>(&jack_activate)},
        {"jack_deactivate", reinterpret_cast<void*>(&DeactivateJackClient),
         reinterpret_cast<void*>(&jack_deactivate)},
    };
    for (const Route& route : routes) {
        // Another copy of this code in the process routes them already.
        const std::optional<LibraryImport> import = LibraryImport::Find(library, route.symbol);
        if (!import || import->Get() != route.original)
            continue;
        kept.push_back(std::make_unique<ImportRedirect>(library, route.symbol, route.ours, route.original));
    }
}

}  // namespace Qev::media
