#pragma once
// The weighted point list of the skeleton energy blocks: the joint (or bone)
// labels whose kinetic energy a block sums, each with a weight parameter of
// its own, declared at run time (id = the label, name "weight coeff. of " +
// label, design and run time). The labels are kept in byte-wise ascending
// order, each once. The owning block declares the list parameters through
// DeclarePresetParameter and DeclareListParameters and forwards
// OnChangedParameter; the ids that differ per block come in PointListIds.
//
// Parameters (design time): the preset (0 OpenNI, 1 Microsoft SDK, 2 custom),
// the file name with its save and load triggers, the count (disabled),
// "PointsList" (a combo of the labels, "none" when empty), "PointDelete",
// "PointName" and "PointAdd".
//
// The point-list file: the count on line 1, then per label "label weight"
// with the weight as "%10.5f", each line ended by LF, written and read in the
// C locale whatever the process locale. Lines are read in pieces of at most
// 199 characters; a line missing at the end of the file is taken as the
// previous one again, so a file that announces more lines than it holds ends
// on the duplicate-name error with the list emptied. A CR before the LF (a
// file written on Windows) is not part of a weight or a label. The file is
// read whole, without waiting on a FIFO (a FIFO, a folder or a device is
// refused with an error); a count past the limit of declared pins
// (sdk/block_limits.h) or a weight that is not a finite number refuses the
// file, the list as it was. A save writes beside the file and takes its
// place once whole: a failed save leaves the file as it was.
//
// A label that is the id of another parameter of the block ("PointsList",
// "FileName", ...) or that holds a control character would take that
// parameter's place or could not be stored: it is refused, typed or loaded,
// with an error, and the list stays as it was. The count parameter takes no
// value from outside that differs from the number of labels.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sdk/catalog_block.h"

namespace Qev::gesture {

// Which labels a preset fills the list with.
enum class PointListKind { kCoreJoints, kAllJoints, kBones };

// The ids and texts that differ between the owning blocks.
struct PointListIds {
    const char* preset;
    const char* presetDescription;
    const char* count;
    std::int32_t initialCount;
    const char* fileName;
    const char* save;
    const char* load;
    std::int32_t weightGroup;
};

// The labels of a preset (OpenNiLabels or MicrosoftSdkLabels) for the kind,
// in the order of the presets; none for CustomLabels.
std::vector<std::string> PresetPointLabels(PointListKind kind, std::int32_t preset);
// The default weight of a joint or bone label (0.0 for a label of no table).
double DefaultPointWeight(PointListKind kind, const std::string& label);

class CWeightedPointList {
public:
    static constexpr const char* kPointsList = "PointsList";
    static constexpr const char* kPointDelete = "PointDelete";
    static constexpr const char* kPointName = "PointName";
    static constexpr const char* kPointAdd = "PointAdd";
    static constexpr const char* kNone = "none";
    static constexpr int kLinePiece = 200;  // 199 characters and the terminator

    // What loading a file came to.
    enum class LoadResult { kLoaded, kFailed, kRefused };

    CWeightedPointList(CCatalogBlock& block, const PointListIds& ids, PointListKind kind)
        : m_block(block), m_ids(ids), m_kind(kind)
    {
    }

    void SetKind(PointListKind kind) { m_kind = kind; }

    // The preset parameter, then the file, count and list parameters, as
    // InitSignature declares them.
    void DeclarePresetParameter();
    void DeclareListParameters();
    // Caches the list parameters again (CheckSignature).
    void FetchParameters();

    void ApplyLabelPreset();
    void CreateWeightParameters();
    void RedeclareWeightParameters();
    void RemoveWeightParameters();
    void RegisterPointsList();
    bool ReadPointsList();
    bool AddPoint();
    void DeleteSelectedPoint();
    void SavePointList();
    LoadResult LoadPointList();

    // The reactions to the list parameters; true when the id was one of them.
    bool OnChangedParameter(const std::string& id);
    // Whether a value set from outside the list (a user, or a stored patch
    // whose values are restored) may go to the parameter: the count only
    // ever tells the number of labels listed.
    bool AcceptsChange(const std::string& id, IDatatype* value) const;

    // The labels in order with the current weight of each.
    std::vector<std::pair<std::string, double>> Weights() const;
    std::size_t Size() const { return m_labels.size(); }
    // Each label with its weight parameter (null while none is declared).
    const std::map<std::string, IDouble*>& Labels() const { return m_labels; }

private:
    void DeclareWeightParameter(const std::string& label, double value);
    void EmptyToPreset();
    void SetCustomPreset();
    void ResetPointName();
    // Why a label may not be listed (empty when it may); `loading` picks the
    // texts of the file reader.
    std::string Refusal(const std::string& label, bool loading) const;

    CCatalogBlock& m_block;
    PointListIds m_ids;
    PointListKind m_kind;
    std::map<std::string, IDouble*> m_labels;
    // The weights of the parameters last removed, by label.
    std::map<std::string, double> m_removed;
    std::vector<std::string> m_labelVector;
    IInt* m_preset = nullptr;
    IInt* m_count = nullptr;
    IInt* m_pointsList = nullptr;
    IString* m_fileName = nullptr;
    IString* m_pointName = nullptr;
};

}  // namespace Qev::gesture
