#pragma once
// VideoGram ("video_gram"): every frame of an 8-bit image of one, three or
// four interleaved channels becomes one column (horizontal) or one row
// (vertical) of per-channel line sums, scaled so that the brightest line of
// each channel is 255, written at a moving position of an output `length`
// lines long. At the end of the output the position starts again at the
// other end; the output keeps its lines in place (loop) or shows them as a
// strip whose newest line is at the leading edge (scroll).
//
// Input:      video_image (base image, 8 bits unsigned; 1, 3 or 4 channels,
//             not planar)
// Output:     video_gram (base image: `length` wide and as high as the input,
//             or as wide as the input and `length` high)
// Parameters: length (500, design time), mode (0 horizontal, 1 vertical;
//             design time), direction (0 forwards, 1 backwards),
//             end_of_image_mode (0 loop, 1 scroll)
// A frame of another size than the one at Init is refused with a warning.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

class CVideoGram final : public Qev::CImagingBlock {
public:
    static constexpr std::int32_t kDefaultLength = 500;
    static constexpr std::int32_t kHorizontal = 0;
    static constexpr std::int32_t kVertical = 1;
    static constexpr std::int32_t kForwards = 0;
    static constexpr std::int32_t kBackwards = 1;
    static constexpr std::int32_t kLoop = 0;
    static constexpr std::int32_t kScroll = 1;
    static constexpr std::uint32_t kHorizontalBitmap = 119;
    static constexpr std::uint32_t kVerticalBitmap = 120;

    // The per-frame reduction of a source into one line of a destination.
    class VideoGram {
    public:
        VideoGram(Qev::IImage* source, Qev::IImage* destination);
        virtual ~VideoGram() = default;
        VideoGram(const VideoGram&) = delete;
        VideoGram& operator=(const VideoGram&) = delete;

        virtual void Compute() = 0;

        std::int32_t direction = kForwards;  // kBackwards or any other value (forwards)
        std::int32_t position = 0;           // the next line written

    protected:
        // The line this frame writes; the position moves on.
        std::int32_t Advance(std::int32_t lines);

        std::vector<std::int32_t> m_sums[4];
        Qev::IImage* m_source;
        Qev::IImage* m_destination;
        std::int32_t m_sourceWidth = 0, m_sourceHeight = 0;
        std::int32_t m_destinationWidth = 0, m_destinationHeight = 0;
    };

    template <class Pixel, class Sum, int MODE, int CHANNELS>
    class VideoGramCalc;

    explicit CVideoGram(const Qev::OBJECT_CREATIONCTX* context);
    ~CVideoGram() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    void ShowMode(std::int32_t mode);
    // Copies `count` lines of the work image from `from` to line `to` of the
    // output (columns in horizontal mode, rows in vertical mode).
    void CopyLines(std::int32_t from, std::int32_t to, std::int32_t count);

    Qev::IInt* m_length = nullptr;
    Qev::IInt* m_mode = nullptr;
    Qev::IInt* m_direction = nullptr;
    Qev::IInt* m_endOfImageMode = nullptr;

    Qev::IImage* m_input = nullptr;
    Qev::IImage* m_output = nullptr;
    Qev::counted<Qev::IImageInitInfo> m_outputInfo;
    Qev::counted<Qev::IImage> m_work;
    std::unique_ptr<VideoGram> m_calculator;
    Qev::ROI_2D_INT m_outputRect{};
    std::int32_t m_runMode = kHorizontal;
    std::int32_t m_inputWidth = 0, m_inputHeight = 0;
    bool m_wrapped = false;
    std::int32_t m_rememberedDirection = kForwards;
};
