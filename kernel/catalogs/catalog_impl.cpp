#include "kernel/catalogs/catalog_impl.h"

#include "kernel/catalogs/catalog_messages.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

template <class T>
counted_ref<T> MakeCounted()
{
    return counted_ref<T>(new T());
}

// Walks a dotted path from `library` to the library where the class belongs.
CLibraryImpl* DescendLibraryPath(CLibraryImpl* library, const std::string& path)
{
    std::string::size_type start = 0;
    while (start <= path.size()) {
        const std::string::size_type dot = path.find('.', start);
        const std::string head = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (head.empty())
            break;
        // The parent's child collection keeps the child alive.
        ILibrary* child = library->GetChildLibrary(head.c_str());
        child->Release();
        library = dynamic_cast<CLibraryImpl*>(child);
        if (library == nullptr)
            throw CCastExceptionImpl();
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return library;
}

// Calls `file` once per non-empty piece of the ";"-separated text.
template <class F>
void ForEachLibraryPath(const char* libraries, F&& file)
{
    const std::string text = libraries ? libraries : "";
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const std::string::size_type end = text.find(';', start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            file(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

}  // namespace

void FileBlockClass(CLibraryImpl* library, const std::string& path, IBlockClass* blockClass)
{
    DescendLibraryPath(library, path)->GetBlockClasses()->Add(blockClass);
}

void FileSubpatchClass(CLibraryImpl* library, const std::string& path, ISignedObjectClass* subpatchClass)
{
    DescendLibraryPath(library, path)->GetClasses()->Add(subpatchClass);
}

CCatalogImpl::CCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                           const std::string& description)
    : CObjectClassImpl(nullptr, id.c_str(), name.c_str(), description.c_str()),
      m_root(MakeCounted<CLibraryImpl>()),
      m_services(services),
      m_blocks(MakeCounted<ClassCollection<IBlockClass>>()),
      m_subpatches(MakeCounted<ClassCollection<ISignedObjectClass>>()),
      m_datatypes(MakeCounted<ClassCollection<IDatatypeClass>>()),
      m_domains(MakeCounted<ClassCollection<IDatatypeDomainClass>>()),
      m_layouts(MakeCounted<ClassCollection<IDatatypeLayoutClass>>()),
      m_interfaces(MakeCounted<ClassCollection<ISignedObjectClass>>()),
      m_converters(MakeCounted<ClassCollection<IDatatypeConverterClass>>()),
      m_devices(MakeCounted<ClassCollection<IDeviceClass>>()),
      m_clocks(MakeCounted<ClassCollection<ISignedObjectClass>>()),
      m_storages(MakeCounted<ClassCollection<IPatchStorageClass>>()),
      m_authors(MakeCounted<ClassCollection<IObjectClass>>()),
      m_companies(MakeCounted<ClassCollection<IObjectClass>>()),
      m_licences(MakeCounted<ClassCollection<IObjectClass>>()),
      m_categories(MakeCounted<ClassCollection<ICategoryClass>>())
{
}

// The members go in reverse order: the collections from categories to blocks,
// then the library tree, then the class part and the property sets.
CCatalogImpl::~CCatalogImpl() = default;

void CCatalogImpl::DestroyObject(IObject* object)
{
    if (object)
        object->DeleteInstance();
}

template <class T, class F>
T* CCatalogImpl::Guarded(const char* failureText, F&& instantiate)
{
    if (!m_enabled)
        throw CLogicExceptionImpl(std::string(MESSAGE_CATALOG_DISABLED));
    T* object = instantiate(m_services);
    if (object == nullptr)
        throw CMemoryExceptionImpl(std::string(failureText));
    return object;
}

IBlock* CCatalogImpl::CreateBlock(IBlockClass* c)
{
    return Guarded<IBlock>("Catalog error: failed to instantiate block.\n",
                           [&](IKernelServices* s) { return InstantiateBlock(s, c); });
}

IBlock* CCatalogImpl::CreateSubpatch(ISignedObjectClass* c)
{
    return Guarded<IBlock>("Catalog error: failed to instantiate subpatch.\n",
                           [&](IKernelServices* s) { return InstantiateSubpatch(s, c); });
}

IDatatype* CCatalogImpl::CreateDatatype(IDatatypeClass* c)
{
    return Guarded<IDatatype>("Catalog error: failed to instantiate datatype.\n",
                              [&](IKernelServices* s) { return InstantiateDatatype(s, c); });
}

IDatatypeInitInfo* CCatalogImpl::CreateDatatypeInitInfo(IDatatypeClass* c)
{
    return Guarded<IDatatypeInitInfo>("Catalog error: failed to instantiate datatype initinfo.\n",
                                      [&](IKernelServices* s) { return InstantiateDatatypeInitInfo(s, c); });
}

IDatatypeDomain* CCatalogImpl::CreateDatatypeDomain(IDatatypeDomainClass* c)
{
    return Guarded<IDatatypeDomain>("Catalog error: failed to instantiate datatype domain.\n",
                                    [&](IKernelServices* s) { return InstantiateDatatypeDomain(s, c); });
}

IDatatypeLayout* CCatalogImpl::CreateDatatypeLayout(IDatatypeLayoutClass* c)
{
    return Guarded<IDatatypeLayout>("Catalog error: failed to instantiate datatype layout.\n",
                                    [&](IKernelServices* s) { return InstantiateDatatypeLayout(s, c); });
}

IDatatypeConverter* CCatalogImpl::CreateDatatypeConverter(IDatatypeConverterClass* c)
{
    return Guarded<IDatatypeConverter>("Catalog error: failed to instantiate datatype converter.\n",
                                       [&](IKernelServices* s) { return InstantiateDatatypeConverter(s, c); });
}

IDevice* CCatalogImpl::CreateDevice(IDeviceClass* c, const char* deviceID)
{
    IDevice* device = Guarded<IDevice>("Catalog error: failed to instantiate device.\n",
                                       [&](IKernelServices* s) { return InstantiateDevice(s, c); });
    device->SetDeviceID(deviceID);
    return device;
}

IDeviceEnumerator* CCatalogImpl::CreateDeviceEnumerator(IDeviceClass* c)
{
    return Guarded<IDeviceEnumerator>("Catalog error: failed to instantiate device enumerator.\n",
                                      [&](IKernelServices* s) { return InstantiateDeviceEnumerator(s, c); });
}

IClock* CCatalogImpl::CreateClock(ISignedObjectClass* c)
{
    return Guarded<IClock>("Catalog error: failed to instantiate clock.\n",
                           [&](IKernelServices* s) { return InstantiateClock(s, c); });
}

IPatchStorage* CCatalogImpl::CreatePatchStorage(IPatchStorageClass* c)
{
    return Guarded<IPatchStorage>("Catalog error: failed to instantiate patch storage.\n",
                                  [&](IKernelServices* s) { return InstantiatePatchStorage(s, c); });
}

void CCatalogImpl::AddBlockClass(IBlockClass* blockClass, const char* libraries)
{
    m_blocks->Add(blockClass);
    ForEachLibraryPath(libraries, [&](const std::string& path) { FileBlockClass(m_root.get(), path, blockClass); });
}

void CCatalogImpl::AddSubpatchClass(ISignedObjectClass* subpatchClass, const char* libraries)
{
    m_subpatches->Add(subpatchClass);
    ForEachLibraryPath(libraries,
                       [&](const std::string& path) { FileSubpatchClass(m_root.get(), path, subpatchClass); });
}

}  // namespace Qev
