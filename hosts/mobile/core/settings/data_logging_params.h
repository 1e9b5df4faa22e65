#pragma once
// Where the panel logs the outputs it shows: a text file, a database (through
// an ODBC data source), or both. Held by the project (its defaults) and by the
// application (the user's values).
//
// XML: <DataLoggingParams .../> with one attribute per field, named as the
// field, in field order; booleans "1"/"0"; log_filename in the stored path
// form against the file it is read from or written to. The runtime settings
// file always holds log_database_password empty: the password lives in the
// secret store.
#include <juce_events/juce_events.h>

namespace Qev::mobile {

// The ten fields, in their attribute order.
struct DataLoggingFields {
    static constexpr const char* kDefaultDatabaseName = "velmar_db";
    static constexpr const char* kDefaultTableName = "velmar_log";

    bool file_logging_enabled = false;
    juce::String log_filename;
    bool truncate_log_file = false;
    bool database_logging_enabled = false;
    juce::String log_databasename = kDefaultDatabaseName;
    juce::String log_database_user_id;
    juce::String log_database_password;
    juce::String log_tablename = kDefaultTableName;
    bool create_log_table = true;
    bool truncate_log_table = true;
};

class DataLoggingParams : public juce::ChangeBroadcaster, public DataLoggingFields {
public:
    static constexpr const char* kElementName = "DataLoggingParams";
    static constexpr const char* kPasswordAttribute = "log_database_password";

    // From the child DataLoggingParams of `parent`, log_filename resolved
    // against `baseFile`; each absent attribute (or the whole element) keeps its
    // field. Always true. No change message.
    bool readFromXml(const juce::XmlElement& parent, const juce::File& baseFile);
    // Appends a new child DataLoggingParams to `parent`, log_filename stored
    // against `baseFile`. The password is written empty: no file of the panel
    // holds it.
    void writeToXml(juce::XmlElement& parent, const juce::File& baseFile) const;

    // All ten fields (no change message).
    void copyFrom(const DataLoggingParams& other);
};

}  // namespace Qev::mobile
