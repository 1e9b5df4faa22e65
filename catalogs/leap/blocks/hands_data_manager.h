#pragma once
// HandsDataManager ("leap_catalog"): the hands of a labelled set on one to
// four fixed outputs, each hand kept on its output while its label stays in
// the set.
//
// Input:   handLS (kernel labeled_set of ("leap_catalog", "Hand"); activates)
// Outputs: handN ... hand1 (("leap_catalog", "Hand")), N = handsNumber, in
//          that order.
// Parameters:
//   handsNumber (1, 1 .. 4, design time): the outputs; a change declares them
//     anew and announces the signature.
//   reset (trigger, run time): the next execution forgets every assignment
//     and gives empty hands, without reading the input.
//
// The first execution after Init or a reset gives the set's hands to the
// outputs in label order (text order: "10" before "9"), the outputs left over
// holding the empty hand under the placeholder labels "emptyN". Later, an
// output whose hand is still in the set copies it again; one whose hand is
// gone takes the first hand in label order that no output holds, or shows
// the empty hand and keeps its label, so that its hand, coming back before
// another takes the output, returns to it. Init refuses a set of another
// element class, with an error.
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "kernel/patch/counted.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

class CHandsDataManager final : public CCatalogBlock {
public:
    explicit CHandsDataManager(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultHands = 1;
    static constexpr std::int32_t kMaximumHands = 4;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // One output in use: slot k's output (index k - 1) and its label.
    struct Slot {
        IHand* output = nullptr;
        std::string label;
    };

    void DeclareOutputs(std::int32_t count);
    void RemoveOutputs(std::int32_t count);
    void ClearOutputs();
    void StampOutputs();
    // The first entry of the input whose label no slot holds, or null.
    IDatatype* FirstFree(std::string& label) const;

    IInt* m_handsNumber = nullptr;
    ITrigger* m_reset = nullptr;
    std::int32_t m_declared = kDefaultHands;
    // Set by "reset" on any thread, taken by Execute.
    std::atomic<bool> m_resetPending{false};

    ILabelledSet* m_input = nullptr;
    std::vector<IHand*> m_outputs;  // slot 1 first
    counted<IHand> m_emptyHand;
    std::vector<Slot> m_slots;
    std::set<std::string> m_inUse;
};

}  // namespace Qev::leap
