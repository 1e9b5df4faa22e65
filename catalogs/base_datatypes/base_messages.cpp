#include "catalogs/base_datatypes/base_messages.h"

#include "kernel/objects/sdk_utilities.h"

namespace Qev::base {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {MSG_IPP_ERROR, kEnglish,
     "Ipp library returned an error.\nIpp library info: %s %s %d.%d.%d.%d.\nIpp error description: \"%s\".\n"},
    {MSG_GEOMETRIC_NO_INIT_INFO, kEnglish, "The geometric datatypes do not expect an initinfo"},
    {MSG_DIVISION_BY_ZERO, kEnglish, "Division by zero"},
    {MSG_INVALID_PIXEL_MODEL, kEnglish, "Invalid pixel model"},
    {MSG_INVALID_COLOR_MODEL, kEnglish, "Invalid color model"},
    {MSG_NO_ALPHA_CHANNEL, kEnglish, "Current color model not support alpha channel"},
    {MSG_NOT_IMPLEMENTED, kEnglish, "Not implemented yet"},
    {MSG_COLOR_MODEL_MISMATCH, kEnglish, "Color model mismatch"},
    {MSG_ALREADY_INITIALIZED, kEnglish, "Image already initialized"},
    {MSG_INVALID_WIDTH, kEnglish, "Invalid image width"},
    {MSG_INVALID_HEIGHT, kEnglish, "Invalid image height"},
    {MSG_NOT_COMPATIBLE, kEnglish, "image not compatible"},
    {MSG_NULL_IMAGE, kEnglish, "Null pointer(image) is not valid"},
    {MSG_ALLOCATION_FAILED, kEnglish, "Memory allocation failed"},
    {MSG_WIDTH_MISMATCH, kEnglish, "Image width mismatch"},
    {MSG_HEIGHT_MISMATCH, kEnglish, "Image height mismatch"},
    {MSG_PIXEL_MODEL_MISMATCH, kEnglish, "Pixel model mismatch"},
    {MSG_NOT_INITIALIZED, kEnglish, "Image not initialized"},
    {MSG_NULL_POINTER, kEnglish, "Null pointer"},
    {MSG_INVALID_CHANNEL, kEnglish, "Invalid channel index"},
};

}  // namespace

const char* LookUpBaseMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

std::string BaseMessage(int id) { return LoadResourceString(id); }

CLogicExceptionImpl BaseError(int id) { return CLogicExceptionImpl("%s", BaseMessage(id).c_str()); }

}  // namespace Qev::base
