#pragma once
// Demultiplexer ("Demux"): routes each value of its input to one of N
// outputs: in turn (mode 0), to the output a parameter names (mode 2) or to
// the output a tick parameter advances to (mode 3). Mode 1 forwards nothing
// (Init warns so). The outputs take the class of the input at Init and
// receive copies: the input's datatype belongs to the block upstream.
//
// Input:      Input (any datatype)
// Outputs:    Output000 ... (one per index; the input's class)
// Parameters: NOutput (int, 2 to kMaxOutputs; design time only)
//             TypeDemux (combo Input Changing, Time Demultiplexing, Static
//             Demultiplexing, Tick Demultiplexing; design time only)
//             TimeDemux (int >= 0, 1000; design time only; unused)
//             StatiDemux (int, 0): the output of mode 2 (out of range: none)
//             TickDemux (trigger; run time only): the next output
#include <cstdint>
#include <string>

#include "catalogs/base/base_block.h"

namespace Qev {

class CDemux final : public base::CBaseBlock {
public:
    explicit CDemux(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kMinOutputs = 2;
    // Output0000 to Output1023 at most: enough for any patch a person draws,
    // and a mistyped count cannot make a block of millions of pins.
    static constexpr std::int32_t kMaxOutputs = 1024;
    static constexpr std::int32_t kDefaultOutputs = 2;
    static constexpr std::int32_t kDefaultTime = 1000;

    enum Mode : std::int32_t { kInputChanging, kTimeDemultiplexing, kStaticDemultiplexing, kTickDemultiplexing };

    // "Output" and the index with at least three digits.
    static std::string OutputID(std::int32_t index);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareOutput(std::int32_t index);
    void Forward(std::int32_t index);

    IDatatype* m_input = nullptr;
    std::int32_t m_outputs = kDefaultOutputs;
    std::int32_t m_mode = kInputChanging;
    std::int32_t m_static = 0;
    std::int32_t m_current = 0;  // -1: no output
};

}  // namespace Qev
