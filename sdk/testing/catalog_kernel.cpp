#include "sdk/testing/catalog_kernel.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "common/files/test_process.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IError.h"
#include "qev/IException.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IList.h"
#include "qev/IObjectClass.h"
#include "qev/ISerialize.h"
#include "qev/IPatchModelServices.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev::testing {

namespace {

// The kernel of the program, made when a test first asks for it (a test of
// the module alone loads the module first) and ended after the last test.
class KernelEnvironment final : public ::testing::Environment {
public:
    IKernel& Kernel()
    {
        if (!kernel)
            Start();
        if (!kernel)
            throw std::runtime_error("the kernel library did not start");
        return *kernel;
    }
    void Start()
    {
        folder = std::make_unique<tqc::testing::TestFolder>();
        // The library stays mapped after its last dlclose: what it still holds
        // when it is unloaded is not these tests' subject.
        library = ::dlopen(QEV_KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto create = reinterpret_cast<QevKernel_CreateFunction>(::dlsym(library, "QevKernel_Create"));
        ASSERT_NE(create, nullptr);
        kernel = create(folder->Path().c_str(), false);
        kernel->AddRef();
        kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        std::stringstream modules(TestCatalogModules());
        for (std::string module; std::getline(modules, module, '|');) {
            IError* error = kernel->RegisterModule(module.c_str());
            ASSERT_EQ(error, nullptr) << module << ": " << (error ? error->GetDescription() : "");
        }
        kernel->Deinitialize();
        // A test program that maps its modules' devices does so as a host
        // does; the others keep the device map empty.
        const std::int32_t kDeviceMap = TestMapsDevices() ? 0 : KERNEL_INIT_KEEP_DEVICE_MAP;
        // Modules of the older kind are loaded from the folder's list, as a host loads them.
        kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST | kDeviceMap |
                                        KERNEL_INIT_NO_REMOTE_SERVER);
    }
    void TearDown() override
    {
        if (kernel) {
            kernel->Deinitialize();
            kernel->Release();
        }
        kernel = nullptr;
        folder.reset();
    }

    std::unique_ptr<tqc::testing::TestFolder> folder;
    void* library = nullptr;
    IKernel* kernel = nullptr;
};

KernelEnvironment* g_environment =
    static_cast<KernelEnvironment*>(::testing::AddGlobalTestEnvironment(new KernelEnvironment));


template <class T>
T& As(IDatatype* datatype)
{
    return dynamic_cast<T&>(*datatype);
}

}  // namespace

IKernelEventDispatcher& Dispatcher()
{
    return dynamic_cast<IKernelEventDispatcher&>(
        *dynamic_cast<IPatchModelServices&>(Services()).GetEventDispatcher());
}

IKernel& TestKernel() { return g_environment->Kernel(); }
IKernelServices& Services() { return *TestKernel().GetKernelServices(); }
const tqc::testing::TestFolder& KernelFolder()
{
    TestKernel();
    return *g_environment->folder;
}

std::string MappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

IDllSignature* ModuleSignature(void* module, std::int32_t language)
{
    auto signature = ModuleExport<QevUserDll_GetDllSignature_t>(module, "QevUserDll_GetDllSignature");
    return signature ? signature(language) : nullptr;
}

namespace {

// Set in a child of InOwnProcess: the number of the call, within its test,
// that the child runs.
constexpr const char* kOwnProcessVariable = "QEV_TEST_OWN_PROCESS_CALL";

// The calls of InOwnProcess made by the running test so far, in this run of
// it (a test repeated runs its calls again).
struct OwnProcessCalls {
    std::string test;
    ::testing::TimeInMillis started = 0;
    int count = 0;
};

std::string RunningTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The number of this call within the running test, from 1.
int NextOwnProcessCall()
{
    static OwnProcessCalls calls;
    const std::string test = RunningTestName();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const ::testing::TimeInMillis started = info ? info->result()->start_timestamp() : 0;
    if (calls.test != test || calls.started != started) {
        calls.test = test;
        calls.started = started;
        calls.count = 0;
    }
    return ++calls.count;
}

// In the parent: this program started again on the running test alone, told
// which call to run; a test failure unless it ends with 0.
void RunInChild(int call)
{
    const std::string filter = "--gtest_filter=" + RunningTestName();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::setenv(kOwnProcessVariable, std::to_string(call).c_str(), 1);
        ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "cannot start %s again\n", self.c_str());
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process ended with " << status;
}

// Whether the checks of this call run here (a child started for it: their
// failures are the test's, which then goes on as it would, and the child ends
// as the test program does), are skipped here (a child started for another
// call), or go to a new child.
enum class OwnProcessRole { kRunHere, kSkip, kStartChild };

OwnProcessRole RoleOf(int call)
{
    const char* chosen = std::getenv(kOwnProcessVariable);
    if (!chosen)
        return OwnProcessRole::kStartChild;
    return std::to_string(call) == chosen ? OwnProcessRole::kRunHere : OwnProcessRole::kSkip;
}

}  // namespace

void InOwnProcess(const std::function<void()>& checks)
{
    const int call = NextOwnProcessCall();
    switch (RoleOf(call)) {
    case OwnProcessRole::kRunHere:
        try {
            checks();
        } catch (const IException& e) {
            ADD_FAILURE() << e.GetDescription();
        }
        return;
    case OwnProcessRole::kSkip:
        return;
    case OwnProcessRole::kStartChild:
        RunInChild(call);
        return;
    }
}

void ExitWithVerdict() { tqc::testing::ExitAtOnce(::testing::Test::HasFailure() ? 1 : 0); }

void InOwnProcess(const char* modulePath, const std::function<void(void* module)>& checks)
{
    InOwnProcess([&] {
        void* module = ::dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        checks(module);
    });
}

std::string FreshModuleCopy(const tqc::testing::TestFolder& folder, const std::string& module)
{
    namespace fs = std::filesystem;
    const fs::path original(module);
    const fs::path catalogs = fs::path(folder.Path()) / "Catalogs";
    fs::create_directories(catalogs);
    const fs::path copy = catalogs / original.filename();
    fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& entry : fs::directory_iterator(original.parent_path().parent_path())) {
        const fs::path link = fs::path(folder.Path()) / entry.path().filename();
        if (entry.path().extension() == ".so" && entry.is_regular_file() && !fs::exists(fs::symlink_status(link)))
            fs::create_symlink(entry.path(), link);
    }
    return copy.string();
}

std::vector<std::uint8_t> ModuleBitmapBytes(void* module, std::uint32_t id)
{
    const auto find = ModuleExport<QevModule_FindResource_t>(module, kModuleResourceExport);
    EXPECT_NE(find, nullptr);
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!find || !find(("#" + std::to_string(id)).c_str(), "BITMAP", &data, &size)) {
        ADD_FAILURE() << "no bitmap " << id;
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

BitmapFormat ModuleBitmapFormat(void* module, std::uint32_t id)
{
    const std::vector<std::uint8_t> resource = ModuleBitmapBytes(module, id);
    if (resource.empty())
        return {};
    const std::uint8_t* bytes = resource.data();
    const auto size = static_cast<std::uint32_t>(resource.size());
    const auto read32 = [bytes](int at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
    };
    if (size < 40 || read32(0) != 40) {
        ADD_FAILURE() << "bitmap " << id << " has no info header";
        return {};
    }
    BitmapFormat format;
    format.width = static_cast<std::int32_t>(read32(4));
    format.height = static_cast<std::int32_t>(read32(8));
    format.bits = static_cast<std::uint16_t>(bytes[14] | bytes[15] << 8);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 1) << "planes of bitmap " << id;
    EXPECT_EQ(read32(16), 0u) << "compression of bitmap " << id;
    format.paletteEntries = read32(32) ? read32(32) : (format.bits <= 8 ? 1u << format.bits : 0u);
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(format.width) * format.bits + 31) / 32 * 4;
    const std::uint32_t rows = static_cast<std::uint32_t>(format.height < 0 ? -format.height : format.height);
    EXPECT_EQ(read32(20), rowBytes * rows) << "image size of bitmap " << id;
    EXPECT_EQ(size, 40 + 4 * format.paletteEntries + read32(20)) << "resource size of bitmap " << id;
    return format;
}

void ExpectCatalogRecord(void* module, const char* catalogID, std::int32_t bitmap, const CatalogRecordCase& record)
{
    IDllSignature* signature = ModuleSignature(module, record.language);
    ASSERT_NE(signature, nullptr) << record.language;
    EXPECT_EQ(signature->GetLanguageID(), record.answered);
    EXPECT_STREQ(signature->GetCatalogID(), catalogID);
    EXPECT_STREQ(signature->GetText1(), record.name);
    EXPECT_STREQ(signature->GetText2(), record.description);
    EXPECT_EQ(signature->GetValue(), bitmap);
}

void ExpectBlockClassRows(void* module, std::int32_t language, const std::vector<BlockClassRow>& rows,
                          std::int32_t bitmapWidth)
{
    IDllSignature* signature = ModuleSignature(module, language);
    ASSERT_NE(signature, nullptr) << language;
    EXPECT_STREQ(signature->GetCatalogID(), "base");
    auto* blocks = signature->GetBlockClassInfos();
    ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(rows.size()));
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        ILibraryObjectClassInfo* info = blocks->GetAt(i);
        const BlockClassRow& row = rows[static_cast<std::size_t>(i)];
        SCOPED_TRACE(row.id);
        EXPECT_STREQ(info->GetID(), row.id);
        EXPECT_STREQ(info->GetName(), row.name);
        EXPECT_STREQ(info->GetDescription(), row.description);
        EXPECT_STREQ(info->GetLibrary(), row.library);
        EXPECT_EQ(info->GetBitmap(), row.bitmap);
        EXPECT_EQ(ModuleBitmapFormat(module, row.bitmap).width, bitmapWidth);
        EXPECT_STREQ(info->GetCompany(), row.company);
        EXPECT_STREQ(info->GetLicence(), "dedo_rerover");
    }
}

namespace {

// The dotted paths of the library tree at which the class is filed.
void FiledAt(ILibrary* library, const std::string& path, const char* id, std::vector<std::string>& paths)
{
    if (library->GetBlockClasses()->Contains(id))
        paths.push_back(path);
    ICollection<ILibrary>* children = library->GetLibraries();
    for (std::int32_t i = 0; i < children->GetCount(); ++i) {
        ILibrary* child = children->GetAt(i);
        const std::string name = child->GetID() ? child->GetID() : "";
        FiledAt(child, path.empty() ? name : path + "." + name, id, paths);
    }
}

}  // namespace

void ExpectBlockClassesListed(const char* catalogID, const std::vector<BlockClassRow>& rows)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* catalog = catalogs->GetCatalogs()->GetByID(catalogID);
    ASSERT_NE(catalog, nullptr) << catalogID;
    for (const BlockClassRow& row : rows) {
        SCOPED_TRACE(row.id);
        IBlockClass* blockClass = catalog->GetBlockClasses()->GetByID(row.id);
        ASSERT_NE(blockClass, nullptr);
        EXPECT_STREQ(blockClass->GetName(), row.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr);
        std::vector<std::string> paths;
        FiledAt(catalog->GetLibrary(), "", row.id, paths);
        std::vector<std::string> expected;
        const std::string library = row.library;
        std::size_t from = 0;
        for (std::size_t at; (at = library.find(';', from)) != std::string::npos; from = at + 1)
            expected.push_back(library.substr(from, at - from));
        expected.push_back(library.substr(from));
        std::sort(paths.begin(), paths.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(paths, expected);
    }
}

Held<IDatatypeInitInfo> MatrixInitInfo(const char* classID, std::int32_t rows, std::int32_t columns)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", classID));
    auto& shape = dynamic_cast<IMatrixInitInfo&>(*info.get());
    shape.rows = rows;
    shape.columns = columns;
    return info;
}

IBlockSignatureOperations& Pins(IBlock* block)
{
    return dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
}

std::vector<std::string> InputIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* inputs = Pins(block).GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
        ids.emplace_back(inputs->GetAt(i)->GetID());
    return ids;
}

std::vector<std::string> OutputIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* outputs = Pins(block).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        ids.emplace_back(outputs->GetAt(i)->GetID());
    return ids;
}

std::string StringOf(IBlock* block, const char* outputID)
{
    auto* text = dynamic_cast<IString*>(Pins(block).GetOutputs()->GetItem(outputID)->GetDatatype());
    return text ? text->GetValue() : "";
}

Held<IPatch> SavedAndLoaded(IPatch& patch, const std::string& path,
                            const std::function<std::string(std::string)>& edit)
{
    patch.SavePatch(path.c_str(), "base", "qevx");
    if (edit) {
        const std::string edited = edit(tqc::testing::ReadAll(path));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << edited;
    }
    Held<IPatch> loaded(TestKernel().CreatePatch());
    loaded->LoadPatch(path.c_str(), "base", "qevx");
    return loaded;
}

std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string WithoutParameter(const std::string& document, const std::string& id)
{
    const std::regex parameter("<Parameter[^>]*id=\"" + id + "\"(.|\n)*?</Parameter>\\s*");
    std::string edited = std::regex_replace(document, parameter, "", std::regex_constants::format_first_only);
    EXPECT_NE(edited, document) << "no parameter " << id;
    return edited;
}

std::string WithoutOutput(const std::string& document, const std::string& id)
{
    const std::regex output("<Output [^>]*id=\"" + id + "\"[^>]*/>\\s*");
    std::string edited = std::regex_replace(document, output, "", std::regex_constants::format_first_only);
    EXPECT_NE(edited, document) << "no output " << id;
    return edited;
}

void ExpectInPlaceIdRestored(const char* catalogID, const char* classID, const char* outputID, const char* inputID,
                             const tqc::testing::TestFolder& folder)
{
    SCOPED_TRACE(std::string(catalogID) + "::" + classID);
    RunningPatch patch;
    IBlock* block = patch.Add(catalogID, classID, "in place");
    EXPECT_STREQ(Pins(block).GetOutputs()->GetItem(outputID)->GetInPlaceId(), inputID);
    const std::string attribute = std::string(" inplace-id=\"") + inputID + "\"";
    Held<IPatch> loaded =
        SavedAndLoaded(patch.Patch(), folder / (std::string(classID) + ".qevx"), [&](std::string text) {
            const std::size_t at = text.find(attribute);
            EXPECT_NE(at, std::string::npos) << text;
            if (at != std::string::npos)
                text.erase(at, attribute.size());
            EXPECT_EQ(text.find(attribute), std::string::npos) << text;
            return text;
        });
    IBlock* back = Labelled(*loaded.get(), "in place");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem(outputID)->GetInPlaceId(), inputID);
}

IBlock* Labelled(IPatch& patch, const char* label)
{
    for (std::int32_t i = 0; i < patch.GetBlocks()->GetCount(); ++i)
        if (IBlock* block = patch.GetBlocks()->GetAt(i); std::string(patch.GetBlockLabel(block)) == label)
            return block;
    return nullptr;
}

bool SetParameter(IBlock* block, const char* id, const char* classID, const std::function<void(IDatatype*)>& fill)
{
    Held<IDatatype> value(Services().CreateDatatype("kernel", classID));
    fill(value.get());
    return dynamic_cast<IBlockOperations&>(*block).SetParameterValue(Pins(block).GetParameters()->GetItem(id),
                                                                     value.get());
}
bool SetString(IBlock* block, const char* id, const std::string& text)
{
    return SetParameter(block, id, "string", [&](IDatatype* d) { As<IString>(d).SetValue(text.c_str()); });
}
bool SetInt(IBlock* block, const char* id, std::int32_t value)
{
    return SetParameter(block, id, "int", [&](IDatatype* d) { As<IInt>(d).SetValue(value); });
}
bool SetBool(IBlock* block, const char* id, bool value)
{
    return SetParameter(block, id, "bool", [&](IDatatype* d) { As<IBool>(d).SetValue(value); });
}
bool SetDouble(IBlock* block, const char* id, double value)
{
    return SetParameter(block, id, "double", [&](IDatatype* d) { As<IDouble>(d).SetValue(value); });
}
std::string PrivateDataText(IBlock* block)
{
    ISerialize* data = dynamic_cast<IBlockOperations&>(*block).GetPrivateData();
    char* text = data ? data->SerializeAsText() : nullptr;
    const std::string copy = text ? text : "";
    if (text)
        data->FreeSerializeText(text);
    return copy;
}
std::string ParameterText(IBlock* block, const char* id)
{
    return As<IString>(Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}
std::int32_t ParameterInt(IBlock* block, const char* id)
{
    return As<IInt>(Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

std::string WithoutInstanceIds(const std::string& document)
{
    return std::regex_replace(std::regex_replace(document, std::regex(" (id|block|patchpin)=\"[0-9]+\""), ""),
                              std::regex("<!--(.|\n)*?-->\n"), "");
}

std::string WrittenLikeExample(const std::string& writer, const std::string& example,
                               const tqc::testing::TestFolder& folder)
{
    const std::string written = folder / std::filesystem::path(example).filename().string();
    tqc::testing::TestProcess make({writer, QEV_KERNEL_LIBRARY, written}, folder / "make.out", folder / "make.err");
    EXPECT_TRUE(make.Started()) << writer;
    EXPECT_EQ(make.Started() ? make.Wait() : -1, 0) << make.Err();
    EXPECT_EQ(WithoutInstanceIds(tqc::testing::ReadAll(example)), WithoutInstanceIds(tqc::testing::ReadAll(written)));
    return written;
}

std::string ConsoleKernelLibrary()
{
    TestKernel();
    const std::filesystem::path library(QEV_KERNEL_LIBRARY);
    const std::filesystem::path folder(KernelFolder().Path());
    for (const char* name : {"qev_platform.so", "qev_freeimage.so", "QevKeyboardHook.so", "QevXml.so"})
        if (std::filesystem::exists(library.parent_path() / name) && !std::filesystem::exists(folder / name))
            std::filesystem::create_symlink(library.parent_path() / name, folder / name);
    const std::filesystem::path kernel = folder / library.filename();
    if (!std::filesystem::exists(kernel))
        std::filesystem::create_symlink(library, kernel);
    return kernel.string();
}

std::vector<std::string> ConsoleRunOnce(const std::string& console, const std::string& patch, int seconds)
{
    return {console,
            patch,
            "--nowindow",
            "--num-repetitions",
            "1",
            "--max-execution-time",
            std::to_string(seconds),
            "--console-log",
            "--kernel=" + ConsoleKernelLibrary()};
}

void ExpectRunsInConsole(const std::string& console, const std::string& patch, const tqc::testing::TestFolder& folder,
                         const std::vector<std::string>& options, double seconds,
                         const std::vector<std::string>& runErrors)
{
    constexpr int kRanWithErrors = 249;
    std::vector<std::string> command = {console, patch, "--nowindow", "--num-repetitions", "2", "--max-execution-time",
                                        std::to_string(seconds)};
    command.insert(command.end(), options.begin(), options.end());
    tqc::testing::TestProcess run(command, folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started()) << console;
    EXPECT_EQ(run.Wait(), runErrors.empty() ? 0 : kRanWithErrors) << patch << "\n" << run.Err();
    // Counted one line at a time: a pattern spanning the whole output recurses
    // once per character and overflows the stack on a long kernel log.
    const std::string out = run.Out();
    const std::regex initialized("Patch [0-9]+ initialized\n");
    EXPECT_GE(std::distance(std::sregex_iterator(out.begin(), out.end(), initialized), std::sregex_iterator()), 2)
        << patch << "\n" << out;
    if (runErrors.empty()) {
        EXPECT_EQ(run.Err(), "") << patch;
        return;
    }
    std::istringstream lines(run.Err());
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);)
        said.push_back(line);
    EXPECT_EQ(said.size(), runErrors.size()) << run.Err();
    for (const std::string& error : runErrors)
        EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                [&](const std::string& line) {
                                    return line.rfind("The patch " + patch + " ran with errors: ", 0) == 0 &&
                                           line.find(error) != std::string::npos;
                                }),
                  1)
            << error << "\n" << run.Err();
}

// ---- DrivenBlock ---------------------------------------------------------------

DrivenBlock::DrivenBlock(const char* classID, const char* catalogID)
    : m_block(Services().CreateBlock(catalogID, classID)), m_operations(dynamic_cast<IBlockOperations*>(m_block.get()))
{
    if (!m_operations)
        throw std::runtime_error(std::string("no block ") + catalogID + "::" + classID);
    Operations().InitInstance(nullptr, nullptr, nullptr);
    m_engine.runFailure = [this](const IBlock*, const char* text) {
        const std::lock_guard<std::mutex> lock(m_messagesLock);
        m_runFailures.emplace_back(text);
    };
    Dispatcher().RegisterMessageCallback(m_block.get(), this);
    Dispatcher().RegisterBlockSignatureChangedCallback(m_block.get(), this);
    Dispatcher().RegisterBitmapChangedCallback(m_block.get(), this);
}

DrivenBlock::~DrivenBlock()
{
    Finish();
    Dispatcher().UnregisterMessageCallback(m_block.get(), this);
    Dispatcher().UnregisterBlockSignatureChangedCallback(m_block.get(), this);
    Dispatcher().UnregisterBitmapChangedCallback(m_block.get(), this);
    Operations().DoneInstance();
}

void DrivenBlock::OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text)
{
    const std::lock_guard<std::mutex> lock(m_messagesLock);
    messages.push_back(std::to_string(static_cast<int>(level)) + ": " + (text ? text : ""));
}

bool DrivenBlock::WaitForMessage(const std::string& part)
{
    return RunningPatch::WaitFor([&] {
        const std::lock_guard<std::mutex> lock(m_messagesLock);
        for (const std::string& message : messages)
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    });
}

std::vector<std::string> DrivenBlock::Messages()
{
    const std::lock_guard<std::mutex> lock(m_messagesLock);
    return messages;
}

std::vector<std::string> DrivenBlock::RunFailures()
{
    const std::lock_guard<std::mutex> lock(m_messagesLock);
    return m_runFailures;
}

IDatatype* DrivenBlock::Feed(const char* inputID, const char* classID, const char* catalogID)
{
    Held<IDatatype> datatype(Services().CreateDatatype(catalogID, classID));
    m_datatypes.push_back(datatype);
    Pins(m_block.get()).GetInputs()->GetItem(inputID)->SetDatatype(datatype.get());
    ShareInPlace(inputID);
    return datatype.get();
}

void DrivenBlock::FeedString(const char* inputID, const std::string& text)
{
    auto* input = Pins(m_block.get()).GetInputs()->GetItem(inputID);
    if (!input->GetDatatype())
        Feed(inputID, "string");
    As<IString>(input->GetDatatype()).SetValue(text.c_str());
}

void DrivenBlock::ShareInPlace(const char* inputID)
{
    auto* outputs = Pins(m_block.get()).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        if (IOutputPinSignature* output = outputs->GetAt(i); std::string(output->GetInPlaceId()) == inputID)
            output->SetDatatype(Pins(m_block.get()).GetInputs()->GetItem(inputID)->GetDatatype());
}

IDatatype* DrivenBlock::FeedMatrix(const char* inputID, const char* classID, std::int32_t rows,
                                   std::int32_t columns)
{
    IDatatype* matrix = Feed(inputID, classID);
    matrix->Init(MatrixInitInfo(classID, rows, columns).get());
    return matrix;
}

IDatatype* DrivenBlock::FeedTemporalData(const char* inputID, const std::vector<double>& samples,
                                         std::int32_t channels, double rate, const char* classID)
{
    const auto n = static_cast<std::int32_t>(samples.size()) / channels;
    IDatatype* series = Feed(inputID, classID, "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", classID));
    auto& shape = dynamic_cast<ITimeSeriesInitInfo&>(*info.get());
    shape.SetSamplingRate(rate);
    shape.SetNumSamples(n);
    shape.SetNumChannels(channels);
    shape.SetRange(-100, 100);
    series->Init(info.get());
    auto& view = dynamic_cast<ITimeSeries&>(*series);
    for (std::int32_t c = 0; c < channels; ++c)
        std::copy_n(samples.begin() + c * n, n, view.GetChannelData(c));
    return series;
}

bool DrivenBlock::SetValue(const char* id, const char* classID, IDatatypeInitInfo* initInfo,
                           const std::function<void(IDatatype*)>& fill, const char* catalogID)
{
    Held<IDatatype> value(Services().CreateDatatype(catalogID, classID));
    if (initInfo)
        value->Init(initInfo);
    fill(value.get());
    return Operations().SetParameterValue(Pins(m_block.get()).GetParameters()->GetItem(id), value.get());
}

bool DrivenBlock::SetString(const char* id, const std::string& text)
{
    return SetValue(id, "string", nullptr, [&](IDatatype* d) { As<IString>(d).SetValue(text.c_str()); });
}
bool DrivenBlock::SetInt(const char* id, std::int32_t value)
{
    return SetValue(id, "int", nullptr, [&](IDatatype* d) { As<IInt>(d).SetValue(value); });
}
bool DrivenBlock::SetBool(const char* id, bool value)
{
    return SetValue(id, "bool", nullptr, [&](IDatatype* d) { As<IBool>(d).SetValue(value); });
}
bool DrivenBlock::SetDouble(const char* id, double value)
{
    return SetValue(id, "double", nullptr, [&](IDatatype* d) { As<IDouble>(d).SetValue(value); });
}
bool DrivenBlock::FireTrigger(const char* id)
{
    return SetValue(id, "trigger", nullptr, [&](IDatatype* d) { d->SetCreationTime(++m_clock.now); });
}
std::int32_t DrivenBlock::GetInt(const char* id)
{
    return As<IInt>(Pins(m_block.get()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

void DrivenBlock::HoldInt(const char* id, std::int32_t value)
{
    As<IInt>(Pins(m_block.get()).GetParameters()->GetItem(id)->GetDatatype()).SetValue(value);
}

bool DrivenBlock::Start()
{
    if (!std::exchange(m_initialisedOnly, false) && !MakeInit())
        return false;
    return Operations().Check() && Operations().Start();
}

bool DrivenBlock::Init()
{
    m_initialisedOnly = MakeInit();
    return m_initialisedOnly;
}

bool DrivenBlock::MakeInit()
{
    auto* outputs = Pins(m_block.get()).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
        IOutputPinSignature* output = outputs->GetAt(i);
        if (output->GetDatatype() || output->HasInPlaceId())
            continue;
        // A generic output takes the class of the input it inherits from, as in
        // the engine; without one it gets its class from the block's Init.
        const IObjectClass* type = output->GetDatatypeClass();
        if (std::string(type->GetID()) == "generic_datatype") {
            IDatatype* inherited =
                output->HasInheritedId() ? output->GetInheritedInput()->GetDatatype() : nullptr;
            if (!inherited)
                continue;
            type = inherited->GetClass();
        }
        const char* catalogID = dynamic_cast<IPatchModelServices&>(Services()).GetClassCatalogID(type);
        Held<IDatatype> datatype(Services().CreateDatatype(catalogID ? catalogID : "kernel", type->GetID()));
        m_datatypes.push_back(datatype);
        output->SetDatatype(datatype.get());
    }
    // What Renewed compares with: the times the outputs start with.
    m_seen.clear();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        if (IDatatype* datatype = outputs->GetAt(i)->GetDatatype())
            m_seen.emplace_back(outputs->GetAt(i)->GetID(), datatype->GetCreationTime());
    m_started = true;
    return Operations().Init(&m_clock, &m_engine, 0, 0);
}

bool DrivenBlock::Execute()
{
    ++m_clock.now;
    return Operations().Execute();
}

void DrivenBlock::Finish()
{
    if (!m_started)
        return;
    m_started = false;
    Operations().Stop();
    Operations().Done();
}

IDatatype* DrivenBlock::Output(const char* id) const
{
    return Pins(m_block.get()).GetOutputs()->GetItem(id)->GetDatatype();
}

std::string DrivenBlock::OutputString(const char* id) const { return As<IString>(Output(id)).GetValue(); }

std::vector<std::string> DrivenBlock::OutputList(const char* id) const
{
    auto& list = As<IList>(Output(id));
    std::vector<std::string> items;
    Held<IList::iterator> end(list.End());
    for (Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next())
        items.push_back(As<IString>(at->Get()).GetValue());
    return items;
}

bool DrivenBlock::Renewed(const char* id)
{
    const TIME time = Output(id)->GetCreationTime();
    for (auto& [seen, last] : m_seen)
        if (seen == id) {
            const bool renewed = time != last;
            last = time;
            return renewed;
        }
    m_seen.emplace_back(id, time);
    return true;
}

TIME Renew(IDatatype* input)
{
    static std::atomic<TIME> next{5'000'000};
    const TIME time = ++next;
    input->SetCreationTime(time);
    return time;
}

// ---- RunningPatch --------------------------------------------------------------

RunningPatch::RunningPatch() : m_patch(TestKernel().CreatePatch()) {}

RunningPatch::~RunningPatch() { Stop(); }

IBlock* RunningPatch::Add(const char* catalogID, const char* classID, const char* label)
{
    Held<IBlock> block(Services().CreateBlock(catalogID, classID));
    if (!block)
        throw std::runtime_error(std::string("no block ") + catalogID + "::" + classID);
    dynamic_cast<IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
    m_patch->AddBlock(block.get(), label);
    return block.get();
}

void RunningPatch::Link(IBlock* from, const char* output, IBlock* to, const char* input)
{
    ASSERT_NE(m_patch->Link(Pins(from).GetOutputs()->GetItem(output)->GetPin(),
                            Pins(to).GetInputs()->GetItem(input)->GetPin()),
              nullptr)
        << output << " -> " << input;
}

bool RunningPatch::Start()
{
    m_engine = Held<IEngine>(TestKernel().CreateEngine());
    if (!m_engine->Initialize(m_patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0))
        return false;
    m_running = true;
    return m_engine->Check() && m_engine->Start();
}

void RunningPatch::Halt()
{
    if (!m_running || m_halted)
        return;
    m_halted = true;
    m_engine->Stop();
}

void RunningPatch::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    if (!std::exchange(m_halted, false))
        m_engine->Stop();
    m_engine->Deinitialize();
}

bool RunningPatch::WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace Qev::testing
