#pragma once
// ExtractBlobFromList ("extract blob from list"): the blob of a list with the
// largest or the smallest value of a feature: area, height, width,
// contraction index, or distance of its centroid from a point. Ties keep the
// earlier blob; a blob must beat the start value (0 for the largest, the
// feature's upper end for the smallest) to be taken.
//
// Input:      input_list (list of blob2d)
// Output:     output_blob (blob2d)
// Parameters: type (0 Area, 1 Height, 2 Width, 3 Contraction index, 4 Distance from point)
//             minmax (0 Max, 1 Min)
//             with type 4 only: domain_point (0 Int, 1 Double; design time) and
//             point (point_2d_int in pixels, or point_2d_double in fractions of the image)
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CExtractBlobFromList final : public CImagingBlock {
public:
    enum Feature : std::int32_t { kArea = 0, kHeight = 1, kWidth = 2, kContraction = 3, kDistance = 4 };
    static constexpr std::int32_t kFeatures = 5;
    enum Extreme : std::int32_t { kMax = 0, kMin = 1 };
    enum Domain : std::int32_t { kInt = 0, kDouble = 1 };

    explicit CExtractBlobFromList(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void DeclarePoint(std::int32_t domain);
    // The feature of the blob for the type, and the start of the minimum for
    // blobs of an image of that size.
    double FeatureOf(IBlob2D& blob, std::int32_t type, std::int32_t domain);
    static double MinimumStart(std::int32_t type, std::int32_t width, std::int32_t height);

    IInt* m_type = nullptr;
    IInt* m_minmax = nullptr;
    bool m_pointDeclared = false;
    IList* m_list = nullptr;
    IBlob2D* m_output = nullptr;
    double m_bestMax = 0.0;
    double m_bestMin = 1.0;
};

}  // namespace Qev
