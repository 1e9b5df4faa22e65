#pragma once
// Outputs for the file player's tests: one output, "Virtual renderer" at
// 44100 Hz, whose sink plays at once every frame it is given up to a budget
// the test sets (no budget: everything), keeping the samples it played.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system_directx/player/player_output.h"

namespace Qev::directx::testing {

inline constexpr const char* kVirtualRenderer = "Virtual renderer";
inline constexpr std::int32_t kVirtualRate = 44100;

class CVirtualOutputs final : public IPlayerOutputs, public std::enable_shared_from_this<CVirtualOutputs> {
public:
    std::vector<std::string> List() override { return {kVirtualRenderer}; }

    std::unique_ptr<IPlayerSink> Open(const std::string& name, std::string* reason) override
    {
        if (name != kVirtualRenderer) {
            if (reason)
                *reason = "no output named " + name;
            return nullptr;
        }
        std::lock_guard lock(m_lock);
        ++m_opened;
        m_captured.clear();
        return std::make_unique<Sink>(shared_from_this());
    }

    // The frames the sinks may play from now on; Unlimited: any number.
    void SetBudget(std::uint64_t frames)
    {
        std::lock_guard lock(m_lock);
        m_budget = m_spent + frames;
    }
    void Unlimited()
    {
        std::lock_guard lock(m_lock);
        m_budget = std::numeric_limits<std::uint64_t>::max();
    }
    std::uint64_t Spent()
    {
        std::lock_guard lock(m_lock);
        return m_spent;
    }
    // The samples the last sink opened played, left and right in turn.
    std::vector<std::int16_t> Captured()
    {
        std::lock_guard lock(m_lock);
        return m_captured;
    }
    int Opened()
    {
        std::lock_guard lock(m_lock);
        return m_opened;
    }

private:
    class Sink final : public IPlayerSink {
    public:
        explicit Sink(std::shared_ptr<CVirtualOutputs> outputs) : m_outputs(std::move(outputs)) {}
        std::int32_t Rate() const override { return kVirtualRate; }
        std::size_t Write(const std::int16_t* frames, std::size_t count) override
        {
            std::lock_guard lock(m_outputs->m_lock);
            if (m_paused)
                return 0;
            const std::uint64_t room =
                m_outputs->m_budget > m_outputs->m_spent ? m_outputs->m_budget - m_outputs->m_spent : 0;
            const std::size_t taken = std::size_t(std::min<std::uint64_t>(count, room));
            m_outputs->m_captured.insert(m_outputs->m_captured.end(), frames, frames + taken * 2);
            m_outputs->m_spent += taken;
            m_played += taken;
            return taken;
        }
        std::uint64_t Played() const override
        {
            std::lock_guard lock(m_outputs->m_lock);
            return m_played;
        }
        std::size_t Queued() const override { return 0; }
        void Flush() override
        {
            std::lock_guard lock(m_outputs->m_lock);
            m_played = 0;
        }
        void SetPaused(bool paused) override
        {
            std::lock_guard lock(m_outputs->m_lock);
            m_paused = paused;
        }

    private:
        std::shared_ptr<CVirtualOutputs> m_outputs;
        std::uint64_t m_played = 0;
        bool m_paused = false;
    };

    std::mutex m_lock;
    std::uint64_t m_budget = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_spent = 0;
    std::vector<std::int16_t> m_captured;
    int m_opened = 0;
};

}  // namespace Qev::directx::testing
