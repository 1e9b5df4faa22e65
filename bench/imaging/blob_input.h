#pragma once
// What the blob benchmarks share: a blob on a block's input whose mask is an
// 8-bit frame, placed at the image's origin and covering the whole image.
#include <opencv2/core.hpp>

#include <cstdint>

#include "qev/IBlob2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::bench {

inline IBlob2D& FeedMaskBlob(Qev::testing::DrivenBlock& block, const char* inputID, const cv::Mat& mask)
{
    IDatatype* input = block.Feed(inputID, "blob2d", "base");
    Qev::testing::Held<IDatatypeInitInfo> info(Qev::testing::Services().CreateDatatypeInitInfo("base", "blob2d"));
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageWidth(mask.cols);
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageHeight(mask.rows);
    input->Init(info.get());
    auto& blob = dynamic_cast<IBlob2D&>(*input);
    blob.SetSize(mask.cols, mask.rows);
    for (int y = 0; y < mask.rows; ++y)
        blob.SetRow(0, y, mask.cols, mask.ptr<std::uint8_t>(y));
    blob.MarkChanged();
    return blob;
}

}  // namespace Qev::bench
