#pragma once
// What a catalog module of the older kind read to build its catalog: each
// file, folder and environment value its list of classes depends on, told
// to the kernel while the catalog is made (qev/ICatalogInputs.h). The kernel
// keeps the catalog it was given with those inputs and, at later starts,
// serves it without loading the module for as long as none of them changes.
//
// The shared helpers record what they read (the plug-in folder walk, the
// machine-wide settings store); a module records the rest itself:
//
//   Qev::RecordCatalogInput(CATALOG_INPUT_ON_PATH, "Lib/helper.so");  // what PATH leads to
//   Qev::RecordCatalogInput(CATALOG_INPUT_FILE, candidate);  // found or not
//
// Record what a variable leads to (the file found on PATH, the user's
// settings store) rather than the variable, where that is what counts:
// processes of other users and jobs then share the catalog.
//
// Recording works from any thread while the catalog is being made (the
// factory's CreateCatalog), and does nothing at any other time.
#include <string>

#include "qev/ICatalogInputs.h"
#include "qev/IKernelServices.h"

namespace Qev {

void RecordCatalogInput(std::int32_t kind, const std::string& name);

namespace sdk_detail {

// While one lives, recorded inputs go to the kernel whose services these are
// (nothing for services that do not take them).
class CatalogInputScope {
public:
    explicit CatalogInputScope(IKernelServices* services);
    ~CatalogInputScope();
    CatalogInputScope(const CatalogInputScope&) = delete;
    CatalogInputScope& operator=(const CatalogInputScope&) = delete;

private:
    IKernelServices* m_previous;
};

}  // namespace sdk_detail

}  // namespace Qev
