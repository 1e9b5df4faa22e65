#include "catalogs/patch_storage_qevx/patch_edit.h"

#include "catalogs/patch_storage_qevx/serializer_support.h"

namespace Qev::qevx {

namespace {

// Unlinks every link of the patch that the predicate picks.
template <class Pick>
void UnlinkWhere(IPatch* patch, Pick&& pick)
{
    ILinkCollection* links = patch->GetLinks();
    for (std::int32_t i = links->GetCount() - 1; i >= 0; --i) {
        ILink* link = links->GetAt(i);
        if (link && pick(link))
            patch->Unlink(link->GetSourcePin(), link->GetTargetPin());
    }
}

}  // namespace

PatchEdit::PatchEdit(IPatch* patch) : m_patch(patch)
{
    IObjectCollection<IBlock>* blocks = patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        m_blocks.emplace_back(blocks->GetAt(i));
        m_existing.insert(blocks->GetAt(i)->GetInstanceID());
    }
    IObjectCollection<IPatchPin>* pins = patch->GetPatchPins();
    for (std::int32_t i = 0; i < pins->GetCount(); ++i) {
        m_patchPins.emplace_back(pins->GetAt(i));
        m_existing.insert(pins->GetAt(i)->GetInstanceID());
    }
    ICollection<ICustomObject>* objects = patch->GetCustomObjects();
    for (std::int32_t i = 0; i < objects->GetCount(); ++i) {
        m_customObjects.emplace_back(objects->GetAt(i));
        m_existing.insert(objects->GetAt(i)->GetInstanceID());
    }
    ILinkCollection* links = patch->GetLinks();
    for (std::int32_t i = 0; i < links->GetCount(); ++i)
        m_existing.insert(links->GetAt(i)->GetInstanceID());

    for (std::int32_t s = 0; s < patch->GetPropertySetCount(); ++s) {
        IPropertyCollection* set = patch->GetPropertySetAt(s);
        if (!set || !set->GetName())
            continue;
        auto& values = m_properties.emplace_back(set->GetName(), std::vector<std::pair<std::string, std::string>>{});
        for (std::int32_t p = 0; p < set->GetCount(); ++p)
            if (const IProperty* property = set->GetAt(p); property && property->GetName())
                values.second.emplace_back(property->GetName(),
                                           PropertyText(*patch, set->GetName(), property->GetName()));
    }
}

void PatchEdit::Rollback() noexcept
{
    try {
        UnlinkWhere(m_patch, [&](ILink* link) { return IsNew(link); });
        IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
        for (std::int32_t i = blocks->GetCount() - 1; i >= 0; --i) {
            IBlock* block = blocks->GetAt(i);
            if (!IsNew(block))
                continue;
            const counted<IBlock> keep(block);
            m_patch->RemoveBlock(block);
        }
        IObjectCollection<IPatchPin>* pins = m_patch->GetPatchPins();
        for (std::int32_t i = pins->GetCount() - 1; i >= 0; --i)
            if (IsNew(pins->GetAt(i)))
                m_patch->RemovePatchPin(pins->GetAt(i));
        ICollection<ICustomObject>* objects = m_patch->GetCustomObjects();
        for (std::int32_t i = objects->GetCount() - 1; i >= 0; --i)
            if (IsNew(objects->GetAt(i)))
                m_patch->RemoveCustomObject(objects->GetAt(i));
        for (std::int32_t s = 0; s < m_patch->GetPropertySetCount(); ++s)
            if (IPropertyCollection* set = m_patch->GetPropertySetAt(s); set && set->GetName())
                m_patch->ClearPropertySet(set->GetName());
        for (const auto& [set, values] : m_properties)
            for (const auto& [name, text] : values)
                m_patch->SetPropertyValueFromText(set.c_str(), name.c_str(), text.c_str());
    } catch (...) {
        // Taking a load back is best effort: the patch reports its own failures.
    }
}

void PatchEdit::ReplaceExisting(const std::vector<std::pair<IBlock*, std::string>>& requestedLabels)
{
    UnlinkWhere(m_patch, [&](ILink* link) { return !IsNew(link); });
    for (const counted<IBlock>& block : m_blocks)
        m_patch->RemoveBlock(block.get());
    for (const counted<IPatchPin>& pin : m_patchPins)
        m_patch->RemovePatchPin(pin.get());
    for (const counted<ICustomObject>& object : m_customObjects)
        m_patch->RemoveCustomObject(object.get());
    for (const auto& [block, label] : requestedLabels) {
        const char* current = m_patch->GetBlockLabel(block);
        if (!label.empty() && (!current || label != current) && !m_patch->HasBlock(label.c_str()))
            m_patch->SetBlockLabel(block, label.c_str());
    }
}

}  // namespace Qev::qevx
