#pragma once
// What the property tests share: a handler that writes down what it is told,
// and a settings store in a test folder of its own.
#include <memory>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/model/property.h"
#include "hosts/controls/model/property_store.h"
#include "hosts/controls/model/value.h"

namespace tqc::testing {

// Notes every notification as "<event> <property name>", a value change with
// the previous value's text ("value X was 5", "was null", "was empty").
class RecordingHandler : public CTQPropertyHandler {
 public:
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override
    {
        std::string was = "empty";
        if (!previous.IsEmpty()) {
            CTQValue text(CTQValue::vtString);
            text.ConvertFrom(previous);
            was = previous.IsNull() ? "null" : text.GetString();
        }
        Note("value", property, " was " + was);
    }
    void OnChangedPropertySelector(const CTQProperty* property) override { Note("selector", property); }
    void OnChangedPropertyAttributes(CTQProperty* property) override { Note("attributes", property); }
    void OnPropertySelect(const CTQProperty* property) override { Note("select", property); }
    void OnPropertyEnable(const CTQProperty* property) override { Note("enable", property); }
    void OnPropertyCommand(CTQProperty* property) override { Note("command", property); }

    std::vector<std::string> events;

 private:
    void Note(const char* event, const CTQProperty* property, const std::string& more = std::string())
    {
        events.push_back(std::string(event) + " " + property->GetName().GetString() + more);
    }
};

// A store on a file of the test's own folder, with the editor's key.
class StoreFile {
 public:
    explicit StoreFile(const char* name = "properties.xml") : m_path(m_folder / name) {}

    const std::string& Path() const noexcept { return m_path; }
    // A store opened on the file (a new one with discard).
    std::unique_ptr<CTQXmlSettings> Open(bool discard = false) const
    {
        auto store = std::make_unique<CTQXmlSettings>();
        tqc::OpenPropertyStore(*store, m_path.c_str(), discard);
        return store;
    }

 private:
    TestFolder m_folder;
    std::string m_path;
};

// The text of a value, "null" for a null one.
inline std::string TextOf(const CTQValue& value)
{
    if (value.IsNull())
        return "null";
    CTQValue text(CTQValue::vtString);
    text.ConvertFrom(value);
    return text.GetString();
}

inline CTQValue Int(int number) { return CTQValue(static_cast<long>(number)); }

}  // namespace tqc::testing
