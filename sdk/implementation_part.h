#pragma once
// A catalog module in two parts, so that a process pays for a module's
// third-party libraries only once it uses the module.
//
// The registration part <name>.so is what the kernel loads of the module: the
// entry points, the signature, the languages, the class table and the texts,
// built from the module's registration sources compiled with
// QEV_CATALOG_REGISTRATION_PART and linked with the SDK alone. Its catalog is
// built from the description cache written at registration, so the kernel
// loads it with the first object of the module (or when its file has changed
// since), and a module of the older kind as its catalog is made at start. The
// implementation part <name>_impl.so beside it holds the same registration
// sources with the classes' code and links the libraries that code needs. The
// first object of one of the module's classes (a block, a datatype, its init
// info, a converter, a device, a storage) loads the implementation part, which
// then stays loaded to the end of the process; every later object is made
// there at once.
//
// qev_add_catalog_module(... IMPLEMENTATION_SOURCES ... IMPLEMENTATION_LIBS ...)
// builds both parts. The registration sources name their factories as usual,
// with Qev::CreateClassInstance<T> (sdk/catalog_module.h) or, for a factory of
// the module's own, Qev::ImplementedBy<&MyFactory>; in the registration part
// neither reaches T or MyFactory, so nothing of the classes' code is linked
// there. The part is loaded as every part of the system's own that waits for
// its first use (common/system/part_on_first_use.h). When the implementation
// part cannot be loaded (a missing file, a
// missing system library), making an object of the module throws a logic
// exception naming the file and the loader's reason; the module's other
// records, the other modules and the kernel go on.
#include <cstdint>
#include <string>

#include "kernel/objects/exception_impl.h"
#include "qev/ICatalog.h"
#include "qev/IDatatype.h"
#include "qev/IObject.h"

namespace Qev {

// The kinds of class whose objects the implementation part makes.
enum class ImplementationClassKind : std::int32_t {
    kBlock = 1,
    kDatatype,
    kDatatypeInitInfo,
    kDatatypeConverter,
    kDevice,
    kDeviceEnumerator,
    kPatchStorage,
    kCatalog,
    kDatatypeInterface,
    kOlderCatalog,  // a catalog of a module of the older kind (sdk/catalog_factory.h)
};

namespace sdk_detail {

// Registration part: the factories of every registrant of the module, bound to
// the implementation part by (kind, class id). Runs once, before the first
// signature is given out.
void BindFactoriesToImplementationPart();

// Registration part: the live objects of the implementation part (0 while it
// is not loaded).
std::int32_t GetImplementationPartObjectCount();

// Implementation part: the object of the class of that kind and id, made by
// the factory its registrant names here; a logic exception when the part has
// no such class.
IObject* CreateImplementationObject(ImplementationClassKind kind, const char* classID,
                                    const OBJECT_CREATIONCTX* context);

// Implementation part: the init info of the datatype class of that id.
IDatatypeInitInfo* CreateImplementationInitInfo(const char* classID, const OBJECT_CREATIONCTX* context);

// Implementation part: the catalog of that id, made by the create function of
// the part's catalog registrant (sdk/catalog_factory.h); a logic exception
// when the part has none.
ICatalog* CreateImplementationCatalog(const char* catalogID, IKernelServices* services);

// Registration part: the catalog of that id, made by the implementation part
// (loaded the first time).
ICatalog* CreateCatalogInImplementationPart(IKernelServices* services, const std::string& catalogID);

// What a factory of the registration part is, should it ever be called before
// the binding: a logic exception.
[[noreturn]] void RefuseUnboundFactory();

// Registration part: the object of the class of that kind and id, made by the
// implementation part (loaded the first time).
IObject* CreateInImplementationPart(ImplementationClassKind kind, const char* classID,
                                    const OBJECT_CREATIONCTX* context);

}  // namespace sdk_detail

// The file name of the implementation part of the module whose file is given:
// "/k/Catalogs/X.so" gives "/k/Catalogs/X_impl.so".
std::string ImplementationPartFileName(const std::string& moduleFile);

// A factory of the module's own as a registrant's factory: the function itself
// in the implementation part, never reached in the registration part.
template <auto Factory>
auto ImplementedBy(const OBJECT_CREATIONCTX* context) -> decltype(Factory(context))
{
#ifdef QEV_CATALOG_REGISTRATION_PART
    static_cast<void>(context);
    sdk_detail::RefuseUnboundFactory();
#else
    return Factory(context);
#endif
}

// The factory of a class declared by an explicit class info (the older
// registration form, kernel/objects/class_info_impl.h) in a module of two
// parts: in the registration part the implementation part makes the object of
// that kind and id, which there is made by Factory. The id is an object of
// static storage ("inline constexpr char kMyID[] = ...").
//
//   CDeviceClassInfoImpl g_info(kMyID, "My device", ..., &Qev::ImplementedAs<ImplementationClassKind::kDevice,
//                               kMyID, &Qev::CreateClassInstance<CMyDevice>>, 0, 1033);
template <ImplementationClassKind Kind, const char* ClassID, auto Factory>
IObject* ImplementedAs(const OBJECT_CREATIONCTX* context)
{
#ifdef QEV_CATALOG_REGISTRATION_PART
    return sdk_detail::CreateInImplementationPart(Kind, ClassID, context);
#else
    return Factory(context);
#endif
}

// The create function of a catalog of a module of the older kind whose
// catalog, with every class and object of it, is the implementation part's:
// in the registration part it loads the part and has it make the catalog.
//
//   Qev::catalog_factory_registrant g_catalog("legacy", &Qev::CatalogImplementedBy<&CreateLegacyCatalog>);
template <ICatalog* (*Create)(IKernelServices*, const std::string&)>
ICatalog* CatalogImplementedBy(IKernelServices* services, const std::string& catalogID)
{
#ifdef QEV_CATALOG_REGISTRATION_PART
    return sdk_detail::CreateCatalogInImplementationPart(services, catalogID);
#else
    return Create(services, catalogID);
#endif
}

}  // namespace Qev
