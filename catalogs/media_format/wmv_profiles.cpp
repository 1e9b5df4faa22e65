#include "catalogs/media_format/wmv_profiles.h"

#include <iterator>

namespace wmv {

namespace {

// The pieces the profiles are made of; each profile is one UTF-16 literal
// joined from them, so that it is compiled in as the runtime stores it.
#define QEV_WMV_PROFILE_HEAD(name) \
    u"\uFEFF<profile version=\"589824\" storageformat=\"1\" name=\"" name u"\" description=\"\">\r\n"
#define QEV_WMV_AUDIO_STREAM(rate, bitrate, bytes, align, codecdata)                                              \
    u"  <streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" "                 \
    u"streamname=\"Audio Stream\" inputname=\"Audio410\" bitrate=\"" bitrate u"\" bufferwindow=\"5000\" "     \
    u"reliabletransport=\"0\" decodercomplexity=\"\" rfc1766langid=\"it\">\r\n"                                  \
    u"    <wmmediatype subtype=\"{00000161-0000-0010-8000-00AA00389B71}\" bfixedsizesamples=\"1\" "             \
    u"btemporalcompression=\"0\" lsamplesize=\"" align u"\">\r\n"                                                \
    u"      <waveformatex wFormatTag=\"353\" nChannels=\"2\" nSamplesPerSec=\"" rate u"\" nAvgBytesPerSec=\"" \
    bytes u"\" nBlockAlign=\"" align u"\" wBitsPerSample=\"16\" codecdata=\"" codecdata u"\"/>\r\n"             \
    u"    </wmmediatype>\r\n"                                                                                   \
    u"  </streamconfig>\r\n"
#define QEV_WMV_A44 QEV_WMV_AUDIO_STREAM(u"44100", u"320032", u"40004", u"7431", u"008800000F0039E80000")
#define QEV_WMV_A48 QEV_WMV_AUDIO_STREAM(u"48000", u"192000", u"24000", u"4096", u"008800000F0000800000")
#define QEV_WMV_VIDEO_STREAM(number, width, height, bitrate, complexity)                                        \
    u"  <streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"" number u"\" "       \
    u"streamname=\"Video Stream\" inputname=\"Video410\" bitrate=\"" bitrate u"\" bufferwindow=\"5000\" "     \
    u"reliabletransport=\"0\" decodercomplexity=\"" complexity u"\" rfc1766langid=\"it\">\r\n"                   \
    u"    <videomediaprops maxkeyframespacing=\"30000000\" quality=\"85\"/>\r\n"                               \
    u"    <wmmediatype subtype=\"{33564D57-0000-0010-8000-00AA00389B71}\" bfixedsizesamples=\"0\" "             \
    u"btemporalcompression=\"1\" lsamplesize=\"0\">\r\n"                                                         \
    u"      <videoinfoheader dwbitrate=\"" bitrate u"\" dwbiterrorrate=\"0\" avgtimeperframe=\"400000\">\r\n"      \
    u"        <rcsource left=\"0\" top=\"0\" right=\"" width u"\" bottom=\"" height u"\"/>\r\n"                    \
    u"        <rctarget left=\"0\" top=\"0\" right=\"" width u"\" bottom=\"" height u"\"/>\r\n"                    \
    u"        <bitmapinfoheader biwidth=\"" width u"\" biheight=\"" height u"\" biplanes=\"1\" bibitcount=\"24\" "   \
    u"bicompression=\"WMV3\" bisizeimage=\"0\" bixpelspermeter=\"0\" biypelspermeter=\"0\" biclrused=\"0\" "      \
    u"biclrimportant=\"0\"/>\r\n"                                                                                \
    u"      </videoinfoheader>\r\n"                                                                               \
    u"    </wmmediatype>\r\n"                                                                                   \
    u"  </streamconfig>\r\n"
#define QEV_WMV_TAIL u"</profile>\r\n"

constexpr char16_t kProfile104[] = QEV_WMV_PROFILE_HEAD(u"PAL_VIDEO_6M")
    QEV_WMV_VIDEO_STREAM(u"1", u"768", u"576", u"5991000", u"") QEV_WMV_TAIL;
constexpr char16_t kProfile105[] = QEV_WMV_PROFILE_HEAD(u"PAL_VIDEO_6M")
    QEV_WMV_VIDEO_STREAM(u"1", u"352", u"288", u"5991000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile106[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A44
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"3000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile107[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A48
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"3000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile108[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A44
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"5991000", u"") QEV_WMV_TAIL;
constexpr char16_t kProfile109[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A48
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"5991000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile110[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A44
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"8000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile111[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A48
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"8000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile112[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A44
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"12000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile113[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A48
    QEV_WMV_VIDEO_STREAM(u"2", u"768", u"576", u"12000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile114[] = QEV_WMV_PROFILE_HEAD(u"PAL_VIDEO_6M")
    QEV_WMV_VIDEO_STREAM(u"1", u"768", u"576", u"3000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile115[] = QEV_WMV_PROFILE_HEAD(u"PAL_VIDEO_6M")
    QEV_WMV_VIDEO_STREAM(u"1", u"768", u"576", u"8000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile116[] = QEV_WMV_PROFILE_HEAD(u"PAL_VIDEO_6M")
    QEV_WMV_VIDEO_STREAM(u"1", u"768", u"576", u"12000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile117[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A44
    QEV_WMV_VIDEO_STREAM(u"2", u"352", u"288", u"3000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile118[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A48
    QEV_WMV_VIDEO_STREAM(u"2", u"352", u"288", u"3000000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile119[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A44
    QEV_WMV_VIDEO_STREAM(u"2", u"352", u"288", u"5991000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile120[] = QEV_WMV_PROFILE_HEAD(u"PAL_AUDIO_VIDEO_6M") QEV_WMV_A48
    QEV_WMV_VIDEO_STREAM(u"2", u"352", u"288", u"5991000", u"AU") QEV_WMV_TAIL;
constexpr char16_t kProfile121[] = QEV_WMV_PROFILE_HEAD(u"PAL_VIDEO_6M")
    QEV_WMV_VIDEO_STREAM(u"1", u"352", u"288", u"3000000", u"AU") QEV_WMV_TAIL;

#undef QEV_WMV_PROFILE_HEAD
#undef QEV_WMV_AUDIO_STREAM
#undef QEV_WMV_A44
#undef QEV_WMV_A48
#undef QEV_WMV_VIDEO_STREAM
#undef QEV_WMV_TAIL

struct Resource {
    std::uint32_t id;
    const char16_t* text;
    std::size_t units;  // with the terminating NUL
};
#define QEV_WMV_RESOURCE(id) Resource{id, kProfile##id, std::size(kProfile##id)}
constexpr Resource kResources[] = {
    QEV_WMV_RESOURCE(104), QEV_WMV_RESOURCE(105), QEV_WMV_RESOURCE(106), QEV_WMV_RESOURCE(107), QEV_WMV_RESOURCE(108), QEV_WMV_RESOURCE(109), QEV_WMV_RESOURCE(110), QEV_WMV_RESOURCE(111), QEV_WMV_RESOURCE(112), QEV_WMV_RESOURCE(113), QEV_WMV_RESOURCE(114), QEV_WMV_RESOURCE(115), QEV_WMV_RESOURCE(116), QEV_WMV_RESOURCE(117), QEV_WMV_RESOURCE(118), QEV_WMV_RESOURCE(119), QEV_WMV_RESOURCE(120), QEV_WMV_RESOURCE(121),
};
#undef QEV_WMV_RESOURCE

struct Choice {
    const char* text;
    std::uint32_t resource;
};
constexpr Choice kChoices[kProfileChoiceCount] = {
    {"Custom", 0},
    {"352x288 3 Mbps 44100 Hz", 117},
    {"352x288 3 Mbps 48000 Hz", 118},
    {"352x288 6 Mbps 44100 Hz", 119},
    {"352x288 6 Mbps 48000 Hz", 120},
    {"352x288 3 Mbps", 121},
    {"352x288 6 Mbps", 105},
    {"768x576 3 Mbps 44100 Hz", 106},
    {"768x576 3 Mbps 48000 Hz", 107},
    {"768x576 6 Mbps 44100 Hz", 108},
    {"768x576 6 Mbps 48000 Hz", 109},
    {"768x576 8 Mbps 44100 Hz", 110},
    {"768x576 8 Mbps 48000 Hz", 111},
    {"768x576 12 Mbps 44100 Hz", 112},
    {"768x576 12 Mbps 44800 Hz", 113},
    {"768x576 3 Mbps", 114},
    {"768x576 6 Mbps", 104},
    {"768x576 8 Mbps", 115},
    {"768x576 12 Mbps", 116},
};

struct Text {
    std::uint32_t id;
    const char* text;
};
constexpr Text kStrings[] = {
    {103, "Filename"},
    {104, "Path of the destination file"},
    {105, "Windows media video files (*.wmv)|*.wmv|All files (*.*)|*.*||"},
    {106, "Windows Media Profile filename"},
    {107, "Path of the Windows Media Profile file"},
    {108, "Windows media profile files(*.prx)|*.prx|All files (*.*)|*.*||"},
    {109, "Input frame rate"},
    {110, "Input frame rate"},
    {117, "Rec"},
    {118, "Rec"},
    {119, "Stop"},
    {120, "Stop"},
    {121, "Pause"},
    {122, "Pause"},
    {123, "Compression rate (Kbps)"},
    {124, "Video Bitrate (Kbps)"},
    {125, "Profile"},
    {126, "Profile type"},
};

}  // namespace

const char* WriterString(std::uint32_t id)
{
    for (const Text& text : kStrings)
        if (text.id == id)
            return text.text;
    return nullptr;
}

const char* ProfileChoiceText(int value)
{
    return value >= 0 && value < kProfileChoiceCount ? kChoices[value].text : nullptr;
}

std::uint32_t ProfileResourceOfChoice(int value)
{
    return value >= 1 && value < kProfileChoiceCount ? kChoices[value].resource : 0;
}

std::span<const std::uint8_t> ProfileResource(std::uint32_t id)
{
    for (const Resource& resource : kResources)
        if (resource.id == id)
            return {reinterpret_cast<const std::uint8_t*>(resource.text), resource.units * sizeof(char16_t)};
    return {};
}

}  // namespace wmv
