#pragma once
// ***TypeCast ("ConversionLegacy"): fixes the datatype of a link. Its input
// and output have the datatype that Type chooses, so the kernel puts its
// converters on the incoming link where the patch shows them; the block
// passes each value on unchanged, with all its times and its reliability.
// A new block's input is read-write and the value is taken by a swap; once a
// change of Type re-declared the input not read-write, the value is copied.
//
// Input:     Input (the Type's datatype; int in a new block)
// Output:    Output (the same datatype)
// Parameter: Type (combo Bool, Byte, Integer, Double, Integer Matrix, Double
//            Matrix, AudioBuffer; Integer; design time only)
#include <cstdint>

#include "catalogs/base/base_block.h"

namespace Qev {

class CConversionLegacy final : public base::CBaseBlock {
public:
    explicit CConversionLegacy(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultType = 2;

    // The (catalog id, class id) that a Type value selects; empty ids (the
    // generic datatype) outside the combo.
    struct Datatype {
        const char* catalogID;
        const char* classID;
    };
    static Datatype DatatypeOf(std::int32_t type);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins(const Datatype& datatype, bool readWrite);

    IInt* m_type = nullptr;
    IInputPinSignature* m_inputPin = nullptr;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
};

}  // namespace Qev
