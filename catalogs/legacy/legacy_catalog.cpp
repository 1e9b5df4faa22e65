#include "catalogs/legacy/legacy_catalog.h"

#include <dlfcn.h>

#include <new>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "catalogs/legacy/block/legacy_block.h"
#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/converters/legacy_converters.h"
#include "catalogs/legacy/datatype/legacy_datatype.h"
#include "catalogs/legacy/datatype/legacy_init_info.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/legacy_messages.h"
#include "common/base/exceptions.h"
#include "common/system/environment.h"
#include "common/system/module_path.h"
#include "kernel/objects/module.h"
#include "sdk/catalog_inputs.h"

namespace Qev {

using namespace legacy;

namespace {

struct CompanyText {
    const char* id;
    const char* name;
    const char* description;
};

// The makers of the previous generation's components, in the order the
// company map of the discovery refers to them.
constexpr CompanyText kCompanies[] = {
    {"tenquil", "Tenquil", "Tenquil, co-writers of Qevra: contact through the Qevra web site."},
    {"sorvel", "Sorvel Labs", "Sorvel Labs, the research lab that makes Qevra: contact through the Qevra web site."},
    {"orvane", "Orvane Instruments", "Orvane Instruments"},
    {"ulr", "ULR", "ULR"},
    {"sonora", "Sonora Consortium", "Sonora Consortium\nThe Sonora expressive interfaces project"},
};

// The folders the previous generation's kernel library is looked for in, in order.
std::vector<boost::filesystem::path> KernelLibraryFolders()
{
    std::vector<boost::filesystem::path> folders;
    if (com::IsSimulated())
        folders.emplace_back(com::SimulatedFolder());
    folders.push_back(tqc::GetModuleFolderPath(GetThisModuleHandle()));
    for (const boost::filesystem::path& folder : tqc::GetPathFolders())
        if (!folder.empty())
            folders.push_back(folder);
    return folders;
}

}  // namespace

CLegacyCatalogImpl::CLegacyCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                                       const std::string& description)
    : COlderCatalogImpl(services, id, name, description), m_timers(services)
{
    SetBitmap(kLegacyCatalogBitmap);
    std::string modulePath;
    try {
        modulePath = tqc::GetModulePath(GetThisModuleHandle()).string();
    } catch (const std::exception&) {
        // A module whose file cannot be told has no scanner beside it: every library is refused.
    }
    m_prober = ModulePluginProber(id, modulePath, kLegacyProbeName,
                                  [services](const std::string& text) { LogKernelWarning(services, text); });
    AddCompanies();
    // The kernel library is looked for on PATH as the process started with
    // it: what counts is the file PATH leads to (or none), not PATH itself.
    for (const char* library : {kLegacyKernelLibrary, kLegacyKernelLibraryInFolder})
        RecordCatalogInput(CATALOG_INPUT_ON_PATH, library);
    AddBinariesFolderToPath();
    LoadLegacyKernel();
    try {
        StartComThread();
    } catch (const CTQException&) {
        EndComThread();
        throw CLogicExceptionImpl(LegacyMessage(IDS_THREAD_CREATION_FAILED));
    } catch (const tqc::worker_thread_types::exception&) {
        EndComThread();
        throw CLogicExceptionImpl(LegacyMessage(IDS_THREAD_CREATION_FAILED));
    } catch (...) {
        EndComThread();
        throw;
    }
}

CLegacyCatalogImpl::~CLegacyCatalogImpl()
{
    EndComThread();
    if (m_legacyKernel)
        ::dlclose(m_legacyKernel);
}

void CLegacyCatalogImpl::AddCompanies()
{
    for (const CompanyText& company : kCompanies)
        AddCompanyClass(
            counted_ref<CPlainObjectClassImpl>(
                new CPlainObjectClassImpl(this, company.id, company.name, company.description))
                .get());
}

void CLegacyCatalogImpl::AddBinariesFolderToPath()
{
    const std::optional<std::string> folder = com::ComponentRegistry().KeyDefaultValue(com::kBinariesKey);
    if (folder && !folder->empty())
        tqc::AppendFolderToPath(*folder);
}

void CLegacyCatalogImpl::LoadLegacyKernel()
{
    for (const char* library : {kLegacyKernelLibrary, kLegacyKernelLibraryInFolder})
        for (const boost::filesystem::path& folder : KernelLibraryFolders()) {
            const boost::filesystem::path path = folder / library;
            RecordCatalogInput(CATALOG_INPUT_FILE, path.string());
            boost::system::error_code error;
            if (!boost::filesystem::is_regular_file(path, error))
                continue;
            const std::vector<PluginProbeResult> probed = m_prober({{path.string(), kKernelQuestion}});
            if (!probed.empty() && probed.front().refused) {
                RefuseLibrary(path.string(), probed.front().reason, "The previous generation's kernel library");
                continue;
            }
            m_legacyKernel = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (m_legacyKernel)
                return;
        }
    SetEnabled(false);
}

void CLegacyCatalogImpl::RefuseLibrary(const std::string& library, const std::string& reason,
                                       const std::string& what)
{
    // A library of several classes is told once.
    for (std::int32_t i = 0; i < GetRefusedPluginCount(); ++i)
        if (library == GetRefusedPluginFile(i))
            return;
    LogKernelWarning(KernelServices(), what + " \"" + library + "\" is refused: " + reason + ".\n");
    AddRefusedPlugin(library, reason);
}

void CLegacyCatalogImpl::StartComThread()
{
    m_comThread = std::make_unique<tqc::worker_thread>(std::string());
    m_context = RunOnComThread<CLegacyThreadContext*>(*m_comThread, [this] {
        m_comThreadID = std::this_thread::get_id();
        auto context = std::make_unique<CLegacyThreadContext>(this);
        com::CoInitializeEx(nullptr, com::COINIT_MULTITHREADED);
        context->Acquire(m_guiThreadTimeout);
        return context.release();
    });
    RunOnComThread<bool>(*m_comThread, [this] { return m_context->DiscoverComponents(); });
}

void CLegacyCatalogImpl::EndComThread() noexcept
{
    if (!m_comThread)
        return;
    try {
        RunOnComThread(*m_comThread, [this] {
            if (m_context) {
                m_context->Release();
                com::CoUninitialize();
                delete m_context;
                m_context = nullptr;
            }
        });
    } catch (...) {
        // Teardown goes on: the thread is stopped below whatever its last call did.
    }
    m_comThread->abort_pending();
    m_comThread->stop_and_wait();
    m_comThread.reset();
}

bool CLegacyCatalogImpl::IsGenericDatatype(IDatatypeClass* datatypeClass)
{
    return datatypeClass && datatypeClass->GetID() && std::string(datatypeClass->GetID()) == kLegacyAnyDatatypeID;
}

template <class R>
R* CLegacyCatalogImpl::OnComThread(IKernelServices* services, IObjectClass* objectClass,
                                   R* (*factory)(CLegacyThreadContext&, const OBJECT_CREATIONCTX&))
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, objectClass);
    if (!m_comThread || !m_context)
        return nullptr;
    try {
        return RunOnComThread<R*>(*m_comThread, [this, &context, factory] { return factory(*m_context, context); });
    } catch (const CTQException&) {
        return nullptr;
    } catch (const tqc::worker_thread_types::exception&) {
        return nullptr;
    }
}

namespace {

// The init info of a legacy datatype class, with its component's default
// init data when the component can be made.
IDatatypeInitInfo* MakeInitInfo(CLegacyThreadContext&, const OBJECT_CREATIONCTX& context)
{
    com::CLSID clsid{};
    if (!context.objectClass || !context.objectClass->GetID() ||
        !com::GuidFromText(context.objectClass->GetID(), clsid))
        throw CTQLogicException();
    CLegacyDatatypeInitInfoImpl* info = nullptr;
    try {
        info = new CLegacyDatatypeInitInfoImpl(&context);
    } catch (const std::bad_alloc&) {
        throw CTQMemoryException();
    }
    info->SetCLSID(clsid);
    if (com::IsNullGuid(clsid))
        return info;
    com::com_ptr<com::ILegacyCOMDatatype> component;
    if (com::Failed(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_ILegacyCOMDatatype,
                                          component.out())) ||
        !component)
        return info;
    const void* data = nullptr;
    std::int32_t size = 0;
    if (com::Succeeded(component->GetDefaultInitData(&data)) && com::Succeeded(component->GetInitDataSize(&size)))
        info->SetInitData(data, size);
    return info;
}

}  // namespace

IBlock* CLegacyCatalogImpl::InstantiateBlock(IKernelServices* services, IBlockClass* blockClass)
{
    return OnComThread<IBlock>(services, blockClass,
                               [](CLegacyThreadContext& threads, const OBJECT_CREATIONCTX& context) -> IBlock* {
                                   auto block = std::make_unique<CLegacyBlockImpl>(&context, threads.GetCatalog());
                                   threads.Acquire(threads.GetCatalog()->m_guiThreadTimeout);
                                   block->SetGUIThread(threads.GetGUIThread());
                                   return block.release();
                               });
}

IDatatype* CLegacyCatalogImpl::InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass)
{
    return OnComThread<IDatatype>(services, datatypeClass,
                                  [](CLegacyThreadContext&, const OBJECT_CREATIONCTX& context) -> IDatatype* {
                                      return new CLegacyDatatypeImpl(&context);
                                  });
}

IDatatypeInitInfo* CLegacyCatalogImpl::InstantiateDatatypeInitInfo(IKernelServices* services,
                                                                   IDatatypeClass* datatypeClass)
{
    return OnComThread<IDatatypeInitInfo>(services, datatypeClass, &MakeInitInfo);
}

IDatatypeConverter* CLegacyCatalogImpl::InstantiateDatatypeConverter(IKernelServices* services,
                                                                     IDatatypeConverterClass* converterClass)
{
    if (!converterClass || CLegacyDatatypesConverter::KindOf(converterClass->GetID()) ==
                               CLegacyDatatypesConverter::Kind::kNone)
        return nullptr;
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, converterClass);
    try {
        return new CLegacyDatatypesConverter(&context);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ICatalog* CreateLegacyCatalog(IKernelServices* services, const std::string& catalogID)
{
    try {
        return new CLegacyCatalogImpl(services, catalogID, LegacyMessage(IDS_CATALOG_NAME),
                                      LegacyMessage(IDS_CATALOG_DESCRIPTION));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace Qev
