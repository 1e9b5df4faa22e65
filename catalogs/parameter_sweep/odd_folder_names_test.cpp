// Every file a block writes or reads, under folders whose names hold a blank,
// both quotes, ';', an accent or a byte of no UTF-8 sequence. The classes
// and their file parameters are those the blocks declare (what a text
// parameter opens, or its file-name or folder layout: ListOpenedFiles, the
// sweep program's list of them); each block's life runs once as the sweep
// runs its defaults case, in a child of its own whose work folder (where the
// sweep makes the files a block needs) is below the odd folder too:
//   - a writer, its file set to a name of its format in the odd folder,
//     leaves that file, under that name byte for byte, and an outside reader
//     reads it (ffprobe for pictures and media, sox for sound, the file
//     system for text);
//   - a reader, its file set to a valid sample of its format made in the odd
//     folder (sweep_contents.h) or given the file the sweep's needs make for
//     it there, and a folder's block, its folder set to one there, pass Init
//     and say nothing of a file they could not open.
// A class whose file stays unwritten or unread for a reason that has nothing
// to do with the folder's name (it writes only when a trigger fires, it
// reads only a device's recording) is a row of the table below, with why.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_contents.h"
#include "catalogs/parameter_sweep/sweep_environment.h"
#include "catalogs/parameter_sweep/sweep_needs.h"
#include "catalogs/parameter_sweep/sweep_protocol.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"

namespace Qev::sweep {
namespace odd_folder_names_test {

namespace fs = std::filesystem;

// The folder names: each odd part alone, then all of them in one name.
const std::vector<std::string>& OddNames()
{
    static const std::vector<std::string> names = {
        "My Projects", "it's \"quoted\"", "a;touch odd_folder_ran", "jos\xc3\xa9", "byte \xff here",
        "all of them 'x' \"y\"; jos\xc3\xa9 \xff",
    };
    return names;
}

struct OpenedFile {
    std::string catalog;
    std::string classID;
    std::string parameter;
    std::string kind;  // write, read, folder
    std::vector<std::string> extensions;
};

std::string Key(const OpenedFile& file) { return file.catalog + "/" + file.classID + "/" + file.parameter; }

// The classes' file parameters, as the sweep program lists them.
std::vector<OpenedFile> OpenedFiles(const RunnerOptions& options)
{
    tqc::ProgramOptions child;
    child.environment = options.environment;
    const tqc::ProgramRun run = tqc::RunProgramForOutput(
        {options.program, kListFilesMode, "--kernel", options.kernelLibrary, "--kernel-folder", options.kernelFolder},
        child);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<OpenedFile> files;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        OpenedFile file;
        std::string extensions;
        std::getline(fields, file.catalog, '\t');
        std::getline(fields, file.classID, '\t');
        std::getline(fields, file.parameter, '\t');
        std::getline(fields, file.kind, '\t');
        std::getline(fields, extensions, '\t');
        std::istringstream each(extensions);
        for (std::string extension; std::getline(each, extension, ',');)
            file.extensions.push_back(extension);
        files.push_back(file);
    }
    return files;
}

// What a class needs beyond its file to write or read it, and the classes
// whose file the defaults case does not reach, each with why.
struct Exception {
    const char* key;
    // Child options before the case: "--preset" "id=text" ("id=" fires a
    // trigger), "--input-shape" "id=shape" (sweep_child.h).
    std::vector<std::string> options;
    const char* extension = nullptr;  // a writer's, in place of its dialog's
    // A reader's file, made in the folder (its path), in place of the sample.
    std::string (*file)(const std::string& folder) = nullptr;
    const char* refusal = nullptr;  // an Init refusal that the case may end with, which names the file
    const char* untried = nullptr;  // why the case cannot show the file written or read; null: it does
};

// A 3D marker file of the Qualisys layout (the varlo catalog's tsv_format.h),
// two frames of one marker.
std::string MarkerFile(const std::string& folder)
{
    const std::string path = folder + "/markers.tsv";
    std::ofstream(path, std::ios::binary)
        << "NO_OF_FRAMES\t2         \nNO_OF_CAMERAS\t0\nNO_OF_MARKERS\t1\nFREQUENCY\t100\nNO_OF_ANALOG\t0\n"
           "ANALOG_FREQUENCY\t0\nDESCRIPTION\t--\nTIME_STAMP\t2027-01-03, 12:00\nDATA_INCLUDED\t3D\nMARKER_NAMES\ta\n"
           "Frame\tTime\ta X\ta Y\ta Z\t\n1\t0.000000\t1.000000\t0.000000\t0.000000\t\n"
           "2\t0.010000\t2.000000\t0.000000\t0.000000\t\n";
    return path;
}

// A recording of the Dummy device, as the sweep's needs make one for the
// depth player, made in a folder of plain name and copied into the folder:
// the vendor's recorder is not what is tried here.
std::string DummyRecording(const std::string& folder)
{
#ifdef QEV_OPENNI1_TEST_RECORDER
    const tqc::testing::TestFolder plain;
    tqc::ProgramOptions quiet;
    quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
    if (tqc::RunProgram({QEV_OPENNI1_TEST_RECORDER, plain / "dummy.oni", "30"}, quiet) != 0)
        return "";
    const std::string path = folder + "/dummy.oni";
    fs::copy_file(plain / "dummy.oni", path, fs::copy_options::overwrite_existing);
    return path;
#else
    (void)folder;
    return "";
#endif
}

const std::vector<Exception>& Exceptions()
{
    static const std::vector<Exception> exceptions = {
        // Sound of the sweep's buffers (44100 Hz) in an MP4 container.
        {"base/media_file_writer/media_filename",
         {"--preset", "media_type=2", "--preset", "presets=4", "--preset", "file_format=98", "--preset",
          "num_audio_channels=1", "--preset", "audio_samplerate=44100"},
         "mp4"},
        // Motion JPEG of colour pictures.
        {"base/opencv_avi_writer/name_file", {"--preset", "fourcc=MJPG", "--preset", "fps=25", "--input-shape",
                                              "input_image=BGR"}},
        {"QevGP/SymmetryIndex-3D/FileName", {}, nullptr, nullptr, nullptr,
         "its list of couples is written when its save trigger fires in a running patch, which the case does not do"},
        {"QevGP/GestureSegmenter/FileName", {}, nullptr, nullptr, nullptr,
         "its list of points is written when its save trigger fires in a running patch, which the case does not do"},
        {"QevGP/KineticEnergyIndex/KineticEnergyFileName", {}, nullptr, nullptr, nullptr,
         "its list of points is written when its save trigger fires in a running patch, which the case does not do"},
        {"Varlo/QualisysTSVReader/file_name", {}, nullptr, &MarkerFile},
        {"RGB-D_OpenNI/OniPlayer/File_Path", {"--preset", "NominalFrequency=1000"}, nullptr, &DummyRecording},
        {"RGB-D_OpenNI2.0/OniPlayer2/File_Path", {}, nullptr, nullptr, nullptr,
         "Debian's OpenNI 2 file device opens no recording that this machine can make for it (the OpenNI 1 "
         "recorder's: \"Depthmap alignement not supported\")"},
        {"sdk_example/scale/report_file", {}, nullptr, nullptr, nullptr,
         "the SDK's example declares a report file that it never writes"},
        {"base/bg_brightness_cromaticity_distortion/folder_name", {}, nullptr, nullptr, nullptr,
         "its folder holds the statistics archive it saves once trained on frames, which the defaults case does not "
         "reach"},
        {"QevML/SVMTrain/ModelFileName", {}, nullptr, nullptr, nullptr,
         "the model is written once trained on the rows given, which the case's three Executes do not always reach"},
        {"QevML/SVMTrain/LogFileName", {}, nullptr, nullptr, nullptr,
         "the log is written as it trains, which the case's three Executes do not always reach"},
        {"system/file_player/filename", {}, nullptr, nullptr, nullptr,
         "it plays through a sound device, on a JACK server the table does not start"},
        {"RGB-D_DepthSense/IisuExtractor/iisuInitFolder", {}, nullptr, nullptr, nullptr,
         "the folder is that of the iisu SDK, which is not on this system and has no simulated device"},
    };
    return exceptions;
}

const Exception* ExceptionOf(const OpenedFile& file)
{
    for (const Exception& exception : Exceptions())
        if (Key(file) == exception.key)
            return &exception;
    return nullptr;
}

// Whether the class's needs (sweep_needs.h) make the file the parameter reads.
bool NeedsFile(const OpenedFile& file)
{
    const ClassNeeds* needs = NeedsOf(file.catalog, file.classID);
    if (!needs)
        return false;
    for (const NeededFile& needed : needs->files)
        if (needed.parameter && file.parameter == needed.parameter)
            return true;
    for (const char* preset : needs->presets)
        if (std::string(preset).starts_with(file.parameter + "="))
            return true;
    return false;
}

// The extension a writer's file gets: its dialog's first, else that of the
// container or text it writes by default.
std::string WrittenExtension(const OpenedFile& file)
{
    if (const Exception* exception = ExceptionOf(file); exception && exception->extension)
        return exception->extension;
    return file.extensions.empty() ? "txt" : file.extensions.front();
}

bool IsMedia(const std::string& extension)
{
    static const std::set<std::string> media = {"avi", "wmv", "mp4", "mkv", "mov", "mpg", "mpeg", "ogg", "mp3",
                                                "jpg", "jpeg", "png", "bmp", "tiff", "tga", "gif"};
    return media.count(extension) > 0;
}

// What an outside reader says of the file: empty when it reads it.
std::string OutsideReading(const std::string& path, const std::string& extension)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return "no file";
    if (info.st_size == 0)
        return "an empty file";
    tqc::ProgramOptions quiet;
    quiet.err = tqc::ProgramStream::kOut;
    if (extension == "wav" || extension == "aiff") {
        const tqc::ProgramRun sox = tqc::RunProgramForOutput({"sox", "--i", "-D", path}, quiet);
        return sox.status == 0 ? "" : "sox: " + sox.output;
    }
    if (IsMedia(extension)) {
        const tqc::ProgramRun probe = tqc::RunProgramForOutput(
            {"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "csv=p=0", path}, quiet);
        return probe.status == 0 && !probe.output.empty() ? "" : "ffprobe: " + probe.output;
    }
    return "";
}

// Messages of the case that name a file the block could not open or write.
std::string FileComplaints(const CaseRecord& record)
{
    static const std::vector<std::string> words = {"Cannot convert", "cannot be opened", "Cannot open", "Unable to open",
                                                   "Failed to open", "No such file", "could not open",
                                                   "cannot open", "not found"};
    std::string said;
    for (const auto& [key, value] : record.details)
        if (key == kMessageKey)
            for (const std::string& word : words)
                if (value.find(word) != std::string::npos) {
                    said += value + "\n";
                    break;
                }
    return said;
}

std::string Printable(const std::string& text)
{
    std::string out;
    constexpr const char* kHex = "0123456789abcdef";
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

class OddFolderNames : public ::testing::TestWithParam<std::string> {};

TEST_P(OddFolderNames, EveryWritersFileIsWrittenAndEveryReadersFileReadUnderTheName)
{
    SweepEnvironment environment;
    const tqc::testing::TestFolder root;
    const std::string odd = root / GetParam();
    ASSERT_TRUE(fs::create_directories(fs::path(odd) / "written"));
    fs::create_directories(fs::path(odd) / "samples");
    RunnerOptions options = environment.Options();
    options.workFolder = odd + "/work";
    const std::vector<OpenedFile> files = OpenedFiles(options);
    ASSERT_GT(files.size(), 40u);
    std::map<std::string, int> tried{{"write", 0}, {"read", 0}, {"folder", 0}};
    std::vector<std::string> faults, untried;
    for (const OpenedFile& file : files) {
        const Exception* exception = ExceptionOf(file);
        if (exception && exception->untried) {
            untried.push_back(Key(file) + ": " + exception->untried);
            continue;
        }
        RunnerOptions run = options;
        if (exception)
            run.childOptions.insert(run.childOptions.end(), exception->options.begin(), exception->options.end());
        std::string path;
        if (file.kind == "write") {
            path = odd + "/written/" + file.classID + " " + file.parameter + "." + WrittenExtension(file);
        } else if (file.kind == "folder") {
            path = odd + "/folder of " + file.classID;
            fs::create_directories(path);
        } else if (exception && exception->file) {
            path = exception->file(odd + "/samples");
            if (path.empty()) {
                faults.push_back(Key(file) + ": its file could not be made");
                continue;
            }
        } else if (!NeedsFile(file)) {
            std::vector<std::string> extensions = file.extensions;
            for (const std::string& extension : ExtensionsReadBeyondTheFilter(file.catalog, file.classID, file.parameter))
                extensions.push_back(extension);
            for (const std::string& extension : extensions)
                if (path.empty() && HasContents(extension))
                    path = MakeValidSample(extension, odd + "/samples");
        }
        // A reader of a file its needs make (a model, a device's recording),
        // or of no format the sweep makes, is given what its needs make, in
        // its work folder below the odd one.
        if (!path.empty())
            run.childOptions.insert(run.childOptions.end(), {"--preset", file.parameter + "=" + path});
        const std::vector<ClassResult> results = SweepClasses(run, {{file.catalog, file.classID}}, "defaults");
        ++tried[file.kind];
        const std::string where = Key(file) + " (" + file.kind + ", " + Printable(path) + "): ";
        if (results.size() != 1 || results[0].records.size() != 1) {
            faults.push_back(where + "no defaults case ran");
            continue;
        }
        const CaseRecord& record = results[0].records[0];
        for (const std::string& fault : results[0].faults)
            faults.push_back(where + fault);
        // A refusal the class may end with (its device layer's), which must
        // name the file as it was given.
        const char* refusal = exception ? exception->refusal : nullptr;
        const std::string said = Printable(record.Detail(kMessageKey));
        if (refusal && record.Detail(kInitKey) != "1") {
            if (said.find(refusal) == std::string::npos || said.find(Printable(path)) == std::string::npos)
                faults.push_back(where + "Init failed: " + said);
            continue;
        }
        const std::string complaints = FileComplaints(record);
        if (!complaints.empty())
            faults.push_back(where + "said: " + Printable(complaints));
        if (file.kind == "write") {
            const std::string reading = OutsideReading(path, WrittenExtension(file));
            if (!reading.empty())
                faults.push_back(where + reading + " (init " + record.Detail(kInitKey, "?") + ", " +
                                 record.Detail(kExecutedKey, "0") + " executes)");
        } else if (record.Detail(kInitKey) != "1") {
            faults.push_back(where + "Init failed: " + Printable(record.Detail(kMessageKey)));
        }
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // The ';' ran nothing.
    EXPECT_FALSE(fs::exists(fs::path(odd).parent_path() / "odd_folder_ran"));
    EXPECT_FALSE(fs::exists("odd_folder_ran"));
    std::cout << tried["write"] << " writers, " << tried["read"] << " readers, " << tried["folder"]
              << " folders tried; not tried: " << ::testing::PrintToString(untried) << std::endl;
}

std::string NameOfCase(const ::testing::TestParamInfo<std::string>& info)
{
    static const char* const kCases[] = {"Blank", "Quotes", "Semicolon", "Accent", "NotUtf8", "All"};
    return kCases[info.index];
}

INSTANTIATE_TEST_SUITE_P(Names, OddFolderNames, ::testing::ValuesIn(OddNames()), NameOfCase);

}  // namespace odd_folder_names_test
}  // namespace Qev::sweep
