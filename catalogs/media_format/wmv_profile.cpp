#include "catalogs/media_format/wmv_profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <strings.h>

#include "common/files/files.h"
#include "common/files/xml_tree.h"

namespace wmv {

namespace {

// Profiles are a few kilobytes; a file far larger is no profile.
constexpr std::uint64_t kMaxProfileBytes = 1 << 20;
constexpr const char* kVideoType = "{73646976-0000-0010-8000-00AA00389B71}";
constexpr const char* kAudioType = "{73647561-0000-0010-8000-00AA00389B71}";
constexpr const char* kTextType = "{9BBA1EA7-5AB2-4829-BA57-0940209BCF3E}";

// Attribute names of the format are matched without regard to case
// ("wFormatTag", "dwbitrate").
const tqc::XmlText* Find(const tqc::XmlElement* element, const char* name)
{
    if (!element)
        return nullptr;
    for (const tqc::XmlAttribute& attribute : element->AllAttributes())
        if (attribute.name.size() == std::strlen(name) && strncasecmp(attribute.name.data(), name, attribute.name.size()) == 0)
            return &attribute.value;
    return nullptr;
}

std::string Text(const tqc::XmlElement* element, const char* name)
{
    const tqc::XmlText* value = Find(element, name);
    return value ? std::string(*value) : std::string();
}

std::int64_t Number(const tqc::XmlElement* element, const char* name)
{
    const std::string text = Text(element, name);
    return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

std::int32_t Int(const tqc::XmlElement* element, const char* name)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Number(element, name), INT32_MIN, INT32_MAX));
}

const tqc::XmlElement* Child(const tqc::XmlElement* parent, const char* name)
{
    for (const tqc::XmlElement* child = parent ? parent->FirstChild() : nullptr; child; child = child->NextSibling())
        if (strcasecmp(child->Name().c_str(), name) == 0)
            return child;
    return nullptr;
}

bool SameType(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

WmvStreamConfig ReadStream(const tqc::XmlElement* config)
{
    WmvStreamConfig stream;
    stream.majorType = Text(config, "majortype");
    stream.kind = SameType(stream.majorType, kVideoType)   ? WmvStreamConfig::kVideo
                  : SameType(stream.majorType, kAudioType) ? WmvStreamConfig::kAudio
                  : SameType(stream.majorType, kTextType)  ? WmvStreamConfig::kText
                                                           : WmvStreamConfig::kOther;
    stream.name = Text(config, "streamname");
    stream.inputName = Text(config, "inputname");
    stream.number = Int(config, "streamnumber");
    stream.bitRate = Number(config, "bitrate");
    stream.bufferWindow = Int(config, "bufferwindow");
    stream.decoderComplexity = Text(config, "decodercomplexity");
    stream.language = Text(config, "rfc1766langid");
    const tqc::XmlElement* props = Child(config, "videomediaprops");
    stream.maxKeyFrameSpacing = Int(props, "maxkeyframespacing");
    stream.quality = Int(props, "quality");
    const tqc::XmlElement* type = Child(config, "wmmediatype");
    stream.subtype = Text(type, "subtype");
    stream.sampleSize = Int(type, "lsamplesize");
    if (const tqc::XmlElement* video = Child(type, "videoinfoheader")) {
        stream.videoBitRate = Number(video, "dwbitrate");
        stream.averageTimePerFrame = Number(video, "avgtimeperframe");
        const tqc::XmlElement* bitmap = Child(video, "bitmapinfoheader");
        stream.width = Int(bitmap, "biwidth");
        stream.height = Int(bitmap, "biheight");
        stream.compression = Text(bitmap, "bicompression");
    }
    if (const tqc::XmlElement* wave = Child(type, "waveformatex")) {
        stream.formatTag = Int(wave, "wFormatTag");
        stream.channels = Int(wave, "nChannels");
        stream.samplesPerSecond = Int(wave, "nSamplesPerSec");
        stream.averageBytesPerSecond = Int(wave, "nAvgBytesPerSec");
        stream.blockAlign = Int(wave, "nBlockAlign");
        stream.bitsPerSample = Int(wave, "wBitsPerSample");
        stream.codecData = Text(wave, "codecdata");
    }
    return stream;
}

}  // namespace

std::optional<WmvProfile> LoadProfileByData(const std::uint8_t* bytes, std::size_t length, std::string* error)
{
    // A terminating NUL (the resources carry one) is no part of the text.
    while (length >= 2 && bytes[length - 1] == 0 && bytes[length - 2] == 0)
        length -= 2;
    if (length == 0) {
        if (error)
            *error = "the profile is empty";
        return std::nullopt;
    }
    try {
        const tqc::XmlTree tree =
            tqc::XmlTree::FromText(reinterpret_cast<const char*>(bytes), length, "the Windows Media profile");
        const tqc::XmlElement* root = tree.Root();
        if (!root || strcasecmp(root->Name().c_str(), "profile") != 0) {
            if (error)
                *error = "the document is no Windows Media profile";
            return std::nullopt;
        }
        WmvProfile profile;
        profile.version = Text(root, "version");
        profile.storageFormat = Int(root, "storageformat");
        profile.name = Text(root, "name");
        profile.description = Text(root, "description");
        for (const tqc::XmlElement* child = root->FirstChild(); child; child = child->NextSibling())
            if (strcasecmp(child->Name().c_str(), "streamconfig") == 0)
                profile.streams.push_back(ReadStream(child));
        return profile;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::optional<WmvProfile> LoadProfileFile(const std::string& path, std::string* error)
{
    std::string bytes;
    if (!tqc::ReadRegularFile(path.c_str(), bytes, kMaxProfileBytes)) {
        if (error)
            *error = tqc::RegularFileFailureText(path);
        return std::nullopt;
    }
    return LoadProfileByData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
}

}  // namespace wmv
