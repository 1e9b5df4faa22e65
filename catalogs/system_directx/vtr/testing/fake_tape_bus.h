#pragma once
// For the tests: a tape bus whose decks a test scripts: the decks it lists
// (key and text), the mode and the timecode each answers (none: the reading
// fails), and what it is asked, in order: "open <deck>", "close <deck>" and
// "mode <code> <deck>", each with the name of the thread that asked, also
// appended a line each to a file when one is named (for a bus in another
// process).
#include <pthread.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/system_directx/vtr/tape_transport.h"

namespace Qev::directx::testing {

struct FakeDeck {
    std::string key;
    std::string text;
    std::optional<std::int32_t> mode = kModeStop;
    std::optional<std::uint32_t> timecode = 0;
};

struct FakeCall {
    std::string what;
    std::string thread;
    friend bool operator==(const FakeCall&, const FakeCall&) = default;
};

class CFakeTapeBus final : public ITapeBus, public std::enable_shared_from_this<CFakeTapeBus> {
public:
    explicit CFakeTapeBus(std::vector<FakeDeck> decks = {}) : m_decks(std::move(decks)) {}

    void SetDecks(std::vector<FakeDeck> decks)
    {
        std::lock_guard lock(m_lock);
        m_decks = std::move(decks);
    }
    void SetMode(std::size_t deck, std::optional<std::int32_t> mode)
    {
        std::lock_guard lock(m_lock);
        m_decks.at(deck).mode = mode;
    }
    void SetTimecode(std::size_t deck, std::optional<std::uint32_t> bcd)
    {
        std::lock_guard lock(m_lock);
        m_decks.at(deck).timecode = bcd;
    }
    void LogTo(std::string path)
    {
        std::lock_guard lock(m_lock);
        m_log = std::move(path);
    }
    std::vector<FakeCall> TakeCalls()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_calls, {});
    }
    int OpenDecks()
    {
        std::lock_guard lock(m_lock);
        return m_open;
    }

    std::vector<FoundTapeDeck> FindDecks() override
    {
        std::lock_guard lock(m_lock);
        std::vector<FoundTapeDeck> found;
        for (std::size_t i = 0; i < m_decks.size(); ++i)
            found.push_back({m_decks[i].key, m_decks[i].text, i});
        return found;
    }
    std::unique_ptr<ITapeDeck> OpenDeck(const FoundTapeDeck& deck) override
    {
        Note("open " + std::to_string(deck.locator), true);
        return std::make_unique<Deck>(shared_from_this(), static_cast<std::size_t>(deck.locator));
    }

private:
    class Deck final : public ITapeDeck {
    public:
        Deck(std::shared_ptr<CFakeTapeBus> bus, std::size_t index) : m_bus(std::move(bus)), m_index(index) {}
        ~Deck() override { m_bus->Note("close " + std::to_string(m_index), false); }
        void SetMode(std::int32_t mode) override
        {
            m_bus->Note("mode " + std::to_string(mode) + " " + std::to_string(m_index), std::nullopt);
        }
        std::optional<std::int32_t> ReadMode() override
        {
            std::lock_guard lock(m_bus->m_lock);
            return m_bus->m_decks.at(m_index).mode;
        }
        std::optional<std::uint32_t> ReadTimecode() override
        {
            std::lock_guard lock(m_bus->m_lock);
            return m_bus->m_decks.at(m_index).timecode;
        }

    private:
        std::shared_ptr<CFakeTapeBus> m_bus;
        std::size_t m_index;
    };

    void Note(std::string what, std::optional<bool> opens)
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(m_lock);
        if (!m_log.empty())
            std::ofstream(m_log, std::ios::app) << what << " on " << name << "\n";
        m_calls.push_back({std::move(what), name});
        if (opens)
            m_open += *opens ? 1 : -1;
    }

    std::mutex m_lock;
    std::vector<FakeDeck> m_decks;
    std::vector<FakeCall> m_calls;
    std::string m_log;
    int m_open = 0;
};

}  // namespace Qev::directx::testing
