#include "hosts/mobile/core/settings/data_logging_params.h"

#include "hosts/mobile/core/project/project_paths.h"
#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

namespace {

constexpr const char* kLogFileAttribute = "log_filename";

template <typename Fields, typename Visit>
void forEachField(Fields& fields, Visit&& visit)
{
    visit("file_logging_enabled", fields.file_logging_enabled);
    visit(kLogFileAttribute, fields.log_filename);
    visit("truncate_log_file", fields.truncate_log_file);
    visit("database_logging_enabled", fields.database_logging_enabled);
    visit("log_databasename", fields.log_databasename);
    visit("log_database_user_id", fields.log_database_user_id);
    visit(DataLoggingParams::kPasswordAttribute, fields.log_database_password);
    visit("log_tablename", fields.log_tablename);
    visit("create_log_table", fields.create_log_table);
    visit("truncate_log_table", fields.truncate_log_table);
}

}  // namespace

bool DataLoggingParams::readFromXml(const juce::XmlElement& parent, const juce::File& baseFile)
{
    const auto* element = findChild(parent, kElementName);
    if (element == nullptr)
        return true;
    forEachField(*this, [element](const char* attribute, auto& field) { readAttribute(*element, attribute, field); });
    if (element->hasAttribute(kLogFileAttribute))
        log_filename = resolveProjectRelativePath(log_filename, baseFile.getFullPathName());
    return true;
}

void DataLoggingParams::writeToXml(juce::XmlElement& parent, const juce::File& baseFile) const
{
    auto* element = parent.createNewChildElement(kElementName);
    forEachField(*this, [element](const char* attribute, const auto& field) { writeAttribute(*element, attribute, field); });
    // Set again in place: the attribute order stays the fields' order.
    writeAttribute(*element, kLogFileAttribute, makeProjectRelativePath(log_filename, baseFile.getFullPathName()));
    writeAttribute(*element, kPasswordAttribute, juce::String());
}

void DataLoggingParams::copyFrom(const DataLoggingParams& other)
{
    static_cast<DataLoggingFields&>(*this) = other;
}

}  // namespace Qev::mobile
