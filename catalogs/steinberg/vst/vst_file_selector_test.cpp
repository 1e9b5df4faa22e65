// The file selector: the filter list from a plug-in's file types, the
// headless answer, and the paths a dialog returns, allocated by the host
// when the plug-in gives no buffer and freed at the closing call (the
// sanitizer build checks that nothing leaks).
#include "catalogs/steinberg/vst/vst_file_selector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vst_file_selector_test {

using namespace Qev::steinberg::vst;

VstFileType Type(const char* name, const char* dos)
{
    VstFileType type{};
    std::strncpy(type.name, name, sizeof type.name - 1);
    std::strncpy(type.dosType, dos, sizeof type.dosType - 1);
    return type;
}

VstFileSelect Select(std::int32_t command, std::vector<VstFileType>& types)
{
    VstFileSelect select{};
    select.command = command;
    select.fileTypes = types.data();
    select.nbFileTypes = static_cast<std::int32_t>(types.size());
    std::strcpy(select.title, "Choose");
    return select;
}

TEST(VstFileSelector, FiltersFromTheFileTypes)
{
    VstFileType unterminated{};
    std::memset(unterminated.name, 'N', sizeof unterminated.name);
    std::memset(unterminated.dosType, 'e', sizeof unterminated.dosType);
    const struct {
        const char* what;
        std::vector<VstFileType> types;
        std::int32_t count;  // the plug-in's claim, -1: the true count
        std::vector<FileFilter> filters;
    } rows[] = {
        {"two types", {Type("Wave", "wav"), Type("Aiff", "aif")}, -1,
         {{"Wave", "*.wav"}, {"Aiff", "*.aif"}, {"All Files", "*.*"}}},
        {"a type of every file", {Type("Anything", "*")}, -1, {{"Anything", "*.*"}}},
        {"no type", {}, -1, {{"All Files", "*.*"}}},
        {"a negative count", {Type("Wave", "wav")}, -5, {{"All Files", "*.*"}}},
        {"texts without terminator", {unterminated}, -1,
         {{std::string(128, 'N'), "*." + std::string(8, 'e')}, {"All Files", "*.*"}}},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.what);
        VstFileSelect select = Select(kVstFileLoad, row.types);
        if (row.count != -1)
            select.nbFileTypes = row.count;
        EXPECT_EQ(FileSelectorFilters(select), row.filters);
    }
    std::vector<VstFileType> types{Type("Wave", "wav"), Type("Aiff", "aif")};
    EXPECT_EQ(FileSelectorFilterText(Select(kVstFileLoad, types)), "Wave|*.wav|Aiff|*.aif|All Files|*.*||");
}

TEST(VstFileSelector, HeadlessEveryCommandAnswersOneWithTheRecordUntouched)
{
    SetVstFileDialogs(nullptr);
    std::vector<VstFileType> types{Type("Wave", "wav")};
    for (std::int32_t command : {kVstFileLoad, kVstFileSave, kVstMultipleFilesLoad, kVstDirectorySelect}) {
        char path[64] = "/keep/this.wav";
        VstFileSelect select = Select(command, types);
        select.returnPath = path;
        select.sizeReturnPath = sizeof path;
        const VstFileSelect before = select;
        EXPECT_EQ(OpenFileSelector(&select), 1) << command;
        EXPECT_EQ(std::memcmp(&select, &before, sizeof select), 0) << command;
        EXPECT_STREQ(path, "/keep/this.wav");
        EXPECT_EQ(CloseFileSelector(&select), 0);
        EXPECT_EQ(select.returnPath, path);  // the plug-in's buffer stays its own
    }
}

// Dialogs that answer what the case says, and remember what they were shown.
class ScriptedDialogs : public VstFileDialogs {
public:
    std::optional<std::string> ChooseFile(bool save, const std::string& title, const std::vector<FileFilter>& filters,
                                          const std::string& initial) override
    {
        saved = save;
        shownTitle = title;
        shownFilters = filters;
        shownInitial = initial;
        return file;
    }
    std::vector<std::string> ChooseFiles(const std::string&) override { return files; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return file; }

    std::optional<std::string> file;
    std::vector<std::string> files;
    bool saved = false;
    std::string shownTitle, shownInitial;
    std::vector<FileFilter> shownFilters;
};

class VstFileSelectorDialogs : public ::testing::Test {
protected:
    VstFileSelectorDialogs() { SetVstFileDialogs(&dialogs); }
    ~VstFileSelectorDialogs() override { SetVstFileDialogs(nullptr); }
    ScriptedDialogs dialogs;
    std::vector<VstFileType> types{Type("Wave", "wav"), Type("Aiff", "aif")};
};

TEST_F(VstFileSelectorDialogs, ChosenPathsGoIntoHostOrPluginBuffers)
{
    const std::string chosen = "/sounds/" + std::string(300, 'a') + ".wav";  // longer than 260
    const struct {
        std::int32_t command;
        bool pluginBuffer;
        std::size_t bufferSize;
        std::optional<std::string> file;
        std::optional<std::string> returned;
    } rows[] = {
        {kVstFileLoad, false, 0, "/sounds/a.wav", "/sounds/a.wav"},
        {kVstFileLoad, false, 0, chosen, chosen},
        {kVstFileSave, true, 64, "/sounds/b.wav", "/sounds/b.wav"},
        {kVstFileLoad, true, 16, "/sounds/too-long.wav", ""},  // too long for the plug-in's buffer
        {kVstFileLoad, false, 0, std::nullopt, std::nullopt},   // cancelled
        {kVstDirectorySelect, false, 0, "/sounds", "/sounds"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.value_or("cancel"));
        dialogs.file = row.file;
        std::vector<char> buffer(row.bufferSize, '\0');
        VstFileSelect select = Select(row.command, types);
        if (row.pluginBuffer) {
            select.returnPath = buffer.data();
            select.sizeReturnPath = static_cast<std::int32_t>(buffer.size());
        }
        EXPECT_EQ(OpenFileSelector(&select), 1);
        if (row.returned) {
            ASSERT_NE(select.returnPath, nullptr);
            EXPECT_EQ(std::string(select.returnPath), *row.returned);
            if (!row.pluginBuffer) {
                EXPECT_GE(select.sizeReturnPath, 260);
            }
        } else {
            EXPECT_EQ(select.returnPath, nullptr);
        }
        EXPECT_EQ(CloseFileSelector(&select), 0);
        EXPECT_EQ(select.returnPath, row.pluginBuffer ? buffer.data() : nullptr);
    }
    EXPECT_EQ(dialogs.shownTitle, "Choose");
    EXPECT_EQ(dialogs.shownFilters,
              (std::vector<FileFilter>{{"Wave", "*.wav"}, {"Aiff", "*.aif"}, {"All Files", "*.*"}}));
}

TEST_F(VstFileSelectorDialogs, MultipleFilesAreEachTheirOwnPath)
{
    dialogs.files = {"/sounds/a.wav", "/sounds/b.aif"};
    VstFileSelect select = Select(kVstMultipleFilesLoad, types);
    EXPECT_EQ(OpenFileSelector(&select), 1);
    ASSERT_EQ(select.nbReturnPath, 2);
    EXPECT_STREQ(select.returnMultiplePaths[0], "/sounds/a.wav");
    EXPECT_STREQ(select.returnMultiplePaths[1], "/sounds/b.aif");
    EXPECT_EQ(CloseFileSelector(&select), 0);
    EXPECT_EQ(select.returnMultiplePaths, nullptr);
    EXPECT_EQ(select.nbReturnPath, 0);
}

TEST_F(VstFileSelectorDialogs, SaveOffersTheSameFiltersAndTheInitialPath)
{
    dialogs.file = std::nullopt;
    char initial[] = "/sounds/start.wav";
    VstFileSelect select = Select(kVstFileSave, types);
    select.initialPath = initial;
    EXPECT_EQ(OpenFileSelector(&select), 1);
    EXPECT_TRUE(dialogs.saved);
    EXPECT_EQ(dialogs.shownInitial, "/sounds/start.wav");
    EXPECT_EQ(select.returnPath, nullptr);
}

}  // namespace vst_file_selector_test
