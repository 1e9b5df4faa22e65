#pragma once
// Point3DGenerator ("Point3DGenerator"): the 3D point of its three
// coordinates, written when the patch starts and after each change.
//
// Output: Point3D ("base", "point_3d_double")
// Parameters: X, Y, Z (0)
#include <string>

#include "catalogs/3d/blocks/generator_base.h"

namespace Qev {

class CPoint3DGenerator final : public C3DGeneratorBlock {
public:
    explicit CPoint3DGenerator(const OBJECT_CREATIONCTX* context) : C3DGeneratorBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IPoint3DDouble* m_output = nullptr;
};

}  // namespace Qev
