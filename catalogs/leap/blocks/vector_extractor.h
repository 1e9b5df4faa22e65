#pragma once
// VectorExtractor ("leap_catalog"): the components and the length of a 3D
// vector of doubles.
//
// Input:   InputVector3D (base vector_3d_double; activates)
// Outputs: XComponent, YComponent, ZComponent, Module (kernel doubles): x,
//          y, z and sqrt(x^2 + y^2 + z^2).
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

class CVectorExtractor final : public CCatalogBlock {
public:
    explicit CVectorExtractor(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IVector3DDouble* m_input = nullptr;
    // X, Y, Z, Module.
    IDouble* m_outputs[4] = {};
};

}  // namespace Qev::leap
