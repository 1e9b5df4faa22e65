#include "probe_storage.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace sdk_storage_probe {

namespace {

constexpr const char* kReadsNothing = "The probe storage reads no patches";

// The instance ids of a selection's objects, whatever their kind.
std::set<Qev::INST_ID> SelectedIDs(Qev::IPatchObjectCollection& selection)
{
    std::set<Qev::INST_ID> ids;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i)
        if (const Qev::IObject* object = selection.GetAt(i))
            ids.insert(object->GetInstanceID());
    return ids;
}

template <class Collection>
void WriteLines(std::string& text, const char* kind, Collection* objects, const std::set<Qev::INST_ID>* selected)
{
    for (std::int32_t i = 0; objects && i < objects->GetCount(); ++i) {
        const Qev::INST_ID id = objects->GetAt(i)->GetInstanceID();
        if (!selected || selected->count(id))
            text += std::string(kind) + " " + std::to_string(id) + "\n";
    }
}

std::string Text(Qev::IPatch& patch, Qev::IPatchObjectCollection* selection)
{
    std::set<Qev::INST_ID> ids;
    if (selection)
        ids = SelectedIDs(*selection);
    const std::set<Qev::INST_ID>* selected = selection ? &ids : nullptr;
    std::string text;
    WriteLines(text, "block", patch.GetBlocks(), selected);
    WriteLines(text, "pin", patch.GetPatchPins(), selected);
    WriteLines(text, "custom", patch.GetCustomObjects(), selected);
    WriteLines(text, "link", patch.GetLinks(), selected);
    return text;
}

}  // namespace

void CProbeStorage::LoadPatch(Qev::IPatch*, const char*) { throw Qev::CLogicExceptionImpl("%s", kReadsNothing); }

void CProbeStorage::SavePatch(Qev::IPatch*, const char*)
{
    throw Qev::CLogicExceptionImpl("The probe storage writes no files");
}

char* CProbeStorage::SavePatchToText(Qev::IPatch* patch, Qev::IPatchObjectCollection* selection)
{
    if (!patch)
        return nullptr;
    const std::string text = Text(*patch, selection);
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void CProbeStorage::LoadPatchFromText(Qev::IPatch*, const char*, Qev::IPatchObjectCollection*)
{
    throw Qev::CLogicExceptionImpl("%s", kReadsNothing);
}

void CProbeStorage::SavePatchToBinary(Qev::PATCH_BINARY_BUFFER* buffer, Qev::IPatch* patch,
                                      Qev::IPatchObjectCollection* selection)
{
    buffer->buffer = SavePatchToText(patch, selection);
    buffer->size = buffer->buffer ? static_cast<std::int32_t>(std::strlen(static_cast<char*>(buffer->buffer))) : 0;
}

void CProbeStorage::LoadPatchFromBinary(Qev::IPatch*, const void*, std::int32_t, Qev::IPatchObjectCollection*)
{
    throw Qev::CLogicExceptionImpl("%s", kReadsNothing);
}

void CProbeStorage::FreeTextBuffer(char* text) { std::free(text); }

void CProbeStorage::FreeBinaryBuffer(void* buffer, std::int32_t) { std::free(buffer); }

}  // namespace sdk_storage_probe
