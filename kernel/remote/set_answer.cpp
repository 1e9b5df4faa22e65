#include "kernel/remote/set_answer.h"

#include <stdexcept>
#include <utility>

#include "kernel/objects/message_capture.h"
#include "kernel/remote/datatype_conversion.h"

namespace Qev::remote {

namespace {

// The value as the client reads it; empty when it has no wire form.
std::string ClientText(IDatatype* datatype)
{
    try {
        return datatype ? WireValueText(ToParameterValue(datatype)) : std::string();
    } catch (const std::exception&) {
        return {};
    } catch (const IException&) {
        return {};
    }
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "; ") + text;
    return joined;
}

}  // namespace

std::string SetValueText(const parameter_value& value, IParameterPinSignature& parameter, const std::string& label)
{
    const char* id = parameter.GetID();
    return "The value " + WireValueText(value) + " of parameter \"" + (id ? id : "") + "\" of block \"" + label + "\"";
}

SetAnswer::SetAnswer(IBlock* block, IParameterPinSignature* parameter, IDatatype* value, std::string what)
    : m_block(block), m_parameter(parameter), m_value(value), m_what(std::move(what))
{
}

ChangeFrame SetAnswer::Frame() const
{
    return [state = m_state, block = m_block, parameter = m_parameter,
            value = m_value](const std::function<bool()>& change) {
        bool taken = false;
        std::vector<std::string> heard;
        {
            const CMessageCapture capture(block.get());
            taken = change();
            heard = capture.Heard();
        }
        // What the parameter holds now, where the block made another value
        // of the one set (raised to its least, cut to its range).
        std::string kept;
        if (taken) {
            const std::string held = ClientText(parameter->GetDatatype());
            if (held != ClientText(value.get()))
                kept = held.empty() ? "another value" : held;
        }
        const std::lock_guard lock(state->mutex);
        state->taken = taken;
        state->heard = std::move(heard);
        state->kept = std::move(kept);
        state->done = true;
        state->made.notify_all();
        return taken;
    };
}

void SetAnswer::Answer(CPatchImpl::OrderedChange result, std::chrono::steady_clock::duration wait) const
{
    std::unique_lock lock(m_state->mutex);
    if (result == CPatchImpl::OrderedChange::kQueued &&
        !m_state->made.wait_for(lock, wait, [this] { return m_state->done; }))
        throw std::runtime_error(
            m_what + " was not taken: the running patch did not come to the block within " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
            " s (the change is still queued, and is made when it does)");
    // A change the patch made without the frame (a parameter of the
    // kernel's own, such as a block's active status) answers by its result.
    const bool taken = m_state->done ? m_state->taken : result == CPatchImpl::OrderedChange::kApplied;
    const std::string said = Joined(m_state->heard);
    if (!taken)
        throw std::runtime_error(m_what + " is refused: " + (said.empty() ? "the block did not take it" : said));
    if (!m_state->kept.empty())
        throw std::runtime_error(m_what + " is not kept: the block keeps " + m_state->kept + " instead" +
                                 (said.empty() ? "" : " (" + said + ")"));
}

}  // namespace Qev::remote
