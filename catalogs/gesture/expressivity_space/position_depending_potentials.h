#pragma once
// The position-depending potentials block ("PositionDependingPotentials"): a
// potential over a grid of CellsAlongY x CellsAlongX cells, updated at each
// execution from the list of cells hit at that moment, in the way of the
// kind "PotentialType" picks (position_potentials.h).
//
// Input:      InputPositions (list of kernel int-matrix 1 x 2 or 2 x 1 items
//             (h, k); refused at Init otherwise)
// Output:     OutputPotential (double-matrix CellsAlongY x CellsAlongX,
//             stamped with the clock's time when the potential changed)
// Parameters: those of the potentials base, then those of the kind.
//
// A "PotentialType" that names no kind is refused with an error; a patch
// stored with one says so and takes the default kind.
//
// Private data: the values of every kind, each kind's text in key order
// joined with ";" (escape "\"), "NotAvailable" for a kind never used. A
// change of kind keeps the values of the kind left and brings back those of
// the kind chosen.
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/gesture/expressivity_space/position_potentials.h"
#include "catalogs/gesture/expressivity_space/potential_kind_slot.h"
#include "catalogs/gesture/expressivity_space/potentials_base_block.h"
#include "qev/IList.h"
#include "sdk/block_text_private_data.h"

namespace Qev {

class CPositionDependingPotentialsBlock;
// The private data object, bound to its block.
using CPositionDependingPotentialsPrivateData = CBlockTextPrivateData<CPositionDependingPotentialsBlock>;

class CPositionDependingPotentialsBlock final : public CPotentialsBaseBlock {
public:
    explicit CPositionDependingPotentialsBlock(const OBJECT_CREATIONCTX* context);
    ~CPositionDependingPotentialsBlock() override;

    static constexpr std::int32_t kKindCount = 5;
    static constexpr std::int32_t kDefaultKind = 0;
    static constexpr const char* kNotAvailable = kKindTextNotAvailable;
    static constexpr const char* kInput = "InputPositions";
    static constexpr const char* kOutput = "OutputPotential";

    ISerialize* GetPrivateData() override;
    const ISerialize* GetPrivateData() const override;

    // The private data's text: the current kind's text taken first.
    std::string SavedTexts() { return m_kinds.SavedTexts(); }
    // False, keeping the texts, for a text of other than five fields.
    bool LoadTexts(const std::string& text) { return m_kinds.LoadTexts(text); }

    IList* GetInputList() const { return m_input; }
    IDatatype* GetOutputMatrix() const { return m_output; }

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
    friend class CPositionDependingPotential;

    CPotentialKindSlot<CPositionDependingPotentialsBlock, CPositionDependingPotential, kKindCount> m_kinds;
    counted<CPositionDependingPotentialsPrivateData> m_privateData;
    IList* m_input = nullptr;
    IDatatype* m_output = nullptr;
};

}  // namespace Qev
