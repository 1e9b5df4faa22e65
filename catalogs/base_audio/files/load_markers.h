#pragma once
// LoadMarkers ("loadmarkers"): the markings of a label text file (start, end
// and label per line, times in seconds; see marker_file.h) on two outputs:
// their starts as a list of times, in file order, and one text of every
// marking, "start end label" items joined by ";". The file is read on
// request: once after Init when a file name is set, and again whenever the
// file name changes while the patch runs; other activations publish the
// markings already read.
//
// Parameter: filename (the label file)
// Outputs:   output_markers (kernel list of kernel time), formatted_markers
//            (kernel string)
#include <atomic>
#include <string>
#include <vector>

#include "catalogs/base_audio/files/marker_file.h"
#include "qev/IList.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CLoadMarkers final : public CCatalogBlock {
public:
    explicit CLoadMarkers(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnChangedParameter(const std::string& id) override;
    void OnDone() override;

private:
    void ReadMarkings(const std::string& path);

    IString* m_filename = nullptr;
    IList* m_list = nullptr;
    IString* m_text = nullptr;
    std::vector<base_audio::Marking> m_markings;
    // Set by a new file name, which may come from another thread; the
    // markings are only touched by the hooks of the patch's run.
    std::atomic<bool> m_reload{false};
};

}  // namespace Qev
