#include "catalogs/system/system_messages.h"

#include "common/text/string_table.h"

namespace Qev::system {

namespace {

constexpr std::uint16_t kEnglish = 1033;
constexpr std::uint16_t kItalian = 1040;

const tqc::StringTableEntry kMessages[] = {
    {IDS_NULL_CREATION_CONTEXT, kEnglish, "Null pointer to creation context.\n"},
    {IDS_NULL_CREATION_CONTEXT, kItalian, "Puntatore nullo al contesto di creazione.\n"},
    {IDS_NULL_KERNEL_SERVICES, kEnglish, "Null pointer to kernel services.\n"},
    {IDS_NULL_KERNEL_SERVICES, kItalian, "Puntatore nullo ai servizi del kernel.\n"},
    {IDS_MIXER_CAPABILITIES_FAILED, kEnglish,
     "Failed to get the capabilities of mixer device %u. The system returned the error code 0x%X.\n"},
    {IDS_MIXER_CAPABILITIES_FAILED, kItalian,
     "Impossibile leggere le caratteristiche del mixer %u. Il sistema ha restituito il codice di errore 0x%X.\n"},
};

}  // namespace

const char* LookUpSystemMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::system
