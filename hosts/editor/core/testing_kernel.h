#pragma once
// The tests' kernel: the build's kernel library copied into a kernel folder of
// the test's own with the patch storage registered in it, a console that
// records its lines, and a presenter that answers the boxes.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/loader/kernel_loader.h"
#include "kernel/objects/module.h"
#include "qev/IError.h"

namespace qev::editor::testing {

namespace fs = std::filesystem;

class TranscriptView final : public IConsoleView {
 public:
    void AddConsoleLine(int level, const std::string& line, const char* reference) override
    {
        text += line;
        lines.push_back({level, line, reference ? reference : ""});
    }
    struct Line {
        int level;
        std::string text;
        std::string reference;
    };
    std::string text;
    std::vector<Line> lines;
};

// The console's lines with those it cut at its width joined again (the first
// one's prefix kept), so that a message reads as one line whatever the length
// of the paths in it. A line that fills the width right before its own line
// end is taken for a cut too, and so is one that ends with a space (the
// console cuts a line after its last space).
inline std::vector<TranscriptView::Line> Uncut(const std::vector<TranscriptView::Line>& lines)
{
    std::vector<TranscriptView::Line> joined;
    bool cut = false;  // the line before was cut
    int column = 0;    // characters on the console's line, its prefix among them
    for (const TranscriptView::Line& line : lines) {
        for (const char c : line.text)
            column += c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (cut) {
            std::string& last = joined.back().text;
            last.pop_back();
            last += line.text.substr(std::min<std::size_t>(std::char_traits<char>::length(kLevelPrefixes[0]),
                                                           line.text.size()));
        } else {
            joined.push_back(line);
        }
        const bool ended = !line.text.empty() && line.text.back() == '\n';
        // Cut at the width, or after its last space where the next word did not fit.
        // (A prefix alone before its line end is an empty line.)
        const std::size_t prefix = std::char_traits<char>::length(kLevelPrefixes[0]);
        const bool bare = line.text.size() == prefix + 1 && line.text.compare(prefix - 2, 2, "> ") == 0;
        const bool atSpace = !bare && line.text.size() >= 2 && line.text[line.text.size() - 2] == ' ';
        cut = ended && (column >= kConsoleWidth || atSpace);
        if (ended)
            column = 0;
    }
    return joined;
}

class AnsweringPresenter final : public IMessagePresenter {
 public:
    int ShowMessageBox(const std::string& text, const std::string& title, unsigned type) override
    {
        boxes.push_back(title + "|" + text);
        types.push_back(type);
        return answer;
    }
    int answer = IDYES;
    std::vector<std::string> boxes;
    std::vector<unsigned> types;
};

// The build's kernel library in a folder of the test's own, kept loaded for
// the process (what the system libraries it brings in allocate stays theirs).
class KernelFolder {
 public:
    KernelFolder()
    {
        const fs::path built(QEV_KERNEL_LIBRARY);
        kernel = folder / built.filename().string();
        fs::copy_file(built, kernel);
        EXPECT_NE(::dlopen(kernel.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE), nullptr) << ::dlerror();
    }
    // Registers a module through a kernel that only registers.
    void Register(const char* module) const
    {
        Qev::CKernelLoader loader(kernel, false);
        Qev::counted_ref<Qev::IKernel> registrar = loader.CreateKernel(false);
        registrar->Initialize(nullptr, Qev::KERNEL_INIT_KEEP_DEVICE_MAP | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        Qev::IError* error = registrar->RegisterModule(module);
        EXPECT_EQ(error, nullptr) << (error ? error->GetDescription() : "");
        if (error)
            error->Release();
        registrar->Deinitialize();
    }
    tqc::testing::TestFolder folder;
    std::string kernel;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class EditorKernelTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite()
    {
        Qev::CreateModuleMutexes();
        RegisterEditorStrings(nullptr);
        s_folder = new KernelFolder;
        s_folder->Register(QEV_PATCH_STORAGE_MODULE);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // A stopwatch that reads 0 ms at the start and 1234 ms at the end.
    double Tick() { return (m_ticks++ == 0) ? 1000.0 : 2234.0; }

    static KernelFolder* s_folder;
    TranscriptView view;
    AnsweringPresenter presenter;
    CConsole console{&view, nullptr, &presenter};
    EditorSettings settings;
    int m_ticks = 0;
};
inline KernelFolder* EditorKernelTest::s_folder = nullptr;


}  // namespace qev::editor::testing
