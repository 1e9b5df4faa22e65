#pragma once
// Blobs drawn row by row for the tests of the silhouette blocks: '#' a blob
// pixel (255), any other character background (0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// The blob drawn again: the rows' mask at (x, y) in its frame.
inline void DrawBlobMask(IBlob2D& blob, const std::vector<std::string>& rows, std::int32_t x, std::int32_t y)
{
    blob.SetPosition(x, y);
    const auto height = static_cast<std::int32_t>(rows.size());
    const auto width = height > 0 ? static_cast<std::int32_t>(rows.front().size()) : 0;
    blob.SetSize(width, height);
    for (std::int32_t j = 0; j < height; ++j)
        for (std::int32_t i = 0; i < width; ++i)
            blob.GetData()[std::ptrdiff_t(j) * blob.GetStep() + i] = rows[j][i] == '#' ? 255 : 0;
    blob.MarkChanged();
}

// A new blob on the block's input: the rows' mask at (x, y) in a frame of
// that size (no rows: an empty mask).
inline IBlob2D& FeedBlobMask(DrivenBlock& block, const char* inputID, const std::vector<std::string>& rows,
                             std::int32_t x, std::int32_t y, std::int32_t frameWidth, std::int32_t frameHeight)
{
    IDatatype* input = block.Feed(inputID, "blob2d", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    auto& frame = dynamic_cast<IBlob2DInitInfo&>(*info.get());
    frame.SetImageWidth(frameWidth);
    frame.SetImageHeight(frameHeight);
    input->Init(info.get());
    auto& blob = dynamic_cast<IBlob2D&>(*input);
    DrawBlobMask(blob, rows, x, y);
    return blob;
}

}  // namespace Qev::testing
