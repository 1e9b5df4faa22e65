#include "kernel/catalogs/catalog_list.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include "common/files/files.h"
#include "common/files/xml_document.h"
#include "common/files/xml_part.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace xml = tqc::xml;

namespace {

std::string ListPath(const std::string& catalogsFolder)
{
    return (std::filesystem::path(catalogsFolder) / CATALOG_LIST_FILE).string();
}

// Texts of the older form are cut as the fixed buffers of its readers cut them.
constexpr std::size_t kLegacyTextLimit = 4095;

std::string LegacyText(const xml::Element* element)
{
    std::string text = xml::GetText(element);
    if (text.size() > kLegacyTextLimit)
        text.resize(kLegacyTextLimit);
    return text;
}

void ReadLegacyList(const std::string& path, CatalogList& list)
{
    const xml::Document document = xml::Document::Parse(path);
    const std::vector<xml::Element*> elements = xml::AllElements(document.get());
    list.clear();
    if (elements.empty() || xml::GetNodeName(elements[0]) != "Catalogs")
        throw CLogicExceptionImpl();
    std::size_t next = 1;
    auto expect = [&](const char* name) {
        if (next >= elements.size() || xml::GetNodeName(elements[next]) != name)
            throw CLogicExceptionImpl();
        return elements[next++];
    };
    while (next < elements.size()) {
        expect("Catalog");
        std::string id = LegacyText(expect("ClassID"));
        std::string file = LegacyText(expect("FileName"));
        list.emplace_back(std::move(id), std::move(file));
    }
}

}  // namespace

void SaveCatalogList(const std::string& catalogsFolder, const CatalogList& list)
{
    const std::string path = ListPath(catalogsFolder);
    const std::string temporary = path + ".tmp";
    try {
        {
            std::ofstream file(temporary, std::ios::trunc);
            if (!file)
                throw std::runtime_error("Cannot open output file " + path);
            file.imbue(std::locale::classic());
            boost::archive::xml_oarchive archive(file);
            archive << boost::serialization::make_nvp("catalogs", list);
        }
        std::filesystem::rename(temporary, path);
    } catch (const std::exception& e) {
        std::remove(temporary.c_str());
        throw CStdExceptionImpl(e);
    }
}

void LoadCatalogList(const std::string& catalogsFolder, CatalogList& list)
{
    const std::string path = ListPath(catalogsFolder);
    try {
        // Read through the regular-file rule: a FIFO of the list's name is
        // never waited on.
        std::string bytes;
        if (!tqc::ReadRegularFile(path.c_str(), bytes))
            throw std::runtime_error("Cannot open input file " + path);
        std::istringstream file(bytes);
        file.imbue(std::locale::classic());
        boost::archive::xml_iarchive archive(file);
        archive >> boost::serialization::make_nvp("catalogs", list);
        return;
    } catch (const std::exception&) {
        // Not an archive of this kind: the older form, or no file at all.
    }
    LoadLegacyCatalogList(catalogsFolder, list);
}

void LoadLegacyCatalogList(const std::string& catalogsFolder, CatalogList& list)
{
    const std::string path = ListPath(catalogsFolder);
    if (!std::filesystem::exists(path)) {
        list.clear();
        SaveCatalogList(catalogsFolder, list);
        return;
    }
    if (const std::string why = tqc::FileReadRefusal(path); !why.empty())
        throw CLogicExceptionImpl("the catalog list \"" + path + "\" is passed over: " + why);
    const std::string damaged = "the catalog list \"" + path + "\" is damaged: ";
    try {
        ReadLegacyList(path, list);
    } catch (const xml::ParseError& e) {
        throw CLogicExceptionImpl(damaged + "it is no XML (" + e.what() + ")");
    } catch (const xml::DomError& e) {
        throw CLogicExceptionImpl(damaged + "it is not of the list's form (" + e.what() + ")");
    } catch (const tqc::XmlPartUnavailable& e) {
        throw CLogicExceptionImpl(std::string(e.what()));
    } catch (const ILogicException&) {
        throw CLogicExceptionImpl(damaged + "it is neither the list's archive nor its older form");
    }
}

const CatalogListEntry* FindCatalogListEntry(const CatalogList& list, const std::string& catalogID)
{
    for (const CatalogListEntry& entry : list)
        if (entry.first == catalogID)
            return &entry;
    return nullptr;
}

}  // namespace Qev
