#include "common/media/freeimage_library.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace Qev::media {

namespace {

// The last message of each thread: plain storage, nothing to end at thread exit.
struct LastMessage {
    bool recorded = false;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    char text[512] = {};
};
thread_local LastMessage t_lastMessage;

void RecordMessage(FREE_IMAGE_FORMAT format, const char* message)
{
    t_lastMessage.recorded = true;
    t_lastMessage.format = format;
    std::strncpy(t_lastMessage.text, message ? message : "", sizeof t_lastMessage.text - 1);
    t_lastMessage.text[sizeof t_lastMessage.text - 1] = '\0';
}

std::mutex g_startLock;
int g_starts = 0;

// The TIFF library under the image library says its errors and warnings on
// the standard error, a line each (a TIFF write on a full disk printed one a
// strip, thousands, beside the block's one error). Its errors become the
// calling thread's message, the first since the last clear kept (the later
// ones of a failed write repeat it), and its warnings go, as the image
// library's own TIFF warnings do.
using TiffHandler = void (*)(const char* module, const char* format, va_list arguments);
using SetTiffHandler = TiffHandler (*)(TiffHandler handler);
SetTiffHandler g_setTiffError = nullptr;
SetTiffHandler g_setTiffWarning = nullptr;
TiffHandler g_earlierTiffError = nullptr;
TiffHandler g_earlierTiffWarning = nullptr;

void TiffError(const char* module, const char* format, va_list arguments)
{
    if (t_lastMessage.recorded)
        return;
    char text[sizeof t_lastMessage.text] = {};
    std::vsnprintf(text, sizeof text, format, arguments);
    RecordMessage(FIF_TIFF, (module && *module ? std::string(module) + ": " + text : std::string(text)).c_str());
}

void TiffWarning(const char*, const char*, va_list) {}

// The handlers set in the TIFF library the image library itself uses (found
// among the libraries it loaded; none when it holds its own), and the
// earlier ones given back at the stop, before this library may be unloaded.
void TakeTiffMessages()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&FreeImage_Initialise), &info) || !info.dli_fname)
        return;
    void* library = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    g_setTiffError = reinterpret_cast<SetTiffHandler>(::dlsym(library, "TIFFSetErrorHandler"));
    g_setTiffWarning = reinterpret_cast<SetTiffHandler>(::dlsym(library, "TIFFSetWarningHandler"));
    ::dlclose(library);
    if (g_setTiffError)
        g_earlierTiffError = g_setTiffError(&TiffError);
    if (g_setTiffWarning)
        g_earlierTiffWarning = g_setTiffWarning(&TiffWarning);
}

void GiveBackTiffMessages()
{
    if (g_setTiffError)
        g_setTiffError(g_earlierTiffError);
    if (g_setTiffWarning)
        g_setTiffWarning(g_earlierTiffWarning);
    g_setTiffError = g_setTiffWarning = nullptr;
}

// The table of FormatType numbers 0 to 35.
constexpr FREE_IMAGE_FORMAT kFormats[] = {
    FIF_JPEG, FIF_TARGA, FIF_BMP,   FIF_JNG,   FIF_KOALA, FIF_LBM,    FIF_IFF,  FIF_MNG,  FIF_PBMRAW,
    FIF_PCD,  FIF_PCX,   FIF_ICO,   FIF_PBM,   FIF_PGM,   FIF_PGMRAW, FIF_PNG,  FIF_PPM,  FIF_PPMRAW,
    FIF_RAS,  FIF_TIFF,  FIF_WBMP,  FIF_PSD,   FIF_CUT,   FIF_XBM,    FIF_XPM,  FIF_DDS,  FIF_GIF,
    FIF_HDR,  FIF_FAXG3, FIF_SGI,   FIF_EXR,   FIF_J2K,   FIF_JP2,    FIF_PFM,  FIF_PICT, FIF_RAW,
};
static_assert(std::size(kFormats) == kDetectFormat);
constexpr std::int32_t kIffFormatType = 6;

}  // namespace

void StartFreeImage()
{
    const std::lock_guard lock(g_startLock);
    if (g_starts++ == 0) {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(&RecordMessage);
        TakeTiffMessages();
    }
}

void StopFreeImage()
{
    const std::lock_guard lock(g_startLock);
    if (g_starts > 0 && --g_starts == 0) {
        GiveBackTiffMessages();
        FreeImage_SetOutputMessage(nullptr);
        FreeImage_DeInitialise();
    }
}

void ClearFreeImageMessage() { t_lastMessage.recorded = false; }

std::string FreeImageErrorText(const char* text)
{
    return std::string("FreeImage v. ") + FreeImage_GetVersion() + " error: " + text;
}

std::string FreeImageErrorText()
{
    if (!t_lastMessage.recorded)
        return FreeImageErrorText("unknown format\n");
    std::string message;
    if (t_lastMessage.format != FIF_UNKNOWN)
        if (const char* name = FreeImage_GetFormatFromFIF(t_lastMessage.format))
            message = std::string(name) + " - ";
    return FreeImageErrorText((message + t_lastMessage.text + "\n").c_str());
}

FREE_IMAGE_FORMAT ToFreeImageFormat(std::int32_t formatType)
{
    return formatType >= 0 && formatType < kDetectFormat ? kFormats[formatType] : FIF_UNKNOWN;
}

std::int32_t FromFreeImageFormat(FREE_IMAGE_FORMAT format)
{
    // LBM and IFF are one FreeImage format; it maps to IFF.
    if (format == FIF_LBM)
        return kIffFormatType;
    for (std::int32_t type = 0; type < kDetectFormat; ++type)
        if (kFormats[type] == format)
            return type;
    return kDetectFormat;
}

}  // namespace Qev::media
