#include "catalogs/gesture/body_movement/silhouette_motion.h"

#include <cmath>

#include "common/primitives/copy.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IImage.h"

namespace Qev::silhouette {

namespace {

// Keeps a whole pixel position whole when it comes back from a fraction of
// the frame.
constexpr double kPositionGuard = 1e-9;

}  // namespace

prim::View<prim::u8> Pixels(IDatatype* image)
{
    IImage& pixels = *interface_cast<IImage>(image);
    return {static_cast<prim::u8*>(pixels.GetBuffer()), pixels.GetStep()};
}

void CheckPixels(prim::Status status)
{
    if (status != prim::Status::Ok)
        throw CLogicExceptionImpl("%s", prim::status_text(status));
}

prim::u8 ThresholdLevel(double threshold)
{
    return static_cast<prim::u8>(static_cast<std::int64_t>(threshold) & 0xFF);
}

void ImageQueue::Push(IKernelServices* services, IDatatype* prototype, prim::Size size, std::int32_t window,
                      IDatatype* taken)
{
    counted<IDatatype> slot;
    if (m_count < window || m_images.empty()) {
        ++m_count;
        slot = NewDatatypeLike(services, prototype);
        CheckPixels(prim::set<prim::u8>(0, Pixels(slot.get()), size));
    } else {
        slot = m_images.back();
        m_images.pop_back();
    }
    SwapDatatype(slot.get(), taken);
    m_images.push_front(slot);
    while (static_cast<std::int32_t>(m_images.size()) > window)
        m_images.pop_back();
}

void ImageQueue::Clear()
{
    m_images.clear();
    m_count = 0;
}

bool WeightBlob(IBlob2D& blob, std::int32_t weight, IMatrix<double>* matrix, Weighting* weighting)
{
    weighting->weight = weight;
    weighting->matrix = matrix;
    if (weight != kEuclidean && weight != kInverseEuclidean)
        return true;
    weighting->halfWidth = blob.GetWidth() / 2;
    weighting->halfHeight = blob.GetHeight() / 2;
    if (weighting->halfWidth == 0 || weighting->halfHeight == 0)
        return false;
    double nx = 0.0, ny = 0.0;
    blob.GetCentroidNormalized(&nx, &ny);
    std::int32_t frameWidth = 0, frameHeight = 0;
    blob.GetImageSize(&frameWidth, &frameHeight);
    weighting->cx = std::trunc(nx * frameWidth + kPositionGuard);
    weighting->cy = std::trunc(ny * frameHeight + kPositionGuard);
    return true;
}

double WeightedSum(prim::View<const prim::u8> image, const std::int32_t region[4], const Weighting& weighting)
{
    const std::int32_t x = region[0], y = region[1];
    double sum = 0.0;
    for (std::int32_t j = 0; j < region[3]; ++j) {
        const prim::u8* row = image.row(y + j) + x;
        const double* cells = weighting.matrix ? weighting.matrix->GetData() +
                                                     std::ptrdiff_t(y + j) * weighting.matrix->GetCols() + x
                                               : nullptr;
        for (std::int32_t i = 0; i < region[2]; ++i) {
            if (row[i] == 0)
                continue;
            switch (weighting.weight) {
            case kEuclidean:
            case kInverseEuclidean: {
                double dx = (x + i - weighting.cx) / weighting.halfWidth;
                double dy = (y + j - weighting.cy) / weighting.halfHeight;
                if (dx == 0.0 && dy == 0.0)
                    dx = dy = 1.0;
                const double distance = std::sqrt(dx * dx + dy * dy);
                sum += weighting.weight == kEuclidean ? distance : 1.0 / distance;
                break;
            }
            case kFromMatrix:
                sum += cells[i];
                break;
            case kFromMatrixInverse:
                sum += 1.0 / cells[i];
                break;
            default:
                sum += 1.0;
                break;
            }
        }
    }
    return sum;
}

}  // namespace Qev::silhouette
