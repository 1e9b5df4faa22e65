// The probe catalog: its one patch storage class with the company and licence
// it names.
#include "kernel/objects/registrants.h"
#include "probe_storage.h"
#include "sdk/catalog_module.h"

namespace {

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("sdk_storage_probe")
    .add_language(1033).name("Storage probe").description("A patch storage built against the SDK").registrant();

Qev::company_registrant g_company = Qev::company_registrant("sdk_storage_probe_company")
    .add_language(1033).name("Probe company").description("Publishes the probe").registrant();
Qev::licence_registrant g_licence = Qev::licence_registrant("sdk_storage_probe_licence")
    .add_language(1033).name("Probe licence").description("Free to copy").registrant();

Qev::patch_storage_class_registrant g_probe = Qev::patch_storage_class_registrant("probe")
    .add_language(1033).name("Probe patch text").description("One line per selected patch object").registrant()
    .companies().add("sdk_storage_probe_company").this_class_ref()
    .licences().add("sdk_storage_probe_licence").this_class_ref()
    .text_format(true)
    .can_load(false)
    .file_extensions("probe")
    .factory(&Qev::CreateClassInstance<sdk_storage_probe::CProbeStorage>);

}  // namespace
