#pragma once
// The date generator: outputs a date-time, the text of "datetime" (basic ISO
// 8601, YYYYMMDDThhmmss) or the computer's local time to whole seconds; it
// runs when one of its parameters changes.
//
// Pins:
//   parameter "generation_type" (kernel, int)    0 Custom, 1 Current local time; default 0
//   parameter "datetime"        (kernel, string) the custom date and time
//   output    "datetime"        (kernel, datetime)
#include "kernel/blocks/kernel_block.h"
#include "qev/IDateDatatypes.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CDateGeneratorImpl final : public CKernelBlock {
public:
    CDateGeneratorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_text.reset();
        m_type.reset();
    }
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override { m_output.reset(); }

private:
    counted<IString> m_text;
    counted<IInt> m_type;
    counted<IDateTime> m_output;
};

}  // namespace Qev
