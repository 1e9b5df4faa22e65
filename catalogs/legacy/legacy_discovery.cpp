#include "catalogs/legacy/legacy_discovery.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/legacy_catalog.h"
#include "catalogs/legacy/legacy_messages.h"
#include "qev/IException.h"
#include "sdk/catalog_inputs.h"
#include "sdk/class_pictures.h"
#include "sdk/module_resources.h"

namespace Qev {

namespace legacy {

namespace {

struct CompanyVariants {
    const char* companyID;
    std::vector<const char*> texts;
};

// The first group that holds the text wins.
const CompanyVariants kCompanyMap[] = {
    {"tenquil", {"Tenquil", "Tenquil Srl", "Tenquil S.r.l.", "Tenqil"}},
    {"sorvel",
     {"Sorvel", "Sorvel Labs", "SorvelLabs", "Sorvel_Labs", "Sorvel-Labs", "SorvelLab", "DIMS", "Uniterra",
      "DIMS Uniterra", "DIMS_Uniterra", "DIMS-Uniterra", "Sorvel DIMS", "Sorvel_DIMS", "Sorvel-DIMS-Uniterra",
      "Sorvel_DIMS_Uniterra", "DIMS-ULR", "DIMS_ULR", "MarcoVetri", "Sorvel La"}},
    {"orvane", {"Orvane", "Orvane Instruments"}},
    {"ulr", {"ULR"}},
    {"sonora", {"Sonora_Consortium"}},
};

bool SameTextIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

// The four keys of an accepted class, read in order; the ProgID and libraries, or none.
struct ClassKeys {
    std::string progID;
    std::string libraries;
};

std::optional<ClassKeys> ReadClassKeys(const com::ComponentRegistry& registry, const com::CLSID& clsid)
{
    ClassKeys keys;
    for (const char* subkey : {"Version", "ProgID", "QevLibraries", "InprocServer32"}) {
        const std::optional<std::string> value = registry.ClsidSubkeyValue(clsid, subkey);
        if (!value)
            return std::nullopt;
        if (std::string(subkey) == "ProgID")
            keys.progID = *value;
        else if (std::string(subkey) == "QevLibraries")
            keys.libraries = *value;
    }
    // At least three "." (four tokens).
    if (std::count(keys.progID.begin(), keys.progID.end(), '.') < 3)
        return std::nullopt;
    return keys;
}

struct Side {
    const char* catalogID;
    const char* classID;
};

struct ConverterRow {
    const char* id;
    Side source;
    Side destination;
    std::int32_t precisionDelta;
    unsigned name;
    unsigned description;
};

constexpr const char* kCatalogID = kLegacyCatalogID;

const ConverterRow kConverters[] = {
    {"any-to-legacyany", Side{"", ""}, Side{kCatalogID, kAny}, 2, 2025, 2026},
    {"legacyany-to-anylegacy", Side{kCatalogID, kAny}, Side{kCatalogID, ""}, 2, 2053, 2054},
    {"legacyscalar_to_double", Side{kCatalogID, kScalar}, Side{"kernel", "double"}, 2, 2008, 2009},
    {"legacyscalar_to_int", Side{kCatalogID, kScalar}, Side{"kernel", "int"}, 1, 2011, 2010},
    {"legacystring_to_string", Side{kCatalogID, kString}, Side{"kernel", "string"}, 2, 2013, 2012},
    {"legacybang_to_trigger", Side{kCatalogID, kBang}, Side{"kernel", "trigger"}, 2, 2016, 2015},
    {"legacyaudio-to-audio", Side{kCatalogID, kAudio}, Side{"base", "audio_buffer"}, 2, 2023, 2024},
    {"audio-to-legacyaudio", Side{"base", "audio_buffer"}, Side{kCatalogID, kAudio}, 2, 2031, 2032},
    {"legacyscalar-to-bool", Side{kCatalogID, kScalar}, Side{"kernel", "bool"}, 1, 2063, 2062},
    {"legacyscalar-to-byte", Side{kCatalogID, kScalar}, Side{"kernel", "byte"}, 1, 2066, 2067},
    {"legacymidibuffer-to-midibuffer", Side{kCatalogID, kMidiBuffer}, Side{"base", "midibuffer"}, 2, 2074, 2073},
    {"midibuffer-to-legacymidibuffer", Side{"base", "midibuffer"}, Side{kCatalogID, kMidiBuffer}, 2, 2076, 2075},
    {"legacymidi-to-midi", Side{kCatalogID, kMidi}, Side{"base", "midi"}, 2, 2059, 2060},
    {"midi-to-legacymidi", Side{"base", "midi"}, Side{kCatalogID, kMidi}, 2, 2057, 2058},
    {"image-to-legacyimage", Side{"base", "image"}, Side{kCatalogID, kImage}, 2, 2036, 2037},
    {"legacyimage-to-image", Side{kCatalogID, kImage}, Side{"base", "image"}, 2, 2042, 2043},
    {"double-to-legacyscalar", Side{"kernel", "double"}, Side{kCatalogID, kScalar}, 2, 2027, 2028},
    {"bool-to-legacyscalar", Side{"kernel", "bool"}, Side{kCatalogID, kScalar}, 0, 2065, 2064},
    {"byte-to-legacyscalar", Side{"kernel", "byte"}, Side{kCatalogID, kScalar}, 0, 2068, 2069},
    {"trigger-to-legacybang", Side{"kernel", "trigger"}, Side{kCatalogID, kBang}, 0, 2071, 2070},
    {"int-to-legacyscalar", Side{"kernel", "int"}, Side{kCatalogID, kScalar}, 2, 2029, 2030},
    {"legacymatrix-to-intmatrix", Side{kCatalogID, kMatrix}, Side{"kernel", "int-matrix"}, 2, 2045, 2046},
    {"intmatrix-to-legacymatrix", Side{"kernel", "int-matrix"}, Side{kCatalogID, kMatrix}, 2, 2047, 2048},
    {"legacymatrix-to-doublematrix", Side{kCatalogID, kMatrix}, Side{"kernel", "double-matrix"}, 2, 2049, 2050},
    {"doublematrix-to-legacymatrix", Side{"kernel", "double-matrix"}, Side{kCatalogID, kMatrix}, 2, 2051, 2052},
};

}  // namespace

std::string MapLegacyCompany(const std::string& company)
{
    for (const CompanyVariants& group : kCompanyMap)
        for (const char* text : group.texts)
            if (SameTextIgnoringCase(company, text))
                return group.companyID;
    return {};
}

std::string DeprecatedLibraries(const std::string& libraries)
{
    if (libraries.empty())
        return {};
    std::string joined;
    for (const std::string& item : Split(libraries, ';')) {
        if (!joined.empty())
            joined += ';';
        joined += std::string(kDeprecatedLibrary) + "." + item;
    }
    return joined;
}

void AnswerLegacyProbe(const PluginProbeRequest& request, const PluginAnswerPut& put)
{
    // A path must name a regular file: dlopen would wait for ever on a FIFO.
    std::error_code error;
    if (request.path.find('/') != std::string::npos && !std::filesystem::is_regular_file(request.path, error)) {
        put(kLoadedAnswer, "0");
        return;
    }
    void* library = ::dlopen(request.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    put(kLoadedAnswer, library ? "1" : "0");
    const bool block = request.question.rfind(kBlockQuestion, 0) == 0;
    const std::string guid = block ? request.question.substr(std::string(kBlockQuestion).size()) : request.question;
    com::CLSID clsid{};
    if (!library || request.question == kKernelQuestion || !com::GuidFromText(guid, clsid))
        return;
    // What creating a component of the class asks first: its class factory.
    const auto getClassObject = reinterpret_cast<com::DllGetClassObjectFn>(::dlsym(library, com::kDllGetClassObject));
    com::IClassFactory* factory = nullptr;
    const bool found = getClassObject && com::Succeeded(getClassObject(clsid, com::IID_IClassFactory,
                                                                       reinterpret_cast<void**>(&factory)));
    put(kFactoryAnswer, found && factory ? "1" : "0");
    if (!found || !factory)
        return;
    // A block's: a component made, and its descriptor read, as a block's
    // creation does next.
    com::ILegacyCOMBlock* component = nullptr;
    if (block && com::Succeeded(factory->CreateInstance(nullptr, com::IID_ILegacyCOMBlock,
                                                         reinterpret_cast<void**>(&component))) &&
        component) {
        const void* descriptor = nullptr;
        const bool described = com::Succeeded(component->GetDescriptor(&descriptor)) && descriptor;
        if (const std::string past = described ? DescriptorPastLimits(descriptor) : ""; !past.empty()) {
            put(kPluginRefusalAnswer, past);
        } else if (described) {
            ReadDescriptor(descriptor);
            put(kDescriptorAnswer, "1");
        }
        component->Release();
    }
    factory->Release();
}

}  // namespace legacy

using namespace legacy;

namespace {

// The company of the class, when the text maps to a registered one.
template <class C>
void SetCompanyOf(CLegacyCatalogImpl& catalog, C& objectClass, const std::string& companyText)
{
    const std::string companyID = MapLegacyCompany(companyText);
    if (companyID.empty())
        return;
    try {
        IObjectClassCollection<IObjectClass>* companies = catalog.GetCompanyClasses();
        if (companies->Contains(companyID.c_str()))
            objectClass.SetCompany(companies->GetByID(companyID.c_str()));
    } catch (const IException&) {
        // A company that cannot be found leaves the class without one.
    }
}

}  // namespace

namespace {

// A registered class that discovery accepted, with its component library.
struct AcceptedClass {
    com::CLSID clsid;
    ClassKeys keys;
    std::string library;
};

std::vector<AcceptedClass> AcceptedClasses(const com::ComponentRegistry& registry, const GUID& category)
{
    std::vector<AcceptedClass> accepted;
    for (const com::CLSID& clsid : registry.ClassesOfCategory(category))
        if (std::optional<ClassKeys> keys = ReadClassKeys(registry, clsid))
            accepted.push_back({clsid, std::move(*keys), registry.ComponentLibrary(clsid)});
    return accepted;
}

}  // namespace

bool CLegacyThreadContext::DiscoverComponents()
{
    CLegacyCatalogImpl& catalog = *m_catalog;
    const com::ComponentRegistry registry;
    const std::vector<AcceptedClass> blocks = AcceptedClasses(registry, com::CATID_LegacyBlocks);
    const std::vector<AcceptedClass> datatypes = AcceptedClasses(registry, com::CATID_LegacyDatatypes);

    // Every component library is asked for its class factory in the plug-in
    // scanner first: a class whose library the scanner refused is not listed.
    // A block's class is asked for a component and its descriptor too.
    const auto question = [](const AcceptedClass& accepted, bool block) {
        return (block ? std::string(kBlockQuestion) : std::string()) + com::GuidText(accepted.clsid);
    };
    std::vector<PluginProbeRequest> requests;
    for (const auto& [classes, block] : {std::pair{&blocks, true}, std::pair{&datatypes, false}})
        for (const AcceptedClass& accepted : *classes)
            if (!accepted.library.empty()) {
                // A library that changes is asked again, and the list with it.
                RecordCatalogInput(CATALOG_INPUT_FILE, accepted.library);
                requests.push_back({accepted.library, question(accepted, block)});
            }
    const std::vector<PluginProbeResult> results = catalog.ProbeLibraries(requests);
    const auto refused = [&](const AcceptedClass& accepted, bool block) {
        for (std::size_t i = 0; i < requests.size() && i < results.size(); ++i)
            if (results[i].refused && requests[i].path == accepted.library &&
                requests[i].question == question(accepted, block)) {
                catalog.RefuseLibrary(accepted.library, results[i].reason,
                                      "The library of the legacy component " + com::GuidText(accepted.clsid) + " (" +
                                          accepted.keys.progID + ")");
                return true;
            }
        return false;
    };

    for (const AcceptedClass& accepted : blocks) {
        if (refused(accepted, true))
            continue;
        const std::vector<std::string> tokens = Split(accepted.keys.progID, '.');
        const counted_ref<CLegacyBlockClass> blockClass(
            new CLegacyBlockClass(&catalog, com::GuidText(accepted.clsid).c_str(), tokens[2].c_str(), accepted.library));
        HBITMAP__ picture = DrawClassPicture(tokens[2], icon_colours::kTeal, blockClass->GetID());
        blockClass->SetBitmap(&picture);
        catalog.AddBlockClass(blockClass.get(), DeprecatedLibraries(accepted.keys.libraries).c_str());
        SetCompanyOf(catalog, *blockClass.get(), tokens[0]);
    }

    for (const AcceptedClass& accepted : datatypes) {
        if (refused(accepted, false))
            continue;
        const std::vector<std::string> tokens = Split(accepted.keys.progID, '.');
        const counted_ref<CDatatypeClassImpl> datatypeClass(new CDatatypeClassImpl(
            &catalog, com::GuidText(accepted.clsid).c_str(), tokens[2].c_str(), accepted.keys.progID.c_str()));
        HBITMAP__ picture = DrawClassPicture(tokens[2], icon_colours::kTeal, datatypeClass->GetID());
        datatypeClass->SetBitmap(&picture);
        catalog.AddDatatypeClass(datatypeClass.get());
        SetCompanyOf(catalog, *datatypeClass.get(), tokens[0]);
    }

    // The fixed classes.
    const counted_ref<CDatatypeClassImpl> any(new CDatatypeClassImpl(
        &catalog, kAny, LegacyMessage(IDS_ANY_DATATYPE_NAME).c_str(), LegacyMessage(IDS_ANY_DATATYPE_DESCRIPTION).c_str()));
    HBITMAP__ anyPicture = DrawClassPicture("Any", icon_colours::kTeal, kAny);
    any->SetBitmap(&anyPicture);
    catalog.AddDatatypeClass(any.get());
    for (const ConverterRow& row : kConverters)
        catalog.AddDatatypeConverterClass(
            counted_ref<COlderDatatypeConverterClassImpl>(
                new COlderDatatypeConverterClassImpl(&catalog, row.id, LegacyMessage(row.name).c_str(),
                                                     LegacyMessage(row.description).c_str(), row.source.catalogID,
                                                     row.source.classID, row.destination.catalogID,
                                                     row.destination.classID, row.precisionDelta))
                .get());
    return true;
}

}  // namespace Qev
