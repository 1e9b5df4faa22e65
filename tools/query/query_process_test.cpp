// QevQuery and QevRegDll as processes on the real kernel library: command
// lines and exit codes, the kernel catalog as text, SQL imported into a
// MariaDB server, LaTeX compiled by pdflatex, and a module registered,
// listed and unregistered.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/regex.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "tools/query/latex_formatter.h"
#include "tools/query/sql_formatter.h"

namespace {

namespace fs = std::filesystem;
using tqc::testing::ReadAll;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

using Arguments = std::vector<std::string>;

// The words of a fixed text of the test's own, separated by blanks.
Arguments Words(const std::string& text)
{
    Arguments words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

Arguments operator+(Arguments first, const Arguments& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

class ToolProcess : public ::testing::Test {
protected:
    // In a sanitizer build the tools run without leak detection: they unload
    // the kernel library before they end, and what it leaves behind can no
    // longer be traced to its code.
    static void SetUpTestSuite()
    {
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string value = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", value.c_str(), 1);
    }

    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() / ("qev_tools_" + std::to_string(::getpid()) + "_" + test->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Runs a program in the test's folder; the exit code as the signed byte
    // the program returned.
    Result Run(Arguments arguments) const
    {
        tqc::ProgramOptions options;
        options.folder = m_folder.string();
        options.out = options.err = tqc::ProgramStream::kFile;
        options.outFile = "out";
        options.errFile = "err";
        const int status = tqc::RunProgram(std::move(arguments), options);
        Result result;
        result.exitCode = status >= 0 ? static_cast<signed char>(status) : -1000;
        result.out = ReadAll(m_folder / "out");
        result.err = ReadAll(m_folder / "err");
        return result;
    }

    Result Query(const Arguments& arguments) const { return Run(Arguments{QEV_QUERY} + arguments); }
    Result Query(const char* fixedWords) const { return Query(Words(fixedWords)); }

    // A kernel folder of its own in the test's folder: the kernel library, its
    // platform library and the XML part that a registration writes the
    // description cache and the list of older modules through. The --kernel
    // option's value.
    std::string OwnKernelFolder() const
    {
        const fs::path kernel = fs::path(QEV_KERNEL_LIBRARY);
        fs::copy_file(kernel, m_folder / kernel.filename());
        for (const char* library : {"qev_platform.so", "QevXml.so"})
            fs::copy_file(kernel.parent_path() / library, m_folder / library);
        return (m_folder / kernel.filename()).string();
    }

    fs::path m_folder;
};

TEST_F(ToolProcess, QueryCommandLinesGiveTheirMessagesAndExitCodes)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* inOut;
        const char* inErr;
    };
    const Case cases[] = {
        {"--help", 0, "General options", ""},
        // The help says what each status means: 252 is no output format here.
        {"--help", 0, "Exit status:\n  0    the classes were listed", ""},
        {"--help", 0, "\n  252  no output format given", ""},
        {"--help", 0, "\n  251  a catalog whose description cache is missing or damaged", ""},
        {"-h it", 0, "Opzioni generali", ""},
        {"--version", -4, "", "no output format"},
        {"--image_filename=x.png", -4, "", "no output format"},
        {"--text_out blocks nothing datatypes", 0, "", ""},
        {"--text_out widgets", 0, "", "unknown type \"widgets\""},
        {"--text_out --bogus", -2, "", "error: "},
        {"--text_out --class=(", -2, "", "error: "},
        // Relative to the test's own folder, which holds neither.
        {"--text_out --kernel=missing/other.so", -2, "", "error: Failed to load library"},
        {"--text_filename=missing/folder/out.txt", -2, "", "Cannot open the output file"},
        {"--text_out --version --it nothing", 0, "versione del kernel 5.5.0", ""},
        {"--text_out it blocks --class=none", 0, "Elenco delle classi di questi tipi:\nblocks\n0 classi elencate.",
         "tipo sconosciuto \"it\""},
        {"--text_out --quite --version nothing", 0, "kernel version 5.5.0", ""},
        // Each writer tells each class it lists; quiet, the listing alone.
        {"--mysql_out --text_out --latex_out --class=int_generator blocks", 0,
         "Processing block: kernel, int_generator\nProcessing block: kernel, int_generator\n"
         "Processing block: kernel, int_generator\nINSERT INTO  QEV_blocks_data",
         ""},
    };
    for (const Case& c : cases) {
        const Result result = Query(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.out.find(c.inOut), std::string::npos) << c.arguments << "\n" << result.out;
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << c.arguments << "\n" << result.err;
    }
}

// Quiet, every writer's listing alone: no progress line, no summary, for
// one class and for all the kernel's blocks.
// The kernel property options: --save-properties writes the file its
// argument names (a relative one in the working folder, not the kernel's),
// and --load-properties takes it back, so that a log moved there is written
// there.
TEST_F(ToolProcess, QueryTakesThePropertyOptionsAndItsLogGoesWhereTheyMoveIt)
{
    const fs::path kernelFolder = fs::path(QEV_KERNEL_LIBRARY).parent_path();
    fs::remove(kernelFolder / "props.qevl");
    const Result saved = Query("--text_out --save-properties props.qevl nothing");
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_TRUE(fs::exists(m_folder / "props.qevl"));
    EXPECT_FALSE(fs::exists(kernelFolder / "props.qevl"));
    std::string properties = ReadAll(m_folder / "props.qevl");
    const std::string folder = "<name>log_foldername</name>\n\t<value>log</value>";
    const std::size_t at = properties.find(folder);
    ASSERT_NE(at, std::string::npos) << properties;
    properties.replace(at, folder.size(),
                       "<name>log_foldername</name>\n\t<value>" + (m_folder / "moved log").string() + "</value>");
    std::ofstream(m_folder / "props.qevl", std::ios::binary | std::ios::trunc) << properties;
    const Result loaded = Query("--text_out --load-properties props.qevl blocks --class=none");
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    ASSERT_TRUE(fs::is_directory(m_folder / "moved log"));
    EXPECT_FALSE(fs::is_empty(m_folder / "moved log"));
    EXPECT_THAT(Query("--help").out, ::testing::HasSubstr("--load-properties"));
}

TEST_F(ToolProcess, QuietPrintsTheListingAlone)
{
    for (const char* arguments : {"--mysql_out --text_out -q --class=int_generator blocks", "--text_out -q blocks"}) {
        const Result result = Query(arguments);
        ASSERT_EQ(result.exitCode, 0) << arguments << "\n" << result.err;
        EXPECT_EQ(result.out.find("Processing "), std::string::npos) << arguments << "\n" << result.out;
        EXPECT_EQ(result.out.find("classes listed"), std::string::npos) << arguments << "\n" << result.out;
        EXPECT_NE(result.out.find("class_id=\"int_generator\"\n"), std::string::npos) << arguments << "\n" << result.out;
        EXPECT_EQ(result.err, "") << arguments;
    }
}

TEST_F(ToolProcess, QueryWithoutItsMessageFilesEndsWithMinus100)
{
    const fs::path program = fs::path(QEV_QUERY);
    fs::copy_file(program, m_folder / program.filename());
    fs::copy_file(program.parent_path() / "qev_platform.so", m_folder / "qev_platform.so");
    const Result result =
        Run({"env", "-u", "TQC_ROOT", "-u", "TQC_USER_ROOT", "./" + program.filename().string(), "--help"});
    EXPECT_EQ(result.exitCode, -100);
    EXPECT_EQ(result.err,
              "Cannot open string table \"qev_query_messages\". The returned catalog value is negative (-1)\n");
}

TEST_F(ToolProcess, TextListsAnInstantiatedKernelBlockWithItsPins)
{
    const Result result = Query("--text_out -q --block_instantiate --class=int_generator blocks");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Quiet: the listing alone.
    const std::string expectedStart = "catalog_id=\"kernel\"\n"
                                      "class_id=\"int_generator\"\n";
    EXPECT_EQ(result.out.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(result.out.find("Outputs:\n"
                              "id=\"output\", name=\"Value\"\n"
                              "type: catalog_id=\"kernel\", catalog_name=\"Kernel\"\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("inplace_id=*no*\ninherited_id=*no*\n"), std::string::npos);
    EXPECT_NE(result.out.find("Parameters:\n"), std::string::npos);

    // Every domain line of the kernel's blocks reads as an integer interval
    // (or stays empty for other domains).
    const Result all = Query("--text_out -q --block_instantiate blocks");
    const boost::regex domainLine(R"(domain=(|[\[(] (-?[0-9]+|-infinity), (-?[0-9]+|\+infinity) [\])]))");
    std::istringstream lines(all.out);
    int intervals = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("domain=", 0) != 0)
            continue;
        EXPECT_TRUE(boost::regex_match(line, domainLine)) << line;
        intervals += line.size() > 7 ? 1 : 0;
    }
    EXPECT_GT(intervals, 0);
}

TEST_F(ToolProcess, CaseSwitchAndSortKeysShapeTheList)
{
    const Result insensitive = Query("--text_out --class=INT_GENERATOR blocks");
    EXPECT_NE(insensitive.out.find("Processing block: kernel, int_generator"), std::string::npos);
    const Result sensitive = Query("--text_out --case --class=INT_GENERATOR blocks");
    EXPECT_EQ(sensitive.out.find("Processing block"), std::string::npos);

    const Result byClass = Query("--text_out --sortby=class --class=int_.*|bool_.* blocks");
    const auto boolAt = byClass.out.find("Processing block: kernel, bool_");
    const auto intAt = byClass.out.find("Processing block: kernel, int_");
    ASSERT_NE(boolAt, std::string::npos) << byClass.out;
    ASSERT_NE(intAt, std::string::npos);
    EXPECT_LT(boolAt, intAt);
}

TEST_F(ToolProcess, SqlImportsIntoMariaDbAndReadsBackEqual)
{
    const Result sql = Query("--block_instantiate --mysql_filename=blocks.sql blocks");
    ASSERT_EQ(sql.exitCode, 0) << sql.err;
    const std::string nasty = "It's a \\' quote, C:\\Program Files\\x and \\\\ two; DROP TABLE x; --";
    std::ostringstream extra;
    {
        Qev::query::my_sql_formatter writer(extra);
        Qev::query::class_descriptor descriptor;
        descriptor.kind = Qev::query::KIND_BLOCK;
        descriptor.catalogID = "test";
        descriptor.classID = "nasty";
        descriptor.description = nasty;
        writer.begin();
        writer.visit_block(nullptr, descriptor);
        writer.end();
    }
    const std::string extraSql = extra.str().substr(extra.str().find("INSERT"));
    std::ofstream script(m_folder / "script.sql");
    script << "CREATE DATABASE qev; USE qev;\n"
              "CREATE TABLE QEV_blocks_data (_blk_id_auto_ INT, CatalogID TEXT, ClassID TEXT, CatalogName TEXT,"
              " BlockName TEXT, Icon BLOB, Description TEXT);\n"
              "CREATE TABLE QEV_blocks_pins (_blk_id_link_ INT, PinId TEXT, IOP TEXT, Name TEXT, CatalogID TEXT,"
              " ClassID TEXT, `Range` TEXT, Description TEXT, IsDesign TEXT, IsRuntime TEXT, Layout TEXT,"
              " Inplace TEXT, Inherited TEXT, InheritedInputPin TEXT);\n"
           << ReadAll(m_folder / "blocks.sql") << extraSql
           << "SELECT HEX(Description) FROM QEV_blocks_data WHERE ClassID = 'nasty';\n"
              "SELECT COUNT(*) FROM QEV_blocks_data;\n"
              "SELECT PinId, IOP, Inplace, Inherited FROM QEV_blocks_pins p JOIN QEV_blocks_data d"
              " ON p._blk_id_link_ = d._blk_id_auto_ WHERE d.ClassID = 'int_generator' AND IOP = 'O';\n";
    script.close();
    const Result imported = Run({QEV_MARIADB_RUN, m_folder.string(), "script.sql"});
    if (imported.exitCode == 77)
        GTEST_SKIP() << "no MariaDB server installed";
    ASSERT_EQ(imported.exitCode, 0) << imported.err;

    std::ostringstream hex;
    for (const unsigned char c : nasty)
        hex << std::uppercase << std::hex << (c < 16 ? "0" : "") << static_cast<int>(c);
    std::size_t blocks = 0;
    for (std::size_t at = sql.out.find("Processing block: "); at != std::string::npos;
         at = sql.out.find("Processing block: ", at + 1))
        ++blocks;
    EXPECT_EQ(imported.out, hex.str() + "\n" + std::to_string(blocks + 1) + "\n" + "output\tO\t0\t0\n");
}

TEST_F(ToolProcess, LatexOfTheKernelCatalogCompiles)
{
    const Result latex = Query("-q --block_instantiate --latex_filename=body.tex all");
    ASSERT_EQ(latex.exitCode, 0) << latex.err;
    const std::string body = ReadAll(m_folder / "body.tex");
    EXPECT_NE(body.find("\\subsection{IntGenerator}\n\\label{block:kernel:intgenerator}\n"), std::string::npos);
    // Every picture the document names was written beside it.
    const std::string include = "\\includegraphics[]{";
    for (auto at = body.find(include); at != std::string::npos; at = body.find(include, at + 1)) {
        const auto start = at + include.size();
        EXPECT_TRUE(fs::exists(m_folder / body.substr(start, body.find('}', start) - start)));
    }
    if (std::system("command -v pdflatex >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdflatex is not installed";
    std::ofstream document(m_folder / "document.tex");
    document << "\\documentclass{article}\n\\usepackage{graphicx}\n\\usepackage{hyperref}\n"
                "\\begin{document}\n\\input{body}\n\\end{document}\n";
    document.close();
    const Result compiled = Run(Words("pdflatex -halt-on-error -interaction=nonstopmode document.tex"));
    EXPECT_EQ(compiled.exitCode, 0) << compiled.out.substr(compiled.out.size() > 3000 ? compiled.out.size() - 3000 : 0);
    EXPECT_TRUE(fs::exists(m_folder / "document.pdf"));
}

TEST_F(ToolProcess, EscapedTextOfAnyCharactersCompiles)
{
    if (std::system("command -v pdflatex >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdflatex is not installed";
    // Every byte value, the whole Latin-1 range, CJK and an emoji.
    std::string text;
    for (int byte = 1; byte < 256; ++byte)
        text += static_cast<char>(byte);
    for (char32_t point = 0x80; point <= 0xFF; ++point)
        text += {static_cast<char>(0xC0 | (point >> 6)), static_cast<char>(0x80 | (point & 0x3F))};
    text += "\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 \xEF\xBF\xBE";
    std::ofstream document(m_folder / "document.tex");
    document << "\\documentclass{article}\n\\usepackage{graphicx}\n\\usepackage{hyperref}\n"
                "\\begin{document}\n"
             << Qev::query::latex_escape(text) << "\n\\end{document}\n";
    document.close();
    const Result compiled = Run(Words("pdflatex -halt-on-error -interaction=nonstopmode document.tex"));
    EXPECT_EQ(compiled.exitCode, 0) << compiled.out.substr(compiled.out.size() > 3000 ? compiled.out.size() - 3000 : 0);
}

TEST_F(ToolProcess, RegisteredExampleModuleIsListedUntilUnregistered)
{
    const std::string kernelOption = OwnKernelFolder();
    const std::string module = QEV_SDK_EXAMPLE_MODULE;
    const Arguments query = {"--text_out", "--catalog=sdk_example", "--kernel=" + kernelOption, "blocks"};

    EXPECT_EQ(Query(query).out.find("sdk_example"), std::string::npos);
    const Result registered = Run({QEV_REGDLL, module, "/E", "/K:" + kernelOption});
    ASSERT_EQ(registered.exitCode, 0) << registered.out;
    EXPECT_NE(registered.out.find("Registering \"" + std::string(QEV_SDK_EXAMPLE_MODULE) + "\" in \"" +
                                  m_folder.string() + "\" ... Ok.\n*** 1 File(s) Processed.\n"),
              std::string::npos)
        << registered.out;
    const Result listed = Query(query);
    EXPECT_NE(listed.out.find("Processing block: sdk_example, scale\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("class_name=\"Scale\""), std::string::npos);

    const Result unregistered = Run({QEV_REGDLL, module, "/e", "/u", "/k:" + kernelOption});
    ASSERT_EQ(unregistered.exitCode, 0) << unregistered.out;
    EXPECT_NE(unregistered.out.find("Unregistering \""), std::string::npos);
    EXPECT_EQ(Query(query).out.find("sdk_example"), std::string::npos);
}

TEST_F(ToolProcess, OlderModuleListsTheClassesOfItsCatalogs)
{
    const std::string kernelOption = OwnKernelFolder();
    const Result registered = Run({QEV_REGDLL, QEV_OLDER_TEST_MODULE, "/E", "/K:" + kernelOption});
    ASSERT_EQ(registered.exitCode, 0) << registered.out;
    const Result listed = Query({"--text_out", "--catalog=alpha|beta", "--kernel=" + kernelOption, "blocks"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // Instantiated, the blocks give their pins ("absent" is never made).
    const Result pins =
        Query({"--text_out", "-q", "--block_instantiate", "--catalog=alpha", "--class=pulse", "--kernel=" + kernelOption,
               "blocks"});
    ASSERT_EQ(pins.exitCode, 0) << pins.err;
    EXPECT_NE(pins.out.find("id=\"output\", name=\"Output\"\n"), std::string::npos) << pins.out;
    for (const char* line : {"Processing block: alpha, absent\n", "Processing block: alpha, pulse\n",
                             "Processing block: beta, echo\n", "catalog_name=\"Catalog alpha\"\n",
                             "class_name=\"Pulse\"\n"})
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << listed.out;
    // Every class instantiated: those that can be made are listed, the walk
    // goes on past the one that cannot, which is named, and the run fails.
    const Result all =
        Query({"--text_out", "--block_instantiate", "--catalog=alpha|beta", "--kernel=" + kernelOption, "blocks"});
    EXPECT_NE(all.exitCode, 0);
    EXPECT_NE(all.out.find("Processing block: alpha, pulse\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("Processing block: beta, echo\n"), std::string::npos) << all.out;
    EXPECT_EQ(all.out.find("Processing block: alpha, absent\n"), std::string::npos) << all.out;
    EXPECT_NE(all.err.find("Cannot make alpha::absent: "), std::string::npos) << all.err;
}

}  // namespace
