#pragma once
// The catalog that a catalog module of the older kind builds itself
// (qev_add_catalog_module ... OLDER_INTERFACE): the module exports its catalog
// factory (sdk/catalog_factory.h) over its catalog_factory_registrant objects
// and no signature, and each registrant's create function returns a catalog
// derived from COlderCatalogImpl, filled with class objects the module makes.
//
// The catalog base and the class objects are compiled into the module (the
// library qev_sdk_older_catalog), so that every object the catalog makes is
// made and freed by the module's own code (ICatalog::DestroyObject).
//
//   class CPulseCatalog final : public Qev::COlderCatalogImpl {
//   public:
//       CPulseCatalog(Qev::IKernelServices* services, const std::string& id)
//           : COlderCatalogImpl(services, id, "Pulses", "Blocks found at run time")
//       {
//           SetBitmap(111u);  // the module's bitmap resource 111
//           Qev::counted_ref<Qev::CBlockClassImpl> pulse(new Qev::CBlockClassImpl(this, "pulse", "Pulse", ""));
//           AddBlockClass(pulse.get(), "Timing.Pulses;Generators");
//       }
//   protected:
//       Qev::IBlock* InstantiateBlock(Qev::IKernelServices* services, Qev::IBlockClass* c) override
//       {
//           return Qev::MakeCatalogObject<CPulseBlock>(services, c);
//       }
//   };
//   Qev::ICatalog* CreatePulseCatalog(Qev::IKernelServices* services, const std::string& id)
//   {
//       return new CPulseCatalog(services, id);
//   }
//   Qev::catalog_factory_registrant g_pulses("pulses", &CreatePulseCatalog);
#include <cstdint>
#include <string>

#include "kernel/catalogs/catalog_impl.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/object_class_impl.h"
#include "sdk/catalog_factory.h"

namespace Qev {

// The SDK version that a module of the older kind answers.
inline constexpr const char* kOlderCatalogSDKVersion = "5.1.0";

// The catalog base of an older module: enabled after construction, empty
// collections and library tree, property sets, and creators that refuse while
// the catalog is disabled ("Catalog Error: catalog is disabled, cannot
// instantiate objects.\n") and turn a null result of a hook into the memory
// exception that names the kind ("Catalog error: failed to instantiate
// block.\n" ...). Every creation hook (InstantiateBlock ...
// InstantiatePatchStorage) answers null until the derived catalog overrides
// it. The collections are released in the reverse order of their creation
// (the block classes last), then the library tree, then the texts and the
// bitmap.
class COlderCatalogImpl : public CCatalogImpl {
public:
    COlderCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                      const std::string& description);

    // An older catalog is never the kernel's.
    bool IsKernelCatalog() const override { return false; }
    bool DatatypeHasInitInfo(IDatatypeClass*) override { return false; }
};

// The converter class an older catalog builds, with its four ids in the order
// source (catalog, class), destination (catalog, class); an empty id matches
// any datatype.
class COlderDatatypeConverterClassImpl final : public CDatatypeConverterClassImpl {
public:
    COlderDatatypeConverterClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description,
                                     const char* sourceCatalogID, const char* sourceClassID,
                                     const char* destCatalogID, const char* destClassID,
                                     std::int32_t precisionDelta)
        : CDatatypeConverterClassImpl(catalog, id, name, description, sourceCatalogID, destCatalogID,
                                      sourceClassID, destClassID, precisionDelta)
    {
    }
};

// A new T made from the creation context of the class (a new instance id from
// the services, the module's language, the class and the services), as a
// creation hook makes its objects; null services throw "Null pointer to kernel
// services.\n", a standard exception of the constructor is thrown again as a
// CStdExceptionImpl.
template <class T>
T* MakeCatalogObject(IKernelServices* services, IObjectClass* objectClass)
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, objectClass);
    return RethrowStdExceptions([&context] { return new T(&context); });
}

}  // namespace Qev
