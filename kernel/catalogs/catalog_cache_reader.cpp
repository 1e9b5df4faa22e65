// The description cache reader: turns one cache into the content of a user
// catalog and keeps, for every class, the module that provides it, which is
// loaded with its first object. A module whose entry is stale is loaded as
// the cache is read. The reader never writes the cache.
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <vector>

#include "common/files/paths.h"
#include "common/files/xml_part.h"
#include "common/files/xml_tree.h"
#include "common/text/text_conversions.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/catalogs/dib_header.h"
#include "kernel/catalogs/user_catalog.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/property_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

using tqc::XmlElement;

// The catalog's default picture, until its cache names another.
constexpr std::uint32_t kUserCatalogBitmap = 103;

// A refusal of the cache by the reader's own rules.
[[noreturn]] void Reject() { throw CLogicExceptionImpl(); }

XmlElement* RequiredElement(XmlElement* start, const char* name)
{
    XmlElement* element = tqc::XmlFindElement(start, name);
    if (element == nullptr)
        Reject();
    return element;
}

// The text that starts the element; a required text must be there.
const tqc::XmlText& ElementText(const XmlElement* element, bool strict)
{
    if (strict && element->Text().empty())
        Reject();
    return element->Text();
}

std::string OptionalText(XmlElement* start, const char* name)
{
    const XmlElement* element = tqc::XmlFindElement(start, name);
    return element ? std::string(element->Text()) : std::string();
}

bool HasAttribute(const XmlElement* element, const char* name) { return element->FindAttribute(name) != nullptr; }

// The value of an attribute that must be there.
const tqc::XmlText& RequiredAttribute(const XmlElement* element, const char* name)
{
    const tqc::XmlText* value = element->FindAttribute(name);
    if (value == nullptr)
        Reject();
    return *value;
}

// The first element of the name whose attribute ID has the value.
XmlElement* FindElementByID(XmlElement* root, const char* name, const std::string& id)
{
    for (XmlElement* element : tqc::XmlFindElements(root, name))
        if (const tqc::XmlText* value = element->FindAttribute("ID"); value && *value == id)
            return element;
    return nullptr;
}

// The cache's element tree, its file read whole whatever bytes its path
// holds; a cache that is missing, unreadable or not well formed is refused.
tqc::XmlTree ReadTree(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path))
        Reject();
    try {
        return tqc::XmlTree::FromFile(path);
    } catch (const tqc::XmlSyntaxError&) {
        Reject();
    }
}

// The value of a Base64 digit; kSpace, kPad or kNotDigit for any other byte.
constexpr std::uint8_t kNotDigit = 0xff;
constexpr std::uint8_t kSpace = 0xfe;
constexpr std::uint8_t kPad = 0xfd;
constexpr std::array<std::uint8_t, 256> kBase64Digits = [] {
    std::array<std::uint8_t, 256> digits{};
    digits.fill(kNotDigit);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        digits[static_cast<unsigned char>(alphabet[i])] = i;
    for (const char c : {' ', '\t', '\n', '\r'})
        digits[static_cast<unsigned char>(c)] = kSpace;
    digits[static_cast<unsigned char>('=')] = kPad;
    return digits;
}();

// The bytes of Base64 text as the cache writer makes it (MIME lines): white
// space anywhere is skipped; the digits come in groups of four, of which only
// the last may end in one or two '=', and the bits a padded group leaves over
// must be zero. Nothing for any other text.
std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text)
{
    // Written through a cursor into room for the most the text can hold.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::uint8_t* out = bytes.data();
    std::uint32_t group = 0;  // the digits of the group so far
    std::size_t digits = 0;   // in the group
    std::size_t padding = 0;
    std::uint8_t last = 0;    // the group's last digit
    for (const char c : text) {
        const std::uint8_t digit = kBase64Digits[static_cast<unsigned char>(c)];
        if (digit >= 64) {
            if (digit == kSpace)
                continue;
            if (digit != kPad)
                return std::nullopt;
            ++padding;
            continue;
        }
        if (padding != 0)
            return std::nullopt;
        group = (group << 6) | digit;
        last = digit;
        if (++digits == 4) {
            *out++ = static_cast<std::uint8_t>(group >> 16);
            *out++ = static_cast<std::uint8_t>(group >> 8);
            *out++ = static_cast<std::uint8_t>(group);
            group = 0;
            digits = 0;
        }
    }
    if (padding == 0) {
        if (digits != 0 || out == bytes.data())
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(out - bytes.data()));
        return bytes;
    }
    // One '=' after three digits, two after two; the bits they leave over are zero.
    if (padding > 2 || digits + padding != 4 || (last & (padding == 1 ? 0x3 : 0xf)) != 0)
        return std::nullopt;
    group <<= 6 * padding;
    *out++ = static_cast<std::uint8_t>(group >> 16);
    if (padding == 1)
        *out++ = static_cast<std::uint8_t>(group >> 8);
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

// A bitmap from the Base64 text of a device-independent bitmap: the
// information header, biClrUsed colour entries and biSizeImage pixel bytes.
// The sizes the header announces are checked against the data and against the
// picture's own dimensions before anything is decoded; null when they do not
// fit or the text does not decode. The caller frees it with DeleteBitmap.
HBITMAP DecodeBitmap(const std::string& text)
{
    const std::optional<std::vector<std::uint8_t>> decoded = DecodeBase64(text);
    if (!decoded)
        return nullptr;
    const std::vector<std::uint8_t>& bytes = *decoded;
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
    return new HBITMAP__{std::move(*picture)};
}

using SharedBitmap = std::shared_ptr<const CDeferredBitmap>;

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
    SharedBitmap bitmap;  // from the bitmap table
};

}  // namespace

class CUserCatalogImpl::CacheReader {
public:
    CacheReader(CUserCatalogImpl& catalog, const std::string& catalogsFolder, bool lenient)
        : m_catalog(catalog), m_folder(catalogsFolder), m_lenient(lenient)
    {
    }

    void Read(const std::string& cacheFileName);

private:
    void ReadBitmaps(XmlElement* root);
    void ReadModules(XmlElement* root);
    void ReadCatalogProperties(XmlElement* module);
    bool BindModule(const std::string& path, ModuleEntry& entry);
    std::optional<ClassTexts> ReadClassTexts(XmlElement* element, bool withModule, bool strictName,
                                             ModuleEntry** module);
    ClassReferences ReadReferences(XmlElement* element, bool strict);
    template <class C, class F>
    void ReadClassElements(XmlElement* language, const char* kind, bool strict, F&& make);
    void ReadPlainObjectClasses(XmlElement* language, const char* kind,
                                void (CCatalogImpl::*add)(IObjectClass*), std::map<std::string, IObjectClass*>& table);
    void ReadCategoryClasses(XmlElement* language);
    template <class I>
    void ResolveClassReferences(IObjectClassCollection<I>* classes, const char* kind);
    void Notify(std::int32_t level, const char* format, const std::string& a, const std::string& b = {});
    void NoteMissingRecord(const char* format, const std::string& name);
    XmlElement* ChooseLanguage(XmlElement* root) const;

    CUserCatalogImpl& m_catalog;
    const std::string& m_folder;
    const bool m_lenient;
    std::map<std::string, SharedBitmap> m_bitmaps;  // decoded when a class's picture is first asked for
    std::map<std::string, std::shared_ptr<ModuleEntry>> m_loadedModules;  // by module id
    std::map<std::string, std::map<std::string, ClassReferences>> m_references;  // kind -> class id -> record
    std::map<std::string, IObjectClass*> m_authors;
    std::map<std::string, IObjectClass*> m_companies;
    std::map<std::string, IObjectClass*> m_licences;
    MissingRecordNotes m_notedMissingRecords;
};

void CUserCatalogImpl::CacheReader::Notify(std::int32_t level, const char* format, const std::string& a,
                                           const std::string& b)
{
    NotifyEventDispatcherMessage(m_catalog.m_kernel.dispatcher, m_catalog.m_kernel.messageSource, level, format,
                                 a.c_str(), b.c_str());
}

void CUserCatalogImpl::CacheReader::NoteMissingRecord(const char* format, const std::string& name)
{
    // A class without its record only lacks a text to show: said once, at
    // Debug, however many classes name it.
    MissingRecordNotes& noted =
        m_catalog.m_kernel.notedMissingRecords ? *m_catalog.m_kernel.notedMissingRecords : m_notedMissingRecords;
    if (noted.Note(std::string(format) + '\n' + name))
        Notify(MESSAGE_LEVEL_DEBUG, format, name);
}

XmlElement* CUserCatalogImpl::CacheReader::ChooseLanguage(XmlElement* root) const
{
    auto text = &CUserCatalogImpl::LanguageElementID;
    const LANGID language = GetModuleLanguage();
    XmlElement* chosen = FindElementByID(root, "Language", text(language));
    if (chosen == nullptr && language != LANGUAGE_ENGLISH)
        chosen = FindElementByID(root, "Language", text(LANGUAGE_ENGLISH));
    if (chosen == nullptr)
        chosen = tqc::XmlFindElement(root, "Language");
    return chosen;
}

void CUserCatalogImpl::CacheReader::ReadBitmaps(XmlElement* root)
{
    for (XmlElement* element : tqc::XmlFindElements(root, "Bitmap")) {
        const std::string id(RequiredAttribute(element, "ID"));
        if (id.empty() || element->Text().empty())
            continue;
        m_bitmaps[id] = std::make_shared<const CDeferredBitmap>(std::string(element->Text()), &DecodeBitmap);
    }
}

namespace {

// The file record of a Module element; nothing when it has none (or one that
// is not two decimal numbers).
std::optional<ModuleFileRecord> RecordOf(const XmlElement* element)
{
    const tqc::XmlText* size = element->FindAttribute(kModuleFileSizeAttribute);
    const tqc::XmlText* time = element->FindAttribute(kModuleFileTimeAttribute);
    if (size == nullptr || time == nullptr)
        return std::nullopt;
    ModuleFileRecord record;
    const auto [sizeEnd, sizeError] = std::from_chars(size->data(), size->data() + size->size(), record.size);
    const auto [timeEnd, timeError] = std::from_chars(time->data(), time->data() + time->size(), record.time);
    if (sizeError != std::errc() || timeError != std::errc() || sizeEnd != size->data() + size->size() ||
        timeEnd != time->data() + time->size())
        return std::nullopt;
    return record;
}

}  // namespace

// Loads the module at once, as every module was before the cache recorded
// its file; false when it cannot be loaded.
bool CUserCatalogImpl::CacheReader::BindModule(const std::string& path, ModuleEntry& entry)
{
    try {
        counted_ref<CUserDll> module(new CUserDll(path, QEV_USERDLL_BASIC, "0"));
        entry.module = module;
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
        return true;
    } catch (const IException&) {
        return false;  // the module's classes are left out
    }
}

// The catalog properties a module's entry holds; the first module that
// declares a property keeps it, as when they come from its signature. A
// property of a type the kernel does not know is left out.
void CUserCatalogImpl::CacheReader::ReadCatalogProperties(XmlElement* module)
{
    for (XmlElement* child = module->FirstChild(); child; child = child->NextSibling()) {
        if (!child->Is(kModuleCatalogPropertyElement))
            continue;
        const std::string set(RequiredAttribute(child, "Set"));
        const std::string name(RequiredAttribute(child, "Name"));
        const tqc::XmlText& typeText = RequiredAttribute(child, "Type");
        std::int32_t type = -1;
        const auto [end, error] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), type);
        if (error != std::errc() || end != typeText.data() + typeText.size() ||
            !property_detail::VisitType(type, [](auto) {}) || m_catalog.HasProperty(set.c_str(), name.c_str()))
            continue;
        try {
            const counted_ref<CPropertyImpl> property(new CPropertyImpl(type, name.c_str(), child->Text().c_str()));
            m_catalog.SetProperty(set.c_str(), property.get());
        } catch (const IException&) {
            // Not a type of the kernel's.
        }
    }
}

void CUserCatalogImpl::CacheReader::ReadModules(XmlElement* root)
{
    for (XmlElement* element : tqc::XmlFindElements(root, "Module")) {
        const std::string id(RequiredAttribute(element, "ID"));
        const std::string path = ResolveStoredModulePath(m_folder, std::string(RequiredAttribute(element, "FileName")));
        auto entry = std::make_shared<ModuleEntry>();
        entry->path = path;
        const std::optional<ModuleFileRecord> recorded = RecordOf(element);
        const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(path);
        const bool current = recorded && file && *recorded == *file;
        if (file && !current)
            m_catalog.m_staleModules.push_back(path);
        if (current)
            ReadCatalogProperties(element);
        if (current || BindModule(path, *entry))
            m_loadedModules[id] = entry;
    }
}

std::optional<ClassTexts> CUserCatalogImpl::CacheReader::ReadClassTexts(XmlElement* element, bool withModule,
                                                                        bool strictName, ModuleEntry** module)
{
    if (withModule) {
        const auto found = m_loadedModules.find(std::string(RequiredAttribute(element, "Module")));
        if (found == m_loadedModules.end())
            return std::nullopt;
        *module = found->second.get();
    }
    ClassTexts texts;
    texts.id = RequiredAttribute(element, "ID");
    if (HasAttribute(element, "BitmapID")) {
        const auto bitmap = m_bitmaps.find(std::string(RequiredAttribute(element, "BitmapID")));
        if (bitmap != m_bitmaps.end())
            texts.bitmap = bitmap->second;
    }
    texts.name = ElementText(RequiredElement(element, "Name"), strictName);
    texts.description = OptionalText(element, "Descr");
    texts.details = OptionalText(element, "Details");
    texts.notes = OptionalText(element, "Notes");
    return texts;
}

ClassReferences CUserCatalogImpl::CacheReader::ReadReferences(XmlElement* element, bool strict)
{
    ClassReferences references;
    for (XmlElement* tag : tqc::XmlFindElements(RequiredElement(element, "AuthorTags"), "AuthorTag"))
        references.authors.emplace_back(ElementText(tag, true));
    references.company = ElementText(RequiredElement(element, "CompanyTag"), strict);
    references.licence = ElementText(RequiredElement(element, "LicenceTag"), strict);
    if (XmlElement* items = tqc::XmlFindElement(element, "CategoryItems")) {
        for (XmlElement* item : tqc::XmlFindElements(items, "CategoryItem")) {
            if (!HasAttribute(item, "CatalogID") || !HasAttribute(item, "ClassID") ||
                !HasAttribute(item, "ID"))
                continue;
            references.categories.push_back({std::string(RequiredAttribute(item, "CatalogID")),
                                             std::string(RequiredAttribute(item, "ClassID")),
                                             std::string(RequiredAttribute(item, "ID"))});
        }
    }
    return references;
}

// Reads every class element of a kind below the language. `make` builds the
// class object from the element and the common texts and adds it to the
// catalog (or leaves it out).
namespace {

// "block class" for "BlockClass": the kind as a message names it.
std::string KindText(const char* kind)
{
    std::string text;
    for (const char* c = kind; *c; ++c) {
        if (std::isupper(static_cast<unsigned char>(*c)) && !text.empty())
            text += ' ';
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return text;
}

}  // namespace

template <class C, class F>
void CUserCatalogImpl::CacheReader::ReadClassElements(XmlElement* language, const char* kind, bool strict, F&& make)
{
    strict = strict && !m_lenient;
    const std::vector<XmlElement*> elements = tqc::XmlFindElements(language, kind);
    // A class id that a second module registers again is that module's: the
    // module table has always made its objects through the later element,
    // and the catalog lists that element's class alone, so that a class
    // found by id is the class its objects are made of.
    std::map<std::string, XmlElement*> taken;
    for (XmlElement* element : elements) {
        if (!HasAttribute(element, "ID") || !HasAttribute(element, "Module"))
            continue;
        if (m_loadedModules.count(std::string(RequiredAttribute(element, "Module"))) != 0)
            taken[std::string(RequiredAttribute(element, "ID"))] = element;
    }
    for (XmlElement* element : elements) {
        ModuleEntry* module = nullptr;
        const std::optional<ClassTexts> texts = ReadClassTexts(element, true, strict, &module);
        if (!texts)
            continue;
        if (XmlElement* winner = taken[texts->id]; winner != element) {
            const std::string& used = m_loadedModules[std::string(RequiredAttribute(winner, "Module"))]->path;
            NotifyEventDispatcherWarning(m_catalog.m_kernel.dispatcher, m_catalog.m_kernel.messageSource,
                                         MESSAGE_CLASS_REGISTERED_AGAIN, KindText(kind).c_str(), m_catalog.GetID(),
                                         texts->id.c_str(), module->path.c_str(), used.c_str(), used.c_str());
            continue;
        }
        m_catalog.m_moduleTable[{kind, texts->id}] = m_loadedModules[std::string(RequiredAttribute(element, "Module"))];
        m_references[kind][texts->id] = ReadReferences(element, strict);
        counted_ref<C> created(make(element, *texts));
        if (!created)
            continue;
        if (texts->bitmap)
            created->SetDeferredBitmap(texts->bitmap);
        created->SetDetails(texts->details.c_str());
        created->SetNotes(texts->notes.c_str());
    }
}

void CUserCatalogImpl::CacheReader::ReadPlainObjectClasses(XmlElement* language, const char* kind,
                                                           void (CCatalogImpl::*add)(IObjectClass*),
                                                           std::map<std::string, IObjectClass*>& table)
{
    for (XmlElement* element : tqc::XmlFindElements(language, kind)) {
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
            created->SetDeferredBitmap(texts.bitmap);
    }
}

void CUserCatalogImpl::CacheReader::ReadCategoryClasses(XmlElement* language)
{
    for (XmlElement* element : tqc::XmlFindElements(language, "CategoryClass")) {
        const ClassTexts texts = *ReadClassTexts(element, false, false, nullptr);
        CCategoryClassImpl::ItemTexts items;
        if (XmlElement* list = tqc::XmlFindElement(element, "CategoryItems"))
            for (XmlElement* item : tqc::XmlFindElements(list, "CategoryItem"))
                items[std::string(RequiredAttribute(item, "ID"))] = {std::string(RequiredAttribute(item, "Name")),
                                                                     std::string(RequiredAttribute(item, "Descr"))};
        counted_ref<CCategoryClassImpl> created(
            new CCategoryClassImpl(&m_catalog, texts.id.c_str(), texts.name.c_str(), texts.description.c_str()));
        created->SetDetails(texts.details.c_str());
        created->SetNotes(texts.notes.c_str());
        created->SetItems(items);
        m_catalog.AddCategoryClass(created.get());
        if (texts.bitmap)
            created->SetDeferredBitmap(texts.bitmap);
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
                NoteMissingRecord(MESSAGE_AUTHOR_MISSING, author);
        }
        // A lenient cache names no company or licence with an empty text.
        const auto company = m_companies.find(references.company);
        if (company != m_companies.end())
            signedClass->SetCompany(company->second);
        else if (!m_lenient || !references.company.empty())
            NoteMissingRecord(MESSAGE_COMPANY_MISSING, references.company);
        const auto licence = m_licences.find(references.licence);
        if (licence != m_licences.end())
            signedClass->SetLicence(licence->second);
        else if (!m_lenient || !references.licence.empty())
            NoteMissingRecord(MESSAGE_LICENCE_MISSING, references.licence);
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
    const tqc::XmlTree document = ReadTree(path);
    XmlElement* dom = document.Root();

    XmlElement* root = RequiredElement(dom, "Catalog");
    if (RequiredAttribute(root, "ID") != m_catalog.GetID())
        Reject();
    if (tqc::CompareVersions(RequiredAttribute(root, "Version").c_str(), "1.0") > 0)
        Reject();
    XmlElement* language = ChooseLanguage(dom);
    if (language == nullptr)
        return;
    ReadBitmaps(dom);
    m_catalog.SetName(ElementText(RequiredElement(root, "CatalogName"), !m_lenient).c_str());
    m_catalog.SetDescription(ElementText(RequiredElement(root, "CatalogDescr"), !m_lenient).c_str());
    if (HasAttribute(language, "BitmapID")) {
        const auto bitmap = m_bitmaps.find(std::string(RequiredAttribute(language, "BitmapID")));
        if (bitmap != m_bitmaps.end())
            m_catalog.SetDeferredBitmap(bitmap->second);
    }
    ReadModules(dom);

    CCatalogImpl* catalog = &m_catalog;
    // Block and subpatch classes need their libraries text; without one the
    // class is left out with an error notice.
    auto libraryClass = [&](auto* created, XmlElement* element, const ClassTexts& texts, auto add) {
        const XmlElement* libraries = tqc::XmlFindElement(element, "Libraries");
        if (libraries == nullptr || libraries->Text().empty()) {
            Notify(MESSAGE_LEVEL_ERROR, MESSAGE_BLOCK_MISSES_LIBRARY, m_catalog.GetID(), texts.id);
            return false;
        }
        (catalog->*add)(created, libraries->Text().c_str());
        return true;
    };
    ReadClassElements<CBlockClassImpl>(language, kBlockClass, false,
        [&](XmlElement* element, const ClassTexts& t) -> CBlockClassImpl* {
            auto* c = new CBlockClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CBlockClassImpl> held(c);
            if (!libraryClass(c, element, t, &CCatalogImpl::AddBlockClass))
                return nullptr;
            return c;
        });
    ReadClassElements<CSignedClassImpl>(language, kSubpatchClass, false,
        [&](XmlElement* element, const ClassTexts& t) -> CSignedClassImpl* {
            auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CSignedClassImpl> held(c);
            if (!libraryClass(c, element, t, &CCatalogImpl::AddSubpatchClass))
                return nullptr;
            return c;
        });
    ReadClassElements<CDatatypeClassImpl>(language, kDatatypeClass, true,
        [&](XmlElement* element, const ClassTexts& t) {
            auto* c = new CDatatypeClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CDatatypeClassImpl> held(c);
            if (XmlElement* interfaces = tqc::XmlFindElement(element, "Interfaces"))
                for (XmlElement* entry : tqc::XmlFindElements(interfaces, "Interface"))
                    if (HasAttribute(entry, "Catalog") && HasAttribute(entry, "ID"))
                        c->GetInterfaces()->Add(RequiredAttribute(entry, "Catalog").c_str(),
                                                RequiredAttribute(entry, "ID").c_str());
            catalog->AddDatatypeClass(c);
            return c;
        });
    ReadClassElements<CDatatypeConverterClassImpl>(language, kDatatypeConverterClass, true,
        [&](XmlElement* element, const ClassTexts& t) {
            XmlElement* source = RequiredElement(element, "SourceDatatype");
            XmlElement* dest = RequiredElement(element, "DestDatatype");
            std::int32_t delta = 2;
            if (HasAttribute(element, "PrecisionDelta")) {
                const std::string text(RequiredAttribute(element, "PrecisionDelta"));
                char* end = nullptr;
                const long value = std::strtol(text.c_str(), &end, 10);
                if (!text.empty() && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX)
                    delta = static_cast<std::int32_t>(value);
            }
            auto* c = new CDatatypeConverterClassImpl(
                catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(),
                RequiredAttribute(source, "CatalogID").c_str(), RequiredAttribute(dest, "CatalogID").c_str(),
                RequiredAttribute(source, "ClassID").c_str(), RequiredAttribute(dest, "ClassID").c_str(), delta);
            counted_ref<CDatatypeConverterClassImpl> held(c);
            catalog->AddDatatypeConverterClass(c);
            return c;
        });
    ReadClassElements<CSignedClassImpl>(language, kDatatypeInterfaceClass, false,
        [&](XmlElement*, const ClassTexts& t) {
            auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
            counted_ref<CSignedClassImpl> held(c);
            catalog->AddDatatypeInterfaceClass(c);
            return c;
        });
    ReadClassElements<CDeviceClassImpl>(language, kDeviceClass, true, [&](XmlElement* element, const ClassTexts& t) {
        const bool shared = HasAttribute(element, "Shared") && RequiredAttribute(element, "Shared") == "1";
        auto* c = new CDeviceClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str(), shared);
        counted_ref<CDeviceClassImpl> held(c);
        catalog->AddDeviceClass(c);
        return c;
    });
    ReadClassElements<CSignedClassImpl>(language, kClockClass, false, [&](XmlElement*, const ClassTexts& t) {
        auto* c = new CSignedClassImpl(catalog, t.id.c_str(), t.name.c_str(), t.description.c_str());
        counted_ref<CSignedClassImpl> held(c);
        catalog->AddClockClass(c);
        return c;
    });
    ReadClassElements<CPatchStorageClassImpl>(language, kPatchStorageClass, true,
        [&](XmlElement* element, const ClassTexts& t) {
            auto flag = [&](const char* name) {
                return HasAttribute(element, name) && RequiredAttribute(element, name) == "1";
            };
            const tqc::XmlText extensions =
                HasAttribute(element, "FileExtensions") ? RequiredAttribute(element, "FileExtensions") : tqc::XmlText();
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
                                   const std::string& catalogsFolder, const std::string& cacheFileName,
                                   bool lenient)
    : CCatalogImpl(kernel.services, catalogID, "", ""), m_kernel(kernel)
{
    SetBitmap(kUserCatalogBitmap);
    try {
        CacheReader(*this, catalogsFolder, lenient).Read(cacheFileName);
    } catch (const tqc::XmlPartUnavailable& e) {
        // A cache the plain reader declines, and no XML part to read it.
        throw CLogicExceptionImpl(std::string(e.what()));
    }
}

}  // namespace Qev
