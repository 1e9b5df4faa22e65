#pragma once
// OpticalFlow ("image_optical_flow"): the dense optical flow between two
// grey pictures, as two float images of its horizontal and vertical
// components. In sequential mode the flow goes from the previous picture of
// input 1 to the current one (the first run after Init only keeps the
// picture); in stereo mode from input 2's picture to input 1's. The pictures
// are taken from the inputs by exchange, so afterwards input 1 holds the
// older picture (sequential) or the one before (stereo).
//
// Inputs:  input_video_stream1 (base image, BW, 8-bit or float; read-write;
//          activating), input_video_stream2 (the same, only while "of_type"
//          is 1; read-write; not needed for Init)
// Outputs: output_video_stream_dx, output_video_stream_dy (base image, BW
//          float, input 1's size; the outputs carry all of the later
//          picture's times)
// Parameters: algorithm (combo: 0 Horn and Schunck, 1 block matching,
//          2 Lucas and Kanade; 0), template_size (size2d_int, the matching
//          block; 4 x 4), search_area_size (size2d_int, the search's reach
//          each way, negative components as 0; 7 x 7), win_size (size2d_int,
//          the Lucas-Kanade window, each side at most 15; 7 x 7), of_type
//          (combo: 0 sequential, 1 stereo; 0; not at run time; the second
//          input comes and goes with it while the block is not initialised).
//          The algorithm and the sizes are read at every run.
//
// The flow is computed over the intersection of the two pictures' regions
// of interest, which both outputs take as theirs (block matching: the
// region of the blocks' centres); an algorithm that cannot work on the
// region, or an unknown algorithm, leaves both outputs 0.0 over the whole
// image.
#include <cstdint>
#include <string>

#include "catalogs/opencv/image_headers.h"
#include "catalogs/opencv/opencv_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"

namespace Qev::opencv {

class COpticalFlow final : public COpenCVBlock {
public:
    enum EAlgorithm : std::int32_t { kHornSchunck, kBlockMatching, kLucasKanade, kAlgorithmCount };
    enum EMode : std::int32_t { kSequential, kStereo, kModeCount };
    static constexpr std::int32_t kDefaultAlgorithm = kHornSchunck;
    static constexpr std::int32_t kDefaultTemplateSide = 4;
    static constexpr std::int32_t kDefaultSearchSide = 7;
    static constexpr std::int32_t kDefaultWindowSide = 7;
    static constexpr std::int32_t kDefaultMode = kSequential;
    // The largest Lucas-Kanade window side used.
    static constexpr std::int32_t kLargestWindowSide = 15;

    explicit COpticalFlow(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareSecondInput();
    // The algorithm's answer: false when it declined.
    bool Compute(std::int32_t algorithm, const PixelRegion& region);
    void ClearOutputs();

    IInt* m_algorithm = nullptr;
    ISize2DInt* m_templateSize = nullptr;
    ISize2DInt* m_searchArea = nullptr;
    ISize2DInt* m_window = nullptr;
    IInt* m_mode = nullptr;

    IImage* m_input1 = nullptr;
    IImage* m_input2 = nullptr;
    IImage* m_dx = nullptr;
    IImage* m_dy = nullptr;
    counted<IDatatype> m_frameA;
    counted<IDatatype> m_frameB;
    int m_frameType = 0;
    bool m_firstFrame = true;
};

}  // namespace Qev::opencv
