#include "common/files/string_table_messages.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include "common/files/files.h"
#include "common/system/module_path.h"

namespace tqc {

namespace {

namespace fs = boost::filesystem;

constexpr std::streamsize MAX_LINE = 4095;

// The largest catalog file read: a catalog of every message of a program is
// tens of kilobytes.
constexpr std::uint64_t kMostCatalogBytes = 16u * 1024u * 1024u;

// "\"<path>\" is passed over: <why>", why a catalog file is not read.
std::string PassedOverText(const std::string& path)
{
    std::string why = FileReadRefusal(path);
    if (why.empty())
        why = RegularFileFailureText(path);
    return "\"" + path + "\" is passed over: " + why;
}

// Catalog values of every facet of the process; the first catalog is 1.
std::atomic<int> g_lastCatalogValue{0};

std::string Trimmed(const std::string& text)
{
    const std::locale locale;
    const auto blank = [&locale](char c) { return std::isspace(c, locale) || std::isblank(c, locale); };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), blank).base();
    return std::string(begin, end);
}

bool IsSkipped(const std::string& line)
{
    return line.empty() || line.starts_with("//") || line.starts_with('#') || line.starts_with(';');
}

std::string MessageText(const std::string& field)
{
    std::string text = Trimmed(field);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        const auto first = text.find_first_not_of('"');
        text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of('"') - first + 1);
    }
    boost::algorithm::replace_all(text, "\\n", "\n");
    boost::algorithm::replace_all(text, "\\t", "\t");
    boost::algorithm::replace_all(text, "\\r", "\r");
    return text;
}

const fs::path& StartFolder()
{
    static const fs::path folder = [] {
        boost::system::error_code error;
        fs::path path = fs::current_path(error);
        return error ? fs::path() : path;
    }();
    return folder;
}

}  // namespace

string_table_messages<char>::string_table_messages() : std::messages<char>(1)
{
    StartFolder();
}

string_table_messages<char>::~string_table_messages() = default;

void string_table_messages<char>::RegisterKey(const std::string& key, int number)
{
    const std::lock_guard lock(m_mutex);
    m_keys.emplace(key, number);
}

std::vector<fs::path> string_table_messages<char>::SearchFolders()
{
    std::vector<fs::path> folders;
    const auto add = [&folders](const fs::path& folder) {
        if (!folder.empty())
            folders.push_back(folder);
    };
    add(StartFolder());
    add(GetExecutableFolder());
    for (const char* variable : {"TQC_USER_ROOT", "TQC_ROOT"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            add(value);
            add(fs::path(value) / "_sln");
        }
    }
    return folders;
}

std::vector<std::string> string_table_messages<char>::LanguageSuffixes(const std::string& localeName)
{
    std::string full = localeName;
    std::replace(full.begin(), full.end(), ' ', '_');
    std::transform(full.begin(), full.end(), full.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> suffixes{full};
    const std::string language = full.substr(0, full.find('.'));
    if (!language.empty() && language != full)
        suffixes.push_back(language);
    const std::string twoLetters = full.substr(0, 2);
    if (!twoLetters.empty() && twoLetters != full && twoLetters != language)
        suffixes.push_back(twoLetters);
    if (twoLetters != "en")
        suffixes.push_back("en");
    if (twoLetters != "it")
        suffixes.push_back("it");
    return suffixes;
}

fs::path string_table_messages<char>::FindMessageFile(const std::string& catalogName, const std::locale& locale,
                                                      std::vector<std::string>* passedOver)
{
    return FindMessageFile(catalogName, locale.name(), passedOver);
}

fs::path string_table_messages<char>::FindMessageFile(const std::string& catalogName, const std::string& localeName,
                                                      std::vector<std::string>* passedOver)
{
    const std::string base = catalogName.empty() ? "messages" : catalogName;
    const std::vector<std::string> suffixes = LanguageSuffixes(localeName);
    for (const fs::path& folder : SearchFolders())
        for (const std::string& suffix : suffixes) {
            const fs::path candidate = folder / (suffix.empty() ? base : base + "." + suffix);
            boost::system::error_code error;
            if (!fs::exists(candidate, error))
                continue;
            if (fs::is_regular_file(candidate, error))
                return candidate;
            if (passedOver)
                passedOver->push_back(PassedOverText(candidate.string()));
        }
    return {};
}

std::vector<std::string> string_table_messages<char>::PassedOver() const
{
    const std::lock_guard lock(m_mutex);
    return m_passedOver;
}

bool string_table_messages<char>::ParseField(const std::string& text, int& number) const
{
    const std::string field = Trimmed(text);
    if (field.empty())
        return false;
    if (std::all_of(field.begin(), field.end(), [](unsigned char c) { return std::isdigit(c); })) {
        try {
            number = std::stoi(field);
            return true;
        } catch (const std::out_of_range&) {
            return false;
        }
    }
    const auto key = m_keys.find(field);
    if (key == m_keys.end())
        return false;
    number = key->second;
    return true;
}

string_table_messages<char>::Messages string_table_messages<char>::ReadMessages(std::istream& in) const
{
    Messages messages;
    std::string line(MAX_LINE + 1, '\0');
    // getline fails on a line that does not fit and on anything unreadable;
    // both end the reading, as the end of the text does.
    while (in.getline(line.data(), MAX_LINE + 1)) {
        const std::string entry = Trimmed(line.c_str());
        if (IsSkipped(entry))
            continue;
        const auto first = entry.find(';');
        const auto second = first == std::string::npos ? std::string::npos : entry.find(';', first + 1);
        if (second == std::string::npos)
            continue;  // not an entry: fewer than two separators
        int id = 0;
        int set = 0;
        if (!ParseField(entry.substr(0, first), id) || !ParseField(entry.substr(first + 1, second - first - 1), set))
            continue;
        messages[{id, set}] = MessageText(entry.substr(second + 1));
    }
    return messages;
}

std::messages_base::catalog string_table_messages<char>::do_open(const std::string& name,
                                                                  const std::locale& locale) const
{
    return OpenForLocaleName(name, locale.name());
}

std::messages_base::catalog string_table_messages<char>::OpenForLocaleName(const std::string& name,
                                                                           const std::string& localeName) const
{
    std::vector<std::string> passedOver;
    const fs::path file = FindMessageFile(name, localeName, &passedOver);
    // The file is read through the regular-file rule too: one that became a
    // FIFO since it was found is not waited on.
    std::string bytes;
    const bool read = !file.empty() && ReadRegularFile(file.string().c_str(), bytes, kMostCatalogBytes);
    if (!file.empty() && !read)
        passedOver.push_back(PassedOverText(file.string()));
    const std::lock_guard lock(m_mutex);
    for (const std::string& text : passedOver)
        if (std::find(m_passedOver.begin(), m_passedOver.end(), text) == m_passedOver.end())
            m_passedOver.push_back(text);
    if (!read)
        return -1;
    const auto open = m_openFiles.find(file.string());
    if (open != m_openFiles.end()) {
        ++open->second.openCount;
        return open->second.value;
    }
    const catalog value = ++g_lastCatalogValue;
    try {
        std::istringstream in(bytes);
        Catalog loaded{file.string(), ReadMessages(in)};
        m_catalogs.emplace(value, std::move(loaded));
        m_openFiles.emplace(file.string(), OpenFile{value, 1});
    } catch (...) {
        --g_lastCatalogValue;
        throw;
    }
    return value;
}

std::string string_table_messages<char>::do_get(catalog value, int set, int id, const std::string& fallback) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_catalogs.find(value);
    if (found == m_catalogs.end())
        return fallback;
    const auto message = found->second.messages.find({id, set});
    return message == found->second.messages.end() ? fallback : message->second;
}

void string_table_messages<char>::do_close(catalog value) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_catalogs.find(value);
    if (found == m_catalogs.end())
        return;
    const auto open = m_openFiles.find(found->second.path);
    if (open != m_openFiles.end() && --open->second.openCount > 0)
        return;
    if (open != m_openFiles.end())
        m_openFiles.erase(open);
    m_catalogs.erase(found);
}

}  // namespace tqc
