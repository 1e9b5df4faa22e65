#include "catalogs/patch_storage_qevx/patch_storage_qevx_impl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"
#include "common/files/test_folder.h"
#include "qev/IStringDatatypes.h"

namespace Qev::qevx::testing {
namespace patch_storage_qevx_impl_test {

namespace fs = std::filesystem;
using Qev::testing::ThrownText;

class PatchStorageTest : public ::testing::Test, public StorageTest {
protected:
    PatchStorageTest() { services.kernelFolder = folder.Path(); }

    // A version-6 document of one adder with the label.
    static std::string OneBlock(const std::string& label)
    {
        return "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"" +
               label + "\"/></Blocks></Patch></MainPatch>";
    }
    std::string Labels(IPatch* target)
    {
        std::string labels;
        for (std::int32_t i = 0; i < target->GetBlocks()->GetCount(); ++i)
            labels += std::string(labels.empty() ? "" : " ") + target->GetBlockLabel(target->GetBlocks()->GetAt(i));
        return labels;
    }

    tqc::testing::TestFolder folder;
};

TEST_F(PatchStorageTest, CanLoadTellsPatchDocumentsApart)
{
    struct Case {
        const char* document;
        bool loadable;
    };
    const Case cases[] = {
        {R"(<MainPatch version="6"><Patch/></MainPatch>)", true},
        {R"(<MainPatch version="7"/>)", true},  // any version text; loading refuses it
        {R"(<Patch version="1"/>)", true},
        {R"(<MainPatch/>)", false},
        {R"(<Settings version="6"/>)", false},
    };
    for (const Case& c : cases) {
        WriteFile(folder / "p.qevx", c.document);
        EXPECT_EQ(storage->CanLoadFile((folder / "p.qevx").c_str()), c.loadable) << c.document;
        EXPECT_EQ(storage->CanLoadText(c.document), c.loadable) << c.document;
    }
    // Malformed: false for a file, the syntax error for a text.
    WriteFile(folder / "bad.qevx", "<MainPatch version=\"6\">");
    EXPECT_FALSE(storage->CanLoadFile((folder / "bad.qevx").c_str()));
    EXPECT_FALSE(storage->CanLoadFile((folder / "missing.qevx").c_str()));
    // Where its first fault lies: the end of the text, line 1, column 24.
    EXPECT_THAT(ThrownText([&] { storage->CanLoadText("<MainPatch version=\"6\">"); }),
                ::testing::StartsWith("The patch file has syntax errors: line 1, column 24: "));
    EXPECT_FALSE(storage->CanLoadBinary("x", 1));
}

TEST_F(PatchStorageTest, ALoadAfterCanLoadReadsTheFileAsItIsWhenLoaded)
{
    // The storage keeps the document its CanLoadFile parsed for the load that
    // follows; every change of the file in between is still read.
    const std::string path = folder / "p.qevx";
    const std::string other = folder / "other.qevx";
    const auto rewriteKeepingTimes = [&] {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        WriteFile(path, OneBlock("bbbb"));  // the same size
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    struct Case {
        const char* change;
        std::function<void()> between;
        const char* loaded;  // labels loaded from path (from other with loadsOther)
        bool loadsOther = false;
    };
    const Case cases[] = {
        {"none", [] {}, "aaaa"},
        {"rewritten, same size and times", rewriteKeepingTimes, "bbbb"},
        {"replaced by another file", [&] { WriteFile(other, OneBlock("cccc")); fs::rename(other, path); }, "cccc"},
        {"removed", [&] { fs::remove(path); }, ""},
        {"another file loaded", [&] { WriteFile(other, OneBlock("dddd")); }, "dddd", true},
    };
    for (const Case& c : cases) {
        WriteFile(path, OneBlock("aaaa"));
        ASSERT_TRUE(storage->CanLoadFile(path.c_str())) << c.change;
        c.between();
        counted<CPatchImpl> loaded = NewPatch();
        const std::string error = ThrownText([&] { storage->LoadPatch(loaded.get(), (c.loadsOther ? other : path).c_str()); });
        EXPECT_EQ(error, *c.loaded ? "" : "The specified patch file doesn't exist") << c.change;
        EXPECT_EQ(Labels(loaded.get()), c.loaded) << c.change;
    }
    // The kept document serves one load only; the next one reads the file.
    WriteFile(path, OneBlock("aaaa"));
    ASSERT_TRUE(storage->CanLoadFile(path.c_str()));
    for (int i = 0; i < 2; ++i) {
        counted<CPatchImpl> loaded = NewPatch();
        storage->LoadPatch(loaded.get(), path.c_str());
        EXPECT_EQ(Labels(loaded.get()), "aaaa") << "load " << i;
    }
}

TEST_F(PatchStorageTest, OnlyRegularFilesAreOpenedAsPatches)
{
    // A FIFO without a writer would block whoever opens it for reading.
    const std::string fifo = folder / "fifo.qevx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder / "folder.qevx");
    for (const std::string& path : {fifo, folder / "folder.qevx", std::string("/dev/zero")}) {
        EXPECT_FALSE(storage->CanLoadFile(path.c_str())) << path;
        EXPECT_EQ(ThrownText([&] { storage->LoadPatch(patch.get(), path.c_str()); }),
                  "The specified patch file is not a regular file")
            << path;
    }
}

TEST_F(PatchStorageTest, ARelativePathIsCheckedAndLoadedInTheKernelFolder)
{
    AddBlock(patch.get(), "adder", "in kernel folder");
    storage->SavePatch(patch.get(), (folder / "relative.qevx").c_str());
    // The working folder holds no such file: the kernel folder's is loaded.
    ASSERT_FALSE(fs::exists("relative.qevx"));
    counted<CPatchImpl> loaded = NewPatch();
    EXPECT_EQ(ThrownText([&] { loaded->LoadPatch("relative.qevx", nullptr, nullptr); }), "");
    EXPECT_EQ(Labels(loaded.get()), "in kernel folder");
    EXPECT_EQ(ThrownText([&] { loaded->LoadPatch("absent.qevx", nullptr, nullptr); }),
              "The specified patch file doesn't exist");
    EXPECT_FALSE(storage->CanLoadFile("relative.txt"));
}

TEST_F(PatchStorageTest, BinaryFormsAreRefused)
{
    PATCH_BINARY_BUFFER buffer;
    EXPECT_EQ(ThrownText([&] { storage->SavePatchToBinary(&buffer, patch.get(), nullptr); }),
              "Binary format is not supported");
    EXPECT_EQ(ThrownText([&] { storage->LoadPatchFromBinary(patch.get(), "x", 1, nullptr); }),
              "Binary format is not supported");
}

TEST_F(PatchStorageTest, RelativePathsStartAtTheKernelFolderForLoadAndSave)
{
    AddBlock(patch.get(), "adder", "saved");
    storage->SavePatch(patch.get(), "relative.qevx");
    EXPECT_TRUE(fs::exists(folder / "relative.qevx"));
    EXPECT_FALSE(fs::exists(folder / "relative.qevx.qevtmp"));

    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatch(loaded.get(), "relative.qevx");
    EXPECT_EQ(Labels(loaded.get()), "saved");
}

TEST_F(PatchStorageTest, LoadingAFileReplacesThePatchAndLoadingTextAddsToIt)
{
    AddBlock(patch.get(), "adder", "old");
    AddBlock(patch.get(), "adder", "new");
    WriteFile(folder / "p.qevx", OneBlock("new"));
    storage->LoadPatch(patch.get(), (folder / "p.qevx").c_str());
    // The loaded block takes its label once the old blocks are gone.
    EXPECT_EQ(Labels(patch.get()), "new");

    storage->LoadPatchFromText(patch.get(), OneBlock("pasted").c_str(), nullptr);
    EXPECT_EQ(Labels(patch.get()), "new pasted");
}

TEST_F(PatchStorageTest, AFailedLoadIsPostedAndLeavesThePatchAsItWas)
{
    AddBlock(patch.get(), "adder", "kept");
    struct Case {
        const char* file;  // null: no file
        std::string document;
        const char* error;
    };
    const Case cases[] = {
        {nullptr, "", "The specified patch file doesn't exist"},
        {"syntax.qevx", "<MainPatch version=\"6\"><Patch>", "The patch file has syntax errors: line 1, column 31: "},
        {"future.qevx", "<MainPatch version=\"7\"><Patch/></MainPatch>", "Unknown patch version."},
        {"other.qevx", "<Settings/>", "Unknown patch version."},
        {"bad.qevx",
         "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"a\"/>"
         "<Block id=\"2\" catalog=\"tests\" class-id=\"adder\" label=\"b\" active=\"on\"/></Blocks></Patch></MainPatch>",
         "Invalid value \"on\" for the standard parameter kernel::active_status.\n"},
        // Links name blocks by id: two blocks of one id are refused, both named.
        {"twice.qevx",
         "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"3\" catalog=\"tests\" class-id=\"adder\" label=\"a\"/>"
         "<Block id=\"4\" catalog=\"tests\" class-id=\"adder\" label=\"b\"/>"
         "<Block id=\"3\" catalog=\"tests\" class-id=\"adder\" label=\"c\"/></Blocks></Patch></MainPatch>",
         "Two blocks of the patch have the id \"3\": \"a\" (tests, adder) and \"c\" (tests, adder); each block needs an "
         "id of its own, which its links name.\n"},
    };
    for (const Case& c : cases) {
        services.inner.events.messages.clear();
        const std::string path = folder / (c.file ? c.file : "absent.qevx");
        if (c.file)
            WriteFile(path, c.document);
        // A syntax error's text goes on with the parser's reason.
        const std::string thrown = ThrownText([&] { storage->LoadPatch(patch.get(), path.c_str()); });
        const std::string told = std::string(c.error).ends_with(": ") ? thrown.substr(0, std::strlen(c.error)) : thrown;
        EXPECT_EQ(told, c.error) << path;
        EXPECT_EQ(Messages(0), std::vector<std::string>{thrown}) << path;
        EXPECT_EQ(Labels(patch.get()), "kept") << path;
    }
}

TEST_F(PatchStorageTest, APostedErrorIsCutTo511Characters)
{
    const std::string value(600, 'x');
    const std::string path = folder / "long.qevx";
    WriteFile(path, "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" "
                    "label=\"a\" active=\"" + value + "\"/></Blocks></Patch></MainPatch>");
    const std::string error = "Invalid value \"" + value + "\" for the standard parameter kernel::active_status.\n";
    services.inner.events.messages.clear();
    // The kernel's exceptions hold at most 511 characters themselves.
    EXPECT_EQ(ThrownText([&] { storage->LoadPatch(patch.get(), path.c_str()); }), error.substr(0, 511));
    EXPECT_EQ(Messages(0), std::vector<std::string>{error.substr(0, 511)});
}

TEST_F(PatchStorageTest, ASaveReplacesTheFileOnlyWhenItIsComplete)
{
    AddBlock(patch.get(), "adder", "first");
    const std::string target = folder / "p.qevx";
    storage->SavePatch(patch.get(), target.c_str());
    const std::string saved = ReadFile(target);
    EXPECT_FALSE(fs::exists(target + ".qevtmp"));

    // A folder in the way of the target: the temporary file stays, the folder too.
    const std::string blocked = folder / "blocked.qevx";
    fs::create_directories(blocked + "/inside");
    const std::string error = ThrownText([&] { storage->SavePatch(patch.get(), blocked.c_str()); });
    EXPECT_EQ(error.rfind("Error accessing file \"" + blocked + ".qevtmp\".\n", 0), 0u) << error;
    EXPECT_GT(error.size(), ("Error accessing file \"" + blocked + ".qevtmp\".\n").size());
    EXPECT_TRUE(fs::exists(blocked + ".qevtmp"));
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));

    // Saving what was loaded gives the same document.
    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatch(loaded.get(), target.c_str());
    storage->SavePatch(loaded.get(), (folder / "again.qevx").c_str());
    EXPECT_EQ(WithoutInstanceIDs(ReadFile(folder / "again.qevx")), WithoutInstanceIDs(saved));
}

TEST_F(PatchStorageTest, FileNamesAreStoredRelativeToThePatchFile)
{
    fs::create_directories(folder / "patches");
    fs::create_directories(folder / "other");
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"player\">"
        "<Parameters><Parameter catalog=\"kernel\" class-id=\"string\" id=\"file\"><Value>../media/clip.avi</Value>"
        "<Layout catalog=\"kernel\" class-id=\"filename\"/></Parameter>"
        "<Parameter catalog=\"kernel\" class-id=\"string\" id=\"title\"><Value>../media/clip.avi</Value>"
        "<Layout/></Parameter></Parameters></Block></Blocks></Patch></MainPatch>";
    WriteFile(folder / "patches/p.qevx", document);
    auto value = [](IPatch* target, const char* id) {
        IBlockSignatureOperations& signature = SignatureOf(target->GetBlock("player"));
        return std::string(dynamic_cast<IString*>(signature.GetParameter(id)->GetDatatype())->GetValue());
    };

    storage->LoadPatch(patch.get(), (folder / "patches/p.qevx").c_str());
    EXPECT_EQ(value(patch.get(), "file"), folder / "media/clip.avi");
    EXPECT_EQ(value(patch.get(), "title"), "../media/clip.avi");  // not a file name

    storage->SavePatch(patch.get(), (folder / "other/q.qevx").c_str());
    const std::string saved = ReadFile(folder / "other/q.qevx");
    EXPECT_NE(saved.find("<Value>../media/clip.avi</Value>"), std::string::npos) << saved;

    // Text has no folder; without the property names stay as they are.
    counted<CPatchImpl> pasted = NewPatch();
    storage->LoadPatchFromText(pasted.get(), document.c_str(), nullptr);
    EXPECT_EQ(value(pasted.get(), "file"), "../media/clip.avi");
    char* text = storage->SavePatchToText(patch.get(), nullptr);
    EXPECT_NE(std::string(text).find("<Value>" + (folder / "media/clip.avi") + "</Value>"), std::string::npos);
    storage->FreeTextBuffer(text);

    services.SetKernelProperty("use_relative_pathnames", "0");
    storage->SavePatch(patch.get(), (folder / "other/absolute.qevx").c_str());
    EXPECT_NE(ReadFile(folder / "other/absolute.qevx").find("<Value>" + (folder / "media/clip.avi") + "</Value>"),
              std::string::npos);
    counted<CPatchImpl> unresolved = NewPatch();
    storage->LoadPatch(unresolved.get(), (folder / "patches/p.qevx").c_str());
    EXPECT_EQ(value(unresolved.get(), "file"), "../media/clip.avi");
}

TEST_F(PatchStorageTest, ATextThatAPatchFileCannotHoldIsRefusedWithItsPlace)
{
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"gen\">"
        "<Parameters><Parameter catalog=\"kernel\" class-id=\"string\" id=\"text\"><Value>fine</Value></Parameter>"
        "</Parameters></Block></Blocks></Patch></MainPatch>";
    const std::string target = folder / "kept.qevx";
    struct Case {
        const char* value;
        const char* label;
        const char* error;
    };
    const Case cases[] = {
        {"bell\x07", "gen",
         "The patch cannot be saved: block \"gen\", parameter \"text\", Value holds the character U+0007 at byte 4, "
         "which a patch file cannot hold.\n"},
        {"\xef\xbf\xbf", "gen",
         "The patch cannot be saved: block \"gen\", parameter \"text\", Value holds the character U+FFFF at byte 0, "
         "which a patch file cannot hold.\n"},
        {"fine", "g\x1b[1m",
         "The patch cannot be saved: block \"gU+001B[1m\", label holds the character U+001B at byte 1, which a patch "
         "file cannot hold.\n"},
    };
    for (const Case& c : cases) {
        counted<CPatchImpl> source = NewPatch();
        storage->LoadPatchFromText(source.get(), document.c_str(), nullptr);
        IBlock* block = source->GetBlock("gen");
        dynamic_cast<IString*>(SignatureOf(block).GetParameter("text")->GetDatatype())->SetValue(c.value);
        source->SetBlockLabel(block, c.label);
        WriteFile(target, "old");
        services.inner.events.messages.clear();
        EXPECT_EQ(ThrownText([&] { storage->SavePatch(source.get(), target.c_str()); }), c.error);
        EXPECT_EQ(Messages(0), std::vector<std::string>{c.error});
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_FALSE(fs::exists(target + ".qevtmp"));
        EXPECT_EQ(storage->SavePatchToText(source.get(), nullptr), nullptr);
    }
}

TEST_F(PatchStorageTest, ThePatchObjectLoadsAndSavesThroughTheStorage)
{
    AddBlock(patch.get(), "adder", "through");
    EXPECT_EQ(ThrownText([&] { patch->SavePatch((folder / "model.qevx").c_str(), nullptr, nullptr); }), "");
    counted<CPatchImpl> loaded = NewPatch();
    EXPECT_EQ(ThrownText([&] { loaded->LoadPatch((folder / "model.qevx").c_str(), nullptr, nullptr); }), "");
    EXPECT_EQ(Labels(loaded.get()), "through");
}

}  // namespace patch_storage_qevx_impl_test
}  // namespace Qev::qevx::testing
