#include "hosts/mobile/remote/data_logging.h"

#include "hosts/mobile/remote/text_log_file.h"
#include "hosts/mobile/remote/wire_value_conversions.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <soci/odbc/soci-odbc.h>
#include <soci/soci.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <cstring>
#include <fcntl.h>
#include <sqlext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qev::mobile {
namespace {

constexpr const char* kStartPrefix = "QevKernelManager::startDataLogging() exception while ";
constexpr const char* kFlushFailure =
    "QevKernelManager::flushLogData() exception while logging data to database: ";
constexpr const char* kFieldSeparator = ";\t";
constexpr const char* kAbsoluteTime = "absolutetime";
constexpr const char* kQevTime = "qevtime";

// Why a data source name or user id cannot go into a connection string.
juce::String connectionTextFault(const juce::String& text)
{
    if (text.containsAnyOf(";{}="))
        return "holds ';', '{', '}' or '='";
    if (text != text.trim())
        return "begins or ends with a blank";
    return {};
}

// The ODBC connection handle under a SOCI session of the ODBC back end. The
// back end's type information is not exported by the library, so the
// sanitizer's dynamic type check cannot run here.
__attribute__((no_sanitize("vptr"))) SQLHDBC connectionHandle(soci::session& session)
{
    return static_cast<soci::odbc_session_backend*>(session.get_backend())->hdbc_;
}

std::string utf8(const juce::String& text)
{
    return text.toStdString();
}

}  // namespace

std::string formatLogDuration(const Qev::time_duration& time)
{
    return boost::posix_time::to_simple_string(time);
}

std::string formatLogTimestamp(const boost::posix_time::ptime& time)
{
    return boost::posix_time::to_simple_string(time);
}

boost::posix_time::ptime nextRowTime(const boost::posix_time::ptime& last, const boost::posix_time::ptime& now)
{
    if (!last.is_not_a_date_time() && now <= last)
        return last + boost::posix_time::microseconds(1);
    return now;
}

std::optional<std::string> odbcConnectionString(const juce::String& dataSource, const juce::String& user,
                                                const juce::String& password, juce::String& reason)
{
    if (const juce::String fault = connectionTextFault(dataSource); fault.isNotEmpty()) {
        reason = "the data source name " + fault;
        return std::nullopt;
    }
    if (const juce::String fault = connectionTextFault(user); fault.isNotEmpty()) {
        reason = "the user id " + fault;
        return std::nullopt;
    }
    return "DSN=" + utf8(dataSource) + ";UID=" + utf8(user) + ";PWD={" + utf8(password.replace("}", "}}")) + "}";
}

std::string quoteIdentifier(const juce::String& name, const std::string& quote)
{
    return quote + utf8(name.replace(juce::String(quote), juce::String(quote + quote))) + quote;
}

QevDataLogger::QevDataLogger(const DataLoggingFields& settings, BindingsSource bindings, MessageSink post)
    : settings_(settings), bindings_(std::move(bindings)), post_(std::move(post))
{
}

// A logger that goes while it logs (the panel closed, or ended by a stop
// signal) writes its last row and its header first: a row is written once a
// row of another time comes, and the last one has none after it.
QevDataLogger::~QevDataLogger()
{
    try {
        if (logging_) {
            flushLogData();
            ensureHeader();
        }
    } catch (const std::exception&) {
        // A destructor lets nothing escape; the file is closed all the same.
    }
    closeFile();
}

void QevDataLogger::post(const juce::String& text) const
{
    if (post_)
        post_(text);
}

// Driver texts may quote what they were given; the password never leaves.
juce::String QevDataLogger::withoutPassword(const juce::String& text) const
{
    const juce::String& password = settings_.log_database_password;
    return password.isEmpty() ? text : text.replace(password, "(password)");
}

std::vector<LoggedColumn> QevDataLogger::addColumns()
{
    std::vector<LoggedColumn> added;
    const auto taken = [&](const juce::String& name) {
        if (name.equalsIgnoreCase(kAbsoluteTime) || name.equalsIgnoreCase(kQevTime))
            return true;
        for (const LoggedColumn& column : columns_)
            if (column.name.equalsIgnoreCase(name))
                return true;
        return false;
    };
    for (const ItemLink& binding : bindings_ ? bindings_() : std::vector<ItemLink>{}) {
        if (std::any_of(columns_.begin(), columns_.end(),
                        [&](const LoggedColumn& column) { return column.binding == binding; }))
            continue;
        const juce::String text = binding.getDescription();
        juce::String name = text;
        for (int suffix = 2; taken(name); ++suffix)
            name = text + "_" + juce::String(suffix);
        if (name != text)
            post("Data logging: the output " + text + " is logged in the column " + name
                 + " (the name is taken by another column)");
        // The set stays in binding order; earlier members keep their names.
        const LoggedColumn column{binding, name};
        columns_.insert(std::upper_bound(columns_.begin(), columns_.end(), column,
                                         [](const LoggedColumn& a, const LoggedColumn& b) {
                                             return a.binding < b.binding;
                                         }),
                        column);
        added.push_back(column);
    }
    return added;
}

void QevDataLogger::startDataLogging()
{
    if (!logging_) {
        logging_ = true;
        addColumns();
        openFile();
        openDatabase();
        return;
    }
    // A further start: new columns join; a database not reached is tried again.
    const bool connected = database_ != nullptr;
    joinNewColumns();
    if (!connected)
        openDatabase();
}

void QevDataLogger::outputRegistered()
{
    if (logging_)
        joinNewColumns();
}

void QevDataLogger::joinNewColumns()
{
    const std::vector<LoggedColumn> added = addColumns();
    if (added.empty())
        return;
    if (isFileOpen() && headerWritten_) {
        for (const LoggedColumn& column : added)
            fileColumns_.push_back(column.binding);
        rewriteHeader();
    }
    if (database_ != nullptr)
        addTableColumns(added);
}

void QevDataLogger::openFile()
{
    closeFile();
    if (!settings_.file_logging_enabled || settings_.log_filename.isEmpty())
        return;
    const std::string path = utf8(settings_.log_filename);
    // Not blocking on a FIFO, and only a regular file is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    juce::String failure;
    struct stat info {};
    if (fd < 0)
        failure = juce::String("cannot open ") + path + ": " + juce::String(std::strerror(errno));
    else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        failure = juce::String("cannot open ") + path + ": not a regular file";
    else if (settings_.truncate_log_file && ::ftruncate(fd, 0) != 0)
        failure = juce::String("cannot empty ") + path + ": " + juce::String(std::strerror(errno));
    else if (::fcntl(fd, F_SETFL, O_APPEND) != 0 || (file_ = ::fdopen(fd, "a")) == nullptr)
        failure = juce::String("cannot open ") + path + ": " + juce::String(std::strerror(errno));
    if (failure.isNotEmpty()) {
        if (fd >= 0)
            ::close(fd);
        post(juce::String(kStartPrefix) + "initializing file logger: " + failure);
        return;
    }
    fileGood_ = true;
    headerWritten_ = false;
    fileColumns_.clear();
    // Appended after what the file holds: the run's part begins there.
    headerOffset_ = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : -1;
}

namespace {

std::string headerLine(const std::vector<ItemLink>& order, const std::vector<LoggedColumn>& columns)
{
    std::string line = "Time";
    for (const ItemLink& binding : order)
        for (const LoggedColumn& column : columns)
            if (column.binding == binding)
                line += kFieldSeparator + utf8(column.name);
    return line;
}

}  // namespace

void QevDataLogger::ensureHeader()
{
    if (headerWritten_ || !isFileOpen())
        return;
    fileColumns_.clear();
    for (const LoggedColumn& column : columns_)
        fileColumns_.push_back(column.binding);
    writeHeader();
}

void QevDataLogger::writeHeader()
{
    const std::string line = headerLine(fileColumns_, columns_);
    headerWritten_ = true;
    headerLength_ = line.size() + 1;
    writeLine(line);
}

void QevDataLogger::rewriteHeader()
{
    const std::string path = utf8(settings_.log_filename);
    if (std::fflush(file_) != 0) {
        fileGood_ = false;
        return;
    }
    std::string content;
    {
        std::ifstream in(path, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            content.clear();
    }
    const auto offset = static_cast<std::size_t>(std::max(headerOffset_, 0L));
    if (headerOffset_ < 0 || offset + headerLength_ > content.size() || content.compare(offset, 4, "Time") != 0) {
        post("Data logging: the text log " + juce::String(path) + " changed under the panel: its header is not"
             " rewritten, the further rows go on after it");
        return;
    }
    const std::string line = headerLine(fileColumns_, columns_);
    content.replace(offset, headerLength_, line + "\n");
    closeFile();
    if ((file_ = replaceAndReopenForAppending(path, content)) == nullptr) {
        // The file is as it was (or whole with its new header): no further rows.
        post(juce::String(kStartPrefix) + "rewriting the text log's header: cannot write " + juce::String(path)
             + ": " + juce::String(std::strerror(errno)));
        return;
    }
    headerLength_ = line.size() + 1;
    fileGood_ = true;
    headerWritten_ = true;
}

void QevDataLogger::writeLine(const std::string& line)
{
    if (!isFileOpen())
        return;
    // A file that cannot be written takes no further rows.
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 || std::fflush(file_) != 0)
        fileGood_ = false;
}

void QevDataLogger::closeFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    fileGood_ = false;
}

void QevDataLogger::openDatabase()
{
    database_.reset();
    if (!settings_.database_logging_enabled)
        return;
    juce::String reason;
    std::optional<std::string> connection =
        odbcConnectionString(settings_.log_databasename, settings_.log_database_user_id,
                             settings_.log_database_password, reason);
    if (!connection) {
        post(juce::String(kStartPrefix) + "initializing database logger: " + reason);
        return;
    }
    if (settings_.log_tablename.isEmpty()) {
        post(juce::String(kStartPrefix) + "initializing database logger: the table name is empty");
        return;
    }
    try {
        auto session = std::make_unique<soci::session>(soci::odbc, *connection);
        std::fill(connection->begin(), connection->end(), '\0');
        // The data source's own quote character ("`" or "\"" on the usual ones).
        SQLCHAR quote[8] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(connectionHandle(*session), SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length))
            && length > 0 && quote[0] != ' ')
            quote_.assign(reinterpret_cast<const char*>(quote), static_cast<std::size_t>(length));
        else
            quote_ = "\"";
        table_ = quoteIdentifier(settings_.log_tablename, quote_);
        database_ = std::move(session);
    } catch (const std::exception& error) {
        std::fill(connection->begin(), connection->end(), '\0');
        post(juce::String(kStartPrefix) + "initializing database logger: " + withoutPassword(error.what()));
        return;
    }
    prepareTable();
}

std::string QevDataLogger::createStatement() const
{
    std::string statement = "CREATE TABLE " + table_ + " (" + quoteIdentifier(kAbsoluteTime, quote_) + " "
                            + kTextType + " PRIMARY KEY, " + quoteIdentifier(kQevTime, quote_) + " " + kTextType;
    for (const LoggedColumn& column : columns_)
        statement += ", " + quoteIdentifier(column.name, quote_) + " " + kTextType;
    return statement + ")";
}

void QevDataLogger::dropAndCreate(const char* failureText)
{
    try {
        *database_ << ("DROP TABLE IF EXISTS " + table_);
        *database_ << createStatement();
    } catch (const std::exception& error) {
        post(juce::String(kStartPrefix) + failureText + withoutPassword(error.what()));
    }
}

void QevDataLogger::prepareTable()
{
    if (settings_.create_log_table)
        dropAndCreate("initializing database logger table: ");
    if (settings_.truncate_log_table)
        dropAndCreate("resetting database logger table: ");
}

void QevDataLogger::addTableColumns(const std::vector<LoggedColumn>& added)
{
    // Only a table the logging made itself is changed.
    if (!settings_.create_log_table && !settings_.truncate_log_table)
        return;
    for (const LoggedColumn& column : added) {
        try {
            *database_ << ("ALTER TABLE " + table_ + " ADD COLUMN " + quoteIdentifier(column.name, quote_) + " "
                           + kTextType);
        } catch (const std::exception& error) {
            post(juce::String(kStartPrefix) + "adding a column to the database logger table: "
                 + withoutPassword(error.what()));
        }
    }
}

void QevDataLogger::logOutputValue(const ItemLink& binding, const output_value& value, const datatype_info& info)
{
    if (info.step_time != rowTime_)
        flushLogData();
    rowTime_ = info.step_time;
    row_[binding] = valueToText(value);
}

void QevDataLogger::flushLogData()
{
    if (row_.empty())
        return;
    std::vector<std::string> values;
    values.reserve(columns_.size() + 2);
    values.push_back({});  // absolutetime, below
    values.push_back(formatLogDuration(rowTime_));
    for (const LoggedColumn& column : columns_) {
        const auto held = row_.find(column.binding);
        values.push_back(held == row_.end() ? std::string() : utf8(held->second));
    }
    if (isFileOpen()) {
        ensureHeader();
        std::string line = values[1];
        for (const ItemLink& binding : fileColumns_) {
            const auto held = row_.find(binding);
            line += kFieldSeparator + (held == row_.end() ? std::string() : utf8(held->second));
        }
        writeLine(line);
    }
    if (database_ != nullptr) {
        lastWritten_ = nextRowTime(lastWritten_, boost::posix_time::microsec_clock::local_time());
        values[0] = formatLogTimestamp(lastWritten_);
        std::string names = quoteIdentifier(kAbsoluteTime, quote_) + ", " + quoteIdentifier(kQevTime, quote_);
        // Placeholders in the library's own form, so that its error texts can
        // name them.
        std::string marks = ":v0, :v1";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            names += ", " + quoteIdentifier(columns_[i].name, quote_);
            marks += ", :v" + std::to_string(i + 2);
        }
        try {
            soci::statement insert(*database_);
            for (std::string& value : values)
                insert.exchange(soci::use(value));
            insert.alloc();
            insert.prepare("INSERT INTO " + table_ + " (" + names + ") VALUES (" + marks + ")");
            insert.define_and_bind();
            insert.execute(true);
        } catch (const std::exception& error) {
            post(kFlushFailure + withoutPassword(error.what()));
        }
    }
    row_.clear();
}

void QevDataLogger::stopDataLogging()
{
    flushLogData();
    // A run without a row keeps its header all the same.
    ensureHeader();
    closeFile();
    columns_.clear();
    database_.reset();
    logging_ = false;
}

}  // namespace Qev::mobile
