#include "tools/query/query_app.h"

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/program_options.hpp>

#include "hosts/console/console_options.h"
#include "hosts/loader/kernel_loader.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogFaults.h"
#include "qev/IKernel.h"
#include "sdk/refused_plugins.h"
#include "tools/query/latex_formatter.h"
#include "tools/query/query_messages.h"
#include "tools/query/sql_formatter.h"
#include "tools/query/text_formatter.h"

namespace Qev::query {

namespace po = boost::program_options;

namespace {

constexpr unsigned LINE_LENGTH = 80;
constexpr unsigned MIN_DESCRIPTION_LENGTH = 40;
constexpr std::int32_t QUERY_KERNEL_FLAGS =
    KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST | KERNEL_INIT_NO_REMOTE_SERVER;

struct kind_name {
    const char* name;
    std::uint32_t bit;
};

// In ascending byte order of the names: the order "all" lists them in.
constexpr std::array<kind_name, 12> KIND_NAMES = {{
    {"authors", KIND_AUTHOR},
    {"blocks", KIND_BLOCK},
    {"categories", KIND_CATEGORY},
    {"companies", KIND_COMPANY},
    {"datatype_converters", KIND_DATATYPE_CONVERTER},
    {"datatype_interfaces", KIND_DATATYPE_INTERFACE},
    {"datatypes", KIND_DATATYPE},
    {"devices", KIND_DEVICE},
    {"domains", KIND_DOMAIN},
    {"layouts", KIND_LAYOUT},
    {"licences", KIND_LICENCE},
    {"storages", KIND_STORAGE},
}};

const std::vector<std::string> COMMON_KINDS = {"blocks", "datatypes"};

// Everything the command line sets.
struct query_settings {
    std::string kernelPath;
    std::string propertiesToLoad;  // the property options (console::PropertiesFileOption)
    std::string propertiesToSave;
    std::vector<std::string> types;
    std::uint32_t mask = 0;
    instantiation_flags instantiate;
    bool version = false;
    bool quiet = false;
    std::vector<descriptor_comparator> sortKeys;
    boost::regex::flag_type syntax = boost::regex::perl;
    std::string catalogPattern = ".*";
    std::string classPattern = ".*";
    std::vector<std::unique_ptr<formatter>> formatters;
};

po::options_description Group(int caption)
{
    return po::options_description(GetMessageText(caption), LINE_LENGTH, MIN_DESCRIPTION_LENGTH);
}

po::options_description BuildOptions()
{
    po::options_description general = Group(IDS_COMMANDLINE_OPTIONS);
    general.add_options()
        ("help,h", GetMessageText(IDS_COMMANDLINE_HELP).c_str())
        ("it", GetMessageText(IDS_COMMANDLINE_LANGUAGE_IT).c_str())
        ("en", GetMessageText(IDS_COMMANDLINE_LANGUAGE_EN).c_str())
        ("version,v", GetMessageText(IDS_COMMANDLINE_VERSION).c_str())
        ("quite,q", GetMessageText(IDS_COMMANDLINE_QUITE).c_str());

    po::options_description filtering = Group(IDS_COMMANDLINE_FILTERINGOPTIONS);
    filtering.add_options()
        ("type", po::value<std::vector<std::string>>(), GetMessageText(IDS_COMMANDLINE_FILTER_BY_TYPE).c_str())
        ("block_instantiate", GetMessageText(IDS_COMMANDLINE_BLOCKINSTANTIATE).c_str())
        ("datatype_instantiate", GetMessageText(IDS_COMMANDLINE_DATATYPEINSTANTIATE).c_str())
        ("datatype_domain_instantiate", GetMessageText(IDS_COMMANDLINE_DATATYPEDOMAININSTANTIATE).c_str())
        ("datatype_layout_instantiate", GetMessageText(IDS_COMMANDLINE_DATATYPELAYOUTINSTANTIATE).c_str())
        ("patch_storage_instantiate", GetMessageText(IDS_COMMANDLINE_PATCHSTORAGEINSTANTIATE).c_str())
        ("catalog", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_FILTER_BY_CATALOG).c_str())
        ("class", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_FILTER_BY_CLASS).c_str())
        ("regex", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_REGEX_TYPE).c_str())
        ("case", GetMessageText(IDS_COMMANDLINE_REGEX_CASE).c_str());

    po::options_description output = Group(IDS_COMMANDLINE_OUTPUTOPTIONS);
    output.add_options()
        ("sortby", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_SORT_BY).c_str())
        ("mysql_out", GetMessageText(IDS_COMMANDLINE_MYSQLOUTPUT).c_str())
        ("mysql_filename", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_MYSQLOUTPUTFILENAME).c_str())
        ("text_out", GetMessageText(IDS_COMMANDLINE_TEXTOUTPUT).c_str())
        ("text_filename", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_TEXTOUTPUTFILENAME).c_str())
        ("latex_out", GetMessageText(IDS_COMMANDLINE_LATEXOUTPUT).c_str())
        ("latex_filename", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_LATEXOUTPUTFILENAME).c_str())
        ("image_filename", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_BITMAPFILENAME).c_str());

    po::options_description advanced = Group(IDS_COMMANDLINE_ADVANCEDOPTIONS);
    advanced.add_options()
        ("kernel", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_KERNEL).c_str())
        ("load-properties", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_LOADPROPERTIES).c_str())
        ("save-properties", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_SAVEPROPERTIES).c_str());

    po::options_description all(GetMessageText(IDS_COMMANDLINE_ALLOPTIONS), LINE_LENGTH, MIN_DESCRIPTION_LENGTH);
    all.add(general).add(filtering).add(output).add(advanced);
    return all;
}

// Creates the writer when its switch or its file name option is given.
template <class Writer>
void SelectWriter(const po::variables_map& values, const char* outOption, const char* fileOption,
                  std::ostream& out, query_settings& settings)
{
    if (!values.count(outOption) && !values.count(fileOption))
        return;
    auto writer = std::make_unique<Writer>(out);
    writer->set_quiet(values.count("quite") != 0);
    if (values.count(fileOption))
        writer->set_file_name(values[fileOption].as<std::string>());
    if (values.count("image_filename"))
        writer->set_image_file_name(values["image_filename"].as<std::string>());
    settings.formatters.push_back(std::move(writer));
}

std::string Lower(const std::string& text) { return boost::algorithm::to_lower_copy(text, std::locale()); }

// Splits at ',' with '\' escaping the next character.
std::vector<std::string> SplitEscaped(const std::string& text)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            pieces.back() += text[++i];
        else if (text[i] == ',')
            pieces.emplace_back();
        else
            pieces.back() += text[i];
    }
    return pieces;
}

void ApplySyntax(const po::variables_map& values, query_settings& settings, std::ostream& err)
{
    if (values.count("regex")) {
        const std::string syntax = Lower(values["regex"].as<std::string>());
        if (syntax == "perl")
            settings.syntax = boost::regex::perl;
        else if (syntax == "basic")
            settings.syntax = boost::regex::basic;
        else if (syntax == "extended")
            settings.syntax = boost::regex::extended;
        else
            err << (GetMessageFormat(IDS_WARNING_UNKNOWN_REGEX_TYPE) % static_cast<unsigned>(settings.syntax))
                << std::endl;
    }
    if (!values.count("case"))
        settings.syntax |= boost::regex::icase;
}

// Converts a kernel exception into a standard one carrying its description.
template <class Function>
void RethrowKernelExceptions(Function function)
{
    try {
        function();
    } catch (const IException& exception) {
        throw std::runtime_error(exception.GetDescription() != nullptr ? exception.GetDescription() : "");
    }
}

void HandDescriptor(IKernelServices* services, const query_settings& settings, const class_descriptor& descriptor)
{
    if (descriptor.kind == KIND_BLOCK) {
        counted_ref<IBlock> block(settings.instantiate.blocks ? services->CreateBlock(descriptor.catalogID.c_str(),
                                                                                      descriptor.classID.c_str())
                                                              : nullptr);
        auto* operations = dynamic_cast<IBlockOperations*>(block.get());
        if (operations != nullptr)
            operations->InitInstance(nullptr, nullptr, nullptr);
        for (const auto& writer : settings.formatters)
            writer->visit_block(block.get(), descriptor);
        if (operations != nullptr)
            operations->DoneInstance();
        return;
    }
    if (descriptor.kind == KIND_DATATYPE) {
        counted_ref<IDatatype> datatype(settings.instantiate.datatypes
                                            ? services->CreateDatatype(descriptor.catalogID.c_str(),
                                                                       descriptor.classID.c_str())
                                            : nullptr);
        for (const auto& writer : settings.formatters)
            writer->visit_datatype(datatype.get(), descriptor);
        return;
    }
    using visit = void (formatter::*)(const class_descriptor&);
    visit entry = nullptr;
    switch (descriptor.kind) {
        case KIND_AUTHOR: entry = &formatter::visit_author; break;
        case KIND_COMPANY: entry = &formatter::visit_company; break;
        case KIND_CATEGORY: entry = &formatter::visit_category; break;
        case KIND_DATATYPE_INTERFACE: entry = &formatter::visit_datatype_interface; break;
        case KIND_DATATYPE_CONVERTER: entry = &formatter::visit_datatype_converter; break;
        default: return;  // collected and counted, written by no writer
    }
    for (const auto& writer : settings.formatters)
        ((*writer).*entry)(descriptor);
}

// The plug-in files a catalog of the filter refused to list, and why: the
// classes they would have given are missing.
void ListRefusedPlugins(ICatalog* catalog, const boost::regex& catalogPattern, std::ostream& out)
{
    const auto* refused = dynamic_cast<const IRefusedPlugins*>(catalog);
    if (!refused || !catalog->GetID() || !boost::regex_match(std::string(catalog->GetID()), catalogPattern))
        return;
    for (std::int32_t i = 0; i < refused->GetRefusedPluginCount(); ++i)
        out << (GetMessageFormat(IDS_LOG_REFUSED_PLUGIN) % catalog->GetID() % refused->GetRefusedPluginFile(i) %
                refused->GetRefusedPluginReason(i))
            << std::endl;
}

// The classes whose instances could not be made are not listed; each is
// named here, after the list.
void Run(const std::string& programPath, const query_settings& settings, std::ostream& out, unmade_list& unmade,
         std::vector<std::string>& catalogFaults)
{
    const CKernelLoader library(settings.kernelPath, false, KernelLoaderPolicy{true});
    counted_ref<IKernel> kernel = library.CreateKernel(true);
    InstallFatalSignalReport(kernel.get());
    // Before the kernel starts: its log goes where the properties say.
    if (!settings.propertiesToLoad.empty())
        kernel->LoadKernelProperties(settings.propertiesToLoad.c_str());
    if (!settings.propertiesToSave.empty())
        kernel->SaveKernelProperties(settings.propertiesToSave.c_str());
    try {
        RethrowKernelExceptions([&] {
            kernel->Initialize(nullptr, QUERY_KERNEL_FLAGS);
            // A catalog left out (a description cache missing or damaged that
            // nothing wrote again): the listing holds the others.
            if (const auto* faults = dynamic_cast<const IKernelCatalogFaults*>(kernel.get()))
                for (std::int32_t i = 0; i < faults->GetCatalogFaultCount(); ++i) {
                    std::string text(static_cast<std::size_t>(std::max(faults->GetCatalogFault(i, nullptr, 0), 0)), '\0');
                    faults->GetCatalogFault(i, text.data(), static_cast<std::int32_t>(text.size()) + 1);
                    while (!text.empty() && text.back() == '\n')
                        text.pop_back();
                    catalogFaults.push_back(text);
                }
            if (settings.version) {
                if (!settings.quiet)
                    out << (GetMessageFormat(IDS_GENERAL_INFO) % programPath) << std::endl;
                out << (GetMessageFormat(IDS_VERSION_INFO) % programPath % library.GetVersion() %
                        library.GetDescription())
                    << std::endl;
            }
            IKernelServices* services = kernel->GetKernelServices();
            const catalog_list catalogs(services);
            descriptor_list descriptors;
            for (std::int32_t i = 0; i < catalogs.size(); ++i) {
                const class_filter filter{settings.mask, boost::regex(settings.catalogPattern, settings.syntax),
                                          boost::regex(settings.classPattern, settings.syntax)};
                CollectCatalog(catalogs, catalogs.at(i), filter, settings.instantiate, descriptors, unmade);
                if (settings.mask & (KIND_BLOCK | KIND_DATATYPE))
                    ListRefusedPlugins(catalogs.at(i), filter.catalogPattern, out);
            }
            if (!settings.sortKeys.empty() && !descriptors.empty())
                SortDescriptors(descriptors, settings.sortKeys);
            if (!settings.quiet)
                out << (GetMessageFormat(IDS_LOG_FILTER_SUMMARY) % descriptors.size()) << std::endl;
            for (const auto& writer : settings.formatters) {
                if (auto* latex = dynamic_cast<latex_formatter*>(writer.get()))
                    latex->set_catalogs(&catalogs);
                writer->begin();
            }
            for (const class_descriptor& descriptor : descriptors)
                HandDescriptor(services, settings, descriptor);
            for (const auto& writer : settings.formatters)
                writer->end();
        });
    } catch (...) {
        kernel->Deinitialize();
        throw;
    }
    kernel->Deinitialize();
}

int HandleCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const po::options_description options = BuildOptions();
    po::positional_options_description positional;
    positional.add("type", -1);
    po::variables_map values;
    po::store(po::command_line_parser(std::vector<std::string>(arguments.begin() + 1, arguments.end()))
                  .options(options)
                  .positional(positional)
                  .run(),
              values);
    po::notify(values);
    if (values.count("help")) {
        out << options << "\n"
            << (GetMessageFormat(IDS_COMMANDLINE_EXIT_STATUSES) % (EXIT_NO_OUTPUT & 0xff) % (EXIT_ERROR & 0xff) %
                (EXIT_UNKNOWN_EXCEPTION & 0xff) % (EXIT_NO_CATALOG & 0xff) % (EXIT_CATALOG_DAMAGED & 0xff))
                   .str()
            << "\n";
        return 0;
    }

    query_settings settings;
    settings.version = values.count("version") != 0;
    settings.quiet = values.count("quite") != 0;
    settings.instantiate = {values.count("block_instantiate") != 0, values.count("datatype_instantiate") != 0,
                            values.count("datatype_domain_instantiate") != 0,
                            values.count("datatype_layout_instantiate") != 0,
                            values.count("patch_storage_instantiate") != 0};
    if (values.count("kernel"))
        settings.kernelPath = values["kernel"].as<std::string>();
    if (values.count("load-properties"))
        settings.propertiesToLoad = console::PropertiesFileOption(values["load-properties"].as<std::string>(),
                                                                  console::PropertiesFileUse::kLoad);
    if (values.count("save-properties"))
        settings.propertiesToSave = console::PropertiesFileOption(values["save-properties"].as<std::string>(),
                                                                  console::PropertiesFileUse::kSave);
    std::vector<std::string> typeWords;
    if (values.count("type"))
        typeWords = values["type"].as<std::vector<std::string>>();
    const std::string sortText =
        values.count("sortby") ? values["sortby"].as<std::string>() : "catalog_name,type,class_name";

    SelectWriter<my_sql_formatter>(values, "mysql_out", "mysql_filename", out, settings);
    SelectWriter<text_formatter>(values, "text_out", "text_filename", out, settings);
    SelectWriter<latex_formatter>(values, "latex_out", "latex_filename", out, settings);
    if (settings.formatters.empty()) {
        err << GetMessageText(IDS_ERROR_UNSPECIFIEDOUTPUFORMATS) << std::endl;
        return EXIT_NO_OUTPUT;
    }

    settings.types = BuildTypeList(typeWords.empty() ? std::vector<std::string>{"common"} : typeWords, err);
    if (!settings.types.empty() && !settings.quiet) {
        out << GetMessageText(IDS_LOG_FILTER_LIST_PREAMBLE) << std::endl;
        for (const std::string& type : settings.types)
            out << (GetMessageFormat(IDS_LOG_FILTER_LIST_ITEM) % type) << std::endl;
    }
    for (const std::string& type : settings.types)
        settings.mask |= KindBit(type);
    settings.sortKeys = BuildSortKeys(sortText, err);
    ApplySyntax(values, settings, err);
    if (values.count("catalog"))
        settings.catalogPattern = values["catalog"].as<std::string>();
    if (values.count("class"))
        settings.classPattern = values["class"].as<std::string>();

    unmade_list unmade;
    std::vector<std::string> catalogFaults;
    if (!settings.types.empty() || settings.version || !settings.propertiesToSave.empty())
        Run(arguments.front(), settings, out, unmade, catalogFaults);
    for (const unmade_class& failed : unmade)
        err << "Cannot make " << failed.catalogID << "::" << failed.classID << ": " << failed.reason << std::endl;
    for (const std::string& fault : catalogFaults)
        err << fault << std::endl;
    if (!unmade.empty())
        return EXIT_ERROR;
    return catalogFaults.empty() ? 0 : EXIT_CATALOG_DAMAGED;
}

}  // namespace

std::uint32_t KindBit(const std::string& name)
{
    for (const kind_name& kind : KIND_NAMES)
        if (name == kind.name)
            return kind.bit;
    return 0;
}

std::vector<std::string> BuildTypeList(const std::vector<std::string>& words, std::ostream& err)
{
    std::vector<std::string> types;
    std::set<std::string> taken;
    const auto take = [&](const std::string& name) {
        if (taken.insert(name).second)
            types.push_back(name);
    };
    for (const std::string& given : words) {
        const std::string word = Lower(given);
        if (word == "nothing") {
            types.clear();
            break;
        }
        if (word == "all") {
            for (const kind_name& kind : KIND_NAMES)
                take(kind.name);
        } else if (word == "common") {
            for (const std::string& name : COMMON_KINDS)
                take(name);
        } else if (KindBit(word) != 0) {
            take(word);
        } else {
            err << (GetMessageFormat(IDS_WARNING_UNKNOWN_TYPE) % given) << std::endl;
        }
    }
    return types;
}

std::vector<descriptor_comparator> BuildSortKeys(const std::string& text, std::ostream& err)
{
    std::vector<descriptor_comparator> keys;
    for (const std::string& piece : SplitEscaped(text)) {
        const std::string key = boost::algorithm::trim_copy(Lower(piece), std::locale());
        if (descriptor_comparator comparator = ComparatorForKey(key))
            keys.push_back(std::move(comparator));
        else
            err << (GetMessageFormat(IDS_WARNING_UNKNOWN_SORT_CRITERIA) % piece) << std::endl;
    }
    return keys;
}

int QueryMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    return console::RunInLanguage(arguments, QueryMessages(), err, {EXIT_NO_CATALOG, EXIT_ERROR, EXIT_UNKNOWN_EXCEPTION},
                                  [&] { return HandleCommandLine(arguments, out, err); });
}

}  // namespace Qev::query
