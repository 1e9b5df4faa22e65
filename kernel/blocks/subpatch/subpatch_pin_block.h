#pragma once
// The layers that the pin blocks inside a subpatch share.
//
// CSubpatchPinBlockImpl<T> (every pin block): the id, name and description of
// the subpatch pin the block stands for, each with a flag that lets the next
// link supply it; the datatype class of the pin, kept in the patch file as the
// parameters "catalog_id" and "class_id"; the trigger "reset_datatype_class".
// None of these can change while the patch runs.
//
// CSubpatchDataFlowPinBlockImpl<T> (input and output pin blocks): the parameter
// "is_inplace", which chooses between swapping and copying values across the
// subpatch boundary.
#include <cstdint>
#include <string>

#include "kernel/blocks/subpatch/subpatch_kernel_block.h"
#include "qev/IStringDatatypes.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev {

namespace subpatch_pins {

// A kernel parameter of the class that can be edited only while the patch is
// stopped.
pin_info DesignTimeParameter(const char* id, const char* classID, const char* name, const char* description);

inline constexpr const char* kInheritText =
    "If true and the name is empty, its value will be automatically inherited from the next link that will be "
    "created";

}  // namespace subpatch_pins

template <class T>
class CSubpatchPinBlockImpl : public CSubpatchKernelBlock<T>,
                              public IIDBase,
                              public INameBase,
                              public IDescriptionBase {
    using Base = CSubpatchKernelBlock<T>;

public:
    CSubpatchPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : Base(context, kernel) {}

    // The pin's datatype class; null stands for the generic datatype. Refused
    // while the patch runs.
    void SetDatatypeClass(IObjectClass* datatypeClass)
    {
        if (this->IsRunning())
            throw CLogicExceptionImpl("Cannot change a subpatch pin datatype class at runtime\n");
        StoreDatatypeClass(datatypeClass, true);
        OnDatatypeClassChanged();
    }
    IObjectClass* GetDatatypeClass() const { return m_datatypeClass.get(); }

    bool GetInheritId() const { return Flag(m_inheritID, "Null pointer to subpatch pin inherit-id parameter\n"); }
    bool GetInheritName() const
    {
        return Flag(m_inheritName, "Null pointer to subpatch pin inherit-name parameter\n");
    }
    bool GetInheritDescription() const
    {
        return Flag(m_inheritDescription, "Null pointer to subpatch pin inherit-description parameter\n");
    }

    // ---- IIDBase, INameBase, IDescriptionBase -----------------------------------
    void SetID(const char* id) override
    {
        SetText(m_id, m_inheritID, id, "Cannot change a subpatch pin id at runtime\n");
    }
    const char* GetID() const override { return Text(m_id, "Null pointer to subpatch pin id parameter\n"); }
    void SetName(const char* name) override
    {
        SetText(m_name, m_inheritName, name, "Cannot change a subpatch pin name at runtime\n");
    }
    const char* GetName() const override { return Text(m_name, "Null pointer to subpatch pin name parameter\n"); }
    void SetDescription(const char* description) override
    {
        SetText(m_description, m_inheritDescription, description,
                "Cannot change a subpatch pin description at runtime\n");
    }
    const char* GetDescription() const override
    {
        return Text(m_description, "Null pointer to subpatch pin description parameter\n");
    }

    // ---- ISubpatchPinBlock: what a new link asks of the block -----------------
    const char* GetPinID() const override { return GetID(); }
    void SetPinID(const char* id) override { SetID(id); }
    const char* GetPinName() const override { return GetName(); }
    void SetPinName(const char* name) override { SetName(name); }
    const char* GetPinDescription() const override { return GetDescription(); }
    void SetPinDescription(const char* description) override { SetDescription(description); }
    bool InheritsID() const override { return GetInheritId(); }
    bool InheritsName() const override { return GetInheritName(); }
    bool InheritsDescription() const override { return GetInheritDescription(); }
    IObjectClass* GetPinDatatypeClass() const override { return GetDatatypeClass(); }
    void SetPinDatatypeClass(IObjectClass* datatypeClass) override { SetDatatypeClass(datatypeClass); }

protected:
    // A text parameter with its signature.
    struct TextParameter {
        IParameterPinSignature* signature = nullptr;
        counted<IString> value;
    };
    struct FlagParameter {
        IParameterPinSignature* signature = nullptr;
        counted<IBool> value;
    };

    // Extended by the concrete blocks: the pins that follow the class.
    virtual void OnDatatypeClassChanged() {}

    void InitSignature() override
    {
        using subpatch_pins::DesignTimeParameter;
        DeclareFlag(m_inheritID,
                    DesignTimeParameter("inherit_id", "bool", "Auto Inherit Id", subpatch_pins::kInheritText));
        DeclareText(m_id, DesignTimeParameter("id", "string", "Id",
                                              "The id of corresponding pin of the subpatch block in the container "
                                              "patch"));
        DeclareFlag(m_inheritName,
                    DesignTimeParameter("inherit_name", "bool", "Auto Inherit Name", subpatch_pins::kInheritText));
        DeclareText(m_name, DesignTimeParameter("name", "string", "Name",
                                                "The name of corresponding pin of the subpatch block in the "
                                                "container patch"));
        DeclareFlag(m_inheritDescription,
                    DesignTimeParameter("inherit_description", "bool", "Auto Inherit Description",
                                        "If true and the description is empty, its value will be automatically "
                                        "inherited from the next link that will be created"));
        DeclareText(m_description, DesignTimeParameter("description", "string", "Description",
                                                       "The description of corresponding pin of the subpatch "
                                                       "block in the container patch"));
        m_reset = this->RegisterParameter(DesignTimeParameter(
            "reset_datatype_class", "trigger", "Reset Datatype Class",
            "When triggered, causes the datatype class to be reset to the default value (no datatype class; i.e., "
            "generic datatype. You should unlink the block and link it again to inherit a datatype class"));
        DeclareText(m_catalogID, DesignTimeParameter("catalog_id", "string", "CatalogId",
                                                     "The identifier of the catalog of the datatypeclass")
                                     .enabled(false));
        DeclareText(m_classID, DesignTimeParameter("class_id", "string", "ClassId",
                                                   "The identifier of the class of the datatypeclass")
                                   .enabled(false));
        StoreDatatypeClass(nullptr, true);
        OnDatatypeClassChanged();
    }

    // A stored signature: the class named by "catalog_id" and "class_id" when
    // it is installed. A class that is not keeps its ids, so that saving the
    // patch again does not lose them; the pin is generic for this run.
    void CheckSignature() override
    {
        BindFlag(m_inheritID, "inherit_id");
        BindFlag(m_inheritName, "inherit_name");
        BindFlag(m_inheritDescription, "inherit_description");
        BindText(m_id, "id");
        BindText(m_name, "name");
        BindText(m_description, "description");
        BindText(m_catalogID, "catalog_id");
        BindText(m_classID, "class_id");
        m_reset = this->GetParameterSignature("reset_datatype_class");
        const std::string catalogID = m_catalogID.value->GetValue();
        const std::string classID = m_classID.value->GetValue();
        IObjectClass* stored = nullptr;
        if (!catalogID.empty() && !classID.empty()) {
            try {
                stored = PatchModelServices(this->GetKernelServices())
                             .GetDatatypeClass(catalogID.c_str(), classID.c_str());
            } catch (const IException&) {
                stored = nullptr;
            }
            if (!stored)
                this->NotifyWarning("The datatype class (%s,%s) of this subpatch pin is not installed: the pin "
                                    "takes any datatype until it is\n",
                                    catalogID.c_str(), classID.c_str());
        }
        StoreDatatypeClass(stored, stored != nullptr);
        OnDatatypeClassChanged();
    }

    void DoneSignature() override
    {
        m_id = {};
        m_name = {};
        m_description = {};
        m_reset = nullptr;
        m_catalogID = {};
        m_classID = {};
    }

    void OnChangedParameter(IParameterPinSignature* parameter) override
    {
        if (parameter == m_reset && m_reset && !this->IsRunning())
            SetDatatypeClass(nullptr);
    }

    static void SetFlag(FlagParameter& flag, bool value) { flag.value->SetValue(value); }
    void SetFlagAndNotify(FlagParameter& flag, bool value)
    {
        flag.value->SetValue(value);
        this->FireParameterValueChanged(flag.signature);
    }
    void SetTextAndNotify(TextParameter& text, const char* value)
    {
        text.value->SetValue(value);
        this->FireParameterValueChanged(text.signature);
    }
    void DeclareFlag(FlagParameter& flag, const pin_info& info, bool value = true)
    {
        flag.signature = this->RegisterParameter(info);
        flag.value.reset(interface_cast<IBool>(flag.signature->GetDatatype()));
        flag.value->SetValue(value);
    }
    void DeclareText(TextParameter& text, const pin_info& info, const char* value = "")
    {
        text.signature = this->RegisterParameter(info);
        text.value.reset(interface_cast<IString>(text.signature->GetDatatype()));
        text.value->SetValue(value);
    }
    void BindFlag(FlagParameter& flag, const char* id)
    {
        flag.signature = this->GetParameterSignature(id);
        flag.value.reset(this->template GetParameterDatatype<IBool>(id));
    }
    void BindText(TextParameter& text, const char* id)
    {
        text.signature = this->GetParameterSignature(id);
        text.value.reset(this->template GetParameterDatatype<IString>(id));
    }
    static bool Flag(const FlagParameter& flag, const char* missing)
    {
        if (!flag.value)
            throw CLogicExceptionImpl("%s", missing);
        return flag.value->GetValue();
    }
    static const char* Text(const TextParameter& text, const char* missing)
    {
        if (!text.value)
            throw CLogicExceptionImpl("%s", missing);
        return text.value->GetValue();
    }
    // The catalog id and class id of the pin's class, or the generic datatype.
    std::string PinCatalogID() const
    {
        return m_datatypeClass
                   ? CatalogIDOf(const_cast<CSubpatchPinBlockImpl*>(this)->GetKernelServices(), m_datatypeClass.get())
                   : kKernelCatalogID;
    }
    std::string PinClassID() const
    {
        return m_datatypeClass ? TextOrEmpty(m_datatypeClass->GetID()) : "generic_datatype";
    }

private:
    void SetText(TextParameter& text, FlagParameter& inherit, const char* value, const char* refusal)
    {
        if (this->IsRunning())
            throw CLogicExceptionImpl("%s", refusal);
        Text(text, "Null pointer to subpatch pin parameter\n");
        SetTextAndNotify(text, value);
        SetFlagAndNotify(inherit, false);
    }
    void StoreDatatypeClass(IObjectClass* datatypeClass, bool writeIDs)
    {
        m_datatypeClass.reset(datatypeClass);
        if (!writeIDs || !m_catalogID.value || !m_classID.value)
            return;
        m_catalogID.value->SetValue(datatypeClass ? CatalogIDOf(this->GetKernelServices(), datatypeClass).c_str() : "");
        m_classID.value->SetValue(datatypeClass ? datatypeClass->GetID() : "");
    }

    FlagParameter m_inheritID;
    TextParameter m_id;
    FlagParameter m_inheritName;
    TextParameter m_name;
    FlagParameter m_inheritDescription;
    TextParameter m_description;
    IParameterPinSignature* m_reset = nullptr;
    TextParameter m_catalogID;
    TextParameter m_classID;
    counted<IObjectClass> m_datatypeClass;
};

// Input and output pin blocks: values cross the boundary by swap while
// "is_inplace" is true (the default), else by copy.
template <class T>
class CSubpatchDataFlowPinBlockImpl : public CSubpatchPinBlockImpl<T> {
    using Base = CSubpatchPinBlockImpl<T>;

public:
    using Base::Base;

    bool IsInplace() const
    {
        if (!m_inplace)
            throw CLogicExceptionImpl("Null pointer to subpatch pin inplace parameter\n");
        return m_inplace->GetValue();
    }

protected:
    void InitSignature() override
    {
        m_inplace.reset(interface_cast<IBool>(
            this->RegisterParameter(subpatch_pins::DesignTimeParameter(
                                        "is_inplace", "bool", "Is Inplace",
                                        "Specifies whether the data flow between the subpatch adn the containing "
                                        "patch occurs via swap/inplace operations"))
                ->GetDatatype()));
        m_inplace->SetValue(true);
        Base::InitSignature();
    }
    void CheckSignature() override
    {
        m_inplace.reset(this->template GetParameterDatatype<IBool>("is_inplace"));
        Base::CheckSignature();
    }
    void DoneSignature() override
    {
        Base::DoneSignature();
        m_inplace.reset();
    }

private:
    counted<IBool> m_inplace;
};

}  // namespace Qev
