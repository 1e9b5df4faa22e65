#pragma once
// The query tool's language-dependent texts: the message catalog
// "qev_query_messages" (files qev_query_messages.en and .it beside the
// program), its message numbers and the functions that fetch its texts.
#include <locale>
#include <string>

#include <boost/format.hpp>

#include "common/files/program_messages.h"

namespace Qev::query {

inline constexpr const char* QUERY_CATALOG = "qev_query_messages";
inline constexpr int QUERY_MESSAGE_SET = 1;

enum MessageId : int {
    IDS_MAIN_ID = 1,
    IDS_COMMANDLINE_HELP = 101,
    IDS_COMMANDLINE_LANGUAGE_IT = 102,
    IDS_COMMANDLINE_LANGUAGE_EN = 103,
    IDS_COMMANDLINE_OPTIONS = 104,
    IDS_COMMANDLINE_ALLOPTIONS = 105,
    IDS_COMMANDLINE_VERSION = 106,
    IDS_VERSION_INFO = 107,
    IDS_COMMANDLINE_ADVANCEDOPTIONS = 108,
    IDS_COMMANDLINE_KERNEL = 109,
    IDS_GENERAL_INFO = 110,
    IDS_COMMANDLINE_FILTERINGOPTIONS = 111,
    IDS_COMMANDLINE_FILTER_BY_TYPE = 112,
    IDS_COMMANDLINE_FILTER_BY_CATALOG = 113,
    IDS_COMMANDLINE_FILTER_BY_CLASS = 114,
    IDS_COMMANDLINE_REGEX_TYPE = 115,
    IDS_COMMANDLINE_REGEX_CASE = 116,
    IDS_WARNING_UNKNOWN_TYPE = 117,
    IDS_COMMANDLINE_QUITE = 118,
    IDS_LOG_FILTER_LIST_PREAMBLE = 119,
    IDS_LOG_FILTER_LIST_ITEM = 120,
    IDS_WARNING_UNKNOWN_REGEX_TYPE = 121,
    IDS_COMMANDLINE_OUTPUTOPTIONS = 122,
    IDS_COMMANDLINE_SORT_BY = 123,
    IDS_LOG_FILTER_SUMMARY = 124,
    IDS_COMMANDLINE_BLOCKINSTANTIATE = 125,
    IDS_COMMANDLINE_DATATYPEINSTANTIATE = 126,
    IDS_COMMANDLINE_DATATYPEDOMAININSTANTIATE = 127,
    IDS_COMMANDLINE_DATATYPELAYOUTINSTANTIATE = 128,
    IDS_COMMANDLINE_PATCHSTORAGEINSTANTIATE = 129,
    IDS_WARNING_UNKNOWN_SORT_CRITERIA = 130,
    IDS_COMMANDLINE_MYSQLOUTPUT = 131,
    IDS_COMMANDLINE_MYSQLOUTPUTFILENAME = 132,
    IDS_COMMANDLINE_TEXTOUTPUT = 133,
    IDS_COMMANDLINE_TEXTOUTPUTFILENAME = 134,
    IDS_COMMANDLINE_LATEXOUTPUT = 135,
    IDS_COMMANDLINE_LATEXOUTPUTFILENAME = 136,
    IDS_ERROR_UNSPECIFIEDOUTPUFORMATS = 137,
    IDS_COMMANDLINE_BITMAPFILENAME = 138,
    IDS_LOG_REFUSED_PLUGIN = 139,
    IDS_COMMANDLINE_LOADPROPERTIES = 140,
    IDS_COMMANDLINE_SAVEPROPERTIES = 141,
    IDS_COMMANDLINE_EXIT_STATUSES = 142,
};

// The program's messages: the key names of its catalog, the open catalog and
// the texts fetched from it.
tqc::program_messages& QueryMessages();

// The catalog while it is open: opened with the language locale, closed when
// the object goes.
class QueryCatalog : public tqc::program_messages::scoped_catalog {
public:
    explicit QueryCatalog(const std::locale& locale) : scoped_catalog(QueryMessages(), locale) {}
};

// A text of the open catalog; empty when the catalog lacks it.
inline std::string GetMessageText(int id) { return QueryMessages().text(id); }
// A text used as a format with numbered placeholders (%1%, %2%, ...).
inline boost::format GetMessageFormat(int id) { return QueryMessages().format(id); }

}  // namespace Qev::query
