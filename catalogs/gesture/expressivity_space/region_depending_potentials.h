#pragma once
// The region-depending potentials block ("RegionDependingPotentials"): a
// grid of CellsAlongY x CellsAlongX cells grouped into regions by an int
// mask, one potential value per region, updated at each execution from the
// cells or the region indexes hit at that moment in the way of the kind
// "PotentialType" picks (region_potentials.h).
//
// Input:      InputPositions (list of kernel int-matrix 1 x 2 or 2 x 1 items
//             (h, k), or of kernel ints, region indexes; told apart at Init)
// Outputs:    each while its switch is on, stamped with the clock's time when
//             written: Potential (double-matrix CellsAlongY x CellsAlongX,
//             each cell its region's value), HitRegions (int-matrix 1 x
//             NumOfRegions, 1 for a hit region), HitRegionIndexes (list of
//             kernel ints), RegionValues (double-matrix 1 x NumOfRegions)
// Parameters: those of the potentials base, then Mask (int-matrix of the
//             grid, zeros), NumOfRegions (int, 10, 1 .. kMaxRegions), UseInitValForReg
//             (bool, false), RegInitValues (double-matrix 1 x NumOfRegions,
//             while UseInitValForReg is true), OutputPotentialMatrix (true),
//             OutputHitRegions, OutputHitRegionIndexes, OutputRegionValues
//             (false), then those of the kind. At least one output stays on;
//             UseInitMatrix and UseInitValForReg are never both on.
//
// Init refuses, with a message, more regions than kMaxRegions, a mask that is
// not of the grid's size or
// holds an index outside 0 .. NumOfRegions - 1, an initialization matrix not
// of the grid's size and initialization values for regions not one a region.
// A potential type that names no kind is refused when set, and a stored one
// makes the block declare itself afresh with the default kind, the stored
// values of the other parameters kept.
//
// Private data: the values of every kind, each kind's text in key order
// joined with ";" (escape "\"), "NotAvailable" for a kind never used.
#include <cstdint>
#include <string>

#include "catalogs/gesture/expressivity_space/potential_kind_slot.h"
#include "catalogs/gesture/expressivity_space/potentials_base_block.h"
#include "catalogs/gesture/expressivity_space/region_potentials.h"
#include "qev/IList.h"
#include "sdk/block_limits.h"
#include "sdk/block_text_private_data.h"

namespace Qev {

class CRegionDependingPotentialsImpl;
// The private data object, bound to its block.
using CRegionDependingPotentialsPrivateData = CBlockTextPrivateData<CRegionDependingPotentialsImpl>;

class CRegionDependingPotentialsImpl final : public CPotentialsBaseBlock {
public:
    explicit CRegionDependingPotentialsImpl(const OBJECT_CREATIONCTX* context);
    ~CRegionDependingPotentialsImpl() override;

    static constexpr std::int32_t kKindCount = 3;
    static constexpr std::int32_t kDefaultKind = 0;
    static constexpr std::int32_t kDefaultRegions = 10;
    // The most regions: the potential keeps values of each, and Init refuses
    // more (a stored count past the domain) before any is made.
    static constexpr std::int32_t kMaxRegions = limits::kMaxHistogramBins;
    static constexpr const char* kInput = "InputPositions";
    static constexpr const char* kPotential = "Potential";
    static constexpr const char* kHitRegions = "HitRegions";
    static constexpr const char* kHitRegionIndexes = "HitRegionIndexes";
    static constexpr const char* kRegionValues = "RegionValues";
    static constexpr const char* kMask = "Mask";
    static constexpr const char* kNumOfRegions = "NumOfRegions";
    static constexpr const char* kUseInitValForReg = "UseInitValForReg";
    static constexpr const char* kRegInitValues = "RegInitValues";
    static constexpr const char* kOutputPotentialMatrix = "OutputPotentialMatrix";
    static constexpr const char* kOutputHitRegions = "OutputHitRegions";
    static constexpr const char* kOutputHitRegionIndexes = "OutputHitRegionIndexes";
    static constexpr const char* kOutputRegionValues = "OutputRegionValues";

    ISerialize* GetPrivateData() override;
    const ISerialize* GetPrivateData() const override;

    std::string SavedTexts() { return m_kinds.SavedTexts(); }
    // False, keeping the texts, for a text of other than three fields.
    bool LoadTexts(const std::string& text) { return m_kinds.LoadTexts(text); }

    // What the kinds read.
    std::int32_t NumOfRegions() const { return m_numOfRegions->GetValue(); }
    const std::int32_t* MaskData() const;
    // The initialization values for regions while they are in use, else null.
    const double* RegInitValuesInUse() const;
    // Why the mask, the initialization matrix or the initialization values
    // for regions cannot serve the grid and the regions (null when they can).
    const char* RegionsFault() const;
    bool InputIsCells() const { return m_inputIsCells; }
    IList* GetInputList() const { return m_input; }
    // The outputs that are on, between Init and Done; null for the others.
    IDatatype* GetPotentialOutput() const { return m_potential; }
    IDatatype* GetHitRegionsOutput() const { return m_hitRegions; }
    IList* GetHitRegionIndexesOutput() const { return m_hitRegionIndexes; }
    IDatatype* GetRegionValuesOutput() const { return m_regionValues; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;

private:
    friend class CRegionDependingPotential;

    bool PrepareInput();
    void OnOutputSwitch(const char* id);
    void OnRegionsChanged(const std::string& id);
    IBool* Switch(const char* id) const;

    CPotentialKindSlot<CRegionDependingPotentialsImpl, CRegionDependingPotential, kKindCount> m_kinds;
    counted<CRegionDependingPotentialsPrivateData> m_privateData;
    IIntMatrix* m_mask = nullptr;
    IInt* m_numOfRegions = nullptr;
    IBool* m_useInitValForReg = nullptr;
    IDoubleMatrix* m_regInitValues = nullptr;
    IBool* m_outputPotentialMatrix = nullptr;
    IBool* m_outputHitRegions = nullptr;
    IBool* m_outputHitRegionIndexes = nullptr;
    IBool* m_outputRegionValues = nullptr;
    bool m_inputIsCells = true;
    IList* m_input = nullptr;
    IDatatype* m_potential = nullptr;
    IDatatype* m_hitRegions = nullptr;
    IList* m_hitRegionIndexes = nullptr;
    IDatatype* m_regionValues = nullptr;
};

}  // namespace Qev
