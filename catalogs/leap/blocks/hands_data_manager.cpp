#include "catalogs/leap/blocks/hands_data_manager.h"

#include <cstring>
#include <exception>

#include "qev/IInitInfos.h"

namespace Qev::leap {

namespace {

constexpr const char* kHandsNumber = "handsNumber";
constexpr const char* kReset = "reset";
constexpr const char* kInput = "handLS";

std::string OutputID(std::int32_t slot) { return "hand" + std::to_string(slot); }
std::string Placeholder(std::int32_t slot) { return "empty" + std::to_string(slot); }

bool ValidCount(std::int32_t count) { return count >= 1 && count <= CHandsDataManager::kMaximumHands; }

}  // namespace

CHandsDataManager::CHandsDataManager(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

// ---- Signature -----------------------------------------------------------------------------

void CHandsDataManager::DeclareOutputs(std::int32_t count)
{
    if (!ValidCount(count))
        return;
    for (std::int32_t slot = count; slot >= 1; --slot) {
        const std::string id = OutputID(slot);
        RegisterOutput(pin_info(id).name(id).description("").type_catalog_id(kCatalogID).type_class_id(kHandClassID));
    }
}

void CHandsDataManager::RemoveOutputs(std::int32_t count)
{
    if (!ValidCount(count))
        return;
    for (std::int32_t slot = count; slot >= 1; --slot)
        Signature().RemoveOutput(OutputID(slot).c_str());
}

void CHandsDataManager::InitSignature()
{
    pin_info hands(kHandsNumber);
    hands.name(kHandsNumber).description("").run_time(false);
    hands.int_domain(true).lower_bound(1, true).upper_bound(kMaximumHands, true);
    hands.bounds(BOUNDED_COUNT, kMaximumHands);
    m_handsNumber = RegisterIntParameter(hands, kDefaultHands);
    RegisterParameter(pin_info(kReset).name(kReset).description("").trigger_type().design_time(false));
    m_reset = GetParameterDatatype<ITrigger>(kReset);
    RegisterKernelInput(pin_info(kInput).name(kInput).description(""), "labeled_set");
    m_declared = m_handsNumber->GetValue();
    DeclareOutputs(m_declared);
}

void CHandsDataManager::CheckSignature()
{
    m_handsNumber = GetParameterDatatype<IInt>(kHandsNumber);
    m_reset = GetParameterDatatype<ITrigger>(kReset);
    GetInputSignature(kInput);
    m_declared = m_handsNumber->GetValue();
    if (ValidCount(m_declared))
        for (std::int32_t slot = m_declared; slot >= 1; --slot)
            GetOutputSignature(OutputID(slot).c_str());
}

void CHandsDataManager::DoneSignature()
{
    m_handsNumber = nullptr;
    m_reset = nullptr;
}

void CHandsDataManager::OnChangedParameter(const std::string& id)
{
    if (id == kHandsNumber) {
        RemoveOutputs(m_declared);
        m_declared = m_handsNumber->GetValue();
        DeclareOutputs(m_declared);
        FireSignatureChanged();
    } else if (id == kReset) {
        m_resetPending = true;
    }
}

// ---- Life ----------------------------------------------------------------------------------

bool CHandsDataManager::OnInit()
{
    m_outputs.clear();
    m_slots.clear();
    m_inUse.clear();
    try {
        m_input = GetInputDatatype<ILabelledSet>(kInput);
        auto* info = dynamic_cast<ILabelledSetInitInfo*>(m_input->GetInitInfo());
        if (!info || std::strcmp(info->GetCatalogID(), kCatalogID) != 0 ||
            std::strcmp(info->GetClassID(), kHandClassID) != 0) {
            NotifyError("The input \"%s\" holds items of class \"%s\" of catalog \"%s\": a labelled set of Hand "
                        "items of catalog \"%s\" is needed.\n",
                        kInput, info ? info->GetClassID() : "", info ? info->GetCatalogID() : "", kCatalogID);
            return false;
        }
        m_emptyHand = NewDatatype<IHand>(kCatalogID, kHandClassID);
        const std::int32_t count = m_handsNumber->GetValue();
        for (std::int32_t slot = 1; slot <= count; ++slot)
            m_outputs.push_back(GetOutputDatatype<IHand>(OutputID(slot).c_str()));
        m_resetPending = false;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    m_outputs.clear();
    return false;
}

void CHandsDataManager::ClearOutputs()
{
    for (IHand* output : m_outputs)
        output->CopyFrom(m_emptyHand.get());
}

void CHandsDataManager::StampOutputs()
{
    for (IHand* output : m_outputs)
        Stamp(output);
}

IDatatype* CHandsDataManager::FirstFree(std::string& label) const
{
    const counted<ILabelledSet::iterator_type> end(m_input->End());
    for (const counted<ILabelledSet::iterator_type> at(m_input->Begin()); !at->IsEqual(end.get()); at->Next()) {
        if (!m_inUse.contains(at->GetLabel())) {
            label = at->GetLabel();
            return at->Get();
        }
    }
    return nullptr;
}

bool CHandsDataManager::OnExecute()
{
    try {
        ClearOutputs();
        if (m_resetPending.exchange(false)) {
            m_slots.clear();
            m_inUse.clear();
            ClearOutputs();
            StampOutputs();
            return true;
        }
        const std::int32_t count = static_cast<std::int32_t>(m_outputs.size());
        if (m_slots.empty()) {
            std::int32_t slot = 1;
            const counted<ILabelledSet::iterator_type> end(m_input->End());
            for (const counted<ILabelledSet::iterator_type> at(m_input->Begin());
                 slot <= count && !at->IsEqual(end.get()); at->Next(), ++slot) {
                IHand* output = m_outputs[static_cast<std::size_t>(slot - 1)];
                m_slots.push_back({output, at->GetLabel()});
                m_inUse.insert(at->GetLabel());
                output->CopyFrom(at->Get());
            }
            for (; slot <= count; ++slot)
                m_slots.push_back({m_outputs[static_cast<std::size_t>(slot - 1)], Placeholder(slot)});
        } else {
            for (Slot& slot : m_slots) {
                const counted<ILabelledSet::iterator_type> found(m_input->Find(slot.label.c_str()));
                const counted<ILabelledSet::iterator_type> end(m_input->End());
                if (!found->IsEqual(end.get())) {
                    slot.output->CopyFrom(found->Get());
                    continue;
                }
                std::string label;
                if (IDatatype* hand = FirstFree(label)) {
                    m_inUse.erase(slot.label);
                    m_inUse.insert(label);
                    slot.label = label;
                    slot.output->CopyFrom(hand);
                }
            }
        }
        StampOutputs();
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CHandsDataManager::OnDone()
{
    m_input = nullptr;
    m_outputs.clear();
    m_slots.clear();
    m_inUse.clear();
}

}  // namespace Qev::leap
