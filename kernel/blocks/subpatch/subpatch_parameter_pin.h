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

private:
    static constexpr const char* kMissing = "Null pointer to subpatch parameter pin parameter\n";

    void DeclareOwnParameters();
    void BindOwnParameters();
    void Propagate();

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
};

}  // namespace Qev
