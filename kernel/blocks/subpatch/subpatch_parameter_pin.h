#pragma once
// The subpatch parameter pin block: inside an inner patch it exports one
// parameter of the subpatch block. Its parameter "parameter" holds the value
// (the subpatch keeps the two equal, both ways); every change of it goes to the
// parameters that its output "output" is linked to.
//
// Pins:
//   the parameters of CSubpatchPinBlockImpl, then "is_design_time",
//   "is_run_time", "is_design_time_init_info", "is_run_time_init_info" (bool),
//   "name" ("Name"), "description" ("Description"), "set_params_before_init"
//   (bool, true)
//   while the pin has a datatype class: parameter "parameter" and output
//   "output" of that class; otherwise a generic "output" only
#include <string>
#include <vector>

#include "kernel/blocks/subpatch/subpatch_pin_block.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev {

class CSubpatchParameterPinBlockImpl : public CSubpatchPinBlockImpl<ISubpatchParameterPinBlock>,
                                       public ISubpatchParameterPropagation {
public:
    CSubpatchParameterPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    // The value, or null while the pin has no datatype class.
    IDatatype* GetParameterDatatype() const;
    IParameterPinSignature* GetParameterPin() const { return m_parameter; }
    IDatatypeLayout* GetLayoutCopy() const { return m_layoutCopy.get(); }
    IDatatypeDomain* GetDomainCopy() const { return m_domainCopy.get(); }
    IDatatypeInitInfo* GetInitInfoCopy() const { return m_initInfoCopy.get(); }

    struct Settings {
        IDatatypeInitInfo* initInfo = nullptr;
        IDatatypeDomain* domain = nullptr;
        IDatatypeLayout* layout = nullptr;
        std::string name;
        std::string description;
        bool designTime = true;
        bool runTime = true;
        bool designTimeInitInfo = true;
        bool runTimeInitInfo = true;
    };
    // Sets the pin up in one call from a value and its settings; one
    // block-signature-changed event.
    void Configure(IDatatype* value, const Settings& settings);
    // The same from a parameter and a layout.
    void ConfigureFrom(IParameterPinSignature* parameter, IDatatypeLayout* layout);

    bool GetSetParamsBeforeInit() const override { return Flag(m_setBeforeInit, kMissing); }
    void SetSetParamsBeforeInit(bool on);
    // Gives the linked parameters the value before the patch is initialised.
    void PropagateBeforeInit() override;

    // ---- ISubpatchParameterPinBlock -------------------------------------------------
    void Configure(IParameterPinSignature* parameter, bool layoutFlag) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnDatatypeClassChanged() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    void OnDone() override;

public:
    // One link of "output" to a parameter: the target, and the converter chain
    // when the classes differ, each stage with its destination datatype and,
    // when that has one, an init info of its own.
    struct Link {
        IBlock* block = nullptr;
        IParameterPinSignature* parameter = nullptr;
        struct Stage {
            counted<IDatatypeConverter> converter;
            counted<IDatatype> destination;
            counted<IDatatypeInitInfo> initInfo;
        };
        std::vector<Stage> stages;
    };

private:
    static constexpr const char* kMissing = "Null pointer to subpatch parameter pin parameter\n";

    void DeclareOwnParameters();
    void BindOwnParameters();
    void Propagate();
    // The enabled parameters that "output" is linked to and that pass the
    // filter (design-time or run-time), with their converter chains; a pair of
    // classes without a chain throws the logic exception with the text.
    template <class Filter>
    std::vector<Link> Links(Filter filter, const char* noChain);
    void SetLinked(Link& link, IDatatype* value);

    FlagParameter m_designTime;
    FlagParameter m_runTime;
    FlagParameter m_designTimeInitInfo;
    FlagParameter m_runTimeInitInfo;
    TextParameter m_parameterName;
    TextParameter m_parameterDescription;
    FlagParameter m_setBeforeInit;
    counted<IDatatypeLayout> m_layoutCopy;
    counted<IDatatypeDomain> m_domainCopy;
    counted<IDatatypeInitInfo> m_initInfoCopy;
    IParameterPinSignature* m_parameter = nullptr;
    IOutputPinSignature* m_output = nullptr;
    bool m_configuring = false;
    bool m_propagating = false;
    // Prepared by Init for the propagations while the patch runs.
    std::vector<Link> m_prepared;
};

}  // namespace Qev
