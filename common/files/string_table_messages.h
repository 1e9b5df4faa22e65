#pragma once
// A locale messages facet whose catalogs are string-table files.
//
// A catalog "<name>" in a locale is the first file "<name>.<suffix>" found in
// the search folders (the working folder at program start, the program's
// folder, $TQC_USER_ROOT, $TQC_USER_ROOT/_sln, $TQC_ROOT, $TQC_ROOT/_sln),
// trying every language suffix of the locale in one folder before the next
// folder. The file holds one message a line: "id;set;text", where id and set
// are decimal numbers or registered key names ("IDS_..."); empty lines and
// lines beginning with "//", "#" or ";" are skipped.
//
// Opening the same file again shares its catalog, which lives until it has
// been closed as often as it was opened. Open, get and close may be called
// from any thread.
#include <locale>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace tqc {

template <class CharT>
class string_table_messages;

template <>
class string_table_messages<char> : public std::messages<char> {
public:
    // A facet kept alive by its owner (not by the locales it is put into).
    string_table_messages();
    ~string_table_messages() override;

    string_table_messages(const string_table_messages&) = delete;
    string_table_messages& operator=(const string_table_messages&) = delete;

    // Key name -> message number; an existing key keeps its first number.
    // Keys are registered before the catalogs that use them are opened.
    void RegisterKey(const std::string& key, int number);

    // The file that stands for a catalog in a locale: the first regular file
    // found; empty when none exists. An entry of the name that is no regular
    // file (a FIFO, a folder, a device) is passed over, never opened, with
    // why in `passedOver` when it is given.
    static boost::filesystem::path FindMessageFile(const std::string& catalogName, const std::locale& locale,
                                                   std::vector<std::string>* passedOver = nullptr);
    // The same for the name of a locale, whether or not the system has it.
    static boost::filesystem::path FindMessageFile(const std::string& catalogName, const std::string& localeName,
                                                   std::vector<std::string>* passedOver = nullptr);
    // What the opens so far passed over: "\"./x.en\" is passed over: it is not
    // a regular file (a FIFO, a device or a socket)", one a line, each once.
    std::vector<std::string> PassedOver() const;
    // Opens a catalog in the language of a locale's name (std::messages::open
    // takes the name from a locale, which only an installed locale has).
    catalog OpenForLocaleName(const std::string& name, const std::string& localeName) const;
    // The folders and the language suffixes that FindMessageFile tries, in order.
    static std::vector<boost::filesystem::path> SearchFolders();
    static std::vector<std::string> LanguageSuffixes(const std::string& localeName);

    using Messages = std::map<std::pair<int, int>, std::string>;  // (id, set) -> text
    // The messages of one file's text. The reader stops at the end of the
    // text and at any read failure (a line longer than 4095 characters).
    Messages ReadMessages(std::istream& in) const;

protected:
    catalog do_open(const std::string& name, const std::locale& locale) const override;
    std::string do_get(catalog value, int set, int id, const std::string& fallback) const override;
    void do_close(catalog value) const override;

private:
    struct Catalog {
        std::string path;
        Messages messages;
    };
    struct OpenFile {
        catalog value;
        int openCount;
    };

    bool ParseField(const std::string& text, int& number) const;

    mutable std::mutex m_mutex;
    std::map<std::string, int> m_keys;
    mutable std::map<std::string, OpenFile> m_openFiles;
    mutable std::map<catalog, Catalog> m_catalogs;
    mutable std::vector<std::string> m_passedOver;
};

}  // namespace tqc
