#pragma once
// ImgToTemplateProximty ("proximity"): compares an image with a template and
// outputs the proximity map, one value per placement of the template: the
// normalised squared distance or the normalised cross-correlation.
//
// Inputs:     input_video_stream "Input stream" (image: BW, RGB, BGR or YUV;
//             8-bit or float), input_video_stream_template "Template" (the
//             input's colour and pixel model); either activates the block
// Output:     output_video_stream "Output stream" (float image of the input's
//             colour model: (W + w - 1) x (H + h - 1) for the full items,
//             W x H for the same items, (W - w + 1) x (H - h + 1) for the valid
//             ones, W x H and w x h being the image's and the template's sizes)
// Parameter:  algo "Algorithms" (combo of nine items, "Sqr Distance Same Norm"
//             by default)
//
// The output follows the sizes and "algo" as they change while running. The
// three "Level" items are not computed: refused at Init for 8-bit images,
// and on float images they leave the output as it was, not stamped anew.
#include <cstdint>

#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CProximity final : public CCatalogBlock {
public:
    explicit CProximity(const OBJECT_CREATIONCTX* context);
    ~CProximity() override;

    // The combo positions.
    enum Algorithm : std::int32_t {
        kSqrDistanceFull = 0,
        kSqrDistanceSame = 1,
        kSqrDistanceValid = 2,
        kCrossCorrFull = 3,
        kCrossCorrSame = 4,
        kCrossCorrValid = 5,
        kCrossCorrFullLevel = 6,
        kCrossCorrSameLevel = 7,
        kCrossCorrValidLevel = 8,
        kAlgorithmCount = 9,
    };
    static constexpr std::int32_t kDefaultAlgorithm = kSqrDistanceSame;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The output sized for the algorithm and the current images; false (with
    // an error) when the template does not fit.
    bool SizeOutput(std::int32_t algorithm);

    IInt* m_algorithm = nullptr;
    IImage* m_input = nullptr;
    IImage* m_template = nullptr;
    IImage* m_output = nullptr;
    // The item last refused while running (reported once).
    std::int32_t m_refused = -1;
    bool m_outputSized = false;
};

}  // namespace Qev
