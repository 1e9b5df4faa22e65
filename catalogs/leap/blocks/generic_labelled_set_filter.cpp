#include "catalogs/leap/blocks/generic_labelled_set_filter.h"

#include <exception>

#include "qev/IInitInfos.h"
#include "qev/IStringDatatypes.h"

namespace Qev::leap {

namespace {

constexpr const char* kInput = "genericLS";
constexpr const char* kList = "listStringId";
constexpr const char* kOutput = "genericLSFiltered";

}  // namespace

CGenericLabelledSetFilter::CGenericLabelledSetFilter(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput, kList});
}

void CGenericLabelledSetFilter::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name("GenericLS").description("LabelledSet of Generic Datatype"),
                        "labeled_set");
    RegisterKernelInput(
        pin_info(kList).name("StringListLabel").description("List of labels used to filter the input LS"), "list");
    RegisterKernelOutput(
        pin_info(kOutput).name("GenericLSFiltered").description("LabelledSet filtered by the input List of labels"),
        "labeled_set");
}

void CGenericLabelledSetFilter::CheckSignature()
{
    GetInputSignature(kInput);
    GetInputSignature(kList);
    GetOutputSignature(kOutput);
}

bool CGenericLabelledSetFilter::OnInit()
{
    try {
        m_input = GetInputDatatype<ILabelledSet>(kInput);
        m_labels = GetInputDatatype<IList>(kList);
        counted<IListInitInfo> listInfo = NewInitInfo<IListInitInfo>("kernel", "list");
        listInfo->SetCatalogID("kernel");
        listInfo->SetClassID("string");
        m_labels->Init(listInfo.get());
        m_output = GetOutputDatatype<ILabelledSet>(kOutput);
        // The output takes the input's element type; an input that tells
        // none cannot be filtered into a set of a known type.
        auto* setInfo = dynamic_cast<ILabelledSetInitInfo*>(m_input->GetInitInfo());
        if (!setInfo) {
            NotifyError("The input \"%s\" tells no class of its items: the filtered set cannot take it.\n", kInput);
            m_output = nullptr;
            return false;
        }
        m_output->Init(setInfo);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    m_output = nullptr;
    return false;
}

bool CGenericLabelledSetFilter::OnExecute()
{
    m_output->Clear();
    try {
        const counted<IList::iterator> end(m_labels->End());
        for (const counted<IList::iterator> at(m_labels->Begin()); !at->IsEqual(end.get()); at->Next()) {
            const char* label = interface_cast<IString>(at->Get())->GetValue();
            const counted<ILabelledSet::iterator_type> found(m_input->Find(label));
            const counted<ILabelledSet::iterator_type> inputEnd(m_input->End());
            if (!found->IsEqual(inputEnd.get()))
                m_output->SetItem(found->Get(), found->GetLabel());
        }
    } catch (const IException&) {
        return true;
    } catch (const std::exception&) {
        return true;
    }
    Stamp(m_output);
    return true;
}

void CGenericLabelledSetFilter::OnDone()
{
    m_input = nullptr;
    m_labels = nullptr;
    m_output = nullptr;
}

}  // namespace Qev::leap
