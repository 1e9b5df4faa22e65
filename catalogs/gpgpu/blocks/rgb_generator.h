#pragma once
// RGBGenerator ("rgb_generator"): a colour ("kernel", "rgbcolor") made of
// three parameters. It has no input and runs on request: it asks for one run
// when its patch starts, so that its colour is there from the start, and
// one at each change of a parameter while the patch is initialised, which
// gives one new value.
//
// Output: output_rgb ("kernel", "rgbcolor"), stamped with the block clock's
//         time of the run
// Parameters: red, green, blue (doubles in [0, 1], bounds included; the
//   double's own initial value, not set by the block), changeable at run
//   time.
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CRGBGenerator final : public CCatalogBlock {
public:
    explicit CRGBGenerator(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    IDouble* m_red = nullptr;
    IDouble* m_green = nullptr;
    IDouble* m_blue = nullptr;
    IRGBColor* m_output = nullptr;
};

}  // namespace Qev
