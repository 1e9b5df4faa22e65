// The description cache writer: registering a module adds its catalog's
// texts, its classes in every language it describes itself in and its bitmaps
// to the cache of its catalog id; unregistering removes them.
//
// A registration builds the whole new document in memory (the module's old
// entries removed, the new ones added) and replaces the cache only once that
// succeeded, so a failed registration loses nothing. Classes whose elements
// the reader would refuse (a strict text left empty) are refused here, before
// anything is written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "common/files/paths.h"
#include "common/files/xml_document.h"
#include "common/text/text_conversions.h"
#include "kernel/catalogs/cache_bitmap.h"
#include "kernel/catalogs/cache_index.h"
#include "kernel/catalogs/catalog_list.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/catalogs/dib_header.h"
#include "kernel/catalogs/user_catalog.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/class_bitmaps.h"

namespace Qev {

namespace xml = tqc::xml;

namespace {

using xml::Element;

constexpr const char* kGenericFailure = "<Logic Exception>";

// A failure with its own text, reported as it is (not wrapped).
struct CacheWriteError : CLogicExceptionImpl {
    explicit CacheWriteError(const std::string& text) : CLogicExceptionImpl(text) {}
};

// The printf-style text, cut as every kernel message is.
template <class... Args>
std::string FormatMessage(const char* format, Args... args)
{
    return CLogicExceptionImpl(format, args...).GetDescription();
}

[[noreturn]] void Fail() { throw CacheWriteError(std::string(kGenericFailure)); }

Element* Required(Element* element)
{
    if (element == nullptr)
        Fail();
    return element;
}

std::string Text(const char* text) { return text ? text : ""; }

// The container names of a language, in the order of a new language.
constexpr const char* kContainers[] = {"BlockClasses",         "SubpatchClasses",          "DatatypeClasses",
                                       "DatatypeConverterClasses", "DatatypeInterfaceClasses", "DeviceClasses",
                                       "ClockClasses",         "PatchStorageClasses",      "AuthorClasses",
                                       "CategoryClasses",      "CompanyClasses",           "LicenceClasses"};

// What one registration numbers: resource id -> bitmap number.
struct BitmapNumbers {
    std::map<std::int32_t, unsigned> numbers;
    unsigned next = 0;

    void SetBitmapID(Element* element, std::int32_t resourceID)
    {
        if (resourceID == 0)
            return;
        auto [entry, added] = numbers.emplace(resourceID, next);
        if (added)
            ++next;
        xml::SetAttribute(element, "BitmapID", std::to_string(entry->second));
    }
};

// A class whose element the reader would refuse or drop.
[[noreturn]] void Refuse(IBaseObjectInfo* info, const char* element, const char* missing)
{
    throw CacheWriteError(FormatMessage("Class \"%s\" (%s) has no %s; the module cannot be registered.\n",
                                        xml::Printable(Text(info->GetID())).c_str(), element, missing));
}

bool FindModuleBitmap(const CUserDll& module, std::int32_t resourceID, const void*& data, std::uint32_t& size)
{
    const std::string name = "#" + std::to_string(static_cast<std::uint16_t>(resourceID));
    return module.FindResource(name.c_str(), kBitmapResourceType, data, size);
}

std::string LettersReading(const ClassPictureReading& reading)
{
    return "letters:" + reading.letters + ":" + std::string(reading.colour.begin(), reading.colour.end());
}

// What a reader sees of a class's picture: its pixels, and the letters and
// colour of a picture drawn from the class's name.
std::vector<std::string> PictureReadings(const tqc::draw::CTQBitmap& picture, const std::string& name,
                                         const std::string& classID)
{
    const std::vector<std::uint8_t> pixels = picture.toDib();
    std::vector<std::string> readings{"pixels:" + std::string(pixels.begin(), pixels.end())};
    if (const std::optional<ClassPictureReading> read = ReadClassPicture(picture, name, classID))
        readings.push_back(LettersReading(*read));
    return readings;
}

// The pictures of the registering module's block and datatype classes that
// the cache holds in place of the module's own: each class whose drawn
// picture would read as one that a class of another module of the catalog
// shows (the same letters on the same colour, at whatever size) is drawn
// again with the first of its short names that no class of the catalog
// shows, so that the classes of a catalog made by several modules read apart
// as those of one module do. By resource id; a bitmap that another class of
// the module or anything else it describes shares keeps its pixels.
std::map<std::int32_t, std::vector<std::uint8_t>> PicturesApart(xml::Node* document, const CUserDll& module,
                                                                IDllSignature* english)
{
    std::set<std::string> shown;
    // The other modules' classes, in the English texts the cache keeps (or
    // its first language's).
    Element* language = xml::FindElementByID(document, "Language", CUserCatalogImpl::LanguageElementID(LANGUAGE_ENGLISH));
    if (language == nullptr)
        language = xml::FindElement(document, "Language");
    std::map<std::string, Element*> bitmaps;
    for (Element* bitmap : xml::FindElements(document, "Bitmap"))
        if (xml::HasAttribute(bitmap, "ID"))
            bitmaps[xml::GetAttribute(bitmap, "ID")] = bitmap;
    for (const char* kind : {"BlockClass", "DatatypeClass"}) {
        for (Element* element : language != nullptr ? xml::FindElements(language, kind) : std::vector<Element*>()) {
            if (!xml::HasAttribute(element, "BitmapID") || !xml::HasAttribute(element, "ID"))
                continue;
            const auto bitmap = bitmaps.find(xml::GetAttribute(element, "BitmapID"));
            if (bitmap == bitmaps.end())
                continue;
            HBITMAP picture = DecodeCacheBitmap(xml::GetTextOrEmpty(bitmap->second));
            if (picture == nullptr)
                continue;
            Element* name = xml::FindElement(element, "Name");
            for (std::string& reading : PictureReadings(picture->picture, name ? xml::GetTextOrEmpty(name) : "",
                                                        xml::GetAttribute(element, "ID")))
                shown.insert(std::move(reading));
            DeleteBitmap(picture);
        }
    }

    // How many of the module's descriptions name each of its bitmaps.
    std::map<std::int32_t, int> users;
    ++users[english->GetValue()];
    const auto count = [&users](auto* infos) {
        for (std::int32_t i = 0; infos && i < infos->GetCount(); ++i)
            ++users[infos->GetAt(i)->GetBitmap()];
    };
    count(english->GetBlockClassInfos());
    count(english->GetSubpatchClassInfos());
    count(english->GetDatatypeClassInfos());
    count(english->GetDatatypeDomainClassInfos());
    count(english->GetDatatypeLayoutClassInfos());
    count(english->GetDatatypeInterfaceClassInfos());
    count(english->GetDatatypeConverterClassInfos());
    count(english->GetDeviceClassInfos());
    count(english->GetClockClassInfos());
    count(english->GetCompanyInfos());
    count(english->GetAuthorInfos());
    count(english->GetLicenceInfos());
    count(english->GetCategoryClassInfos());
    count(english->GetPatchStorageClassInfos());

    std::map<std::int32_t, std::vector<std::uint8_t>> drawn;
    const auto keepApart = [&](auto* infos) {
        for (std::int32_t i = 0; infos && i < infos->GetCount(); ++i) {
            IObjectClassInfo* info = infos->GetAt(i);
            const std::int32_t resourceID = info->GetBitmap();
            const void* data = nullptr;
            std::uint32_t size = 0;
            if (resourceID == 0 || users[resourceID] != 1 || !FindModuleBitmap(module, resourceID, data, size))
                continue;
            const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), size);
            std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decode(bytes);
            if (!picture)
                continue;
            const std::string name = Text(info->GetName());
            const std::string classID = Text(info->GetID());
            std::vector<std::string> readings = PictureReadings(*picture, name, classID);
            const bool alike = std::any_of(readings.begin(), readings.end(),
                                           [&shown](const std::string& reading) { return shown.count(reading) != 0; });
            if (alike) {
                std::optional<std::vector<std::uint8_t>> apart =
                    DrawClassBitmapApart(bytes, name, classID, [&shown](const ClassPictureReading& reading) {
                        return shown.count(LettersReading(reading)) != 0;
                    });
                if (apart) {
                    if (std::optional<tqc::draw::CTQBitmap> again = tqc::draw::CTQBitmap::decode(*apart))
                        readings = PictureReadings(*again, name, classID);
                    drawn[resourceID] = std::move(*apart);
                }
            }
            for (std::string& reading : readings)
                shown.insert(std::move(reading));
        }
    };
    keepApart(english->GetBlockClassInfos());
    keepApart(english->GetDatatypeClassInfos());
    return drawn;
}

class CacheWriter {
public:
    // `where` follows what is being written, for the message of a text the cache cannot hold.
    CacheWriter(const CUserDll& module, const std::string& identifier, BitmapNumbers& bitmaps, std::string& where)
        : m_module(module), m_identifier(identifier), m_bitmaps(bitmaps), m_where(where)
    {
    }

    void WriteLanguage(Element* languages, xml::Node* document, IDllSignature* english,
                       IDllSignature* signature, LANGID language);
    // The module's bitmap, or `drawn` in its place.
    void WriteBitmap(Element* bitmaps, std::int32_t resourceID, unsigned number,
                     const std::vector<std::uint8_t>* drawn = nullptr) const;

private:
    Element* ObjectClassNode(Element* container, const char* element, IObjectClassInfo* info);
    Element* SignedObjectClassNode(Element* container, const char* element, ISignedObjectClassInfo* info,
                                      bool strict);
    template <class I, class F>
    void WriteKind(Element* language, const char* containerName, bool required, IObjectClassCollection<I>* infos,
                   F&& write, IObjectClassCollection<I>* englishInfos = nullptr);

    const CUserDll& m_module;
    const std::string& m_identifier;
    BitmapNumbers& m_bitmaps;
    std::string m_language;
    std::string& m_where;
};

Element* CacheWriter::ObjectClassNode(Element* container, const char* element, IObjectClassInfo* info)
{
    m_where = std::string(element) + " \"" + xml::Printable(Text(info->GetID())) + "\" (language " + m_language + ")";
    Element* node = xml::AppendElement(container, element);
    xml::SetAttribute(node, "ID", Text(info->GetID()));
    xml::SetAttribute(node, "Module", m_identifier);
    m_bitmaps.SetBitmapID(node, info->GetBitmap());
    xml::AppendTextElement(node, "Name", Text(info->GetName()));
    xml::AppendTextElement(node, "Descr", Text(info->GetDescription()));
    xml::AppendTextElement(node, "Details", Text(info->GetDetails()));
    xml::AppendTextElement(node, "Notes", Text(info->GetNotes()));
    return node;
}

Element* CacheWriter::SignedObjectClassNode(Element* container, const char* element,
                                               ISignedObjectClassInfo* info, bool strict)
{
    const std::string company = Text(info->GetCompany());
    const std::string licence = Text(info->GetLicence());
    const std::string name = Text(info->GetName());
    // The reader takes these texts strictly for some kinds, and author ids for
    // every kind: an empty one would make the whole cache unreadable.
    const char* missing = nullptr;
    if (strict && name.empty())
        missing = "name";
    else if (strict && company.empty())
        missing = "company";
    else if (strict && licence.empty())
        missing = "licence";
    const STRING_ARRAY* authors = info->GetAuthors();
    for (std::int32_t i = 0; authors && i < authors->count; ++i)
        if (Text(authors->items[i]).empty())
            missing = "author id";
    if (missing)
        Refuse(info, element, missing);

    Element* node = ObjectClassNode(container, element, info);
    Element* tags = xml::AppendElement(node, "AuthorTags");
    for (std::int32_t i = 0; authors && i < authors->count; ++i)
        xml::AppendTextElement(tags, "AuthorTag", authors->items[i]);
    xml::AppendTextElement(node, "CompanyTag", company);
    xml::AppendTextElement(node, "LicenceTag", licence);
    Element* items = xml::AppendElement(node, "CategoryItems");
    const STRING_TRIPLE_ARRAY* categories = info->GetCategories();
    for (std::int32_t i = 0; categories && i < categories->count; ++i) {
        const STRING_TRIPLE item = GetStringTripleArrayItem(categories, i);
        Element* entry = xml::AppendElement(items, "CategoryItem");
        xml::SetAttribute(entry, "CatalogID", Text(item.first));
        xml::SetAttribute(entry, "ClassID", Text(item.second));
        xml::SetAttribute(entry, "ID", Text(item.third));
    }
    return node;
}

template <class I, class F>
void CacheWriter::WriteKind(Element* language, const char* containerName, bool required,
                            IObjectClassCollection<I>* infos, F&& write, IObjectClassCollection<I>* englishInfos)
{
    Element* container = xml::FindElement(language, containerName);
    if (container == nullptr) {
        if (required)
            Fail();
        container = xml::AppendElement(language, containerName);
    }
    for (std::int32_t i = 0; infos && i < infos->GetCount(); ++i)
        write(container, infos->GetAt(i));
    // The classes of the English signature that this language does not list
    // (a class with English texts alone), with their English texts.
    for (std::int32_t i = 0; englishInfos && englishInfos != infos && i < englishInfos->GetCount(); ++i)
        if (I* info = englishInfos->GetAt(i); !infos || !infos->Contains(info->GetID()))
            write(container, info);
}

// Replaces the element's first text (keeping a name when the new one is empty).
void UpdateText(Element* element, const std::string& text)
{
    if (xml::StartsWithMarkup(element))
        Fail();
    if (text.empty() && !xml::GetTextOrEmpty(element).empty())
        return;
    xml::SetText(element, text);
}

void CacheWriter::WriteLanguage(Element* languages, xml::Node* document, IDllSignature* english,
                                IDllSignature* signature, LANGID language)
{
    const std::string id = CUserCatalogImpl::LanguageElementID(language);
    m_language = id;
    m_where = "the catalog (language " + id + ")";
    Element* node = xml::FindElementByID(document, "Language", id);
    if (node) {
        UpdateText(Required(xml::FindElement(node, "CatalogName")), Text(signature->GetText1()));
        UpdateText(Required(xml::FindElement(node, "CatalogDescr")), Text(signature->GetText2()));
    } else {
        node = xml::AppendElement(languages, "Language");
        xml::SetAttribute(node, "ID", id);
        xml::AppendTextElement(node, "CatalogName", Text(signature->GetText1()));
        xml::AppendTextElement(node, "CatalogDescr", Text(signature->GetText2()));
        for (const char* container : kContainers)
            xml::AppendElement(node, container);
    }
    m_bitmaps.SetBitmapID(node, signature->GetValue());

    auto library = [&](const char* element) {
        return [this, element](Element* c, ILibraryObjectClassInfo* info) {
            // The reader drops a class without library path.
            const std::string libraries = Text(info->GetLibrary());
            if (libraries.empty())
                Refuse(info, element, "library path");
            Element* n = SignedObjectClassNode(c, element, info, false);
            xml::AppendTextElement(n, "Libraries", libraries);
        };
    };
    WriteKind(node, "BlockClasses", true, signature->GetBlockClassInfos(), library("BlockClass"),
              english->GetBlockClassInfos());
    WriteKind(node, "SubpatchClasses", true, signature->GetSubpatchClassInfos(), library("SubpatchClass"),
              english->GetSubpatchClassInfos());
    WriteKind(node, "DatatypeClasses", true, signature->GetDatatypeClassInfos(),
              [this](Element* c, IDatatypeClassInfo* info) {
                  Element* n = SignedObjectClassNode(c, "DatatypeClass", info, true);
                  Element* interfaces = xml::AppendElement(n, "Interfaces");
                  IObjectClassReferenceCollection* references = info->GetInterfaces();
                  for (std::int32_t i = 0; references && i < references->GetCount(); ++i) {
                      Element* entry = xml::AppendElement(interfaces, "Interface");
                      xml::SetAttribute(entry, "ID", Text(references->GetAt(i)->GetClassID()));
                      xml::SetAttribute(entry, "Catalog", Text(references->GetAt(i)->GetCatalogID()));
                  }
              }, english->GetDatatypeClassInfos());
    WriteKind(node, "DatatypeConverterClasses", false, signature->GetDatatypeConverterClassInfos(),
              [this](Element* c, IDatatypeConverterClassInfo* info) {
                  Element* n = SignedObjectClassNode(c, "DatatypeConverterClass", info, true);
                  Element* source = xml::AppendElement(n, "SourceDatatype");
                  xml::SetAttribute(source, "CatalogID", Text(info->GetSourceCatalogID()));
                  xml::SetAttribute(source, "ClassID", Text(info->GetSourceClassID()));
                  Element* dest = xml::AppendElement(n, "DestDatatype");
                  xml::SetAttribute(dest, "CatalogID", Text(info->GetDestCatalogID()));
                  xml::SetAttribute(dest, "ClassID", Text(info->GetDestClassID()));
                  xml::SetAttribute(n, "PrecisionDelta", std::to_string(info->GetPrecisionDelta()));
              }, english->GetDatatypeConverterClassInfos());
    WriteKind(node, "DatatypeInterfaceClasses", false, signature->GetDatatypeInterfaceClassInfos(),
              [this](Element* c, ISignedObjectClassInfo* info) {
                  SignedObjectClassNode(c, "DatatypeInterfaceClass", info, false);
              }, english->GetDatatypeInterfaceClassInfos());
    IObjectClassCollection<IDeviceEnumeratorInfo>* enumerators = english->GetDeviceEnumeratorInfos();
    WriteKind(node, "DeviceClasses", true, signature->GetDeviceClassInfos(),
              [this, enumerators](Element* c, ISignedObjectClassInfo* info) {
                  const bool shared = enumerators->GetByID(info->GetID())->GetFlag();
                  Element* n = SignedObjectClassNode(c, "DeviceClass", info, true);
                  xml::SetAttribute(n, "Shared", shared ? "1" : "0");
              }, english->GetDeviceClassInfos());
    WriteKind(node, "ClockClasses", true, signature->GetClockClassInfos(),
              [this](Element* c, ISignedObjectClassInfo* info) {
                  SignedObjectClassNode(c, "ClockClass", info, false);
              }, english->GetClockClassInfos());
    WriteKind(node, "PatchStorageClasses", false, signature->GetPatchStorageClassInfos(),
              [this](Element* c, IPatchStorageClassInfo* info) {
                  Element* n = SignedObjectClassNode(c, "PatchStorageClass", info, true);
                  xml::SetAttribute(n, "TextFormat", info->IsTextFormat() ? "1" : "0");
                  xml::SetAttribute(n, "CanLoad", info->CanLoad() ? "1" : "0");
                  xml::SetAttribute(n, "CanSave", info->CanSave() ? "1" : "0");
                  xml::SetAttribute(n, "FileExtensions", Text(info->GetFileExtensions()));
              }, english->GetPatchStorageClassInfos());
    auto plain = [this](const char* element) {
        return [this, element](Element* c, IObjectClassInfo* info) { ObjectClassNode(c, element, info); };
    };
    WriteKind(node, "AuthorClasses", true, signature->GetAuthorInfos(), plain("AuthorClass"));
    WriteKind(node, "CompanyClasses", true, signature->GetCompanyInfos(), plain("CompanyClass"));
    WriteKind(node, "LicenceClasses", true, signature->GetLicenceInfos(), plain("LicenceClass"));
    WriteKind(node, "CategoryClasses", false, signature->GetCategoryClassInfos(),
              [this](Element* c, ICategoryClassInfo* info) {
                  Element* n = ObjectClassNode(c, "CategoryClass", info);
                  Element* items = xml::AppendElement(n, "CategoryItems");
                  STRING_TRIPLE_ARRAY* list = info->GetItems();
                  for (std::int32_t i = 0; list && i < list->count; ++i) {
                      const STRING_TRIPLE item = GetStringTripleArrayItem(list, i);
                      Element* entry = xml::AppendElement(items, "CategoryItem");
                      xml::SetAttribute(entry, "ID", Text(item.first));
                      xml::SetAttribute(entry, "Name", Text(item.second));
                      xml::SetAttribute(entry, "Descr", Text(item.third));
                  }
                  info->FreeItems(&list);
              });
}

void CacheWriter::WriteBitmap(Element* bitmaps, std::int32_t resourceID, unsigned number,
                              const std::vector<std::uint8_t>* drawn) const
{
    Element* node = xml::AppendElement(bitmaps, "Bitmap");
    xml::SetAttribute(node, "ID", std::to_string(number));
    xml::SetAttribute(node, "Module", m_identifier);
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (drawn != nullptr) {
        data = drawn->data();
        size = static_cast<std::uint32_t>(drawn->size());
    } else if (!FindModuleBitmap(m_module, resourceID, data, size)) {
        throw CLogicExceptionImpl("CUserCatalogImpl::CreateBitmapNode -- Failed to find bitmap id %u\n",
                                  static_cast<unsigned>(resourceID));
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint64_t expected = size < dib::kHeaderSize ? 0 : dib::AnnouncedSize(bytes);
    if (expected != size)
        throw CacheWriteError(FormatMessage("<Logic Exception>: \"CUserCatalogImpl::CreateBitmapNode -- bitmap size "
                                            "mismatch: expected %d, found %d\n\"",
                                            static_cast<int>(expected), static_cast<int>(size)));
    xml::AppendText(node, xml::Base64(bytes, size));
}

// The element names of the classes and bitmaps a module adds.
constexpr const char* kModuleElements[] = {"BlockClass",  "SubpatchClass", "DatatypeClass", "DatatypeConverterClass",
                                           "DatatypeInterfaceClass", "DeviceClass", "ClockClass",
                                           "PatchStorageClass", "AuthorClass",   "CompanyClass",  "LicenceClass",
                                           "CategoryClass", "Bitmap"};

// Removes every element of the module's classes and bitmaps, and its Module.
void RemoveModuleElements(xml::Node* document, const std::string& identifier)
{
    for (const char* kind : kModuleElements)
        for (Element* element : xml::FindElements(document, kind))
            if (xml::HasAttribute(element, "Module") && xml::GetAttribute(element, "Module") == identifier)
                xml::Remove(element);
    if (Element* module = xml::FindElementByID(document, "Module", identifier))
        xml::Remove(module);
}

std::string CachePath(const std::string& catalogsFolder, const std::string& fileName)
{
    return tqc::CombinePath(catalogsFolder.c_str(), fileName.c_str()).GetString();
}

// Writes the cache with its index (how many elements of each kind it holds),
// replacing the file only once the whole text is written.
void SaveCache(const xml::Document& document, const std::string& path)
{
    std::map<std::string, std::size_t> counts;
    for (const char* kind : kModuleElements)
        counts[kind] = xml::FindElements(document.get(), kind).size();
    std::size_t registeredAgain = 0;
    for (Element* language : xml::FindElements(document.get(), "Language"))
        for (const char* kind : CUserCatalogImpl::kKinds) {
            std::set<std::string> ids;
            for (Element* element : xml::FindElements(language, kind))
                if (xml::HasAttribute(element, "ID") && !ids.insert(xml::GetAttribute(element, "ID")).second)
                    ++registeredAgain;
        }
    const std::string text = WithCacheIndex(document.Text(), counts, registeredAgain);
    if (!tqc::ReplaceFileFromMem(text.data(), text.size(), path.c_str()))
        throw std::runtime_error("Cannot open output file " + path);
}

// Runs a registration step: its own failures pass as they are, any other
// IException is wrapped with the module path, XML failures become logic
// exceptions with the library's message. A text that the cache cannot hold is
// named with what was being written (`where`).
template <class F>
void Registering(const std::string& modulePath, const std::string& where, F&& step)
{
    try {
        step();
    } catch (const CacheWriteError&) {
        throw;
    } catch (const xml::UnwritableText& e) {
        throw CacheWriteError(FormatMessage(MESSAGE_TEXT_REFUSED, xml::Printable(modulePath).c_str(), e.name.c_str(),
                                            where.c_str(), e.problem.c_str(), e.shown.c_str()));
    } catch (const IException& e) {
        throw CLogicExceptionImpl(MESSAGE_REGISTRATION_FAILED, modulePath.c_str(), e.GetDescription());
    } catch (const xml::DomError& e) {
        throw CLogicExceptionImpl(std::string(e.what()));
    } catch (const xml::ParseError&) {
        Fail();
    } catch (const std::exception& e) {
        throw CLogicExceptionImpl(MESSAGE_REGISTRATION_FAILED, modulePath.c_str(), e.what());
    }
}

}  // namespace

std::string CUserCatalogImpl::MakeCacheFileName(const std::string& catalogsFolder, const std::string& catalogID)
{
    std::string name = std::string(tqc::MakeValidFileName(catalogID.c_str()).GetString()) + "_c";
    while (std::filesystem::exists(CachePath(catalogsFolder, name + ".qevc")))
        name += "_c";
    return name + ".qevc";
}

void CUserCatalogImpl::RegisterModule(const std::string& catalogsFolder, const std::string& modulePath)
{
    std::string where = "the module";
    Registering(modulePath, where, [&] {
        const counted_ref<CUserDll> module(new CUserDll(modulePath, QEV_USERDLL_SIGNATURE, "0"));
        const std::string identifier = module->GetDllIdentifier();
        IDllSignature* english = module->GetDllSignature(LANGUAGE_ENGLISH);
        if (english == nullptr)
            Fail();
        const std::string catalogID = Text(english->GetCatalogID());
        if (catalogID.empty())
            throw CLogicExceptionImpl(std::string(MESSAGE_NO_CATALOG_SIGNATURE));

        CatalogList list;
        LoadCatalogList(catalogsFolder, list);
        bool listChanged = false;
        std::string fileName;
        std::optional<xml::Document> document;
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            if (entry->first != catalogID)
                continue;
            if (std::filesystem::exists(CachePath(catalogsFolder, entry->second))) {
                fileName = entry->second;
                document.emplace(xml::Document::Parse(CachePath(catalogsFolder, fileName)));
            } else {
                list.erase(entry);
                listChanged = true;
            }
            break;
        }
        if (document) {
            RemoveModuleElements(document->get(), identifier);
        } else {
            document.emplace(xml::Document::Create("Catalog"));
            Element* root = document->Root();
            xml::SetAttribute(root, "Version", "1.0");
            xml::SetAttribute(root, "ID", catalogID);
            xml::AppendElement(root, "Languages");
            xml::AppendElement(root, "Modules");
            xml::SetAttribute(xml::AppendElement(root, "Bitmaps"), "NextID", "0");
            fileName = MakeCacheFileName(catalogsFolder, catalogID);
            list.emplace_back(catalogID, fileName);
            listChanged = true;
        }
        xml::Node* dom = document->get();

        Element* moduleNode = xml::AppendElement(Required(xml::FindElement(dom, "Modules")), "Module");
        xml::SetAttribute(moduleNode, "ID", identifier);
        xml::SetAttribute(moduleNode, "FileName", StoredModulePath(catalogsFolder, modulePath));
        // The file as it was registered: a kernel loads the module only when
        // it makes an object of it, or when the file has changed since.
        if (const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(modulePath)) {
            xml::SetAttribute(moduleNode, kModuleFileSizeAttribute, std::to_string(file->size));
            xml::SetAttribute(moduleNode, kModuleFileTimeAttribute, std::to_string(file->time));
        }
        // The catalog properties the module gives, for a catalog built before
        // the module is loaded.
        for (std::int32_t set = 0; set < english->GetPropertySetCount(); ++set) {
            IPropertyCollection* properties = english->GetPropertySetAt(set);
            for (std::int32_t i = 0; i < properties->GetSize(); ++i) {
                IProperty* property = properties->GetAt(i);
                const std::string value = CatalogPropertyText(property);
                where = std::string("catalog property \"") + xml::Printable(Text(property->GetName())) + "\"";
                Element* node = xml::AppendTextElement(moduleNode, kModuleCatalogPropertyElement, value);
                xml::SetAttribute(node, "Set", Text(properties->GetName()));
                xml::SetAttribute(node, "Name", Text(property->GetName()));
                xml::SetAttribute(node, "Type", std::to_string(property->GetType()));
            }
        }

        Element* bitmaps = Required(xml::FindElement(dom, "Bitmaps"));
        BitmapNumbers numbers;
        if (!tqc::ParseUnsigned(xml::GetAttribute(bitmaps, "NextID").c_str(), numbers.next, 10))
            Fail();
        Element* languages = Required(xml::FindElement(dom, "Languages"));
        const std::map<std::int32_t, std::vector<std::uint8_t>> drawn = PicturesApart(dom, *module.get(), english);
        CacheWriter writer(*module.get(), identifier, numbers, where);
        const std::int32_t count = module->GetDllLanguageIDCount();
        for (std::int32_t i = 0; i < count; ++i) {
            const LANGID language = module->GetDllLanguageID(i);
            IDllSignature* signature = module->GetDllSignature(language);
            if (signature == nullptr)
                Fail();
            writer.WriteLanguage(languages, dom, english, signature, language);
        }
        xml::SetAttribute(bitmaps, "NextID", std::to_string(numbers.next));
        for (const auto& [resourceID, number] : numbers.numbers) {
            const auto apart = drawn.find(resourceID);
            writer.WriteBitmap(bitmaps, resourceID, number, apart != drawn.end() ? &apart->second : nullptr);
        }

        SaveCache(*document, CachePath(catalogsFolder, fileName));
        if (listChanged)
            SaveCatalogList(catalogsFolder, list);
    });
}

void CUserCatalogImpl::UnregisterModule(const std::string& catalogsFolder, const std::string& modulePath)
{
    std::string where = "the module";
    Registering(modulePath, where, [&] {
        const counted_ref<CUserDll> module(new CUserDll(modulePath, QEV_USERDLL_BASIC, "0"));
        IDllSignature* english = module->GetDllSignature(LANGUAGE_ENGLISH);
        if (english == nullptr)
            return;
        const std::string identifier = module->GetDllIdentifier();
        const std::string catalogID = Text(english->GetCatalogID());
        CatalogList list;
        LoadCatalogList(catalogsFolder, list);
        const CatalogListEntry* entry = FindCatalogListEntry(list, catalogID);
        if (entry == nullptr || !std::filesystem::exists(CachePath(catalogsFolder, entry->second)))
            throw CacheWriteError(std::string(MESSAGE_INVALID_USER_DLL));
        const std::string path = CachePath(catalogsFolder, entry->second);
        std::optional<xml::Document> document;
        try {
            document.emplace(xml::Document::Parse(path));
        } catch (const xml::ParseError&) {
            throw CacheWriteError(std::string(MESSAGE_INVALID_USER_DLL));
        }
        RemoveModuleElements(document->get(), identifier);
        SaveCache(*document, path);
    });
}

}  // namespace Qev
