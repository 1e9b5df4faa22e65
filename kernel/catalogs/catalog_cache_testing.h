#pragma once
// What the tests of the description caches share: a kernel folder with its
// catalogs folder, fake kernel services that record the notices, and the
// fixture modules.
#include <string>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "kernel/catalogs/catalog_loading.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev::testing {

inline std::string FixtureModule(const std::string& name)
{
    return std::string(QEV_CATALOG_FIXTURE_DIR) + "/" + name + ".so";
}

class CatalogFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tqc::XmlInitialize(); }

    CatalogFolderTest() : catalogsFolder(PrepareCatalogsFolder(kernelFolder.Path()))
    {
        kernel.services = &services;
        kernel.dispatcher = &dispatcher;
        kernel.messageSource = &source;
    }

    // The text of the exception that building the catalog raises; empty when
    // it is built (then held in `catalog`).
    std::string Build(const std::string& catalogID, const std::string& fileName)
    {
        try {
            catalog = counted_ref<CUserCatalogImpl>(new CUserCatalogImpl(kernel, catalogID, catalogsFolder, fileName));
            return {};
        } catch (const IException& e) {
            return e.GetDescription();
        }
    }

    tqc::testing::TestFolder kernelFolder;
    std::string catalogsFolder;
    FakeKernelServices services;
    RecordingDispatcher dispatcher;
    FakeObject<IObject> source;  // stands for the kernel object
    CatalogKernel kernel;
    counted_ref<CUserCatalogImpl> catalog;
};

}  // namespace Qev::testing
