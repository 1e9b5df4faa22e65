#pragma once
// ExtractBlobs ("extract_blobs"): thresholds every incoming image into a mask
// of 0 and 255, cuts each mask row into runs of foreground pixels (pixels
// fewer than `distance` background pixels apart share a run), joins runs up to
// `distance` rows apart whose spans meet into blobs, and emits them.
//
// Input:      input_video_stream (image: BW, RGB, BGR, YUV or HSV; 8u, 16u, 16s or 32f)
// Outputs:    output_blob_list (list of blob2d), OutputCountBlobs (int),
//             OutputImgBlobs (BW 8u, blob i of the list painted with gray level i mod 256),
//             OutputImgThreshold (BW 8u mask)
// Parameters: distance (>= 1, default 1)
//             Threshold (0 Disabled, 1 Single Mono, 2 Single Range, 3 Multi Mono,
//                        4 Multi Range; design time; default 0)
//             per plane N of the chosen type: min_value_N, max_value_N, invert_cond_N,
//             use_plane_N (fractions 0..1 of the pixel range for integer pixels, clamped;
//             plain sample values for floats)
//
// The use flags are declared and kept with their planes; the threshold test
// does not consult them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IList.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CExtractBlobsImpl final : public CImagingBlock {
public:
    static constexpr int kPlanes = 4;
    static constexpr std::int32_t kDefaultDistance = 1;
    static constexpr std::int32_t kThresholdTypes = 5;
    enum ThresholdType : std::int32_t {
        kDisabled = 0,
        kSingleMono = 1,
        kSingleRange = 2,
        kMultiMono = 3,
        kMultiRange = 4,
    };
    static constexpr double kDefaultMinimum = 0.0;
    static constexpr double kDefaultMaximum = 1.0;

    // Bounds of one pixel model's samples, per plane.
    template <class T>
    struct Bounds {
        std::array<T, kPlanes> lo{};
        std::array<T, kPlanes> hi{};
    };

    // The state of one Execute, shared by the threshold routine, the run
    // extraction and the joining.
    struct ThresholdContext {
        std::int32_t distance = kDefaultDistance;
        const std::uint8_t* input = nullptr;
        std::uint8_t* mask = nullptr;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t inputStep = 0;
        std::int32_t maskStep = 0;
        std::int32_t channels = 0;
        std::array<bool, kPlanes> invert{};
        std::array<bool, kPlanes> use{};
        Bounds<std::uint8_t> u8;
        Bounds<std::uint16_t> u16;
        Bounds<std::int16_t> s16;
        Bounds<float> f32;
    };
    using ThresholdRoutine = void (*)(const ThresholdContext&);

    // One horizontal run of a mask row: first and last foreground column, the
    // column where its scan stopped, its row and pixel count; the next run of
    // its blob and of its row, and its blob (indices, -1 for none).
    struct Run {
        std::int32_t x0, x1, x2, y, count;
        std::int32_t nextInBlob, nextInRow, blob;
    };
    // A blob under construction: its run list, run count, inclusive box and
    // the next blob of the blob list.
    struct Blob {
        std::int32_t first, last, runs;
        std::int32_t left, top, right, bottom;
        std::int32_t next;
    };

    // The bound of a kept fraction (or float value) for a pixel model:
    // 8u trunc(v * 255), 16u trunc(v * 65535), 16s trunc(v * 65535) - 32768,
    // the fraction first clamped to [0, 1]; 32f the value itself.
    static std::int32_t IntegerBound(double value, std::int32_t pixelModel);

    // The routine for a channel count (1, 3 or 4), pixel model and threshold
    // type; null for a pixel model outside the four.
    static ThresholdRoutine ChooseThreshold(std::int32_t channels, std::int32_t pixelModel, std::int32_t type);

    // Cuts the context's mask into runs and joins them; the blob list head.
    // Records come from the free lists the block keeps; Reset returns them.
    class Extractor {
    public:
        void Prepare(std::int32_t height);
        std::int32_t Extract(const ThresholdContext& context);
        void Reset();
        const std::vector<Run>& Runs() const { return m_runs; }
        const std::vector<Blob>& Blobs() const { return m_blobs; }
        std::int32_t Head() const { return m_head; }

    private:
        void FindRuns(const ThresholdContext& context);
        void JoinRuns(std::int32_t distance, std::int32_t height);
        std::int32_t NewBlob(std::int32_t run);
        void AddRun(std::int32_t blob, std::int32_t run);
        void Absorb(std::int32_t survivor, std::int32_t absorbed);
        void Connect(std::int32_t a, std::int32_t b);

        std::vector<std::int32_t> m_rowHeads;
        std::vector<Run> m_runs;    // m_runs[0 .. m_runCount) in use, the rest free
        std::vector<Blob> m_blobs;  // likewise
        std::size_t m_runCount = 0;
        std::size_t m_blobCount = 0;
        std::int32_t m_head = -1;
    };

    explicit CExtractBlobsImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePlaneParameters();
    void RemovePlaneParameters();
    void BindPlaneParameters(bool required);
    void ConvertBounds(int plane);
    void PaintBlobImage();
    std::int32_t BuildBlobList();

    IInt* m_distance = nullptr;
    IInt* m_threshold = nullptr;

    // Kept across re-declarations of the per-plane parameters.
    std::array<double, kPlanes> m_minimum{};
    std::array<double, kPlanes> m_maximum{};
    std::array<bool, kPlanes> m_invert{};
    std::array<bool, kPlanes> m_use{};
    std::int32_t m_keptDistance = kDefaultDistance;
    std::int32_t m_thresholdType = kDisabled;

    ThresholdContext m_context;
    ThresholdRoutine m_routine = nullptr;
    std::int32_t m_pixelModel = PIXEL_MODEL_8U;
    Extractor m_extractor;

    IImage* m_input = nullptr;
    IImage* m_blobImage = nullptr;
    IImage* m_maskImage = nullptr;
    IList* m_list = nullptr;
    IInt* m_count = nullptr;
    IOutputPin* m_blobImagePin = nullptr;
    IOutputPin* m_listPin = nullptr;
    IOutputPin* m_countPin = nullptr;
    bool m_countLinked = false;
    std::int32_t m_blobImageStep = 0;
    counted<IBlob2DInitInfo> m_blobInfo;
};

}  // namespace Qev
