#include "kernel/catalogs/older_catalog_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "common/files/files.h"
#include "common/files/paths.h"
#include "common/files/xml_document.h"
#include "common/files/xml_part.h"
#include "common/files/xml_tree.h"
#include "common/text/text_conversions.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/core/block_in_hand.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/ICatalogInputs.h"
#include "qev/ILabelledCollection.h"
#include "qev/IObjectClassReference.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

namespace xml = tqc::xml;

namespace {

// The cache is written as plain text, so that neither writing nor reading
// it loads the XML part: a small element tree, each text checked as the
// document writer checks it (xml::UnwritableText), written out pretty printed.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<Element>> children;
};

Element* AppendElement(Element* parent, const char* name)
{
    parent->children.push_back(std::make_unique<Element>());
    parent->children.back()->name = name;
    return parent->children.back().get();
}

void SetAttribute(Element* element, const char* name, std::string_view value)
{
    xml::RequireWritable(name, value);
    for (auto& [attribute, text] : element->attributes)
        if (attribute == name) {
            text = value;
            return;
        }
    element->attributes.emplace_back(name, value);
}

void AppendText(Element* element, std::string_view text)
{
    xml::RequireWritable(element->name.c_str(), text);
    element->text += text;
}

Element* AppendTextElement(Element* parent, const char* name, std::string_view text)
{
    Element* element = AppendElement(parent, name);
    AppendText(element, text);
    return element;
}

// The text with the characters markup takes escaped; in an attribute also
// the quote and the white space a reader would fold.
void Escaped(std::string& out, std::string_view text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        default: out += c;
        }
    }
}

void Serialise(const Element& element, std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += '<' + element.name;
    for (const auto& [name, value] : element.attributes) {
        out += ' ' + name + "=\"";
        Escaped(out, value, true);
        out += '"';
    }
    if (element.text.empty() && element.children.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    Escaped(out, element.text, false);
    if (!element.children.empty()) {
        out += '\n';
        for (const std::unique_ptr<Element>& child : element.children)
            Serialise(*child, out, depth + 1);
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    out += "</" + element.name + ">\n";
}

// Replaces the file with the document; false when it cannot be written.
bool Save(const Element& root, const std::string& path)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
    Serialise(root, text, 0);
    tqc::ReplacingFile file;
    if (!file.Open(CTQString(path.c_str()), false))
        return false;
    if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size()) {
        file.Abandon();
        return false;
    }
    return file.Commit();
}

std::string Base64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= bytes[i + 2];
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

std::string Text(const char* text) { return text ? text : ""; }

// What the cache cannot hold: the catalog stays its module's, made at every start.
struct Unwritable {
    std::string reason;
};

std::string CachePath(const std::string& catalogsFolder, const std::string& catalogID, int variant)
{
    return tqc::CombinePath(catalogsFolder.c_str(), OlderCacheFileName(catalogID, variant).c_str()).GetString();
}

// The recorded inputs of a cache file; nothing when it has none to read.
std::optional<std::vector<CatalogInput>> RecordedInputs(const tqc::XmlElement* module)
{
    std::vector<CatalogInput> inputs;
    for (const tqc::XmlElement* child = module->FirstChild(); child; child = child->NextSibling()) {
        if (!child->Is(kCatalogInputElement))
            continue;
        const tqc::XmlText* kind = child->FindAttribute("Kind");
        const tqc::XmlText* name = child->FindAttribute("Name");
        const tqc::XmlText* state = child->FindAttribute("State");
        if (!kind || !name || !state)
            return std::nullopt;
        inputs.push_back({std::atoi(kind->c_str()), std::string(*name), std::string(*state)});
    }
    return inputs;
}

// What of the inputs the process's environment decides: its variables, the
// user's settings store and what PATH leads to. Processes alike in these
// share a cache; each other kind keeps one of its own.
std::vector<CatalogInput> EnvironmentOf(const std::vector<CatalogInput>& inputs)
{
    std::vector<CatalogInput> environment;
    for (const CatalogInput& input : inputs)
        if (input.kind == CATALOG_INPUT_ENVIRONMENT || input.kind == CATALOG_INPUT_USER_SETTINGS ||
            input.kind == CATALOG_INPUT_ON_PATH)
            environment.push_back(input);
    return environment;
}

// Where the cache of inputs made in this environment goes: the file written
// for the same environment values, else a free one, else the one used
// longest ago (a kernel folder that processes of a few environments share
// keeps a catalog for each). -1 when none can be written.
int ChooseVariant(const std::string& catalogsFolder, const std::string& catalogID,
                  const std::vector<CatalogInput>& inputs)
{
    const std::vector<CatalogInput> environment = EnvironmentOf(inputs);
    int free = -1;
    int oldest = -1;
    std::filesystem::file_time_type oldestTime{};
    for (int variant = 0; variant < kOlderCacheVariants; ++variant) {
        const std::string path = CachePath(catalogsFolder, catalogID, variant);
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            if (free < 0)
                free = variant;
            continue;
        }
        if (status.type() != std::filesystem::file_type::regular)
            continue;  // not ours to replace
        std::optional<std::vector<CatalogInput>> recorded;
        try {
            const tqc::XmlTree tree = tqc::XmlTree::FromFile(path);
            const std::vector<tqc::XmlElement*> modules = tqc::XmlFindElements(tree.Root(), "Module");
            if (modules.size() == 1)
                recorded = RecordedInputs(modules.front());
        } catch (const tqc::XmlSyntaxError&) {
        } catch (const tqc::XmlPartUnavailable&) {
        }
        if (recorded && EnvironmentOf(*recorded) == environment)
            return variant;
        if (!recorded) {
            // A file no start can use is the first to go.
            if (free < 0)
                free = variant;
            continue;
        }
        const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
        if (!error && (oldest < 0 || time < oldestTime)) {
            oldest = variant;
            oldestTime = time;
        }
    }
    return free >= 0 ? free : oldest;
}

// The dotted library paths under which each block and subpatch class is filed.
void CollectLibraries(ILibrary* library, const std::string& path, std::map<std::string, std::vector<std::string>>& blocks,
                      std::map<std::string, std::vector<std::string>>& subpatches)
{
    if (library == nullptr)
        return;
    if (IObjectClassCollection<IBlockClass>* classes = library->GetBlockClasses())
        for (std::int32_t i = 0; i < classes->GetCount(); ++i)
            blocks[Text(classes->GetAt(i)->GetID())].push_back(path);
    if (IObjectClassCollection<ISignedObjectClass>* classes = library->GetClasses())
        for (std::int32_t i = 0; i < classes->GetCount(); ++i)
            subpatches[Text(classes->GetAt(i)->GetID())].push_back(path);
    if (ICollection<ILibrary>* children = library->GetLibraries())
        for (std::int32_t i = 0; i < children->GetCount(); ++i) {
            ILibrary* child = children->GetAt(i);
            const std::string id = Text(child->GetID());
            CollectLibraries(child, path.empty() ? id : path + "." + id, blocks, subpatches);
        }
}

std::string Joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        if (path.empty())
            return {};  // filed at the root: the cache has no text for it
        text += (text.empty() ? "" : ";") + path;
    }
    return text;
}

class OlderCacheWriter {
public:
    OlderCacheWriter(ICatalog& catalog, const std::string& identifier) : m_catalog(catalog), m_identifier(identifier)
    {
        CollectLibraries(catalog.GetLibrary(), "", m_blockLibraries, m_subpatchLibraries);
    }

    Element Write(const std::string& storedModulePath, const std::string& sdkVersion, const ModuleFileRecord& file,
                        const std::vector<CatalogInput>& inputs, const std::vector<CatalogMessage>& messages);

private:
    void SetBitmap(Element* element, HBITMAP bitmap);
    Element* ClassNode(Element* container, const char* element, IObjectClass* objectClass);
    Element* SignedClassNode(Element* container, const char* element, ISignedObjectClass* objectClass);
    template <class T, class F>
    void WriteKind(Element* language, const char* container, IObjectClassCollection<T>* classes, F&& write);

    ICatalog& m_catalog;
    const std::string& m_identifier;
    std::map<std::string, std::vector<std::string>> m_blockLibraries;
    std::map<std::string, std::vector<std::string>> m_subpatchLibraries;
    std::map<std::vector<std::uint8_t>, unsigned> m_bitmaps;  // picture -> number
};

void OlderCacheWriter::SetBitmap(Element* element, HBITMAP bitmap)
{
    if (bitmap == nullptr || bitmap->picture.empty())
        return;
    const auto [entry, added] = m_bitmaps.emplace(bitmap->picture.toDib(), static_cast<unsigned>(m_bitmaps.size()));
    SetAttribute(element, "BitmapID", std::to_string(entry->second));
}

Element* OlderCacheWriter::ClassNode(Element* container, const char* element, IObjectClass* objectClass)
{
    Element* node = AppendElement(container, element);
    SetAttribute(node, "ID", Text(objectClass->GetID()));
    SetAttribute(node, "Module", m_identifier);
    SetBitmap(node, objectClass->GetBitmap());
    AppendTextElement(node, "Name", Text(objectClass->GetName()));
    AppendTextElement(node, "Descr", Text(objectClass->GetDescription()));
    AppendTextElement(node, "Details", Text(objectClass->GetDetails()));
    AppendTextElement(node, "Notes", Text(objectClass->GetNotes()));
    return node;
}

Element* OlderCacheWriter::SignedClassNode(Element* container, const char* element, ISignedObjectClass* objectClass)
{
    Element* node = ClassNode(container, element, objectClass);
    Element* tags = AppendElement(node, "AuthorTags");
    if (IObjectClassCollection<IObjectClass>* authors = objectClass->GetAuthors())
        for (std::int32_t i = 0; i < authors->GetCount(); ++i) {
            const std::string author = Text(authors->GetAt(i)->GetID());
            if (author.empty())
                throw Unwritable{"a class names an author without id"};
            AppendTextElement(tags, "AuthorTag", author);
        }
    AppendTextElement(node, "CompanyTag", objectClass->GetCompany() ? Text(objectClass->GetCompany()->GetID()) : "");
    AppendTextElement(node, "LicenceTag", objectClass->GetLicence() ? Text(objectClass->GetLicence()->GetID()) : "");
    Element* items = AppendElement(node, "CategoryItems");
    if (ICollection<ICategoryItemReference>* categories = objectClass->GetCategories())
        for (std::int32_t i = 0; i < categories->GetCount(); ++i) {
            ICategoryItemReference* reference = categories->GetAt(i);
            Element* entry = AppendElement(items, "CategoryItem");
            SetAttribute(entry, "CatalogID", Text(reference->GetCatalogID()));
            SetAttribute(entry, "ClassID", Text(reference->GetClassID()));
            SetAttribute(entry, "ID", Text(reference->GetItemID()));
        }
    return node;
}

template <class T, class F>
void OlderCacheWriter::WriteKind(Element* language, const char* container, IObjectClassCollection<T>* classes,
                                 F&& write)
{
    Element* node = AppendElement(language, container);
    for (std::int32_t i = 0; classes && i < classes->GetCount(); ++i)
        write(node, classes->GetAt(i));
}

Element OlderCacheWriter::Write(const std::string& storedModulePath, const std::string& sdkVersion,
                               const ModuleFileRecord& file,
                                      const std::vector<CatalogInput>& inputs,
                                      const std::vector<CatalogMessage>& messages)
{
    if (m_catalog.GetDatatypeDomainClasses()->GetCount() != 0 || m_catalog.GetDatatypeLayoutClasses()->GetCount() != 0)
        throw Unwritable{"the catalog has datatype domain or layout classes"};

    Element document;
    document.name = "Catalog";
    Element* root = &document;
    SetAttribute(root, "Version", "1.0");
    SetAttribute(root, "ID", Text(m_catalog.GetID()));
    Element* language = AppendElement(AppendElement(root, "Languages"), "Language");
    SetAttribute(language, "ID", CUserCatalogImpl::LanguageElementID(LANGUAGE_ENGLISH));
    SetBitmap(language, m_catalog.GetBitmap());
    AppendTextElement(language, "CatalogName", Text(m_catalog.GetName()));
    AppendTextElement(language, "CatalogDescr", Text(m_catalog.GetDescription()));

    auto filed = [](const std::map<std::string, std::vector<std::string>>& table, IObjectClass* objectClass) {
        const auto found = table.find(Text(objectClass->GetID()));
        const std::string libraries = found == table.end() ? std::string() : Joined(found->second);
        if (libraries.empty())
            throw Unwritable{"class \"" + Text(objectClass->GetID()) + "\" is filed in no library"};
        return libraries;
    };
    WriteKind(language, "BlockClasses", m_catalog.GetBlockClasses(), [&](Element* c, IBlockClass* info) {
        AppendTextElement(SignedClassNode(c, "BlockClass", info), "Libraries", filed(m_blockLibraries, info));
    });
    WriteKind(language, "SubpatchClasses", m_catalog.GetSubpatchClasses(), [&](Element* c, ISignedObjectClass* info) {
        AppendTextElement(SignedClassNode(c, "SubpatchClass", info), "Libraries",
                               filed(m_subpatchLibraries, info));
    });
    WriteKind(language, "DatatypeClasses", m_catalog.GetDatatypeClasses(), [&](Element* c, IDatatypeClass* info) {
        if (dynamic_cast<ICompositeDatatypeClass*>(info))
            throw Unwritable{"the catalog has composite datatype classes"};
        Element* n = SignedClassNode(c, "DatatypeClass", info);
        if (m_catalog.IsGenericDatatype(info))
            SetAttribute(n, kGenericDatatypeAttribute, "1");
        if (m_catalog.DatatypeHasInitInfo(info))
            SetAttribute(n, kInitInfoAttribute, "1");
        Element* interfaces = AppendElement(n, "Interfaces");
        IObjectClassReferenceCollection* references = info->GetInterfaces();
        for (std::int32_t i = 0; references && i < references->GetCount(); ++i) {
            Element* entry = AppendElement(interfaces, "Interface");
            SetAttribute(entry, "ID", Text(references->GetAt(i)->GetClassID()));
            SetAttribute(entry, "Catalog", Text(references->GetAt(i)->GetCatalogID()));
        }
    });
    WriteKind(language, "DatatypeConverterClasses", m_catalog.GetDatatypeConverterClasses(),
              [&](Element* c, IDatatypeConverterClass* info) {
                  Element* n = SignedClassNode(c, "DatatypeConverterClass", info);
                  Element* source = AppendElement(n, "SourceDatatype");
                  SetAttribute(source, "CatalogID", Text(info->GetSourceCatalogID()));
                  SetAttribute(source, "ClassID", Text(info->GetSourceClassID()));
                  Element* dest = AppendElement(n, "DestDatatype");
                  SetAttribute(dest, "CatalogID", Text(info->GetDestCatalogID()));
                  SetAttribute(dest, "ClassID", Text(info->GetDestClassID()));
                  SetAttribute(n, "PrecisionDelta", std::to_string(info->GetPrecisionDelta()));
              });
    WriteKind(language, "DatatypeInterfaceClasses", m_catalog.GetDatatypeInterfaceClasses(),
              [&](Element* c, ISignedObjectClass* info) { SignedClassNode(c, "DatatypeInterfaceClass", info); });
    WriteKind(language, "DeviceClasses", m_catalog.GetDeviceClasses(), [&](Element* c, IDeviceClass* info) {
        SetAttribute(SignedClassNode(c, "DeviceClass", info), "Shared", info->IsShared() ? "1" : "0");
    });
    WriteKind(language, "ClockClasses", m_catalog.GetClockClasses(),
              [&](Element* c, ISignedObjectClass* info) { SignedClassNode(c, "ClockClass", info); });
    WriteKind(language, "PatchStorageClasses", m_catalog.GetPatchStorageClasses(),
              [&](Element* c, IPatchStorageClass* info) {
                  Element* n = SignedClassNode(c, "PatchStorageClass", info);
                  SetAttribute(n, "TextFormat", info->IsTextFormat() ? "1" : "0");
                  SetAttribute(n, "CanLoad", info->CanLoad() ? "1" : "0");
                  SetAttribute(n, "CanSave", info->CanSave() ? "1" : "0");
                  SetAttribute(n, "FileExtensions", Text(info->GetFileExtensions()));
              });
    auto plain = [&](const char* element) {
        return [this, element](Element* c, IObjectClass* info) { ClassNode(c, element, info); };
    };
    WriteKind(language, "AuthorClasses", m_catalog.GetAuthorClasses(), plain("AuthorClass"));
    WriteKind(language, "CompanyClasses", m_catalog.GetCompanyClasses(), plain("CompanyClass"));
    WriteKind(language, "LicenceClasses", m_catalog.GetLicenceClasses(), plain("LicenceClass"));
    WriteKind(language, "CategoryClasses", m_catalog.GetCategoryClasses(), [&](Element* c, ICategoryClass* info) {
        Element* items = AppendElement(ClassNode(c, "CategoryClass", info), "CategoryItems");
        ILabelledCollection<ICategoryItem>* list = info->GetItems();
        if (list == nullptr)
            return;
        auto* it = list->Begin();
        auto* end = list->End();
        for (; !it->IsEqual(end); it->Next()) {
            Element* entry = AppendElement(items, "CategoryItem");
            SetAttribute(entry, "ID", Text(it->GetLabel()));
            SetAttribute(entry, "Name", Text(it->Get()->GetName()));
            SetAttribute(entry, "Descr", Text(it->Get()->GetDescription()));
        }
        it->Release();
        end->Release();
    });

    Element* module = AppendElement(AppendElement(root, "Modules"), "Module");
    SetAttribute(module, "ID", m_identifier);
    SetAttribute(module, "FileName", storedModulePath);
    SetAttribute(module, kModuleFileSizeAttribute, std::to_string(file.size));
    SetAttribute(module, kModuleFileTimeAttribute, std::to_string(file.time));
    SetAttribute(module, kModuleSDKVersionAttribute, sdkVersion);
    if (!m_catalog.IsEnabled())
        SetAttribute(module, kCatalogEnabledAttribute, "0");
    for (std::int32_t set = 0; set < m_catalog.GetPropertySetCount(); ++set) {
        IPropertyCollection* properties = m_catalog.GetPropertySetAt(set);
        for (std::int32_t i = 0; i < properties->GetSize(); ++i) {
            IProperty* property = properties->GetAt(i);
            const std::string value = CatalogPropertyText(property);
            Element* node = AppendTextElement(module, kModuleCatalogPropertyElement, value);
            SetAttribute(node, "Set", Text(properties->GetName()));
            SetAttribute(node, "Name", Text(property->GetName()));
            SetAttribute(node, "Type", std::to_string(property->GetType()));
        }
    }
    for (const CatalogInput& input : inputs) {
        Element* node = AppendElement(module, kCatalogInputElement);
        SetAttribute(node, "Kind", std::to_string(input.kind));
        SetAttribute(node, "Name", input.name);
        SetAttribute(node, "State", input.state);
    }
    for (const CatalogMessage& message : messages)
        SetAttribute(AppendTextElement(module, kCatalogMessageElement, message.text), "Level",
                          std::to_string(message.level));
    if (const auto* refused = dynamic_cast<const IRefusedPlugins*>(&m_catalog))
        for (std::int32_t i = 0; i < refused->GetRefusedPluginCount(); ++i) {
            Element* node = AppendElement(module, kRefusedPluginElement);
            SetAttribute(node, "File", Text(refused->GetRefusedPluginFile(i)));
            SetAttribute(node, "Reason", Text(refused->GetRefusedPluginReason(i)));
        }

    Element* bitmaps = AppendElement(root, "Bitmaps");
    SetAttribute(bitmaps, "NextID", std::to_string(m_bitmaps.size()));
    std::vector<const std::vector<std::uint8_t>*> ordered(m_bitmaps.size());
    for (const auto& [bytes, number] : m_bitmaps)
        ordered[number] = &bytes;
    for (std::size_t number = 0; number < ordered.size(); ++number) {
        Element* node = AppendElement(bitmaps, "Bitmap");
        SetAttribute(node, "ID", std::to_string(number));
        SetAttribute(node, "Module", m_identifier);
        AppendText(node, Base64(*ordered[number]));
    }
    return document;
}

bool IsOn(const tqc::XmlElement* element, const char* name)
{
    const tqc::XmlText* value = element->FindAttribute(name);
    return value && *value == "1";
}

}  // namespace

std::string OlderCacheFileName(const std::string& catalogID, int variant)
{
    const std::string name = tqc::MakeValidFileName(catalogID.c_str()).GetString();
    return variant == 0 ? name + kOlderCacheSuffix : name + ".older." + std::to_string(variant + 1) + ".qevc";
}

std::string WriteOlderCatalogCache(const std::string& catalogsFolder, ICatalog& catalog, const CUserDll& module,
                                   const std::vector<CatalogInput>& inputs,
                                   const std::vector<CatalogMessage>& messages)
{
    const std::string& modulePath = module.GetFileName();
    const std::string identifier = module.GetDllIdentifier();
    const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(modulePath);
    if (!file)
        return "the module file cannot be read";
    const int variant = ChooseVariant(catalogsFolder, Text(catalog.GetID()), inputs);
    if (variant < 0)
        return "no cache file can be written in \"" + catalogsFolder + "\"";
    const std::string path = CachePath(catalogsFolder, Text(catalog.GetID()), variant);
    try {
        const Element document =
            OlderCacheWriter(catalog, identifier)
                .Write(StoredModulePath(catalogsFolder, modulePath), module.GetSDKVersion(), *file, inputs, messages);
        if (!Save(document, path))
            return "the file \"" + path + "\" cannot be written";
        return {};
    } catch (const Unwritable& e) {
        return e.reason;
    } catch (const xml::UnwritableText& e) {
        return "the text " + e.name + " cannot be kept (" + e.problem + ")";
    } catch (const IException& e) {
        return Text(e.GetDescription());
    } catch (const std::exception& e) {
        return e.what();
    }
}

counted_ref<COlderCatalogStandIn> COlderCatalogStandIn::FromCache(const CatalogKernel& kernel,
                                                                  const std::string& catalogID,
                                                                  const std::string& catalogsFolder,
                                                                  const std::string& modulePath,
                                                                  const std::string& minimumSDKVersion,
                                                                  OlderCatalogBinder bind)
{
    for (int variant = 0; variant < kOlderCacheVariants; ++variant) {
        const std::string path = CachePath(catalogsFolder, catalogID, variant);
        std::optional<Extras> extras = ReadCurrentCache(path, catalogID, catalogsFolder, modulePath, minimumSDKVersion);
        if (!extras)
            continue;
        try {
            counted_ref<COlderCatalogStandIn> standIn(new COlderCatalogStandIn(
                kernel, catalogID, catalogsFolder, OlderCacheFileName(catalogID, variant), std::move(*extras), bind));
            // Used now: the last to be replaced by a cache of another environment.
            ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
            return standIn;
        } catch (const IException&) {
            // A cache the reader refuses is written again.
        }
    }
    return {};
}

std::optional<COlderCatalogStandIn::Extras> COlderCatalogStandIn::ReadCurrentCache(
    const std::string& path, const std::string& catalogID, const std::string& catalogsFolder,
    const std::string& modulePath, const std::string& minimumSDKVersion)
{
    if (!std::filesystem::is_regular_file(path))
        return std::nullopt;
    Extras extras;
    try {
        const tqc::XmlTree tree = tqc::XmlTree::FromFile(path);
        const tqc::XmlElement* root = tqc::XmlFindElement(tree.Root(), "Catalog");
        const tqc::XmlText* id = root ? root->FindAttribute("ID") : nullptr;
        if (id == nullptr || *id != catalogID)
            return std::nullopt;
        const std::vector<tqc::XmlElement*> modules = tqc::XmlFindElements(tree.Root(), "Module");
        if (modules.size() != 1)
            return std::nullopt;
        const tqc::XmlElement* module = modules.front();
        const tqc::XmlText* fileName = module->FindAttribute("FileName");
        const tqc::XmlText* size = module->FindAttribute(kModuleFileSizeAttribute);
        const tqc::XmlText* time = module->FindAttribute(kModuleFileTimeAttribute);
        const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(modulePath);
        if (!fileName || !size || !time || !file ||
            ResolveStoredModulePath(catalogsFolder, std::string(*fileName)) != modulePath ||
            *size != std::to_string(file->size) || *time != std::to_string(file->time))
            return std::nullopt;
        // A module the kernel would refuse is bound, to say why.
        const tqc::XmlText* version = module->FindAttribute(kModuleSDKVersionAttribute);
        if (version == nullptr || tqc::VersionTextLess(std::string(*version), minimumSDKVersion))
            return std::nullopt;
        const std::optional<std::vector<CatalogInput>> inputs = RecordedInputs(module);
        if (!inputs || !CatalogInputsUnchanged(*inputs))
            return std::nullopt;
        for (const tqc::XmlElement* child = module->FirstChild(); child; child = child->NextSibling()) {
            if (child->Is(kCatalogMessageElement)) {
                const tqc::XmlText* level = child->FindAttribute("Level");
                extras.messages.push_back({level ? std::atoi(level->c_str()) : MESSAGE_LEVEL_WARNING,
                                           std::string(child->Text())});
            } else if (child->Is(kRefusedPluginElement)) {
                const tqc::XmlText* refused = child->FindAttribute("File");
                const tqc::XmlText* reason = child->FindAttribute("Reason");
                extras.refused.emplace_back(refused ? std::string(*refused) : std::string(),
                                            reason ? std::string(*reason) : std::string());
            }
        }
        extras.enabled = !(module->FindAttribute(kCatalogEnabledAttribute) &&
                           *module->FindAttribute(kCatalogEnabledAttribute) == "0");
        for (const tqc::XmlElement* datatype : tqc::XmlFindElements(tree.Root(), CUserCatalogImpl::kDatatypeClass)) {
            const tqc::XmlText* classID = datatype->FindAttribute("ID");
            if (classID == nullptr)
                continue;
            if (IsOn(datatype, kGenericDatatypeAttribute))
                extras.generic.insert(std::string(*classID));
            if (IsOn(datatype, kInitInfoAttribute))
                extras.initInfo.insert(std::string(*classID));
        }
    } catch (const tqc::XmlSyntaxError&) {
        return std::nullopt;
    } catch (const tqc::XmlPartUnavailable&) {
        return std::nullopt;
    }
    return extras;
}

COlderCatalogStandIn::COlderCatalogStandIn(const CatalogKernel& kernel, const std::string& catalogID,
                                           const std::string& catalogsFolder, const std::string& cacheFileName,
                                           Extras extras, OlderCatalogBinder bind)
    : CUserCatalogImpl(kernel, catalogID, catalogsFolder, cacheFileName, true),
      m_bind(std::move(bind)),
      m_refused(std::move(extras.refused)),
      m_generic(std::move(extras.generic)),
      m_initInfo(std::move(extras.initInfo))
{
    SetEnabled(extras.enabled);
    if (auto* model = dynamic_cast<IPatchModelServices*>(kernel.services))
        if (ILogger* logger = model->GetLogger())
            for (const CatalogMessage& message : extras.messages)
                logger->Log(message.level, message.text.c_str());
    m_said = std::move(extras.messages);
}

COlderCatalogStandIn::~COlderCatalogStandIn()
{
    m_catalog = {};
    m_module = {};
}

bool COlderCatalogStandIn::IsBound() const
{
    std::lock_guard guard(m_bindLock);
    return static_cast<bool>(m_catalog);
}

ICatalog& COlderCatalogStandIn::Bound()
{
    std::lock_guard guard(m_bindLock);
    if (!m_catalog) {
        // What the module says as it makes the catalog was said at start.
        std::optional<SaidCatalogMessages> said;
        said.emplace(m_said);
        OlderCatalogBinding binding = m_bind();
        said.reset();
        if (!binding.catalog)
            throw CLogicExceptionImpl("Failed to istantiate a catalog.\n");
        KeepModule(binding.module);
        m_module = std::move(binding.module);
        m_catalog = std::move(binding.catalog);
        // What was set on the stand-in (the kernel's stored catalog
        // properties, the enabled flag) holds for the module's catalog.
        for (std::int32_t s = 0; s < GetPropertySetCount(); ++s) {
            IPropertyCollection* set = GetPropertySetAt(s);
            for (std::int32_t p = 0; p < set->GetSize(); ++p)
                m_catalog->SetProperty(set->GetName(), set->GetAt(p));
        }
        m_catalog->SetEnabled(IsEnabled());
    }
    return *m_catalog.get();
}

template <class T>
T* COlderCatalogStandIn::Counterpart(IObjectClassCollection<T>* (ICatalog::*classes)(), T* standIn)
{
    if (standIn == nullptr)
        return nullptr;
    IObjectClassCollection<T>* collection = (Bound().*classes)();
    const char* id = standIn->GetID();
    if (collection == nullptr || id == nullptr || !collection->Contains(id))
        throw CLogicExceptionImpl("Catalog \"%s\" has no class \"%s\" any more.\n", GetID(), id ? id : "");
    return collection->GetByID(id);
}

bool COlderCatalogStandIn::DatatypeHasInitInfo(IDatatypeClass* datatypeClass)
{
    return datatypeClass && datatypeClass->GetID() && m_initInfo.count(datatypeClass->GetID()) != 0;
}

bool COlderCatalogStandIn::IsGenericDatatype(IDatatypeClass* datatypeClass)
{
    return datatypeClass && datatypeClass->GetID() && m_generic.count(datatypeClass->GetID()) != 0;
}

void COlderCatalogStandIn::DestroyObject(IObject* object)
{
    if (object == nullptr)
        return;
    ICatalog* catalog = nullptr;
    {
        std::lock_guard guard(m_bindLock);
        catalog = m_catalog.get();
    }
    // Every object of the catalog was made by the module's catalog.
    if (catalog)
        catalog->DestroyObject(object);
    else
        CUserCatalogImpl::DestroyObject(object);
}

// A disabled stand-in refuses as every catalog does; otherwise the module's
// catalog makes the object of its own class.
#define QEV_OLDER_STAND_IN_CREATOR(Result, Creator, Class, Classes)                 \
    Result* COlderCatalogStandIn::Creator(Class* objectClass)                       \
    {                                                                               \
        if (!IsEnabled())                                                           \
            return CCatalogImpl::Creator(objectClass);                              \
        return Bound().Creator(Counterpart(&ICatalog::Classes, objectClass));       \
    }

// A block's creation is in hand with the module's own class (a plug-in's
// class names its file).
IBlock* COlderCatalogStandIn::CreateBlock(IBlockClass* blockClass)
{
    if (!IsEnabled())
        return CCatalogImpl::CreateBlock(blockClass);
    ICatalog& bound = Bound();
    IBlockClass* own = Counterpart(&ICatalog::GetBlockClasses, blockClass);
    const HeldBlockInHand inHand(kCreateCall, ClassBlockHand(GetID() ? GetID() : "", own));
    return bound.CreateBlock(own);
}

QEV_OLDER_STAND_IN_CREATOR(IBlock, CreateSubpatch, ISignedObjectClass, GetSubpatchClasses)
QEV_OLDER_STAND_IN_CREATOR(IDatatype, CreateDatatype, IDatatypeClass, GetDatatypeClasses)
QEV_OLDER_STAND_IN_CREATOR(IDatatypeInitInfo, CreateDatatypeInitInfo, IDatatypeClass, GetDatatypeClasses)
QEV_OLDER_STAND_IN_CREATOR(IDatatypeConverter, CreateDatatypeConverter, IDatatypeConverterClass,
                           GetDatatypeConverterClasses)
QEV_OLDER_STAND_IN_CREATOR(IDeviceEnumerator, CreateDeviceEnumerator, IDeviceClass, GetDeviceClasses)
QEV_OLDER_STAND_IN_CREATOR(IClock, CreateClock, ISignedObjectClass, GetClockClasses)
QEV_OLDER_STAND_IN_CREATOR(IPatchStorage, CreatePatchStorage, IPatchStorageClass, GetPatchStorageClasses)
#undef QEV_OLDER_STAND_IN_CREATOR

IDevice* COlderCatalogStandIn::CreateDevice(IDeviceClass* deviceClass, const char* deviceID)
{
    if (!IsEnabled())
        return CCatalogImpl::CreateDevice(deviceClass, deviceID);
    return Bound().CreateDevice(Counterpart(&ICatalog::GetDeviceClasses, deviceClass), deviceID);
}

const char* COlderCatalogStandIn::GetRefusedPluginFile(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_refused.size()
               ? m_refused[static_cast<std::size_t>(index)].first.c_str()
               : nullptr;
}

const char* COlderCatalogStandIn::GetRefusedPluginReason(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_refused.size()
               ? m_refused[static_cast<std::size_t>(index)].second.c_str()
               : nullptr;
}

}  // namespace Qev
