#include "catalogs/parameter_sweep/sweep_contents.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <utility>

#include "common/files/programs.h"

namespace Qev::sweep {

namespace {

using Bytes = std::string;

constexpr std::size_t kRandomBytes = 4096;
constexpr std::uint32_t kRandomSeed = 20270101;
// Counts and sizes that a file of a few hundred bytes cannot hold.
constexpr std::uint32_t kPastTheFile32 = 0x7ffffff0u;
constexpr std::uint16_t kPastTheFile16 = 0x7ff0u;

void Put16(Bytes& b, std::uint16_t v) { b += static_cast<char>(v & 0xff), b += static_cast<char>(v >> 8); }
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, static_cast<std::uint16_t>(v & 0xffff));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}
void Put16Big(Bytes& b, std::uint16_t v) { b += static_cast<char>(v >> 8), b += static_cast<char>(v & 0xff); }
void Put32Big(Bytes& b, std::uint32_t v)
{
    Put16Big(b, static_cast<std::uint16_t>(v >> 16));
    Put16Big(b, static_cast<std::uint16_t>(v & 0xffff));
}
void PutFloat(Bytes& b, float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(b, bits);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Bytes word;
    Put32(word, v);
    b.replace(at, 4, word);
}
void Set32Big(Bytes& b, std::size_t at, std::uint32_t v)
{
    Bytes word;
    Put32Big(word, v);
    b.replace(at, 4, word);
}
void Set16(Bytes& b, std::size_t at, std::uint16_t v)
{
    Bytes word;
    Put16(word, v);
    b.replace(at, 2, word);
}

// A valid sample of a format, the length of its header, and the sample with
// its counts set past the end of the file (each edit one hostile file).
struct Format {
    Bytes sample;
    std::size_t header = 0;
    std::vector<std::pair<std::string, Bytes>> pastTheFile;
};

constexpr std::uint32_t kRate = 8000;
constexpr std::uint32_t kFrames = 800;

// 16-bit mono PCM at 8 kHz, a tenth of a second of a ramp.
Format Wave()
{
    Bytes data;
    for (std::uint32_t i = 0; i < kFrames; ++i)
        Put16(data, static_cast<std::uint16_t>(i * 40));
    Format f;
    Bytes& b = f.sample;
    b = "RIFF";
    Put32(b, static_cast<std::uint32_t>(36 + data.size()));
    b += "WAVEfmt ";
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    b += "data";
    Put32(b, static_cast<std::uint32_t>(data.size()));
    f.header = b.size();
    b += data;
    Bytes data32 = b;
    Set32(data32, 40, kPastTheFile32);
    Set32(data32, 4, kPastTheFile32);
    Bytes chunk = b;
    Set32(chunk, 16, kPastTheFile32);
    Bytes channels = b;
    Set16(channels, 22, kPastTheFile16);
    f.pastTheFile = {{"its data size past the file", data32},
                     {"its format chunk's size past the file", chunk},
                     {"32752 channels", channels}};
    return f;
}

// The same sound as AIFF (big-endian, the rate an 80-bit extended number).
Format Aiff()
{
    Bytes data;
    for (std::uint32_t i = 0; i < kFrames; ++i)
        Put16Big(data, static_cast<std::uint16_t>(i * 40));
    Format f;
    Bytes& b = f.sample;
    b = "FORM";
    Put32Big(b, static_cast<std::uint32_t>(4 + 26 + 16 + data.size()));
    b += "AIFFCOMM";
    Put32Big(b, 18);
    Put16Big(b, 1);
    Put32Big(b, kFrames);
    Put16Big(b, 16);
    // 8000 = 1.953125 x 2^12: exponent 16383 + 12, the mantissa's top bits 11111010.
    b += std::string("\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00", 10);
    b += "SSND";
    Put32Big(b, static_cast<std::uint32_t>(8 + data.size()));
    Put32Big(b, 0);
    Put32Big(b, 0);
    f.header = b.size();
    b += data;
    Bytes frames = b;
    Set32Big(frames, 22, kPastTheFile32);
    Bytes sound = b;
    Set32Big(sound, 42, kPastTheFile32);
    Bytes form = b;
    Set32Big(form, 4, kPastTheFile32);
    f.pastTheFile = {{"its frame count past the file", frames},
                     {"its sound chunk's size past the file", sound},
                     {"its form's size past the file", form}};
    return f;
}

// An 8 x 8 picture of 24 bits.
Format Bitmap()
{
    constexpr std::int32_t kSide = 8;
    Format f;
    Bytes& b = f.sample;
    const std::uint32_t pixels = kSide * kSide * 3;
    b = "BM";
    Put32(b, 54 + pixels);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, kSide);
    Put32(b, kSide);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, pixels);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    f.header = b.size();
    for (std::uint32_t i = 0; i < pixels; ++i)
        b += static_cast<char>(i * 7);
    Bytes size = b;
    Set32(size, 18, 30000);
    Set32(size, 22, 30000);
    Bytes offset = b;
    Set32(offset, 10, kPastTheFile32);
    f.pastTheFile = {{"30000 x 30000 pixels in a file of 246 bytes", size}, {"its pixels' offset past the file", offset}};
    return f;
}

// C3D: the header block, one parameter block (the POINT group: 2 markers,
// 10 frames of floats at 100 Hz) and the frames.
Format C3d()
{
    constexpr std::uint16_t kPoints = 2;
    constexpr std::uint16_t kLastFrame = 10;
    Format f;
    Bytes header;
    header += static_cast<char>(2);  // the parameters' first block
    header += static_cast<char>(0x50);
    Put16(header, kPoints);
    Put16(header, 0);  // analog measurements
    Put16(header, 1);  // first frame
    Put16(header, kLastFrame);
    Put16(header, 10);  // interpolation gap
    PutFloat(header, -1.0f);  // floats
    Put16(header, 3);  // the data's first block
    Put16(header, 0);
    PutFloat(header, 100.0f);
    header.resize(512, '\0');
    Bytes parameters;
    parameters += std::string("\x00\x00\x01\x54", 4);  // one block, an Intel processor
    const auto group = [&](const std::string& name, char id) {
        parameters += static_cast<char>(name.size());
        parameters += static_cast<char>(-id);
        parameters += name;
        Put16(parameters, 3);
        parameters += static_cast<char>(0);
    };
    const auto parameter = [&](const std::string& name, char id, char type, const Bytes& dimensions,
                               const Bytes& value) {
        parameters += static_cast<char>(name.size());
        parameters += static_cast<char>(id);
        parameters += name;
        Put16(parameters, static_cast<std::uint16_t>(2 + 1 + 1 + dimensions.size() + value.size() + 1));
        parameters += type;
        parameters += static_cast<char>(dimensions.size());
        parameters += dimensions;
        parameters += value;
        parameters += static_cast<char>(0);
    };
    Bytes word;
    group("POINT", 1);
    Put16(word, kPoints);
    parameter("USED", 1, 2, "", word);
    word.clear();
    Put16(word, kLastFrame);
    parameter("FRAMES", 1, 2, "", word);
    word.clear();
    PutFloat(word, -1.0f);
    parameter("SCALE", 1, 4, "", word);
    word.clear();
    PutFloat(word, 100.0f);
    parameter("RATE", 1, 4, "", word);
    word.clear();
    Put16(word, 3);
    parameter("DATA_START", 1, 2, "", word);
    parameter("LABELS", 1, -1, std::string("\x04\x02", 2), "M1  M2  ");
    parameters += std::string(2, '\0');
    parameters.resize(512, '\0');
    Bytes frames;
    for (std::uint16_t frame = 0; frame < kLastFrame; ++frame)
        for (std::uint16_t point = 0; point < kPoints; ++point)
            for (const float value : {frame * 1.0f, point * 1.0f, 1.0f, 0.0f})
                PutFloat(frames, value);
    frames.resize(512, '\0');
    f.sample = header + parameters + frames;
    f.header = header.size() + parameters.size();
    Bytes last = f.sample;
    Set16(last, 8, kPastTheFile16);
    Bytes points = f.sample;
    Set16(points, 2, kPastTheFile16);
    Bytes start = f.sample;
    Set16(start, 16, kPastTheFile16);
    f.pastTheFile = {{"its last frame past the file", last},
                     {"32752 markers", points},
                     {"its data's block past the file", start}};
    return f;
}

// A recording of 2 markers over 10 frames at 100 Hz in the TSV form.
Format Tsv()
{
    const auto text = [](const std::string& frames, const std::string& markers) {
        std::ostringstream t;
        t << "NO_OF_FRAMES\t" << frames << "\nNO_OF_CAMERAS\t1\nNO_OF_MARKERS\t" << markers
          << "\nFREQUENCY\t100\nNO_OF_ANALOG\t0\nANALOG_FREQUENCY\t0\nDESCRIPTION\t--\n"
             "TIME_STAMP\t2027-01-01, 00:00:00\nDATA_INCLUDED\t3D\nMARKER_NAMES\tM1\tM2\n";
        return t.str();
    };
    Format f;
    f.sample = text("10", "2");
    f.header = f.sample.size();
    for (int frame = 0; frame < 10; ++frame)
        f.sample += std::to_string(frame) + ".000\t0.000\t0.000\t1.000\t1.000\t1.000\n";
    const Bytes body = f.sample.substr(f.header);
    f.pastTheFile = {{"2147483647 frames in a file of 10", text("2147483647", "2") + body},
                     {"2147483647 markers", text("10", "2147483647") + body}};
    return f;
}

// A standard MIDI file of one track: a note on, its note off, the end.
Format Midi()
{
    Format f;
    Bytes& b = f.sample;
    b = "MThd";
    Put32Big(b, 6);
    Put16Big(b, 0);
    Put16Big(b, 1);
    Put16Big(b, 96);
    const Bytes events = std::string("\x00\x90\x3c\x40\x60\x80\x3c\x00\x00\xff\x2f\x00", 12);
    b += "MTrk";
    Put32Big(b, static_cast<std::uint32_t>(events.size()));
    f.header = b.size();
    b += events;
    Bytes track = b;
    Set32Big(track, 18, kPastTheFile32);
    Bytes tracks = b;
    tracks[10] = '\x7f';
    tracks[11] = '\xf0';
    Bytes header = b;
    Set32Big(header, 4, kPastTheFile32);
    f.pastTheFile = {{"its track's length past the file", track},
                     {"32752 tracks", tracks},
                     {"its header's length past the file", header}};
    return f;
}

// A table of numbers, rows of a matrix after its size line, as the text
// files of the matrix and vector blocks hold them.
Format Numbers()
{
    Format f;
    f.sample = "4x4\n1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n";
    f.header = 4;
    f.pastTheFile = {{"2147483647 x 2147483647 announced", "2147483647x2147483647\n1 2 3 4\n"},
                     {"a row of 100000 columns", std::string(100000 * 2, ' ') + "\n"}};
    for (std::size_t i = 1; i < f.pastTheFile.back().second.size(); i += 2)
        f.pastTheFile.back().second[i - 1] = '1';
    return f;
}

Bytes RandomBytes(std::size_t count)
{
    std::mt19937 generator(kRandomSeed);
    Bytes bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xff);
    return bytes;
}

void Put64(Bytes& b, std::uint64_t v)
{
    Put32(b, static_cast<std::uint32_t>(v & 0xffffffffu));
    Put32(b, static_cast<std::uint32_t>(v >> 32));
}

void Set64(Bytes& b, std::size_t at, std::uint64_t v)
{
    Bytes word;
    Put64(word, v);
    b.replace(at, 8, word);
}

// A depth recording of one node as the recorders lay it out (the file header,
// then records of a 28-byte header: "NIR\0", type, node, size of the header
// and fields, size of the payload, the node's previous record): the node
// added, its properties, three frames of 160 bytes, its seek table naming
// them, the end.
Format Oni()
{
    constexpr std::uint32_t kNode = 1;
    constexpr std::uint32_t kFramesRecorded = 3;
    constexpr std::uint32_t kFrameBytes = 160;
    constexpr std::uint32_t kRecordHeader = 28;
    constexpr std::uint32_t kSeekEntry = 20;
    const auto record = [](Bytes& b, std::uint32_t type, std::uint32_t node, const Bytes& fields,
                           std::uint32_t payload) {
        b += std::string("NIR\0", 4);
        Put32(b, type);
        Put32(b, node);
        Put32(b, static_cast<std::uint32_t>(kRecordHeader + fields.size()));
        Put32(b, payload);
        Put64(b, 0);
        b += fields;
    };
    const auto name = [](const std::string& text) {
        Bytes field;
        Put32(field, static_cast<std::uint32_t>(text.size() + 1));
        return field + text + '\0';
    };
    Format f;
    Bytes& b = f.sample;
    b = "NI10";
    Put32(b, 1);
    Put32(b, 0);
    Put64(b, ~std::uint64_t{0});
    Put32(b, kNode);  // the highest node id
    f.header = b.size();
    // The node added: its name, type, codec, frame count, first and last
    // timestamps, and where its seek table lies (set once it is known).
    const std::size_t added = b.size();
    Bytes node = name("Depth1");
    Put32(node, 2);  // depth
    Put32(node, 0);
    Put32(node, kFramesRecorded);
    Put64(node, 0);
    Put64(node, 66666);
    Put64(node, 0);
    record(b, 13, kNode, node, 0);
    const std::size_t seekPosition = b.size() - 8;
    for (const char* property : {"xRes", "yRes", "fps", "outputFormat", "mirror", "zPD", "maxDepth"}) {
        Bytes value = name(property);
        Put32(value, 8);
        Put64(value, 160);
        record(b, 3, kNode, value, 0);
    }
    std::vector<std::size_t> frames;
    for (std::uint32_t k = 0; k < kFramesRecorded; ++k) {
        frames.push_back(b.size());
        Bytes fields;
        Put64(fields, 33333ull * k);  // timestamp
        Put32(fields, k + 1);         // frame id
        record(b, 10, kNode, fields, kFrameBytes);
        for (std::uint32_t i = 0; i < kFrameBytes; ++i)
            b += static_cast<char>(k * 16 + i);
    }
    const std::size_t seekTable = b.size();
    Set64(b, seekPosition, seekTable);
    Bytes entries;
    for (std::uint32_t k = 0; k < kFramesRecorded; ++k) {
        Put64(entries, 33333ull * k);
        Put32(entries, 0);
        Put64(entries, frames[k]);
    }
    record(b, 14, kNode, "", static_cast<std::uint32_t>(entries.size()));
    b += entries;
    const std::size_t end = b.size();
    record(b, 11, 0, "", 0);

    Bytes flipped = b;
    for (std::size_t i = 300; i < 300 + 305 && i < flipped.size(); ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    Bytes claimed = b;
    Set32(claimed, added + kRecordHeader + name("Depth1").size() + 8, kPastTheFile32);
    Bytes nodes = b;
    Set32(nodes, 20, kPastTheFile32);
    Bytes payload = b;
    Set32(payload, frames[0] + 16, kPastTheFile32);
    Bytes negative = b;
    Set64(negative, frames[0] + 20, static_cast<std::uint64_t>(-24));
    Bytes cutTable = b.substr(0, seekTable + kRecordHeader + kSeekEntry + kSeekEntry / 2);
    Bytes oddTable = b;
    Set32(oddTable, seekTable + 16, 3 * kSeekEntry - 1);
    Bytes stray = b;
    Set64(stray, seekTable + kRecordHeader + 12, frames[0] + 1);
    Bytes noEnd = b.substr(0, end) + RandomBytes(kRecordHeader);
    f.pastTheFile = {{"its body flipped after a valid header", flipped},
                     {"2147483632 frames claimed", claimed},
                     {"2147483632 nodes in its header", nodes},
                     {"a frame's size past the file", payload},
                     {"a negative record position", negative},
                     {"its seek table cut short", cutTable},
                     {"a seek table of a broken entry size", oddTable},
                     {"a seek table entry naming no frame", stray},
                     {"random bytes where its end should be", noEnd}};
    return f;
}

// A sample made by ffmpeg (a tenth of a second of a test picture and a tone),
// where it is installed; the header is the first 64 bytes, which name the
// container.
bool Ffmpeg(const std::string& extension, const std::string& path)
{
    const bool sound = extension == "mp3" || extension == "ogg" || extension == "flac" || extension == "m4a";
    const bool picture = extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "tga" ||
                         extension == "tif" || extension == "tiff" || extension == "gif" || extension == "pgm" ||
                         extension == "ppm";
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    if (!sound)
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "testsrc=size=32x24:rate=10:duration=0.3"});
    if (!picture)
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.3"});
    if (picture)
        arguments.insert(arguments.end(), {"-frames:v", "1"});
    arguments.push_back(path);
    tqc::ProgramOptions quiet;
    quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
    const int status = tqc::RunProgram(std::move(arguments), quiet);
    struct stat made {};
    return status == 0 && ::stat(path.c_str(), &made) == 0 && made.st_size > 0;
}

const std::map<std::string, std::function<Format()>>& OwnFormats()
{
    static const std::map<std::string, std::function<Format()>> formats = {
        {"wav", Wave}, {"aif", Aiff}, {"aiff", Aiff}, {"bmp", Bitmap}, {"c3d", C3d},
        {"tsv", Tsv},  {"mid", Midi}, {"midi", Midi}, {"txt", Numbers}, {"csv", Numbers}, {"oni", Oni},
    };
    return formats;
}

const char* const kFfmpegFormats[] = {"avi", "mp4", "mkv", "mov", "wmv", "mpg", "mp3", "ogg",  "flac", "m4a",
                                      "png", "jpg", "jpeg", "tga", "tif", "tiff", "gif", "pgm", "ppm"};

bool IsFfmpegFormat(const std::string& extension)
{
    return std::find(std::begin(kFfmpegFormats), std::end(kFfmpegFormats), extension) != std::end(kFfmpegFormats);
}

bool Exists(const std::string& path)
{
    struct stat found {};
    return ::stat(path.c_str(), &found) == 0;
}

void Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Bytes Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}


std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::string> FilterExtensions(const std::string& filter)
{
    // Every "*.<extension>" of the filter, in its descriptions too (a filter
    // of "*.aiff|*.*||" names its pattern where the description stands).
    std::vector<std::string> extensions;
    for (std::size_t at = filter.find("*."); at != std::string::npos; at = filter.find("*.", at + 2)) {
        std::string extension;
        for (std::size_t i = at + 2; i < filter.size() && std::isalnum(static_cast<unsigned char>(filter[i])); ++i)
            extension += static_cast<char>(std::tolower(static_cast<unsigned char>(filter[i])));
        if (!extension.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
    }
    return extensions;
}

std::vector<std::string> ExtensionsReadBeyondTheFilter(const std::string& catalogID, const std::string& classID,
                                                       const std::string& parameterID)
{
    // The second recording player opens any file its device layer plays,
    // depth recordings among them.
    struct Reads {
        const char* catalog;
        const char* classID;
        const char* parameter;
        const char* extension;
    };
    static constexpr Reads kReads[] = {{"RGB-D_OpenNI2.0", "OniPlayer2", "File_Path", "oni"}};
    std::vector<std::string> extensions;
    for (const Reads& reads : kReads)
        if (catalogID == reads.catalog && classID == reads.classID && parameterID == reads.parameter)
            extensions.emplace_back(reads.extension);
    return extensions;
}

bool HasContents(const std::string& extension) { return OwnFormats().count(extension) || IsFfmpegFormat(extension); }

std::string MakeValidSample(const std::string& extension, const std::string& folder)
{
    const std::string path = folder + "/valid." + extension;
    if (Exists(path))
        return path;
    if (const auto own = OwnFormats().find(extension); own != OwnFormats().end()) {
        Write(path, own->second().sample);
        return path;
    }
    if (IsFfmpegFormat(extension) && Ffmpeg(extension, path))
        return path;
    return "";
}

std::vector<HostileContent> MakeHostileContents(const std::string& extension, const std::string& folder)
{
    Format format;
    if (const auto own = OwnFormats().find(extension); own != OwnFormats().end()) {
        format = own->second();
    } else if (IsFfmpegFormat(extension)) {
        const std::string sample = MakeValidSample(extension, folder);
        if (sample.empty())
            return {};
        format.sample = Read(sample);
        format.header = std::min<std::size_t>(64, format.sample.size() / 2);
    } else {
        return {};
    }
    const std::string name = Upper(extension);
    std::vector<std::pair<std::string, Bytes>> contents = {
        {name + " cut in its header", format.sample.substr(0, format.header / 2)},
        {name + " cut in its body", format.sample.substr(0, format.header + (format.sample.size() - format.header) / 2)},
        {name + " random after its header", format.sample.substr(0, format.header) + RandomBytes(kRandomBytes)},
    };
    for (const auto& [what, bytes] : format.pastTheFile)
        contents.emplace_back(name + " with " + what, bytes);
    std::vector<HostileContent> made;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const std::string path = folder + "/hostile-" + std::to_string(i) + "." + extension;
        if (!Exists(path))
            Write(path, contents[i].second);
        made.push_back({contents[i].first, path});
    }
    return made;
}

}  // namespace Qev::sweep
