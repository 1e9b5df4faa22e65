#include "hosts/editor/core/static_tables.h"

#include <cstring>

#include "common/base/exceptions.h"
#include "hosts/editor/core/editor_strings.h"

namespace qev::editor {

std::array<std::string, 2> LoadYesNoNames()
{
    std::array<std::string, 2> names;
    const unsigned ids[] = {IDS_NO, IDS_YES};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char* text = FindEditorString(ids[i]);
        if (!text)
            throw CTQLogicException("String resource not found");
        names[i] = text;
    }
    return names;
}

bool IsDerivedFromByName(const TQRuntimeClass* runtimeClass, const TQRuntimeClass* wanted) noexcept
{
    if (!wanted || !wanted->name)
        return false;
    for (const TQRuntimeClass* c = runtimeClass; c; c = c->base)
        if (c->name && std::strcmp(c->name, wanted->name) == 0)
            return true;
    return false;
}

}  // namespace qev::editor
