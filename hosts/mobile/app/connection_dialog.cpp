#include "hosts/mobile/app/connection_dialog.h"

#include "hosts/mobile/app/panel_icons.h"
#include "hosts/mobile/core/project/project_bounds.h"
#include "hosts/mobile/core/project/value_text.h"

namespace Qev::mobile {
namespace {

constexpr int kGap = 5;
constexpr const char* kPages[] = {"Conn", "File", "DB"};

juce::Font pageFont() { return juce::Font(15.0f); }

void setEnabledAll(bool enabled, std::initializer_list<juce::Component*> fields)
{
    for (auto* field : fields)
        field->setEnabled(enabled);
}

// Shows a page the panel keeps: the panel deletes what it is given, so it
// gets a holder of the page.
class PageHolder final : public juce::Component {
public:
    explicit PageHolder(juce::Component& page) : page_(page) { addAndMakeVisible(page_); }
    ~PageHolder() override { removeChildComponent(&page_); }
    void resized() override { page_.setBounds(getLocalBounds()); }
    void parentHierarchyChanged() override { recolourEditorText(page_); }
    void lookAndFeelChanged() override { recolourEditorText(page_); }

private:
    juce::Component& page_;
};

}  // namespace

// ---------------------------------------------------------------- the pages

void ConnectionParamsChooser::Page::resized()
{
    const auto font = pageFont();
    const int rowHeight = static_cast<int>(font.getHeight()) + 10;
    const int labelWidth = font.getStringWidth("Database");
    const int fieldWidth = font.getStringWidth("000.000.000.000");
    int y = kGap;
    for (auto& row : rows_) {
        if (row.label != nullptr) {
            row.label->setBounds(kGap, y, labelWidth, rowHeight);
            row.field->setBounds(kGap + labelWidth + kGap, y, fieldWidth, rowHeight);
        } else {
            row.field->setBounds(kGap, y, labelWidth + kGap + fieldWidth, rowHeight);
        }
        y += rowHeight + kGap;
    }
}

juce::Label& ConnectionParamsChooser::Page::addLabelled(const juce::String& text, juce::Component& field)
{
    auto label = std::make_unique<juce::Label>(text, text);
    label->setFont(pageFont());
    label->setJustificationType(juce::Justification::centredRight);
    label->setBorderSize({});  // the column is as wide as the longest text
    addAndMakeVisible(*label);
    addAndMakeVisible(field);
    rows_.push_back({std::move(label), &field});
    return *rows_.back().label;
}

void ConnectionParamsChooser::Page::addCheck(juce::ToggleButton& check)
{
    addAndMakeVisible(check);
    rows_.push_back({nullptr, &check});
}

ConnectionParamsChooser::NetworkPage::NetworkPage(ConnectionParamsChooser& chooser) : chooser_(chooser)
{
    host.setText(chooser.connection_.host, false);
    port.setText(juce::String(chooser.connection_.port), false);
    key.setPasswordCharacter('*');
    key.setText(chooser.accessKey_, false);
    host.setName("Host");
    port.setName("Port");
    key.setName("Key");
    addLabelled("Host", host);
    addLabelled("Port", port);
    addLabelled("Key", key);
}

bool ConnectionParamsChooser::NetworkPage::applyChanges()
{
    // The key belongs to the kernel named on this page, whatever its port.
    chooser_.accessKey_ = key.getText();
    const int number = intFromText(port.getText());
    if (number <= 0 || number > kHighestPort) {
        chooser_.reporter_.warn({kMessageBoxTitle, number <= 0 ? kPortWarning : kPortRangeWarning, {}});
        return false;
    }
    chooser_.connection_.host = host.getText();
    chooser_.connection_.sendChangeMessage();
    chooser_.connection_.port = number;
    chooser_.connection_.sendChangeMessage();
    return true;
}

ConnectionParamsChooser::FileLogPage::FileLogPage(ConnectionParamsChooser& chooser)
    : filename("Filename", juce::File(), true, false, true, "*", {}, {}), chooser_(chooser)
{
    const auto& fields = chooser.dataLogging_;
    enabled.setToggleState(fields.file_logging_enabled, juce::dontSendNotification);
    if (fields.log_filename.isNotEmpty())
        filename.setCurrentFile(juce::File(fields.log_filename), false, juce::dontSendNotification);
    filename.setEnabled(enabled.getToggleState());
    enabled.onClick = [this] { filename.setEnabled(enabled.getToggleState()); };
    addCheck(enabled);
    addLabelled("Filename", filename);
}

void ConnectionParamsChooser::FileLogPage::applyChanges()
{
    auto& fields = chooser_.dataLogging_;
    fields.file_logging_enabled = enabled.getToggleState();
    fields.sendChangeMessage();
    const auto file = filename.getCurrentFile();
    fields.log_filename = file == juce::File() ? juce::String() : file.getFullPathName();
    fields.sendChangeMessage();
}

ConnectionParamsChooser::DBLogPage::DBLogPage(ConnectionParamsChooser& chooser) : chooser_(chooser)
{
    const auto& fields = chooser.dataLogging_;
    enabled.setToggleState(fields.database_logging_enabled, juce::dontSendNotification);
    database.setText(fields.log_databasename, false);
    user.setText(fields.log_database_user_id, false);
    password.setPasswordCharacter('*');
    password.setText(fields.log_database_password, false);
    setEnabledAll(enabled.getToggleState(), {&database, &user, &password});
    enabled.onClick = [this] { setEnabledAll(enabled.getToggleState(), {&database, &user, &password}); };
    addCheck(enabled);
    addLabelled("Database", database);
    addLabelled("Id", user);
    addLabelled("Password", password);
}

void ConnectionParamsChooser::DBLogPage::applyChanges()
{
    auto& fields = chooser_.dataLogging_;
    fields.database_logging_enabled = enabled.getToggleState();
    fields.sendChangeMessage();
    for (auto [field, editor] : {std::pair{&fields.log_databasename, &database},
                                 std::pair{&fields.log_database_user_id, &user},
                                 std::pair{&fields.log_database_password, &password}}) {
        *field = editor->getText();
        fields.sendChangeMessage();
    }
}

// ------------------------------------------------------------- the dialog

ConnectionParamsChooser::PrefsTabComp::PrefsTabComp(ConnectionParamsChooser& chooser)
    : network(chooser), file(chooser), db(chooser)
{
    // Three page buttons side by side in the dialog's width.
    setButtonSize(60);
    for (const char* page : kPages) {
        auto icon = makePanelIcon(PanelIcon::Settings);
        addSettingsPage(page, icon.get(), nullptr, nullptr);
    }
}

// The holder of the page shown goes before the pages.
ConnectionParamsChooser::PrefsTabComp::~PrefsTabComp() { setCurrentPage({}); }

juce::Component* ConnectionParamsChooser::PrefsTabComp::createComponentForPage(const juce::String& name)
{
    if (name == kPages[0])
        return new PageHolder(network);
    if (name == kPages[1])
        return new PageHolder(file);
    if (name == kPages[2])
        return new PageHolder(db);
    return new juce::Component();
}

ConnectionParamsChooser::DialogContent::~DialogContent() { setLookAndFeel(nullptr); }

ConnectionParamsChooser::DialogContent::DialogContent(ConnectionParamsChooser& chooser)
    : prefs(chooser)
{
    setSize(200, 235);
    addAndMakeVisible(prefs);
    prefs.setBounds(5, 5, 200, 200);
    addAndMakeVisible(ok);
    ok.setBounds(5, 210, 70, 20);
    ok.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    addAndMakeVisible(cancel);
    cancel.setBounds(80, 210, 70, 20);
    for (auto* editor : {&prefs.network.host, &prefs.network.port, &prefs.network.key, &prefs.db.database,
                         &prefs.db.user, &prefs.db.password})
        editor->addListener(this);
    ok.onClick = [this] { confirm(); };
    cancel.onClick = [this] {
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState(0);
    };
}

void ConnectionParamsChooser::DialogContent::confirm()
{
    if (!prefs.network.namesKnownConnection())
        return;  // refused: the dialog stays open
    prefs.network.applyChanges();
    prefs.file.applyChanges();
    prefs.db.applyChanges();
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(1);
}

ConnectionParamsChooser::ChooserDialog::ChooserDialog(ConnectionParamsChooser& chooser)
    : juce::DialogWindow(kConnectionDialogTitle, juce::Colours::azure, true, true)
{
    content_ = new DialogContent(chooser);
    content_->setLookAndFeel(&dialogLook());
    setContentOwned(content_, true);
    setResizable(false, false);
    centreWithSize(getWidth(), getHeight());
}

ConnectionParamsChooser::ConnectionParamsChooser(const ConnectionParams& connection,
                                                 const DataLoggingParams& dataLogging,
                                                 const juce::String& accessKey, Reporter& reporter)
    : accessKey_(accessKey), reporter_(reporter)
{
    connection_.host = connection.host;
    connection_.port = connection.port;
    dataLogging_.copyFrom(dataLogging);
}

bool ConnectionParamsChooser::NetworkPage::namesKnownConnection()
{
    const auto& known = chooser_.knownConnections_;
    const int number = intFromText(port.getText());
    if (known.isEmpty() || number <= 0 || number > kHighestPort)
        return true;
    const juce::String connection = host.getText() + ":" + juce::String(number);
    if (known.contains(connection) || known.contains(panelHostOf(host.getText()) + ":" + juce::String(number)))
        return true;
    chooser_.reporter_.warn({kMessageBoxTitle,
                             "No sheet of this project connects to " + connection + ": the panel drives "
                                 + known.joinIntoString(", ") + ". Please choose one of them.",
                             {}});
    return false;
}

bool ConnectionParamsChooser::showModal()
{
    ChooserDialog dialog(*this);
    dialog.setVisible(true);
    return dialog.runModalLoop() != 0;
}

}  // namespace Qev::mobile
