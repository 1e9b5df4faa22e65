#pragma once
// Trigger ("Trigger"): a one-shot gate. Values on the input do not pass until
// the Parameter trigger is fired; the next value that arrives then passes to
// the output, and the gate opens again. The output is a copy: the input's
// datatype belongs to the block upstream. Picture 138 while the gate waits
// for its value, 123 otherwise.
//
// Input:     Input (any datatype)
// Output:    Output (the input's class, taken at Init)
// Parameter: Parameter (trigger; while running only)
#include "catalogs/base/base_block.h"

namespace Qev {

class CTrigger final : public base::CBaseBlock {
public:
    explicit CTrigger(const OBJECT_CREATIONCTX* context);

    static constexpr std::uint32_t kClosedBitmap = 138;
    static constexpr std::uint32_t kOpenBitmap = 123;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Show(std::uint32_t bitmap);

    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    bool m_armed = false;
};

}  // namespace Qev
