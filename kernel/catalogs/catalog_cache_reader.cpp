// The description cache reader: turns one cache into the content of a user
// catalog, binds the modules that the cache names and keeps, for every class,
// the module that provides it. The reader never writes the cache.
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>

#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "common/files/paths.h"
#include "common/text/text_conversions.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/catalogs/dib_header.h"
#include "kernel/catalogs/user_catalog.h"
#include "kernel/catalogs/xml_dom.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

using xml::DOMElement;

// The catalog's default picture, until its cache names another.
constexpr std::uint32_t kUserCatalogBitmap = 103;

// A refusal of the cache by the reader's own rules.
[[noreturn]] void Reject() { throw CLogicExceptionImpl(); }

DOMElement* RequiredElement(xml::DOMNode* start, const char* name)
{
    DOMElement* element = xml::FindElement(start, name);
    if (element == nullptr)
        Reject();
    return element;
}

std::string ElementText(const DOMElement* element, bool strict)
{
    return strict ? xml::GetText(element) : xml::GetTextOrEmpty(element);
}

std::string OptionalText(DOMElement* start, const char* name)
{
    const DOMElement* element = xml::FindElement(start, name);
    return element ? xml::GetTextOrEmpty(element) : std::string();
}

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteBitmap(bitmap); }
};
using OwnedBitmap = std::unique_ptr<HBITMAP__, BitmapDeleter>;

// A bitmap from the Base64 text of a device-independent bitmap: the
// information header, biClrUsed colour entries and biSizeImage pixel bytes.
// The sizes the header announces are checked against the data and against the
// picture's own dimensions before anything is decoded; null when they do not
// fit or the text does not decode.
OwnedBitmap DecodeBitmap(const std::string& text)
{
    XMLSize_t length = 0;
    XMLByte* decoded = xercesc::Base64::decode(reinterpret_cast<const XMLByte*>(text.c_str()), &length);
    if (decoded == nullptr)
        return nullptr;
    const std::vector<std::uint8_t> bytes(decoded, decoded + length);
    xercesc::XMLPlatformUtils::fgMemoryManager->deallocate(decoded);
    if (bytes.size() < dib::kHeaderSize)
        return nullptr;
    const std::int64_t width = dib::Width(bytes.data());
    const std::int64_t height = dib::Height(bytes.data());
    const std::uint64_t bitCount = dib::BitCount(bytes.data());
    const std::uint64_t imageSize = dib::ImageSize(bytes.data());
    const std::uint64_t announced = dib::AnnouncedSize(bytes.data());
    if (width <= 0 || height == 0 || bitCount == 0 || announced > bytes.size())
        return nullptr;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    if (stride * rows > imageSize)
        return nullptr;
    auto picture = tqc::draw::CTQBitmap::decode(std::span(bytes.data(), static_cast<std::size_t>(announced)));
    if (!picture)
        return nullptr;
    return OwnedBitmap(new HBITMAP__{std::move(*picture)});
}

// The author, company, licence and category references of one class, resolved
// once every class of the cache is read.
struct ClassReferences {
    std::vector<std::string> authors;
    std::string company;
    std::string licence;
    std::vector<std::array<std::string, 3>> categories;
};

// What the common part of a class element gives.
struct ClassTexts {
    std::string id;
    std::string name;
    std::string description;
    std::string details;
    std::string notes;
    HBITMAP bitmap = nullptr;  // lent by the bitmap table
};

}  // namespace

class CUserCatalogImpl::CacheReader {
public:
    CacheReader(CUserCatalogImpl& catalog, const std::string& catalogsFolder)
        : m_catalog(catalog), m_folder(catalogsFolder)
    {
    }

    void Read(const std::string& cacheFileName);

private:
    void ReadBitmaps(xml::DOMDocument* document);
    void BindModules(xml::DOMDocument* document);
    std::optional<ClassTexts> ReadClassTexts(DOMElement* element, bool withModule, bool strictName,
                                             CUserDll** module);
    ClassReferences ReadReferences(DOMElement* element, bool strict);
    template <class C, class F>
    void ReadClassElements(DOMElement* language, const char* kind, bool strict, F&& make);
    void ReadPlainObjectClasses(DOMElement* language, const char* kind,
                                void (CCatalogImpl::*add)(IObjectClass*), std::map<std::string, IObjectClass*>& table);
    void ReadCategoryClasses(DOMElement* language);
    template <class I>
    void ResolveClassReferences(IObjectClassCollection<I>* classes, const char* kind);
    void Notify(std::int32_t level, const char* format, const std::string& a, const std::string& b = {});
    DOMElement* ChooseLanguage(xml::DOMDocument* document) const;

    CUserCatalogImpl& m_catalog;
    const std::string& m_folder;
    std::map<std::string, OwnedBitmap> m_bitmaps;
    std::map<std::string, counted_ref<CUserDll>> m_loadedModules;
    std::map<std::string, std::map<std::string, ClassReferences>> m_references;  // kind -> class id -> record
    std::map<std::string, IObjectClass*> m_authors;
    std::map<std::string, IObjectClass*> m_companies;
    std::map<std::string, IObjectClass*> m_licences;
};

void CUserCatalogImpl::CacheReader::Notify(std::int32_t level, const char* format, const std::string& a,
                                           const std::string& b)
{
    NotifyEventDispatcherMessage(m_catalog.m_kernel.dispatcher, m_catalog.m_kernel.messageSource, level, format,
                                 a.c_str(), b.c_str());
}

DOMElement* CUserCatalogImpl::CacheReader::ChooseLanguage(xml::DOMDocument* document) const
{
    auto text = &CUserCatalogImpl::LanguageElementID;
    const LANGID language = GetModuleLanguage();
    DOMElement* chosen = xml::FindElementByID(document, "Language", text(language));
    if (chosen == nullptr && language != LANGUAGE_ENGLISH)
        chosen = xml::FindElementByID(document, "Language", text(LANGUAGE_ENGLISH));
    if (chosen == nullptr)
        chosen = xml::FindElement(document, "Language");
    return chosen;
}

void CUserCatalogImpl::CacheReader::ReadBitmaps(xml::DOMDocument* document)
{
    for (DOMElement* element : xml::FindElements(document, "Bitmap")) {
        const std::string id = xml::GetAttribute(element, "ID");
        const xml::DOMNode* child = element->getFirstChild();
        if (id.empty() || child == nullptr || child->getNodeType() != xml::DOMNode::TEXT_NODE)
            continue;
        if (OwnedBitmap bitmap = DecodeBitmap(xml::GetText(element)))
            m_bitmaps[id] = std::move(bitmap);
    }
}

void CUserCatalogImpl::CacheReader::BindModules(xml::DOMDocument* document)
{
    for (DOMElement* element : xml::FindElements(document, "Module")) {
        const std::string id = xml::GetAttribute(element, "ID");
        const std::string path = ResolveStoredModulePath(m_folder, xml::GetAttribute(element, "FileName"));
        try {
            counted_ref<CUserDll> module(new CUserDll(path, QEV_USERDLL_BASIC, "0"));
            m_loadedModules[id] = module;
            m_catalog.m_modules.push_back(module);
            // Catalog properties come from the English signature; the first
            // module that declares a property keeps it.
            if (IDllSignature* english = module->GetDllSignature(LANGUAGE_ENGLISH)) {
                for (std::int32_t s = 0; s < english->GetPropertySetCount(); ++s) {
                    IPropertyCollection* set = english->GetPropertySetAt(s);
                    for (std::int32_t p = 0; p < set->GetSize(); ++p) {
                        IProperty* property = set->GetAt(p);
                        if (!m_catalog.HasProperty(set->GetName(), property->GetName()))
                            m_catalog.SetProperty(set->GetName(), property);
                    }
                }
                english->ClearClassInfos();
            }
            for (std::int32_t i = 0; i < module->GetDllLanguageIDCount(); ++i)
                if (IDllSignature* signature = module->GetDllSignature(module->GetDllLanguageID(i)))
                    signature->ClearClassInfos();
        } catch (const IException&) {
            // The module's classes are left out.
        }
    }
}

std::optional<ClassTexts> CUserCatalogImpl::CacheReader::ReadClassTexts(DOMElement* element, bool withModule,
                                                                        bool strictName, CUserDll** module)
{
    if (withModule) {
        const auto found = m_loadedModules.find(xml::GetAttribute(element, "Module"));
        if (found == m_loadedModules.end())
            return std::nullopt;
        *module = found->second.get();
    }
    ClassTexts texts;
    texts.id = xml::GetAttribute(element, "ID");
    if (xml::HasAttribute(element, "BitmapID")) {
        const auto bitmap = m_bitmaps.find(xml::GetAttribute(element, "BitmapID"));
        if (bitmap != m_bitmaps.end())
            texts.bitmap = bitmap->second.get();
    }
    texts.name = ElementText(RequiredElement(element, "Name"), strictName);
    texts.description = OptionalText(element, "Descr");
    texts.details = OptionalText(element, "Details");
    texts.notes = OptionalText(element, "Notes");
    return texts;
}

ClassReferences CUserCatalogImpl::CacheReader::ReadReferences(DOMElement* element, bool strict)
{
    ClassReferences references;
    for (DOMElement* tag : xml::FindElements(RequiredElement(element, "AuthorTags"), "AuthorTag"))
        references.authors.push_back(xml::GetText(tag));
    references.company = ElementText(RequiredElement(element, "CompanyTag"), strict);
    references.licence = ElementText(RequiredElement(element, "LicenceTag"), strict);
    if (DOMElement* items = xml::FindElement(element, "CategoryItems")) {
        for (DOMElement* item : xml::FindElements(items, "CategoryItem")) {
            if (!xml::HasAttribute(item, "CatalogID") || !xml::HasAttribute(item, "ClassID") ||
                !xml::HasAttribute(item, "ID"))
                continue;
            references.categories.push_back({xml::GetAttribute(item, "CatalogID"), xml::GetAttribute(item, "ClassID"),
                                             xml::GetAttribute(item, "ID")});
        }
    }
    return references;
}

// Reads every class element of a kind below the language. `make` builds the
// class object from the element and the common texts and adds it to the
// catalog (or leaves it out).
template <class C, class F>
void CUserCatalogImpl::CacheReader::ReadClassElements(DOMElement* language, const char* kind, bool strict, F&& make)
{
    for (DOMElement* element : xml::FindElements(language, kind)) {
        CUserDll* module = nullptr;
        const std::optional<ClassTexts> texts = ReadClassTexts(element, true, strict, &module);
        if (!texts)
            continue;
        m_catalog.m_moduleTable[{kind, texts->id}] = counted_ref<CUserDll>(module);
        m_references[kind][texts->id] = ReadReferences(element, strict);
        counted_ref<C> created(make(element, *texts));
        if (!created)
            continue;
        if (texts->bitmap)
            created->SetBitmap(texts->bitmap);
        created->SetDetails(texts->details.c_str());
        created->SetNotes(texts->notes.c_str());
    }
}

void CUserCatalogImpl::CacheReader::ReadPlainObjectClasses(DOMElement* language, const char* kind,
                                                           void (CCatalogImpl::*add)(IObjectClass*),
                                                           std::map<std::string, IObjectClass*>& table)
{
    for (DOMElement* element : xml::FindElements(language, kind)) {
        const ClassTexts texts = *ReadClassTexts(element, false, false, nullptr);
        // Each module of the catalog records the authors, companies and
        // licences it names; one named by several modules is listed once.
        if (table.count(texts.id) != 0)
            continue;
        counted_ref<CPlainObjectClassImpl> created(
            new CPlainObjectClassImpl(&m_catalog, texts.id.c_str(), texts.name.c_str(), texts.description.c_str()));
        created->SetDetails(texts.details.c_str());
        created->SetNotes(texts.notes.c_str());
        (m_catalog.*add)(created.get());
        table[texts.id] = created.get();
        if (texts.bitmap)
            created->SetBitmap(texts.bitmap);
    }
}

void CUserCatalogImpl::CacheReader::ReadCategoryClasses(DOMElement* language)
{
    for (DOMElement* element : xml::FindElements(language, "CategoryClass")) {
        const ClassTexts texts = *ReadClassTexts(element, false, false, nullptr);
        CCategoryClassImpl::ItemTexts items;
        if (DOMElement* list = xml::FindElement(element, "CategoryItems"))
            for (DOMElement* item : xml::FindElements(list, "CategoryItem"))
                items[xml::GetAttribute(item, "ID")] = {xml::GetAttribute(item, "Name"), xml::GetAttribute(item, "Descr")};
        counted_ref<CCategoryClassImpl> created(
            new CCategoryClassImpl(&m_catalog, texts.id.c_str(), texts.name.c_str(), texts.description.c_str()));
        created->SetDetails(texts.details.c_str());
        created->SetNotes(texts.notes.c_str());
        created->SetItems(items);
        m_catalog.AddCategoryClass(created.get());
        if (texts.bitmap)
            created->SetBitmap(texts.bitmap);
    }
}

template <class I>
void CUserCatalogImpl::CacheReader::ResolveClassReferences(IObjectClassCollection<I>* classes, const char* kind)
{
    auto& table = m_references[kind];
    for (std::int32_t i = 0; i < classes->GetCount(); ++i) {
        auto* signedClass = dynamic_cast<CSignedObjectClassImpl<I>*>(classes->GetAt(i));
        const auto record = table.find(classes->GetAt(i)->GetID());
        if (signedClass == nullptr || record == table.end())
            continue;
        const ClassReferences& references = record->second;
        for (const std::string& author : references.authors) {
            const auto found = m_authors.find(author);
            if (found != m_authors.end())
                signedClass->Authors().Add(found->second);
            else
                Notify(MESSAGE_LEVEL_WARNING, MESSAGE_AUTHOR_MISSING, author);
        }
        const auto company = m_companies.find(references.company);
        if (company != m_companies.end())
            signedClass->SetCompany(company->second);
        else
            Notify(MESSAGE_LEVEL_WARNING, MESSAGE_COMPANY_MISSING, references.company);
        const auto licence = m_licences.find(references.licence);
        if (licence != m_licences.end())
            signedClass->SetLicence(licence->second);
        else
            Notify(MESSAGE_LEVEL_WARNING, MESSAGE_LICENCE_MISSING, references.licence);
        for (const auto& [catalogID, classID, itemID] : references.categories) {
            counted_ref<CCategoryItemReferenceImpl> reference(
                new CCategoryItemReferenceImpl(catalogID.c_str(), classID.c_str(), itemID.c_str()));
            signedClass->GetCategories()->Add(reference.get());
        }
    }
}

void CUserCatalogImpl::CacheReader::Read(const std::string& cacheFileName)
{
    const std::string path = tqc::CombinePath(m_folder.c_str(), cacheFileName.c_str()).GetString();
    const xml::Document document = xml::Document::Parse(path);
    xml::DOMDocument* dom = document.get();

    DOMElement* root = RequiredElement(dom, "Catalog");
    if (xml::GetAttribute(root, "ID") != m_catalog.GetID())
        Reject();
    if (tqc::CompareVersions(xml::GetAttribute(root, "Version").c_str(), "1.0") > 0)
        Reject();
    DOMElement* language = ChooseLanguage(dom);
    if (language == nullptr)
        return;
    ReadBitmaps(dom);
    m_catalog.SetName(xml::GetText(RequiredElement(root, "CatalogName")).c_str());
    m_catalog.SetDescription(xml::GetText(RequiredElement(root, "CatalogDescr")).c_str());
    if (xml::HasAttribute(language, "BitmapID")) {
        const auto bitmap = m_bitmaps.find(xml::GetAttribute(language, "BitmapID"));
        if (bitmap != m_bitmaps.end())
            m_catalog.SetBitmap(bitmap->second.get());
    }
    BindModules(dom);

    CCatalogImpl* catalog = &m_catalog;
    // Block and subpatch classes need their libraries text; without one the
    // class is left out with an error notice.
    auto libraryClass = [&](auto* created, DOMElement* element, const ClassTexts& texts, auto add) {
        const DOMElement* libraries = xml::FindElement(element, "Libraries");
        const xml::DOMNode* text = libraries ? libraries->getFirstChild() : nullptr;
        if (text == nullptr || text->getNodeType() != xml::DOMNode::TEXT_NODE) {
            Notify(MESSAGE_LEVEL_ERROR, MESSAGE_BLOCK_MISSES_LIBRARY, m_catalog.GetID(), texts.id);
            return false;
        }
        (catalog->*add)(created, xml::GetText(libraries).c_str());
        return true;
    };
    ReadClassElements<CBlockClassImpl>(language, kBlockClass, false,
        [&](DOMElement* element, const ClassTexts& t) -> CBlockClassImpl* {
            auto* c = new CBlockClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CBlockClassImpl> held(c);
            if (!libraryClass(c, element, t, &CCatalogImpl::AddBlockClass))
                return nullptr;
            return c;
        });
    ReadClassElements<CSignedClassImpl>(language, kSubpatchClass, false,
        [&](DOMElement* element, const ClassTexts& t) -> CSignedClassImpl* {
            auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CSignedClassImpl> held(c);
            if (!libraryClass(c, element, t, &CCatalogImpl::AddSubpatchClass))
                return nullptr;
            return c;
        });
    ReadClassElements<CDatatypeClassImpl>(language, kDatatypeClass, true,
        [&](DOMElement* element, const ClassTexts& t) {
            auto* c = new CDatatypeClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CDatatypeClassImpl> held(c);
            if (DOMElement* interfaces = xml::FindElement(element, "Interfaces"))
                for (DOMElement* entry : xml::FindElements(interfaces, "Interface"))
                    if (xml::HasAttribute(entry, "Catalog") && xml::HasAttribute(entry, "ID"))
                        c->GetInterfaces()->Add(xml::GetAttribute(entry, "Catalog").c_str(),
                                                xml::GetAttribute(entry, "ID").c_str());
            catalog->AddDatatypeClass(c);
            return c;
        });
    ReadClassElements<CDatatypeConverterClassImpl>(language, kDatatypeConverterClass, true,
        [&](DOMElement* element, const ClassTexts& t) {
            DOMElement* source = RequiredElement(element, "SourceDatatype");
            DOMElement* dest = RequiredElement(element, "DestDatatype");
            std::int32_t delta = 2;
            if (xml::HasAttribute(element, "PrecisionDelta")) {
                const std::string text = xml::GetAttribute(element, "PrecisionDelta");
                char* end = nullptr;
                const long value = std::strtol(text.c_str(), &end, 10);
                if (!text.empty() && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX)
                    delta = static_cast<std::int32_t>(value);
            }
            auto* c = new CDatatypeConverterClassImpl(
                catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(),
                xml::GetAttribute(source, "CatalogID").c_str(), xml::GetAttribute(dest, "CatalogID").c_str(),
                xml::GetAttribute(source, "ClassID").c_str(), xml::GetAttribute(dest, "ClassID").c_str(), delta);
            counted_ref<CDatatypeConverterClassImpl> held(c);
            catalog->AddDatatypeConverterClass(c);
            return c;
        });
    ReadClassElements<CSignedClassImpl>(language, kDatatypeInterfaceClass, false,
        [&](DOMElement*, const ClassTexts& t) {
            auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CSignedClassImpl> held(c);
            catalog->AddDatatypeInterfaceClass(c);
            return c;
        });
    ReadClassElements<CDeviceClassImpl>(language, kDeviceClass, true, [&](DOMElement* element, const ClassTexts& t) {
        const bool shared = xml::HasAttribute(element, "Shared") && xml::GetAttribute(element, "Shared") == "1";
        auto* c = new CDeviceClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(), shared);
        counted_ref<CDeviceClassImpl> held(c);
        catalog->AddDeviceClass(c);
        return c;
    });
    ReadClassElements<CSignedClassImpl>(language, kClockClass, false, [&](DOMElement*, const ClassTexts& t) {
        auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
        counted_ref<CSignedClassImpl> held(c);
        catalog->AddClockClass(c);
        return c;
    });
    ReadClassElements<CPatchStorageClassImpl>(language, kPatchStorageClass, true,
        [&](DOMElement* element, const ClassTexts& t) {
            auto flag = [&](const char* name) {
                return xml::HasAttribute(element, name) && xml::GetAttribute(element, name) == "1";
            };
            const std::string extensions =
                xml::HasAttribute(element, "FileExtensions") ? xml::GetAttribute(element, "FileExtensions") : "";
            auto* c = new CPatchStorageClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(),
                                                 extensions.c_str(), flag("TextFormat"), flag("CanLoad"),
                                                 flag("CanSave"));
            counted_ref<CPatchStorageClassImpl> held(c);
            catalog->AddPatchStorageClass(c);
            return c;
        });
    ReadPlainObjectClasses(language, "AuthorClass", &CCatalogImpl::AddAuthorClass, m_authors);
    ReadPlainObjectClasses(language, "CompanyClass", &CCatalogImpl::AddCompanyClass, m_companies);
    ReadPlainObjectClasses(language, "LicenceClass", &CCatalogImpl::AddLicenceClass, m_licences);
    ReadCategoryClasses(language);

    ResolveClassReferences(m_catalog.GetBlockClasses(), kBlockClass);
    ResolveClassReferences(m_catalog.GetSubpatchClasses(), kSubpatchClass);
    ResolveClassReferences(m_catalog.GetDatatypeClasses(), kDatatypeClass);
    ResolveClassReferences(m_catalog.GetDeviceClasses(), kDeviceClass);
    ResolveClassReferences(m_catalog.GetClockClasses(), kClockClass);
    ResolveClassReferences(m_catalog.GetPatchStorageClasses(), kPatchStorageClass);
    ResolveClassReferences(m_catalog.GetDatatypeConverterClasses(), kDatatypeConverterClass);
    ResolveClassReferences(m_catalog.GetDatatypeInterfaceClasses(), kDatatypeInterfaceClass);
}

CUserCatalogImpl::CUserCatalogImpl(const CatalogKernel& kernel, const std::string& catalogID,
                                   const std::string& catalogsFolder, const std::string& cacheFileName)
    : CCatalogImpl(kernel.services, catalogID, "", ""), m_kernel(kernel)
{
    SetBitmap(kUserCatalogBitmap);
    try {
        CacheReader(*this, catalogsFolder).Read(cacheFileName);
    } catch (const xml::ParseError&) {
        throw CLogicExceptionImpl();
    } catch (const xercesc::DOMException&) {
        throw CLogicExceptionImpl();
    } catch (const xercesc::XMLException&) {
        throw CIOExceptionImpl();
    }
}

}  // namespace Qev
