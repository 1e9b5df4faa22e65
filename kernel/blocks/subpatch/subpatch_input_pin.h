#pragma once
// The subpatch input pin block: inside an inner patch it stands for one input
// of the subpatch block. Before each run of the inner patch the subpatch block
// has it take the new value of that input (by swap while "is_inplace", else by
// copy); the block then delivers it on its output "output". Between the
// iterations of a loop it can take instead the value that a feedback output
// pin block captured.
//
// Pins:
//   output "output" (the pin's datatype class, generic while it has none)
//   the parameters of CSubpatchDataFlowPinBlockImpl, then
//   "required_interfaces_id" (string, disabled)     catalog;class;... escaped
//   "inherit_required_for_initialization", "is_required_for_initialization",
//   "inherit_required_for_execution", "is_required_for_execution",
//   "inherit_activates_subpatch", "activates_subpatch" (bool, true)
//   "feedback_pin" (int combo: "None", then the output pin blocks' labels)
//   "feedback_pin_name" (string, disabled)          "None"
#include <vector>

#include "kernel/blocks/subpatch/subpatch_pin_block.h"
#include "kernel/objects/class_reference_impl.h"
#include "qev/IPins.h"

namespace Qev {

class CSubpatchOutputPinBlockImpl;

class CSubpatchInputPinBlockImpl : public CSubpatchDataFlowPinBlockImpl<ISubpatchInputPinBlock>,
                                   public IBlockActivationPredicate {
public:
    CSubpatchInputPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    // The (catalog id, class id) pairs of the interfaces the subpatch input
    // requires; after changing them call UpdateRequiredInterfacesParameter.
    IObjectClassReferenceCollection* GetRequiredInterfaces() { return m_requiredInterfaces.get(); }
    void UpdateRequiredInterfacesParameter();
    // The subpatch block's input pin that this block delivers.
    void SetSubpatchInputPin(IInputPin* pin) { m_outerPin.reset(pin); }

    bool GetInheritRequiredForInitialization() const { return Flag(m_inheritInitialization, kMissing); }
    bool IsRequiredForInitialization() const { return Flag(m_requiredForInitialization, kMissing); }
    void SetRequiredForInitialization(bool required);
    bool GetInheritRequiredForExecution() const { return Flag(m_inheritExecution, kMissing); }
    bool IsRequiredForExecution() const { return Flag(m_requiredForExecution, kMissing); }
    void SetRequiredForExecution(bool required);
    bool GetInheritActivatesSubpatch() const { return Flag(m_inheritActivates, kMissing); }
    bool ActivatesSubpatch() const { return Flag(m_activates, kMissing); }
    void SetActivatesSubpatch(bool activates);

    // Before each run: the changed value of the subpatch input.
    void TakeInputValue();
    // Before each further loop iteration: the feedback source's captured value.
    void TakeFeedbackValue();
    // The output pin blocks of the patch, offered as feedback sources.
    void SetFeedbackCandidates(const std::vector<CSubpatchOutputPinBlockImpl*>& candidates);
    void OnOutputPinBlockLabelChanged(IBlock* outputPinBlock);
    CSubpatchOutputPinBlockImpl* GetFeedbackSource() const { return m_feedbackSource; }

    // ---- ISubpatchInputPinBlock ---------------------------------------------------
    void SetRequiredInterfaces(const IObjectClassReferenceCollection* interfaces) override;
    bool InheritsRequiredForInitialization() const override { return GetInheritRequiredForInitialization(); }
    bool InheritsRequiredForExecution() const override { return GetInheritRequiredForExecution(); }
    bool InheritsActivatesSubpatch() const override { return GetInheritActivatesSubpatch(); }
    void TakeRequiredForInitialization(bool required) override { SetRequiredForInitialization(required); }
    void TakeRequiredForExecution(bool required) override { SetRequiredForExecution(required); }
    void TakeActivatesSubpatch(bool activates) override { SetActivatesSubpatch(activates); }
    void SetOutputPinBlocks(ICollection<IBlock>* outputPinBlocks) override;
    void OnOutputPinBlockRelabelled(IBlock* outputPinBlock) override { OnOutputPinBlockLabelChanged(outputPinBlock); }

    // ---- IBlockActivationPredicate ------------------------------------------------
    bool Evaluate() override { return m_pending; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnDatatypeClassChanged() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr const char* kMissing = "Null pointer to subpatch input pin parameter\n";

    void BindOwnParameters();
    void ReadRequiredInterfaces();
    void DeclareFeedbackPin(const std::vector<std::string>& items, std::int32_t value);
    void SelectFeedbackByIndex(std::int32_t index);
    void SelectFeedbackByName(const std::string& name);
    std::string LabelOf(IBlock* block) const;
    void SetInherited(FlagParameter& value, FlagParameter& inherit, bool newValue, const char* disabled);

    counted<CObjectClassReferenceCollectionImpl> m_requiredInterfaces;
    TextParameter m_requiredInterfacesID;
    FlagParameter m_inheritInitialization;
    FlagParameter m_requiredForInitialization;
    FlagParameter m_inheritExecution;
    FlagParameter m_requiredForExecution;
    FlagParameter m_inheritActivates;
    FlagParameter m_activates;
    IParameterPinSignature* m_feedbackPin = nullptr;
    counted<IInt> m_feedbackIndex;
    TextParameter m_feedbackName;

    counted<IInputPin> m_outerPin;
    counted<IDatatype> m_outerDatatype;
    counted<IDatatype> m_privateValue;
    counted<IDatatype> m_output;
    bool m_pending = false;
    std::vector<CSubpatchOutputPinBlockImpl*> m_candidates;
    CSubpatchOutputPinBlockImpl* m_feedbackSource = nullptr;
    bool m_candidatesKnown = false;
};

}  // namespace Qev
