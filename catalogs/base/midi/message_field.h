#pragma once
// MIDI message field ("MessageField"): takes apart each new message on the
// input. "Single Field" writes the chosen field to "Output"; "All Field"
// replaces it with five outputs written at once. Fields: status byte, data
// byte 1, data byte 2, channel ((status & 0x0F) + 1) and message type
// ((status >> 4) & 7), the bytes read unsigned.
//
// Input:      Input (midi)
// Outputs:    Output (int) in "Single Field"; Status Byte, Bite1, Bite2,
//             Channel, Message Field (int) in "All Field"
// Parameters: Choice Field (combo Single Field, All Field; design time;
//             default 0), Message Field (combo Status byte, Bite1, Bite2,
//             Channel, Message Type; design and run time; default 0)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IMIDI.h"

namespace Qev {

class CMessageField final : public base::CBaseBlock {
public:
    explicit CMessageField(const OBJECT_CREATIONCTX* context);

    enum Field : std::int32_t { kStatus = 0, kData1 = 1, kData2 = 2, kChannel = 3, kType = 4 };
    static std::int32_t FieldOf(const std::uint8_t* bytes, std::int32_t field);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void RegisterAllFieldOutputs();
    void RegisterSingleOutput();

    IMIDI* m_input = nullptr;
    IInt* m_single = nullptr;
    IInt* m_all[5] = {};
    IInt* m_field = nullptr;
    IInt* m_choice = nullptr;
    std::int32_t m_mode = 0;
};

}  // namespace Qev
