#pragma once
// QevDataLogger: the rows a kernel manager logs while its patches run.
//
// A row gathers the output values that share one step time; it is written
// when a value of another step time arrives and when logging stops, as one
// line of the text log and one row of the database table (ODBC, through SOCI).
//
// Text log: a header "Time;\t<column>;\t<column>..." and per row the step time
// ("00:01:05.250000") and each column's value text, fields split by ";\t".
// Table: "absolutetime" (local time the row was written, primary key),
// "qevtime" (the step time) and one column per logged output, all text of up
// to 100 characters. Every identifier is quoted with the data source's quote
// character; values are bound as statement parameters.
//
// Starting from stopped empties (or appends to) the text log and, with the
// table flags on, drops and creates the table. The run's header line is
// written with its first row (or when it stops without one), so that it names
// every column registered by then: the start-up starts the first patch before
// the main window's items register their outputs, and their values join that
// first run. A column that joins later (another patch of the manager reaching
// the running state, an output registered while logging runs) is added at the
// end of the run's header, which is rewritten in place at the run's head (the
// file replaced whole, never a part of it), and gets ALTER TABLE ... ADD
// COLUMN; the rows before it hold no field for it. A header line never stands
// among a run's rows.
//
// The database password comes from the settings in memory (the secret
// store's); it reaches ODBC only, in the connection string, and no message.
// Runs on the message thread only.
#include "hosts/mobile/core/settings/data_logging_params.h"
#include "hosts/mobile/remote/kernel_manager.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace Qev::mobile {

// A step time as the logs write it: "%O:%M:%S%F" (00:01:05.250000, 00:00:03).
std::string formatLogDuration(const Qev::time_duration& time);
// A point in time as the table's absolutetime: "2014-Mar-05 14:03:22.123456".
std::string formatLogTimestamp(const boost::posix_time::ptime& time);

// The absolutetime of the next row: `now`, or one microsecond after `last`
// when the clock has not moved on (or went back), so that the key of every
// row differs.
boost::posix_time::ptime nextRowTime(const boost::posix_time::ptime& last, const boost::posix_time::ptime& now);

// "DSN=<dsn>;UID=<user>;PWD={<password>}" with each "}" of the password
// doubled; nothing when the data source name or the user holds ';', '{', '}'
// or '=' or begins or ends with a blank (`reason` then says which, without
// the password).
std::optional<std::string> odbcConnectionString(const juce::String& dataSource, const juce::String& user,
                                                const juce::String& password, juce::String& reason);
// `name` between `quote` characters, each quote inside doubled.
std::string quoteIdentifier(const juce::String& name, const std::string& quote);

struct LoggedColumn {
    ItemLink binding;
    juce::String name;  // the column text, made unique
};

class QevDataLogger final : public QevDataLogging {
public:
    using BindingsSource = std::function<std::vector<ItemLink>()>;
    using MessageSink = std::function<void(const juce::String&)>;

    // `settings` are read at every start; `bindings` gives the manager's
    // output registrations in binding order; `post` takes local messages.
    QevDataLogger(const DataLoggingFields& settings, BindingsSource bindings, MessageSink post);
    ~QevDataLogger() override;
    QevDataLogger(const QevDataLogger&) = delete;
    QevDataLogger& operator=(const QevDataLogger&) = delete;

    void startDataLogging() override;
    void stopDataLogging() override;
    void outputRegistered() override;
    void logOutputValue(const ItemLink& binding, const output_value& value, const datatype_info& info) override;
    // Writes the current row (if it holds a value) and empties it.
    void flushLogData();

    bool isLogging() const { return logging_; }
    bool isFileOpen() const { return file_ != nullptr && fileGood_; }
    bool isDatabaseConnected() const { return database_ != nullptr; }
    const std::vector<LoggedColumn>& columns() const { return columns_; }

    static constexpr const char* kTextType = "VARCHAR(100)";

private:
    // Adds the bindings not yet logged; returns the new columns.
    std::vector<LoggedColumn> addColumns();
    // Adds the new bindings' columns to the file's header and the table.
    void joinNewColumns();
    void openFile();
    void writeHeader();
    // Writes the header when it is still to be written.
    void ensureHeader();
    // Rewrites the written header of the run with the file's columns.
    void rewriteHeader();
    void writeLine(const std::string& line);
    void closeFile();
    void openDatabase();
    void prepareTable();
    void addTableColumns(const std::vector<LoggedColumn>& added);
    std::string createStatement() const;
    void dropAndCreate(const char* failureText);
    void post(const juce::String& text) const;
    juce::String withoutPassword(const juce::String& text) const;

    const DataLoggingFields& settings_;
    BindingsSource bindings_;
    MessageSink post_;

    bool logging_ = false;
    std::vector<LoggedColumn> columns_;
    std::FILE* file_ = nullptr;
    bool fileGood_ = false;
    // The text log's columns in the order of its header: those of the first
    // row in binding order, then those that joined later.
    std::vector<ItemLink> fileColumns_;
    bool headerWritten_ = false;
    long headerOffset_ = 0;  // where the run's header begins in the file
    std::size_t headerLength_ = 0;  // its bytes with the line end
    std::unique_ptr<soci::session> database_;
    std::string quote_ = "\"";
    std::string table_;  // quoted
    boost::posix_time::ptime lastWritten_;

    Qev::time_duration rowTime_{0, 0, 0};
    std::map<ItemLink, juce::String> row_;
};

}  // namespace Qev::mobile
