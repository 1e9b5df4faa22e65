#include "catalogs/patch_storage_qevx/storage_messages.h"

#include "common/text/string_table.h"

namespace Qev::qevx {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {MSG_ITEM_NOT_FOUND, kEnglish, "The item was not found in the collection.\n"},
    {MSG_NULL_DATATYPE, kEnglish, "Null pointer to datatype.\n"},
    {MSG_NULL_PIN, kEnglish, "Null pin pointer.\n"},
    {MSG_OUT_OF_MEMORY, kEnglish, "Out of memory.\n"},
    {MSG_UNKNOWN_VERSION, kEnglish, "Unknown patch version."},
    {MSG_LOAD_CANCELLED, kEnglish, "The load of the patch was cancelled."},
    {MSG_NOT_A_PATCH, kEnglish, "The document is not a patch: its MainPatch element holds no Patch element."},
    {MSG_BLOCK_INIT_FAILED, kEnglish,
     "Error initializing block while loading patch. The block was described as:\n%s.\nThe following error "
     "occurred: %s.\n"},
    {MSG_VALUE_REFUSED, kEnglish,
     "The stored value of parameter \"%s\" of block \"%s\" was refused and is not kept: \"%s\"; \"%s\" is used "
     "instead.\n"},
    {MSG_VALUE_OUT_OF_DOMAIN, kEnglish,
     "The stored value of parameter \"%s\" of block \"%s\" lies outside its domain and is not kept: \"%s\"; "
     "\"%s\" is used instead.\n"},
    {MSG_VALUE_PAST_BOUND, kEnglish,
     "The stored value of parameter \"%s\" of block \"%s\" is not kept: \"%s\" (%s); \"%s\" is used instead.\n"},
    {MSG_INIT_INFO_REFUSED, kEnglish,
     "The stored init info of parameter \"%s\" of block \"%s\" is not kept: \"%s\" (%s); %s is used instead.\n"},
    {MSG_LINK_DROPPED, kEnglish, "A stored link cannot be established and is not kept: %s.\n"},
    {MSG_PIN_CLASS_UNKNOWN, kEnglish,
     "The stored %s \"%s\" of block \"%s\" names the datatype class (%s, %s), which no loaded catalog has: %s\n"},
    {MSG_PARAMETER_NOT_KEPT, kEnglish,
     "The stored parameter \"%s\" of block \"%s\" is not one the block has, and its value \"%s\" is not kept; the "
     "block's parameters are %s.\n"},
    {MSG_DUPLICATE_BLOCK_ID, kEnglish,
     "Two blocks of the patch have the id \"%s\": %s and %s; each block needs an id of its own, which its links "
     "name.\n"},
    {MSG_BLOCK_PLACEHELD, kEnglish,
     "The block cannot be made while loading patch; a placeholder keeps its place. The block was described as:\n"
     "%s.\nThe following error occurred: %s.\n"},
    {MSG_BLOCK_NOT_PLACEHELD, kEnglish,
     "The block \"%s\" cannot be made while loading patch, and no placeholder can keep its place: its stored %s "
     "\"%s\" names the datatype class (%s, %s), which no loaded catalog has. The patch opens once a catalog with "
     "that class is loaded (a catalog of simulated components loads them with %s=1). The block was described "
     "as:\n%s.\nThe following error occurred: %s.\n"},
};

}  // namespace

const char* StorageMessage(unsigned id)
{
    const char* text = tqc::FindStringEntry(kMessages, id, kEnglish);
    return text ? text : "";
}

CLogicExceptionImpl StorageError(unsigned id) { return CLogicExceptionImpl("%s", StorageMessage(id)); }

}  // namespace Qev::qevx
