#pragma once
// What the silhouette motion blocks share: a datatype made like another, the
// queue of recent images that takes frames over by swapping contents, the
// 8-bit pixels of an image, and the weighted count of the nonzero pixels of
// a motion image.
#include <cstdint>
#include <deque>

#include "common/primitives/core.h"
#include "qev/IBlob2D.h"
#include "qev/IKernelServices.h"
#include "qev/IMatrix.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

// A new datatype of the class of the given one, initialised with a copy of
// its init info: the same format and size, undefined content.
inline counted<IDatatype> NewDatatypeLike(IKernelServices* services, IDatatype* datatype)
{
    return counted<IDatatype>(NewDatatypeOfClass(services, datatype->GetClass(), datatype->GetInitInfo()));
}

namespace silhouette {

// The pixel weights of the Weight parameter.
enum EWeight : std::int32_t { kEuclidean = 0, kInverseEuclidean, kFromMatrix, kFromMatrixInverse, kNoWeight };
enum ENormalisation : std::int32_t { kAreaOfImage = 0, kAreaOfRectangle, kAreaOfBlob };

constexpr bool UsesMatrix(std::int32_t weight) { return weight == kFromMatrix || weight == kFromMatrixInverse; }

// The 8-bit one-channel pixels of an image datatype.
prim::View<prim::u8> Pixels(IDatatype* image);
// A failing primitive as a logic exception with its text.
void CheckPixels(prim::Status status);
// The threshold parameter's value as the 8-bit level it compares with.
prim::u8 ThresholdLevel(double threshold);

// The recent images, newest at the front. Push takes the content of `taken`
// over: while fewer than `window` images have come since the last Clear a new
// image (made like `prototype`, black over `size`) receives it, afterwards
// the oldest one does; `taken` is left with the content it was swapped with.
class ImageQueue {
public:
    void Push(IKernelServices* services, IDatatype* prototype, prim::Size size, std::int32_t window, IDatatype* taken);
    void Clear();
    std::int32_t Count() const { return m_count; }
    IDatatype* Newest() const { return m_images.front().get(); }
    IDatatype* Oldest() const { return m_images.back().get(); }
    const std::deque<counted<IDatatype>>& Images() const { return m_images; }

private:
    std::deque<counted<IDatatype>> m_images;
    std::int32_t m_count = 0;
};

// The weights of one frame's blob.
struct Weighting {
    std::int32_t weight = kNoWeight;
    // The centroid in frame pixels and the halves of the blob's width and
    // height, for the distance weights.
    double cx = 0.0, cy = 0.0;
    std::int32_t halfWidth = 0, halfHeight = 0;
    // Of the frame's size, for the matrix weights.
    IMatrix<double>* matrix = nullptr;
};

// The weights for the blob; false when the distance weights cannot be
// measured (a blob one pixel wide or high).
bool WeightBlob(IBlob2D& blob, std::int32_t weight, IMatrix<double>* matrix, Weighting* weighting);

// The weighted count of the image's nonzero pixels in the region (x, y,
// width, height) of the frame.
double WeightedSum(prim::View<const prim::u8> image, const std::int32_t region[4], const Weighting& weighting);

}  // namespace silhouette

}  // namespace Qev
