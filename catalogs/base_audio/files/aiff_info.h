#pragma once
// AIFF info ("aiffinfo"): the format and the markers of an AIFF file, read
// from its header on request: once after Init when a file name is set, and
// again whenever the file name changes while the patch runs. No sample data
// is read. Markers come each position once, ascending, as sample-frame
// positions (kernel int) or times (kernel time, 100-ns units).
//
// Parameters: filename (the AIFF file), markers_type (0 samples, 1 time;
//             design time, default 1)
// Outputs:    output_markers (kernel list), output_sampling_rate,
//             output_num_channels, output_num_bits_per_sample,
//             output_num_samples (kernel int)
//
// A stored signature is always rebuilt afresh.
#include <cstdint>

#include "qev/IList.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CAiffInfo final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultMarkersType = 1;
    enum EMarkersType : std::int32_t { kSampleUnits = 0, kTimeUnits = 1 };

    explicit CAiffInfo(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnChangedParameter(const std::string& id) override;
    void OnDone() override;

private:
    void ReadFile(const std::string& path);

    IString* m_filename = nullptr;
    IInt* m_markersType = nullptr;
    IList* m_markers = nullptr;
    IInt* m_samplingRate = nullptr;
    IInt* m_channels = nullptr;
    IInt* m_bitsPerSample = nullptr;
    IInt* m_samples = nullptr;
};

}  // namespace Qev
