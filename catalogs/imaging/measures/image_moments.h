#pragma once
// Image Moments ("image_moments"): one moment of a blob's mask (the mask bytes
// as weights, mask coordinates): spatial M(m, n) about the point (-X-Offset,
// -Y-Offset), normalised spatial M(m, n) / M(0, 0)^(1 + (m + n) / 2), central
// mu(m, n), normalised central mu(m, n) / mu(0, 0)^(1 + (m + n) / 2), or the
// seven invariants of Hu.
//
// Input:      input_blob (blob2d)
// Output:     output_moment (double; double-matrix of 1 x 7 for the Hu
//             invariants)
// Parameters: par_type (0 Spatial, 1 Normalized Spatial, 2 Central,
//             3 Normalized central, 4 HU; design time), Algorithm (0 None,
//             1 Fast, 2 Accurate; design time: every choice sums in doubles),
//             and for types 0 to 3: MOrd, NOrd (0: 0 <= M + N <= 3), X-Offset,
//             Y-Offset (0)
//
// Orders outside 0 <= M + N <= 3 leave the output as it was, with a Warning;
// an empty mask gives 0.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "common/primitives/stats.h"
#include "qev/IBlob2D.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageMoments final : public CImagingBlock {
public:
    enum EType : std::int32_t {
        kSpatial = 0,
        kNormalizedSpatial = 1,
        kCentral = 2,
        kNormalizedCentral = 3,
        kHu = 4,
    };
    static constexpr int kHuCount = 7;

    explicit CImageMoments(const OBJECT_CREATIONCTX* context);

    // The moment of the type over the mask; false for orders out of range.
    static bool Moment(const prim::Moments& moments, std::int32_t type, int m, int n, prim::Point offset,
                       double* value);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void RegisterOrderParameters();
    void BindOrderParameters();

    IInt* m_type = nullptr;
    IInt* m_algorithm = nullptr;
    IInt* m_m = nullptr;
    IInt* m_n = nullptr;
    IInt* m_xOffset = nullptr;
    IInt* m_yOffset = nullptr;
    IBlob2D* m_input = nullptr;
    IDouble* m_value = nullptr;
    IDatatype* m_huOutput = nullptr;
    IMatrix<double>* m_hu = nullptr;
    std::int32_t m_runType = kSpatial;
    prim::Moments m_moments;
};

}  // namespace Qev
