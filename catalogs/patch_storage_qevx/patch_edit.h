#pragma once
// A load that can be taken back: remembers what a patch holds before a
// document is read into it, so that a failed load removes everything it added
// and restores the patch's property sets, and a successful load from a file
// removes what the patch held before.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/patch/counted.h"
#include "qev/IPatch.h"

namespace Qev::qevx {

class PatchEdit {
public:
    explicit PatchEdit(IPatch* patch);

    // The instance ids of the objects the patch held at the start.
    const std::set<INST_ID>& Existing() const { return m_existing; }

    // Removes every object added since the start and restores the patch's
    // property values.
    void Rollback() noexcept;

    // Removes the objects the patch held at the start; the blocks read since
    // then take the labels they asked for where those are now free.
    void ReplaceExisting(const std::vector<std::pair<IBlock*, std::string>>& requestedLabels);

private:
    using PropertyValues = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

    bool IsNew(const IObject* object) const { return m_existing.count(object->GetInstanceID()) == 0; }

    IPatch* m_patch;
    std::set<INST_ID> m_existing;
    std::vector<counted<IBlock>> m_blocks;
    std::vector<counted<IPatchPin>> m_patchPins;
    std::vector<counted<ICustomObject>> m_customObjects;
    PropertyValues m_properties;
};

}  // namespace Qev::qevx
