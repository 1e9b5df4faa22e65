#pragma once
// RemoveDuplicates ("remove_duplicates"): forwards a value only when it
// differs (by the datatype's own equality) from the last one forwarded, so a
// run of equal consecutive values collapses to its first. The first value
// after Init always passes. A forwarded value keeps its time attributes but
// for the creation time, which is the time of forwarding.
//
// Input:  Input (any datatype)
// Output: Output (the input's class, taken at Init)
#include "catalogs/base/base_block.h"

namespace Qev {

class CEraseRepeat final : public base::CBaseBlock {
public:
    explicit CEraseRepeat(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    counted<IDatatype> m_last;  // a copy of the last value forwarded
    bool m_first = true;
};

}  // namespace Qev
