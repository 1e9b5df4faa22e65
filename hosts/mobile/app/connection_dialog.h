#pragma once
// The Connect dialog, "Connection Parameters": the kernel's host, port and
// access key ("Conn"), text-file logging ("File") and database logging
// ("DB"), on copies of the caller's records. Ok writes every page into the
// copies (each field followed by a change message); Cancel, Escape and the
// close button leave them as they were. The key and the database password
// are shown masked. Given the connections the project's sheets name, Ok
// refuses a host and port that none of them names (a warning, and the
// dialog stays open): the panel drives only the kernels its sheets name.
#include "hosts/mobile/core/settings/connection_params.h"
#include "hosts/mobile/core/settings/data_logging_params.h"
#include "hosts/mobile/core/reporter.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace Qev::mobile {

inline constexpr const char* kConnectionDialogTitle = "Connection Parameters";
inline constexpr const char* kPortWarning = "Please specify a positive integer port number";
inline constexpr const char* kPortRangeWarning = "Please specify a port number from 1 to 65535";

class ConnectionParamsChooser {
public:
    ConnectionParamsChooser(const ConnectionParams& connection, const DataLoggingParams& dataLogging,
                            const juce::String& accessKey, Reporter& reporter);

    // Runs the dialog modally: true when it was confirmed with Ok.
    bool showModal();
    // The connection keys ("host:port") Ok accepts; none given: any.
    void setKnownConnections(const juce::StringArray& keys) { knownConnections_ = keys; }

    ConnectionParams& getConnectionParams() { return connection_; }
    DataLoggingParams& getDataLoggingParams() { return dataLogging_; }
    const juce::String& getAccessKey() const { return accessKey_; }

    // Rows stacked from (5, 5), 5 pixels apart, each the font's height + 10
    // high: a label column as wide as "Database", then the field.
    class Page : public juce::Component {
    public:
        void resized() override;

    protected:
        juce::Label& addLabelled(const juce::String& label, juce::Component& field);
        void addCheck(juce::ToggleButton& check);

    private:
        struct Row {
            std::unique_ptr<juce::Label> label;
            juce::Component* field;
        };
        std::vector<Row> rows_;
    };

    class NetworkPage final : public Page {
    public:
        explicit NetworkPage(ConnectionParamsChooser& chooser);
        // False, after the warning, when the port is not a TCP port (1 to
        // 65535): host and port keep their values.
        bool applyChanges();
        // Whether the page names a connection the chooser knows; warns and
        // answers false when it names another (a port that is no TCP port
        // is left to applyChanges' own warning).
        bool namesKnownConnection();
        juce::TextEditor host, port, key;

    private:
        ConnectionParamsChooser& chooser_;
    };

    class FileLogPage final : public Page {
    public:
        explicit FileLogPage(ConnectionParamsChooser& chooser);
        void applyChanges();
        juce::ToggleButton enabled{"Enable file logging"};
        juce::FilenameComponent filename;

    private:
        ConnectionParamsChooser& chooser_;
    };

    class DBLogPage final : public Page {
    public:
        explicit DBLogPage(ConnectionParamsChooser& chooser);
        void applyChanges();
        juce::ToggleButton enabled{"Enable database logging"};
        juce::TextEditor database, user, password;

    private:
        ConnectionParamsChooser& chooser_;
    };

    class PrefsTabComp final : public juce::PreferencesPanel {
    public:
        explicit PrefsTabComp(ConnectionParamsChooser& chooser);
        ~PrefsTabComp() override;
        juce::Component* createComponentForPage(const juce::String& name) override;
        NetworkPage network;
        FileLogPage file;
        DBLogPage db;
    };

    class DialogContent final : public juce::Component, private juce::TextEditor::Listener {
    public:
        explicit DialogContent(ConnectionParamsChooser& chooser);
        ~DialogContent() override;
        PrefsTabComp prefs;
        juce::TextButton ok{"Ok"}, cancel{"Cancel"};

    private:
        void confirm();
        void textEditorReturnKeyPressed(juce::TextEditor&) override { ok.triggerClick(); }
        void textEditorEscapeKeyPressed(juce::TextEditor&) override { cancel.triggerClick(); }
    };

    class ChooserDialog final : public juce::DialogWindow {
    public:
        explicit ChooserDialog(ConnectionParamsChooser& chooser);
        void closeButtonPressed() override { exitModalState(0); }
        DialogContent& content() { return *content_; }

    private:
        DialogContent* content_;
    };

private:
    ConnectionParams connection_;
    DataLoggingParams dataLogging_;
    juce::String accessKey_;
    Reporter& reporter_;
    juce::StringArray knownConnections_;
};

}  // namespace Qev::mobile
