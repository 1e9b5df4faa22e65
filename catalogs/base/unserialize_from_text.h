#pragma once
// UnserializeFromText ("UnserializeFromText"): parses the text form of a
// datatype (as patch files store values, received over a network, say) into
// a datatype of the class and init info of the value on InputInitInfo, taken
// at Init. Each string received is parsed and the output stamped, parsed or
// not; a text the datatype refuses is posted as a Debug message.
//
// Inputs: Input (string), InputInitInfo (any datatype; does not activate)
// Output: Output (the class of InputInitInfo's datatype)
#include "catalogs/base/base_block.h"

namespace Qev {

class CUnserializeFromTextImpl final : public base::CBaseBlock {
public:
    explicit CUnserializeFromTextImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IString* m_input = nullptr;
    IDatatype* m_output = nullptr;
};

}  // namespace Qev
