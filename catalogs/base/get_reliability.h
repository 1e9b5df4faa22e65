#pragma once
// GetReliability ("get_reliability"): outputs the reliability that every
// datatype carries beside its times (1.0 unless set; values outside 0..1
// pass unchanged), one value per input value.
//
// Input:  input (any datatype)
// Output: output_reliability (double)
#include "catalogs/base/base_block.h"

namespace Qev {

class CGetReliability final : public base::CBaseBlock {
public:
    explicit CGetReliability(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDouble* m_output = nullptr;
};

}  // namespace Qev
