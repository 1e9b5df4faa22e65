#include "catalogs/filtering/bc_distortion/statistics_folder.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "common/files/files.h"

BOOST_CLASS_TRACKING(Qev::filtering::CStatisticsSerializationInfo, boost::serialization::track_never)

namespace boost::serialization {

template <class Archive>
void serialize(Archive& archive, Qev::filtering::CStatisticsSerializationInfo& s, const unsigned int)
{
    archive& make_nvp("width", s.width);
    archive& make_nvp("height", s.height);
    archive& make_nvp("tauCD", s.tauCD);
    archive& make_nvp("tauAlpha1", s.tauAlpha1);
    archive& make_nvp("tauAlpha2", s.tauAlpha2);
    archive& make_nvp("tauAlphaLow", s.tauAlphaLow);
    archive& make_nvp("meanFilename", s.meanFilename);
    archive& make_nvp("standardDeviationFilename", s.standardDeviationFilename);
    archive& make_nvp("varianceFilename", s.varianceFilename);
    archive& make_nvp("brightnessRMSFilename", s.brightnessRMSFilename);
    archive& make_nvp("chromaticityRMSFilename", s.chromaticityRMSFilename);
}

}  // namespace boost::serialization

namespace Qev::filtering {

namespace {

constexpr std::int32_t kColorModelBW = 0;
constexpr std::int32_t kColorModelRGB = 1;
constexpr std::int32_t kColorModelBGR = 2;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The archive is a few hundred bytes; a file far larger is no archive.
constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t{1} << 20;

// The .qevimg file written at the path itself; false when it cannot be made.
bool WriteImageFile(const FloatImage& image, std::int32_t colorModel, const std::string& path);

void PutWord(std::uint8_t* at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

std::int32_t GetWord(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                     static_cast<std::uint32_t>(at[2]) << 16 |
                                     static_cast<std::uint32_t>(at[3]) << 24);
}

void Write(std::FILE* file, const void* bytes, std::size_t size)
{
    if (size && std::fwrite(bytes, 1, size, file) != size)
        throw std::runtime_error("fwrite failed");
}

int ChannelsOf(std::int32_t colorModel)
{
    switch (colorModel) {
    case kColorModelBW:
        return 1;
    case kColorModelRGB:
    case kColorModelBGR:
        return 3;
    default:
        return 0;
    }
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw std::runtime_error("The image file " + path + " " + why + "\n");
}

// A file name of the archive: a plain name in the folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find(':') == std::string::npos;
}

}  // namespace

bool SaveImageFile(const FloatImage& image, std::int32_t colorModel, const std::string& path)
{
    // Written beside the file and put in its place once whole.
    std::string failure;
    const bool saved = tqc::ReplaceFileThrough(path.c_str(), [&](const CTQString& temporary) {
        try {
            return WriteImageFile(image, colorModel, temporary.GetString());
        } catch (const std::runtime_error& e) {
            failure = e.what();
            return false;
        }
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
    return saved;
}

namespace {

bool WriteImageFile(const FloatImage& image, std::int32_t colorModel, const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    std::array<std::uint8_t, 4 + kInitInfoBytes + 4> head{};
    PutWord(&head[0], kInitInfoBytes);
    const std::int32_t record[7] = {colorModel, image.Width(), image.Height(), kPixelModelFloat, image.Step(), 0, 0};
    for (int i = 0; i < 7; ++i)
        PutWord(&head[4 + 4 * static_cast<std::size_t>(i)], record[i]);
    PutWord(&head[4 + kInitInfoBytes], image.Step() * image.Height() + 4);
    Write(file.get(), head.data(), head.size());
    // The rows with their padding as the image holds them; floats are little-endian here.
    for (int y = 0; y < image.Height(); ++y)
        Write(file.get(), image.Row(y), static_cast<std::size_t>(image.Step()));
    const std::uint8_t attribute[4] = {};
    Write(file.get(), attribute, sizeof attribute);
    if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0)
        throw std::runtime_error("fwrite failed");
    return true;
}

}  // namespace

FloatImage ReadImageFile(std::FILE* file, std::uint64_t length, const std::string& path, std::int32_t* colorModel)
{
    const auto read = [&](void* to, std::size_t size) {
        if (std::fread(to, 1, size, file) != size)
            Refuse(path, "is cut short");
    };
    std::uint8_t word[4];
    read(word, 4);
    const std::int32_t recordBytes = GetWord(word);
    if (recordBytes != kInitInfoBytes && recordBytes != kShortInitInfoBytes)
        Refuse(path, "has an init-info record of " + std::to_string(recordBytes) + " bytes (24 or 28 expected)");
    std::uint8_t record[kInitInfoBytes] = {};
    read(record, static_cast<std::size_t>(recordBytes));
    const std::int32_t model = GetWord(record);
    const std::int32_t width = GetWord(record + 4);
    const std::int32_t height = GetWord(record + 8);
    const std::int32_t pixelModel = GetWord(record + 12);
    const std::int32_t step = GetWord(record + 16);
    const int channels = ChannelsOf(model);
    if (width <= 0 || height <= 0)
        Refuse(path, "has no pixels");
    if (channels == 0 || GetWord(record + 20) != 0)
        Refuse(path, "is not a grey, RGB or BGR image");
    if (pixelModel != kPixelModelFloat)
        Refuse(path, "does not hold float samples");
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * channels * 4;
    if (rowBytes > std::numeric_limits<std::int32_t>::max() - 64)
        Refuse(path, "has rows too long to hold");
    if (step < rowBytes || step % 4 != 0)
        Refuse(path, "has rows of " + std::to_string(step) + " bytes for " + std::to_string(width) + " pixels");
    read(word, 4);
    const std::int64_t pixelBytes = GetWord(word);
    const std::int64_t expected = static_cast<std::int64_t>(step) * height + 4;
    const std::int64_t left = static_cast<std::int64_t>(length) - 8 - recordBytes;
    if (pixelBytes != expected)
        Refuse(path, "has a pixel block of " + std::to_string(pixelBytes) + " bytes (" + std::to_string(expected) +
                         " expected)");
    if (pixelBytes > left)
        Refuse(path, "is cut short");
    FloatImage image(width, height, channels);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(step));
    for (int y = 0; y < height; ++y) {
        read(row.data(), row.size());
        std::memcpy(image.Row(y), row.data(), static_cast<std::size_t>(rowBytes));
    }
    read(word, 4);  // the attribute word
    *colorModel = model;
    return image;
}

FloatImage LoadImageFile(const std::string& path, std::int32_t* colorModel)
{
    // A regular file only: a FIFO is not waited on, a folder or a device refused.
    File file(tqc::OpenRegularFileStream(path.c_str()));
    if (!file) {
        const std::string reason = tqc::RegularFileRefusal(path);
        Refuse(path, reason.empty() ? "cannot be opened" : "cannot be opened: " + reason);
    }
    std::error_code error;
    const auto length = std::filesystem::file_size(path, error);
    if (error)
        Refuse(path, "cannot be opened");
    return ReadImageFile(file.get(), length, path, colorModel);
}

std::string StatisticsFolderOf(const std::string& stored)
{
    std::string folder = stored;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    constexpr std::string_view kOldDefault = "C:/";
    if (folder.size() >= kOldDefault.size() &&
        folder.compare(folder.size() - kOldDefault.size(), kOldDefault.size(), kOldDefault) == 0 &&
        (folder.size() == kOldDefault.size() || folder[folder.size() - kOldDefault.size() - 1] == '/'))
        folder.erase(folder.size() - kOldDefault.size());
    return folder;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return (std::filesystem::path(folder) / name).string();
}

void SaveTrainingData(const BrightnessChromaticityModel& model, std::int32_t colorModel, const std::string& folder)
{
    const std::string archivePath = JoinPath(folder, kStatisticsArchive);
    const auto cannotOpen = [](const std::string& path) {
        const std::string reason = tqc::FileWriteRefusal(path);
        return std::runtime_error("Cannot open output file " + path + (reason.empty() ? "" : ": " + reason) + "\n");
    };
    // The archive's file is made first (beside its place): a folder that
    // cannot hold it is told before any image is written.
    tqc::ReplacingFile archiveFile;
    if (!archiveFile.Prepare(archivePath.c_str(), false))
        throw cannotOpen(archivePath);
    std::ostringstream stream;
    const Statistics& s = model.GetStatistics();
    const Thresholds& t = model.SuggestedThresholds();
    const CStatisticsSerializationInfo record(s.mean.Width(), s.mean.Height(), t.tauCD, t.tauAlpha1, t.tauAlpha2,
                                              t.tauAlphaLow);
    {
        boost::archive::xml_oarchive archive(stream);
        archive << boost::serialization::make_nvp("statistics", record);
        const std::pair<const FloatImage*, const std::string*> images[] = {
            {&s.mean, &record.meanFilename},
            {&s.standardDeviation, &record.standardDeviationFilename},
            {&s.variance, &record.varianceFilename},
            {&s.brightnessRMS, &record.brightnessRMSFilename},
            {&s.chromaticityRMS, &record.chromaticityRMSFilename},
        };
        for (const auto& [image, name] : images)
            if (!SaveImageFile(*image, image->Channels() == 1 ? kColorModelBW : colorModel, JoinPath(folder, *name)))
                throw cannotOpen(JoinPath(folder, *name));
    }
    // The archive last, into its file and then in its place.
    const std::string archive = stream.str();
    File file(std::fopen(archiveFile.TemporaryName().GetString(), "wb"));
    if (!file || std::fwrite(archive.data(), 1, archive.size(), file.get()) != archive.size() ||
        std::fclose(file.release()) != 0 || !archiveFile.Commit())
        throw cannotOpen(archivePath);
}

TrainingData LoadArchive(const std::string& folder)
{
    const std::string archivePath = JoinPath(folder, kStatisticsArchive);
    TrainingData data;
    try {
        // Read whole, without waiting on a FIFO.
        std::string bytes;
        if (!tqc::ReadRegularFile(archivePath.c_str(), bytes, kMaxArchiveBytes))
            throw std::runtime_error("missing");
        std::istringstream stream(bytes);
        boost::archive::xml_iarchive archive(stream);
        archive >> boost::serialization::make_nvp("statistics", data.record);
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot open input file " + archivePath + "\n");
    }
    return data;
}

TrainingData LoadTrainingData(const std::string& folder)
{
    TrainingData data = LoadArchive(folder);
    const CStatisticsSerializationInfo& r = data.record;
    const std::pair<FloatImage*, const std::string*> images[] = {
        {&data.statistics.mean, &r.meanFilename},
        {&data.statistics.standardDeviation, &r.standardDeviationFilename},
        {&data.statistics.variance, &r.varianceFilename},
        {&data.statistics.brightnessRMS, &r.brightnessRMSFilename},
        {&data.statistics.chromaticityRMS, &r.chromaticityRMSFilename},
    };
    data.colorModel = -1;
    for (std::size_t i = 0; i < std::size(images); ++i) {
        const std::string& name = *images[i].second;
        if (!IsPlainName(name))
            throw std::runtime_error("The statistics name the file \"" + name + "\", which is not in the folder\n");
        const std::string path = JoinPath(folder, name);
        std::int32_t model = 0;
        FloatImage image = LoadImageFile(path, &model);
        const bool grey = i >= 3;
        if (image.Width() != r.width || image.Height() != r.height)
            Refuse(path, "is " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
                             " pixels, the statistics " + std::to_string(r.width) + " x " + std::to_string(r.height));
        if (grey ? model != kColorModelBW : (model == kColorModelBW || (data.colorModel >= 0 && model != data.colorModel)))
            Refuse(path, "has the wrong colour model");
        if (!grey)
            data.colorModel = model;
        *images[i].first = std::move(image);
    }
    return data;
}

}  // namespace Qev::filtering
