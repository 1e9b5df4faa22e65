#pragma once
// What the blocks that gather a sequence of scalars and turn it into a result
// on command share (decision by voting, histogram generator, subsampler): the
// input "inputValue", the "Reset" trigger that empties the sequence, the
// "Generate" trigger that marks a generation as pending and asks the engine
// for an activation of the block (so a result comes even when no new value
// arrives), and the sequence itself.
//
// Parameter changes arrive on the thread of whoever makes them while the
// engine may be executing the block: the sequence is only touched under its
// lock, and the pending flag is atomic.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "catalogs/machine_learning/common/ml_block.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"

namespace Qev::ml {

inline constexpr const char* kSequenceInput = "inputValue";
inline constexpr const char* kResetID = "Reset";
inline constexpr const char* kGenerateID = "Generate";
inline constexpr const char* kResetOnGenerationID = "ResetOnGeneration";
// The most values a sequence keeps, the oldest going first: the default of
// "Maximum Dimension", and what its "no limit" (0 or less, once a sequence
// that grew for as long as the patch ran) becomes.
inline constexpr std::int32_t kLongestSequence = limits::kMaxWindowLength;

class CSequenceBlock : public CMachineLearningBlock {
public:
    explicit CSequenceBlock(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context)
    {
        ActivateOn({kSequenceInput}, true);
    }

protected:
    // "Reset": changeable while running only.
    void RegisterResetTrigger()
    {
        RegisterParameter(pin_info(kResetID)
                              .name("Reset")
                              .description("Resets the block's buffers")
                              .trigger_type()
                              .design_time(false)
                              .run_time(true));
    }
    // "Generate", changeable at design time too when asked.
    void RegisterGenerateTrigger(bool designTime)
    {
        RegisterParameter(
            pin_info(kGenerateID).name("Generate").description("Generate the sequence").trigger_type().design_time(
                designTime));
    }
    IBool* RegisterResetOnGeneration(const char* description)
    {
        return RegisterBoolParameter(pin_info(kResetOnGenerationID)
                                         .name("Reset On Generation")
                                         .description(description)
                                         .design_time(true)
                                         .run_time(true),
                                     true);
    }
    // "Maximum Dimension" under the block's own id: the most values the
    // sequence keeps (Keep), kLongestSequence at most.
    IInt* RegisterMaximumDimension(const char* id, const char* description)
    {
        pin_info dimension(id);
        dimension.name("Maximum Dimension").description(description);
        dimension.int_domain(true).lower_bound(-1, true);
        dimension.bounds(BOUNDED_HISTORY, kLongestSequence, kLongestSequence);
        return RegisterIntParameter(dimension, kLongestSequence);
    }
    void RegisterSequenceInput()
    {
        RegisterKernelInput(pin_info(kSequenceInput).name("inputValue").description("the input sequence"), "double");
        SetActivatingInput(kSequenceInput, true);
    }

    void OnChangedParameter(const std::string& id) override
    {
        if (id == kResetID) {
            Clear();
        } else if (id == kGenerateID) {
            m_pending = true;
            RequestActivation();
        }
    }

    // From Init on: no generation pending, no input value seen.
    void StartSequence()
    {
        m_pending = false;
        m_lastInputTime = 0;
    }
    // Whether the input holds a value not taken yet: one whose creation time
    // is later than (or, with `laterOnly` false, differs from) the last one
    // taken, which it then becomes.
    bool IsNewInput(const IDatatype* input, bool laterOnly)
    {
        const TIME t = input->GetCreationTime();
        if (laterOnly ? t <= m_lastInputTime : t == m_lastInputTime)
            return false;
        m_lastInputTime = t;
        return true;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_sequence.clear();
    }
    // Adds the value as the newest, at the front or at the back, the oldest
    // going while the sequence holds more than `most` (under the lock);
    // whether one went.
    bool Keep(double value, bool newestFirst, std::int32_t most)
    {
        const std::size_t kept = static_cast<std::size_t>(std::clamp(most, 1, kLongestSequence));
        if (newestFirst)
            m_sequence.push_front(value);
        else
            m_sequence.push_back(value);
        bool dropped = false;
        for (; m_sequence.size() > kept; dropped = true) {
            if (newestFirst)
                m_sequence.pop_back();
            else
                m_sequence.pop_front();
        }
        return dropped;
    }

    std::atomic<bool> m_pending{false};
    std::mutex m_lock;
    std::deque<double> m_sequence;

private:
    TIME m_lastInputTime = 0;
};

}  // namespace Qev::ml
