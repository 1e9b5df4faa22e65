#pragma once
// ImageToMatrix ("image_to_matrix"): the samples of an image in an integer
// matrix, one matrix row per image row and the channel samples of a row's
// pixels side by side (8-bit samples 0..255, 16-bit unsigned 0..65535).
// Only the region of interest is written, at its own rows and columns; the
// rest keeps its values.
//
// Input:     input_image "Input Image" (image)
// Output:    output_matrix "Output Matrix" (int matrix, height x width x channels)
// Parameter: type "Output type" (combo Integer; not changeable while running)
// 8-bit and 16-bit unsigned images of one, three or four channels are
// converted; other pixel models and channel counts post a warning at every
// activation and leave the matrix as it was.
#include <cstdint>

#include "catalogs/base/image/image_block.h"
#include "qev/IMatrix.h"

namespace Qev {

class CImageToMatrix final : public base::CImageBlock {
public:
    explicit CImageToMatrix(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kInteger = 0;
    static constexpr std::int32_t kDefaultType = kInteger;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_type = nullptr; }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void RegisterMatrixOutput(std::int32_t type);
    void Prepare();

    IInt* m_type = nullptr;
    IImage* m_input = nullptr;
    IIntMatrix* m_output = nullptr;
    base::ImageLayout m_layout;
    int m_channels = 0;
};

}  // namespace Qev
