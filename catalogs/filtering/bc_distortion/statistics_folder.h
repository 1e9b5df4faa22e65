#pragma once
// The statistics folder of the brightness/chromaticity background model: the
// archive "statistics.xml" (image size and the four suggested thresholds, a
// Boost.Serialization XML archive of item "statistics") and five image files,
// one per statistics image.
//
// Image file (.qevimg), every integer 32-bit little-endian:
//   N1 (28), the image init-info record of N1 bytes (colour model, width,
//   height, pixel model, step, 1 for the colour models 9 to 12 else 0,
//   has-alpha; a 24-byte record has no has-alpha word), N2 = step x height + 4,
//   the N2 bytes of the pixel rows (step bytes each) and the image attribute
//   word.
// Files are read only when they are regular files, without waiting on a
// FIFO. A reader trusts nothing of a file: N1 is 24 or 28, width and height are
// positive, the pixel model is float, the step holds a row, N2 is
// step x height + 4 and within the file, and every read is complete.
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogs/filtering/bc_distortion/bc_model.h"

namespace Qev::filtering {

inline constexpr const char* kStatisticsArchive = "statistics.xml";
inline constexpr std::int32_t kInitInfoBytes = 28;
inline constexpr std::int32_t kShortInitInfoBytes = 24;
inline constexpr std::int32_t kPixelModelFloat = 3;

// The record of the archive, with the file names of the five images.
struct CStatisticsSerializationInfo {
    CStatisticsSerializationInfo() = default;
    CStatisticsSerializationInfo(int width, int height, double tauCD, double tauAlpha1, double tauAlpha2,
                                 double tauAlphaLow)
        : width(width), height(height), tauCD(tauCD), tauAlpha1(tauAlpha1), tauAlpha2(tauAlpha2),
          tauAlphaLow(tauAlphaLow)
    {
    }

    int width = 0;
    int height = 0;
    double tauCD = 0;
    double tauAlpha1 = 0;
    double tauAlpha2 = 0;
    double tauAlphaLow = 0;
    std::string meanFilename = "mean.qevimg";
    std::string standardDeviationFilename = "standard_deviation.qevimg";
    std::string varianceFilename = "variance.qevimg";
    std::string brightnessRMSFilename = "brightness_rms.qevimg";
    std::string chromaticityRMSFilename = "chromaticity_rms.qevimg";
};

// The image as a .qevimg file in the colour model given (0 grey for one
// channel, 1 RGB or 2 BGR for three), rows of the image's own step, written
// beside the path and put in its place once whole (a failed save leaves the
// old file as it was). False when the file cannot be created or the path is
// no regular file; a write that fails throws std::runtime_error "fwrite failed".
bool SaveImageFile(const FloatImage& image, std::int32_t colorModel, const std::string& path);

// A .qevimg file of float samples read back; the colour model it holds is
// returned beside. Throws std::runtime_error with the reason when the file is
// missing or its contents are not such an image.
FloatImage LoadImageFile(const std::string& path, std::int32_t* colorModel);
// The same from an open stream of `length` bytes; `path` names it in messages.
FloatImage ReadImageFile(std::FILE* file, std::uint64_t length, const std::string& path, std::int32_t* colorModel);

// The folder that a "folder_name" value names: backslashes of a stored
// Windows path read as separators, and the old default, the root of drive C
// (C, colon, backslash, alone or after the patch's folder where the patch storage put it),
// read as the patch's folder (empty alone).
std::string StatisticsFolderOf(const std::string& stored);

// The folder joined with a file name (the name alone for an empty folder).
std::string JoinPath(const std::string& folder, const std::string& name);

// Writes the trained model's archive and images into the folder: the archive
// with the suggested thresholds and the default file names, then the five
// images (colour ones in the colour model given). Throws std::runtime_error
// "Cannot open output file <archive path>\n" when the archive cannot be
// written.
void SaveTrainingData(const BrightnessChromaticityModel& model, std::int32_t colorModel, const std::string& folder);

// A statistics folder read back, not yet installed.
struct TrainingData {
    CStatisticsSerializationInfo record;
    Statistics statistics;
    std::int32_t colorModel = 0;
};

// Reads the archive and then all five images into a TrainingData, checking
// each image against the record's width and height, its colour and pixel
// model; the file names must be plain names (no separator, no "..", not
// absolute). Throws std::runtime_error "Cannot open input file <archive
// path>\n" for an archive that cannot be read, and a text naming the file and
// the fault for the images.
TrainingData LoadArchive(const std::string& folder);
TrainingData LoadTrainingData(const std::string& folder);

}  // namespace Qev::filtering
