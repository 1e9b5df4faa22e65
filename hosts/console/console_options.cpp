#include "hosts/console/console_options.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include <boost/lexical_cast.hpp>

#include "hosts/console/console_messages.h"
#include "hosts/console/stop_request.h"

namespace Qev::console {

namespace po = boost::program_options;


namespace {

constexpr unsigned LINE_LENGTH = 80;
constexpr unsigned MIN_DESCRIPTION_LENGTH = 40;
constexpr std::int32_t DEFAULT_SERVER_PORT = 7834;

// The POSIX locales that stand for the system's language names.
constexpr const char* ITALIAN_LOCALE = "it_IT.UTF-8";
constexpr const char* ENGLISH_LOCALE = "en_US.UTF-8";

po::options_description Group(int caption)
{
    return po::options_description(GetMessageText(caption), LINE_LENGTH, MIN_DESCRIPTION_LENGTH);
}

// A number of seconds: NaN and a negative number are refused as the parser
// refuses a malformed value, naming the argument as it was typed.
po::typed_value<SecondsArgument>* Seconds() { return po::value<SecondsArgument>(); }

double SecondsOr(const po::variables_map& values, const char* name, double fallback)
{
    return values.count(name) ? values[name].as<SecondsArgument>().seconds : fallback;
}

// An integer within [least, most], refused as the parser refuses a malformed
// value; `meaning` says what the option's numbers are.
po::typed_value<std::int32_t>* Bounded(const char* option, std::int32_t least, std::int32_t most,
                                       const char* meaning)
{
    return po::value<std::int32_t>()->notifier([=](std::int32_t value) {
        if (value < least || value > most)
            throw po::error(std::string("the argument ('") + std::to_string(value) + "') for option '--" + option +
                            "' is out of its range: " + meaning);
    });
}

template <class T>
T ValueOr(const po::variables_map& values, const char* name, T fallback)
{
    return values.count(name) ? values[name].as<T>() : fallback;
}

}  // namespace

void validate(boost::any& value, const std::vector<std::string>& texts, SecondsArgument*, int)
{
    po::validators::check_first_occurrence(value);
    const std::string& text = po::validators::get_single_string(texts);
    double seconds = 0.0;
    if (!boost::conversion::try_lexical_convert(text, seconds))
        throw po::invalid_option_value(text);
    const auto refused = [&text](const char* why) {
        po::error_with_option_name error(std::string("the argument ('%value%') for option '%canonical_option%' ") + why);
        error.set_substitute("value", text);
        return error;
    };
    if (std::isnan(seconds))
        throw refused("is not a number of seconds");
    if (seconds < 0.0)
        throw refused("is negative: a number of seconds is 0 or more");
    value = SecondsArgument{seconds};
}

std::string SelectLanguage(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        const auto start = argument.find_first_not_of('-');
        const std::string word = start == std::string::npos ? std::string() : argument.substr(start);
        if (word == "it")
            return ITALIAN_LOCALE;
        if (word == "en")
            return ENGLISH_LOCALE;
    }
    return "C";
}

std::locale MakeLanguageLocale(const std::string& name)
{
    try {
        return std::locale(name.c_str());
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

void InstallGlobalLocale(const std::locale& language)
{
    std::locale::global(std::locale(language, std::locale::classic(), std::locale::numeric));
}

int RunInLanguage(const std::vector<std::string>& arguments, tqc::program_messages& messages, std::ostream& err,
                  const EntryExitCodes& codes, const std::function<int()>& body)
{
    try {
        const std::string name = SelectLanguage(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        const std::locale language = MakeLanguageLocale(name);
        // Without the system's locale the messages still come in the language
        // asked for; numbers, dates and characters follow the classic locale.
        if (language.name() != name && name != "C")
            err << "The locale " << name << " is not installed; the messages are shown in its language all the same"
                << std::endl;
        InstallGlobalLocale(language);
        const tqc::program_messages::scoped_catalog catalog(messages, name);
        // A file of the catalog's name that is no regular file (a FIFO) is
        // passed over, never waited on, and said.
        for (const std::string& passed : messages.facet().PassedOver())
            err << "The message catalog " << passed << std::endl;
        if (!catalog.IsOpen()) {
            err << "Cannot open string table \"" << messages.catalog_name()
                << "\". The returned catalog value is negative (" << catalog.Value() << ")" << std::endl;
            return codes.noCatalog;
        }
        return body();
    } catch (const std::exception& failure) {
        err << "error: " << failure.what() << "\n";
        return codes.error;
    } catch (...) {
        err << "Exception of unknown type!\n";
        return codes.unknownException;
    }
}

std::string PropertiesFileOption(const std::string& path, PropertiesFileUse use)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path given(path);
    if (given.is_absolute())
        return path;
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    if (error)
        return path;
    if (use == PropertiesFileUse::kLoad && !std::filesystem::exists(absolute, error))
        return path;
    return absolute.lexically_normal().string();
}

po::options_description BuildOptions()
{
    po::options_description general = Group(IDS_COMMANDLINE_OPTIONS);
    general.add_options()
        ("help,h", GetMessageText(IDS_COMMANDLINE_HELP).c_str())
        ("it", GetMessageText(IDS_COMMANDLINE_LANGUAGE_IT).c_str())
        ("en", GetMessageText(IDS_COMMANDLINE_LANGUAGE_EN).c_str())
        ("patch", po::value<std::vector<std::string>>(), GetMessageText(IDS_COMMANDLINE_PATCH).c_str())
        ("version,v", GetMessageText(IDS_COMMANDLINE_VERSION).c_str());

    po::options_description advanced = Group(IDS_COMMANDLINE_ADVANCEDOPTIONS);
    advanced.add_options()
        ("kernel", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_KERNEL).c_str())
        ("nowindow", GetMessageText(IDS_COMMANDLINE_NOWINDOW).c_str())
        ("enable-close-window", GetMessageText(IDS_COMMANDLINE_ENABLECLOSEWINDOW).c_str())
        ("load-properties", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_LOADPROPERTIES).c_str())
        ("save-properties", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_SAVEPROPERTIES).c_str())
        ("load-catalog-properties", po::value<std::string>(),
         GetMessageText(IDS_COMMANDLINE_LOADCATALOGPROPERTIES).c_str())
        ("save-catalog-properties", po::value<std::string>(),
         GetMessageText(IDS_COMMANDLINE_SAVECATALOGPROPERTIES).c_str())
        ("console-log", GetMessageText(IDS_COMMANDLINE_CONSOLELOG).c_str());

    po::options_description repetition = Group(IDS_COMMANDLINE_REPETITION_OPTIONS);
    repetition.add_options()
        ("max-execution-time", Seconds(), GetMessageText(IDS_COMMANDLINE_MAX_EXECUTION_TIME).c_str())
        ("num-repetitions",
         Bounded("num-repetitions", 0, std::numeric_limits<std::int32_t>::max(),
                 "a count of repetitions, 0 or more (0 loads the patches and runs nothing)"),
         GetMessageText(IDS_COMMANDLINE_NUM_REPETITIONS).c_str())
        ("last-infinite", GetMessageText(IDS_COMMANDLINE_LAST_REPETITION_INFINITE).c_str())
        ("disable-esc", GetMessageText(IDS_COMMANDLINE_DISABLE_ESC_KEY).c_str())
        ("disable-space", GetMessageText(IDS_COMMANDLINE_DISABLE_SPACE_KEY).c_str())
        ("repetition-delay", Seconds(), GetMessageText(IDS_COMMANDLINE_DELAY_BETWEEN_REPETITIONS).c_str())
        ("destroy-patches", GetMessageText(IDS_COMMANDLINE_DESTROY_PATCH_INSTANCES).c_str());

    po::options_description server = Group(IDS_COMMANDLINE_SERVERMODEOPTIONS);
    server.add_options()
        ("rcf-server", GetMessageText(IDS_COMMANDLINE_SERVERMODE).c_str())
        ("server-port",
         Bounded("server-port", 1, 65535, "a TCP port, 1 to 65535")->default_value(DEFAULT_SERVER_PORT),
         GetMessageText(IDS_COMMANDLINE_PORT).c_str())
        ("server-interface", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_INTERFACE).c_str())
        ("server-path", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_SERVERPATH).c_str())
        ("server-message-size",
         Bounded("server-message-size", 0, std::numeric_limits<std::int32_t>::max(),
                 "a number of bytes, 0 or more (0 keeps the kernel's value)"),
         GetMessageText(IDS_COMMANDLINE_SERVERMESSAGESIZE).c_str())
        ("server-key-file", po::value<std::string>(), GetMessageText(IDS_COMMANDLINE_SERVERKEYFILE).c_str());

    po::options_description service = Group(IDS_COMMANDLINE_SERVICEOPTIONS);
    service.add_options()
        ("service,s", GetMessageText(IDS_COMMANDLINE_SERVICE).c_str())
        ("install", GetMessageText(IDS_COMMANDLINE_INSTALL).c_str())
        ("uninstall,u", GetMessageText(IDS_COMMANDLINE_UNINSTALL).c_str())
        ("name,n", po::value<std::string>()->default_value(GetMessageText(IDS_SERVICE_NAME)),
         GetMessageText(IDS_COMMANDLINE_SERVICE_NAME).c_str())
        ("description,d", po::value<std::string>()->default_value(GetMessageText(IDS_SERVICE_DESCRIPTION)),
         GetMessageText(IDS_COMMANDLINE_SERVICE_DESCRIPTION).c_str());

    po::options_description all(GetMessageText(IDS_COMMANDLINE_ALLOPTIONS), LINE_LENGTH, MIN_DESCRIPTION_LENGTH);
    all.add(general).add(advanced).add(repetition).add(server).add(service);
    return all;
}

po::variables_map ParseCommandLine(const po::options_description& options, const std::vector<std::string>& arguments)
{
    po::positional_options_description positional;
    positional.add("patch", -1);
    po::variables_map values;
    po::store(po::command_line_parser(arguments).options(options).positional(positional).run(), values);
    po::notify(values);
    return values;
}

ConsoleSettings SettingsFrom(const po::variables_map& values)
{
    const auto on = [&values](const char* name) { return values.count(name) > 0; };
    ConsoleSettings settings;
    settings.patches = ValueOr(values, "patch", settings.patches);
    settings.kernelLibraryPath = ValueOr(values, "kernel", settings.kernelLibraryPath);
    settings.noWindows = on("nowindow");
    settings.closableWindows = on("enable-close-window");
    settings.consoleLog = on("console-log");
    using enum PropertiesFileUse;
    settings.kernelPropertiesToLoad =
        PropertiesFileOption(ValueOr(values, "load-properties", settings.kernelPropertiesToLoad), kLoad);
    settings.kernelPropertiesToSave =
        PropertiesFileOption(ValueOr(values, "save-properties", settings.kernelPropertiesToSave), kSave);
    settings.catalogPropertiesToLoad =
        PropertiesFileOption(ValueOr(values, "load-catalog-properties", settings.catalogPropertiesToLoad), kLoad);
    settings.catalogPropertiesToSave =
        PropertiesFileOption(ValueOr(values, "save-catalog-properties", settings.catalogPropertiesToSave), kSave);
    settings.runTime = SecondsOr(values, "max-execution-time", settings.runTime);
    // A run time past what the clock counts (infinity included) is no limit,
    // as 0 is; the repetition then also ends with SPACE.
    if (settings.runTime > LONGEST_WAIT_SECONDS)
        settings.runTime = 0.0;
    settings.repetitions = ValueOr(values, "num-repetitions", settings.repetitions);
    settings.lastRepetitionUnlimited = on("last-infinite");
    settings.escDisabled = on("disable-esc");
    settings.spaceHintDisabled = on("disable-space");
    settings.repetitionDelay = SecondsOr(values, "repetition-delay", settings.repetitionDelay);
    settings.reloadPatches = on("destroy-patches");
    settings.serverMode = on("rcf-server");
    settings.serverPort = ValueOr(values, "server-port", settings.serverPort);
    settings.serverInterface = ValueOr(values, "server-interface", settings.serverInterface);
    settings.serverPatchFolder = ValueOr(values, "server-path", settings.serverPatchFolder);
    // A relative folder names one in the working folder the console starts
    // in (the patch storage would take it relative to its own folder).
    if (!settings.serverPatchFolder.empty()) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(settings.serverPatchFolder, error);
        if (!error)
            settings.serverPatchFolder = absolute.lexically_normal().string();
    }
    settings.serverMessageSize = ValueOr(values, "server-message-size", settings.serverMessageSize);
    settings.serverKeyFile = ValueOr(values, "server-key-file", settings.serverKeyFile);
    settings.service = on("service");
    settings.install = on("install");
    settings.uninstall = on("uninstall");
    settings.version = on("version");
    return settings;
}

}  // namespace Qev::console
