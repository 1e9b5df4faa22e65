#pragma once
// ODBC data sources of a test's own: driver and data source files in a
// folder that ODBCSYSINI names (set once per process, before the first
// connection: the driver manager keeps the first folder it finds), and a
// reader of whole tables through SOCI.
#include <soci/odbc/soci-odbc.h>
#include <soci/soci.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Qev::mobile::testing {

inline constexpr const char* kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr const char* kPostgresOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// Writes odbcinst.ini (the two drivers) and odbc.ini (one section per data
// source: its key/value lines) into `folder` and points ODBCSYSINI and
// ODBCINI there.
inline void writeOdbcFiles(const std::filesystem::path& folder,
                           const std::map<std::string, std::map<std::string, std::string>>& dataSources)
{
    std::ofstream drivers(folder / "odbcinst.ini");
    drivers << "[SQLite3]\nDriver=" << kSqliteOdbcDriver << "\n\n[PostgreSQL Unicode]\nDriver=" << kPostgresOdbcDriver
            << "\n";
    std::ofstream sources(folder / "odbc.ini");
    for (const auto& [name, keys] : dataSources) {
        sources << "[" << name << "]\n";
        for (const auto& [key, value] : keys)
            sources << key << "=" << value << "\n";
        sources << "\n";
    }
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
}

// Every row of the query's result, each field as text ("<null>" for NULL).
inline std::vector<std::vector<std::string>> selectRows(soci::session& session, const std::string& query)
{
    std::vector<std::vector<std::string>> rows;
    soci::rowset<soci::row> result = session.prepare << query;
    for (const soci::row& row : result) {
        std::vector<std::string>& fields = rows.emplace_back();
        for (std::size_t i = 0; i < row.size(); ++i)
            fields.push_back(row.get_indicator(i) == soci::i_null ? "<null>" : row.get<std::string>(i));
    }
    return rows;
}

// The column names of a query's result, in order.
inline std::vector<std::string> columnNames(soci::session& session, const std::string& query)
{
    std::vector<std::string> names;
    soci::rowset<soci::row> result = session.prepare << query;
    for (const soci::row& row : result) {
        for (std::size_t i = 0; i < row.size(); ++i)
            names.push_back(row.get_properties(i).get_name());
        break;
    }
    return names;
}

}  // namespace Qev::mobile::testing
