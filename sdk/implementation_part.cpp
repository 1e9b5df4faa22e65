#include "sdk/implementation_part.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/system/part_on_first_use.h"
#include "sdk/catalog_factory.h"
#include "sdk/catalog_inputs.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"

namespace Qev {

namespace {

// What the implementation part exports (sdk/implementation_entry_points.cpp).
using CreateFunction = void* (*)(std::int32_t kind, const char* classID, const OBJECT_CREATIONCTX* context);
using CountFunction = std::int32_t (*)();
constexpr const char* kCreateExport = "QevImplementation_CreateObject";
constexpr const char* kCountExport = "QevImplementation_GetObjectCount";

std::string ThisModuleFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ThisModuleFile), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

std::string ThisModulesPartFile() { return ImplementationPartFileName(ThisModuleFile()); }

// The part, beside this module. Never destroyed: objects of the part may be
// released by the kernel at exit after this module's statics are gone. It
// lives in the module's own storage, so a registration part that is unloaded
// leaves no block behind it.
tqc::PartOnFirstUse& Part()
{
    alignas(tqc::PartOnFirstUse) static unsigned char storage[sizeof(tqc::PartOnFirstUse)];
    static tqc::PartOnFirstUse* part =
        new (storage) tqc::PartOnFirstUse(&ThisModulesPartFile, {kCreateExport, kCountExport});
    return *part;
}

// The part's creation function, loading the part the first time.
CreateFunction LoadPart()
{
    try {
        return reinterpret_cast<CreateFunction>(Part().Exports()[0]);
    } catch (const tqc::PartLoadError& e) {
        const std::string module = ThisModuleFile();
        if (!e.missingExport.empty())
            throw CLogicExceptionImpl("\"%s\" is not the implementation part of catalog module \"%s\": it exports no %s",
                                      e.file.c_str(), module.c_str(), e.missingExport.c_str());
        throw CLogicExceptionImpl("The implementation part \"%s\" of catalog module \"%s\" cannot be loaded: %s",
                                  e.file.c_str(), module.c_str(), e.reason.c_str());
    }
}

template <class R>
bool IsNullFactory(const typename R::factory_function& factory)
{
    using Plain = IObject* (*)(const OBJECT_CREATIONCTX*);
    const Plain* target = factory.template target<Plain>();
    return factory.empty() || (target && *target == &R::null_factory);
}

template <class R>
void BindKind(ImplementationClassKind kind)
{
    std::vector<R*>* registrants = registrant_list<R>::instances;
    if (!registrants)
        return;
    for (R* registrant : *registrants) {
        if (IsNullFactory<R>(registrant->get_factory()))
            continue;
        registrant->factory([kind, id = std::string(registrant->get_id())](const OBJECT_CREATIONCTX* context) {
            return static_cast<IObject*>(LoadPart()(static_cast<std::int32_t>(kind), id.c_str(), context));
        });
        if constexpr (std::is_same_v<R, datatype_class_registrant>) {
            if (!registrant->get_init_info_factory().empty())
                registrant->init_info_factory([id = std::string(registrant->get_id())](const OBJECT_CREATIONCTX* context) {
                    return static_cast<IDatatypeInitInfo*>(LoadPart()(
                        static_cast<std::int32_t>(ImplementationClassKind::kDatatypeInitInfo), id.c_str(), context));
                });
        }
    }
}

template <class R>
R* FindRegistrant(const char* classID)
{
    if (std::vector<R*>* registrants = registrant_list<R>::instances)
        for (R* registrant : *registrants)
            if (std::strcmp(registrant->get_id(), classID) == 0)
                return registrant;
    return nullptr;
}

[[noreturn]] void RefuseMissingClass(const char* kind, const char* classID)
{
    throw CLogicExceptionImpl("The implementation part \"%s\" has no %s class \"%s\"", ThisModuleFile().c_str(), kind,
                              classID ? classID : "");
}

// The object of a class that an explicit class info of the module declares
// (listed in the English signature, whatever its other languages); null when
// none declares it.
IObject* CreateOfExplicitInfo(ImplementationClassKind kind, const char* classID, const OBJECT_CREATIONCTX* context)
{
    CDllSignatureImpl* english = GetDllSignatureForLanguage(LANGUAGE_ENGLISH);
    switch (kind) {
    case ImplementationClassKind::kBlock:
        if (english->GetBlockClassInfos()->Contains(classID))
            return english->CreateBlock(classID, context);
        break;
    case ImplementationClassKind::kDevice:
        if (english->GetDeviceClassInfos()->Contains(classID))
            return english->CreateDevice(classID, context);
        break;
    case ImplementationClassKind::kDeviceEnumerator:
        if (english->GetDeviceEnumeratorInfos()->Contains(classID))
            return english->CreateDeviceEnumerator(classID, context);
        break;
    default:
        break;
    }
    return nullptr;
}

template <class R>
IObject* CreateOf(ImplementationClassKind kind, const char* kindName, const char* classID,
                  const OBJECT_CREATIONCTX* context)
{
    R* registrant = FindRegistrant<R>(classID);
    if (!registrant) {
        if (IObject* made = CreateOfExplicitInfo(kind, classID, context))
            return made;
        RefuseMissingClass(kindName, classID);
    }
    return RethrowStdExceptions([&] { return registrant->get_factory()(context); });
}

}  // namespace

std::string ImplementationPartFileName(const std::string& moduleFile)
{
    constexpr std::string_view kSuffix = ".so";
    std::string stem = moduleFile;
    if (stem.size() >= kSuffix.size() && stem.compare(stem.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        stem.resize(stem.size() - kSuffix.size());
    return stem + "_impl.so";
}

namespace sdk_detail {

void BindFactoriesToImplementationPart()
{
    static std::once_flag once;
    std::call_once(once, [] {
        BindKind<block_class_registrant>(ImplementationClassKind::kBlock);
        BindKind<datatype_class_registrant>(ImplementationClassKind::kDatatype);
        BindKind<datatype_converter_class_registrant>(ImplementationClassKind::kDatatypeConverter);
        BindKind<device_class_registrant>(ImplementationClassKind::kDevice);
        BindKind<device_enumerator_class_registrant>(ImplementationClassKind::kDeviceEnumerator);
        BindKind<patch_storage_class_registrant>(ImplementationClassKind::kPatchStorage);
        BindKind<catalog_class_registrant>(ImplementationClassKind::kCatalog);
        BindKind<datatype_interface_class_registrant>(ImplementationClassKind::kDatatypeInterface);
    });
}

std::int32_t GetImplementationPartObjectCount()
{
    tqc::PartOnFirstUse& part = Part();
    return part.IsLoaded() ? reinterpret_cast<CountFunction>(part.Exports()[1])() : 0;
}

IObject* CreateImplementationObject(ImplementationClassKind kind, const char* classID,
                                    const OBJECT_CREATIONCTX* context)
{
    switch (kind) {
    case ImplementationClassKind::kBlock:
        return CreateOf<block_class_registrant>(kind, "block", classID, context);
    case ImplementationClassKind::kDatatype:
        return CreateOf<datatype_class_registrant>(kind, "datatype", classID, context);
    case ImplementationClassKind::kDatatypeConverter:
        return CreateOf<datatype_converter_class_registrant>(kind, "datatype converter", classID, context);
    case ImplementationClassKind::kDevice:
        return CreateOf<device_class_registrant>(kind, "device", classID, context);
    case ImplementationClassKind::kDeviceEnumerator:
        return CreateOf<device_enumerator_class_registrant>(kind, "device enumerator", classID, context);
    case ImplementationClassKind::kPatchStorage:
        return CreateOf<patch_storage_class_registrant>(kind, "patch storage", classID, context);
    case ImplementationClassKind::kCatalog:
        return CreateOf<catalog_class_registrant>(kind, "catalog", classID, context);
    case ImplementationClassKind::kDatatypeInterface:
        return CreateOf<datatype_interface_class_registrant>(kind, "datatype interface", classID, context);
    case ImplementationClassKind::kDatatypeInitInfo:
    case ImplementationClassKind::kOlderCatalog:
        break;
    }
    RefuseMissingClass("such", classID);
}

ICatalog* CreateImplementationCatalog(const char* catalogID, IKernelServices* services)
{
    const std::string id = catalogID ? catalogID : "";
    for (const catalog_factory_registrant* registrant : CatalogRegistrants())
        if (registrant->get_catalog_id() == id && registrant->get_create_function()) {
            const CatalogInputScope inputs(services);
            return RethrowStdExceptions([&] { return registrant->get_create_function()(services, id); });
        }
    RefuseMissingClass("catalog", catalogID);
}

ICatalog* CreateCatalogInImplementationPart(IKernelServices* services, const std::string& catalogID)
{
    OBJECT_CREATIONCTX context;
    context.kernelServices = services;
    return static_cast<ICatalog*>(
        LoadPart()(static_cast<std::int32_t>(ImplementationClassKind::kOlderCatalog), catalogID.c_str(), &context));
}

IDatatypeInitInfo* CreateImplementationInitInfo(const char* classID, const OBJECT_CREATIONCTX* context)
{
    datatype_class_registrant* registrant = FindRegistrant<datatype_class_registrant>(classID);
    if (!registrant || registrant->get_init_info_factory().empty())
        RefuseMissingClass("datatype init info", classID);
    return RethrowStdExceptions([&] { return registrant->get_init_info_factory()(context); });
}

IObject* CreateInImplementationPart(ImplementationClassKind kind, const char* classID,
                                    const OBJECT_CREATIONCTX* context)
{
    return static_cast<IObject*>(LoadPart()(static_cast<std::int32_t>(kind), classID, context));
}

void RefuseUnboundFactory()
{
    throw CLogicExceptionImpl("A factory of a registration part was called before the module gave its signature");
}

}  // namespace sdk_detail

}  // namespace Qev
