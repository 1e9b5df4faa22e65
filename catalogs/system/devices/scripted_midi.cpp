#include "catalogs/system/devices/scripted_midi.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Qev::system {

namespace {

struct ScriptedInput {
    IMidiInputSink* sink = nullptr;
    int openings = 0;
    std::string refusal;
};

struct ScriptedOutput {
    bool open = false;
    std::string refusal;
    MidiSendResult answer = MidiSendResult::kSent;
    std::string answerText;
    std::vector<std::vector<std::uint8_t>> sent;
};

class CScriptedMidi final : public IMidiBackend, public IScriptedMidi {
public:
    std::unique_ptr<IMidiInputPort> OpenInput(std::int32_t index, IMidiInputSink* sink) override
    {
        std::lock_guard guard(m_lock);
        ScriptedInput& input = m_inputs[index];
        ++input.openings;
        Refusing(input.refusal, input.sink != nullptr);
        input.sink = sink;
        return std::make_unique<Input>(*this, index);
    }
    std::unique_ptr<IMidiOutputPort> OpenOutput(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        ScriptedOutput& output = m_outputs[index];
        Refusing(output.refusal, output.open);
        output.open = true;
        return std::make_unique<Output>(*this, index);
    }

    void RefuseInput(std::int32_t index, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_inputs[index].refusal = text ? text : "";
    }
    void RefuseOutput(std::int32_t index, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_outputs[index].refusal = text ? text : "";
    }
    int InputOpenings(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_inputs[index].openings;
    }
    bool IsInputOpen(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_inputs[index].sink != nullptr;
    }
    bool IsOutputOpen(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_outputs[index].open;
    }
    // The layer's thread is the caller's: the port is not closed while a
    // delivery runs (m_deliveryLock), as a real layer's closing waits for
    // its callback.
    bool Deliver(std::int32_t index, const std::vector<std::uint8_t>& message, std::uint32_t milliseconds) override
    {
        std::lock_guard delivery(m_deliveryLock);
        IMidiInputSink* sink = nullptr;
        {
            std::lock_guard guard(m_lock);
            sink = m_inputs[index].sink;
        }
        if (!sink)
            return false;
        sink->OnMidiReceived(message.data(), message.size(), milliseconds);
        return true;
    }
    std::vector<std::vector<std::uint8_t>> TakeSent(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_outputs[index].sent, {});
    }
    void AnswerSends(std::int32_t index, MidiSendResult result, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_outputs[index].answer = result;
        m_outputs[index].answerText = text ? text : "";
    }

private:
    static void Refusing(const std::string& refusal, bool open)
    {
        if (!refusal.empty())
            throw std::runtime_error(refusal);
        if (open)
            throw std::runtime_error("The port is already open");
    }

    class Input final : public IMidiInputPort {
    public:
        Input(CScriptedMidi& layer, std::int32_t index) : m_layer(layer), m_index(index) {}
        ~Input() override
        {
            std::lock_guard delivery(m_layer.m_deliveryLock);
            std::lock_guard guard(m_layer.m_lock);
            m_layer.m_inputs[m_index].sink = nullptr;
        }

    private:
        CScriptedMidi& m_layer;
        std::int32_t m_index;
    };

    class Output final : public IMidiOutputPort {
    public:
        Output(CScriptedMidi& layer, std::int32_t index) : m_layer(layer), m_index(index) {}
        ~Output() override
        {
            std::lock_guard guard(m_layer.m_lock);
            m_layer.m_outputs[m_index].open = false;
        }
        MidiSendResult Send(const std::uint8_t* bytes, std::size_t count, std::string& error) override
        {
            std::lock_guard guard(m_layer.m_lock);
            ScriptedOutput& output = m_layer.m_outputs[m_index];
            if (output.answer == MidiSendResult::kSent)
                output.sent.emplace_back(bytes, bytes + count);
            else
                error = output.answerText;
            return output.answer;
        }

    private:
        CScriptedMidi& m_layer;
        std::int32_t m_index;
    };

    std::mutex m_deliveryLock;
    std::mutex m_lock;
    std::map<std::int32_t, ScriptedInput> m_inputs;
    std::map<std::int32_t, ScriptedOutput> m_outputs;
};

}  // namespace

}  // namespace Qev::system

extern "C" __attribute__((visibility("default"))) Qev::system::IScriptedMidi* QevSystem_ScriptMidi()
{
    static const auto layer = [] {
        auto scripted = std::make_shared<Qev::system::CScriptedMidi>();
        Qev::system::SetMidiBackend(scripted);
        return scripted;
    }();
    return layer.get();
}
