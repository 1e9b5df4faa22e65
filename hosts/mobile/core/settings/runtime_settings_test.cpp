#include "hosts/mobile/core/settings/runtime_settings.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace Qev::mobile {
namespace runtime_settings_test {

using testing::fileBytes;

// A project "show.qevrad" in a folder of its own, with its own connection and
// logging values, and the application's settings records.
class RuntimeSettingsTest : public ::testing::Test {
public:
    RuntimeSettingsTest()
    {
        projectConnection.host = "project.host";
        projectConnection.port = 7000;
        projectLogging.log_filename = (folder / "project.log").getFullPathName();
        projectLogging.log_database_user_id = "project user";
        projectLogging.log_database_password = "project password";
        projectLogging.log_tablename = "project_table";
    }

    ProjectSettingsSource project() const { return {projectFile, projectConnection, projectLogging, saveDialogPos}; }
    juce::File settingsFile() const { return folder / "show.qevrsv"; }
    // The bytes as they stand (no text conversion).
    void writeSettingsFile(const std::string& bytes) const
    {
        ASSERT_TRUE(settingsFile().replaceWithData(bytes.data(), bytes.size()));
    }

    void load() { loadSettings(settings, project(), secrets); }
    bool save() { return saveSettings(settings, project(), secrets, reporter); }

    testing::TemporaryFolder folder;
    juce::File projectFile = folder / "show.qevrad";
    ConnectionParams projectConnection;
    DataLoggingParams projectLogging;
    bool saveDialogPos = true;

    RuntimeSettings settings;
    testing::MemorySecretStore secrets;
    testing::RecordingReporter reporter;
};

TEST_F(RuntimeSettingsTest, TheSettingsFileIsNamedAfterTheProjectFile)
{
    EXPECT_EQ(getSettingsFile(juce::File("/shows/show.qevrad")).getFullPathName(), "/shows/show.qevrsv");
    EXPECT_EQ(getSettingsFile(juce::File("/shows/a.b.qevrad")).getFullPathName(), "/shows/a.b.qevrsv");
    EXPECT_EQ(getSettingsFile(juce::File("/shows/show")).getFullPathName(), "/shows/show.qevrsv");
}

TEST_F(RuntimeSettingsTest, AWrittenFileIsTheStoredFileByteForByte)
{
    load();
    settings.settingsChanged = true;
    settings.dialogX = 120;
    settings.dialogY = -40;
    settings.connectionParams->host = "kernel.local";
    settings.connectionParams->port = 7900;
    auto& logging = *settings.dataLoggingParams;
    logging.file_logging_enabled = true;
    logging.log_filename = (folder / "logs/run.txt").getFullPathName();
    logging.truncate_log_file = false;
    logging.database_logging_enabled = true;
    logging.log_databasename = "lab_db";
    logging.log_database_user_id = "ana";
    logging.log_database_password = "s3cret pass";
    logging.log_tablename = "runs & takes";
    logging.create_log_table = false;
    logging.truncate_log_table = true;

    ASSERT_TRUE(save());
    EXPECT_TRUE(reporter.warnings.empty());
    const auto stored = juce::File(QEV_MOBILE_TEST_DATA).getChildFile("written.qevrsv");
    EXPECT_EQ(fileBytes(settingsFile()), fileBytes(stored)) << settingsFile().loadFileAsString();

    // The password is in the store, under the settings file's full path.
    const auto entry = databasePasswordEntry(settingsFile());
    ASSERT_EQ(secrets.entries.count(std::pair(entry.kind, entry.name)), 1u);
    EXPECT_EQ(secrets.entries[std::pair(entry.kind, entry.name)].second, "s3cret pass");
    EXPECT_EQ(entry.name, settingsFile().getFullPathName());
    EXPECT_FALSE(settingsFile().loadFileAsString().contains("s3cret"));
}

TEST_F(RuntimeSettingsTest, WhatIsWrittenIsReadBack)
{
    load();
    settings.settingsChanged = true;
    settings.dialogX = RuntimeSettings::kUnsetPosition;
    settings.dialogY = 33;
    settings.connectionParams->host = "10.1.2.3";
    settings.connectionParams->port = 1;
    settings.dataLoggingParams->log_filename = "relative/to/working.txt";
    const auto userId = juce::String::fromUTF8("\xc3\xa9lise <&>");
    settings.dataLoggingParams->log_database_user_id = userId;
    settings.dataLoggingParams->log_database_password = "pa\"ss";
    ASSERT_TRUE(save());
    EXPECT_TRUE(settingsFile().loadFileAsString().contains("x=\"-2147483648\""));

    RuntimeSettings reread;
    loadSettings(reread, project(), secrets);
    EXPECT_EQ(reread.dialogX, RuntimeSettings::kUnsetPosition);
    EXPECT_EQ(reread.dialogY, 33);
    EXPECT_EQ(reread.connectionParams->toString(), "10.1.2.3:1");
    EXPECT_EQ(reread.dataLoggingParams->log_filename, "relative/to/working.txt");
    EXPECT_EQ(reread.dataLoggingParams->log_database_user_id, userId);
    EXPECT_EQ(reread.dataLoggingParams->log_database_password, "pa\"ss");
}

// The worked examples: a settings file, the project's save_dialog_pos, and what
// the application's records hold after loading.
TEST_F(RuntimeSettingsTest, ReadingKeepsTheProjectsValuesWhereTheFileSaysNothing)
{
    struct Case {
        const char* what;
        std::string file;  // written as the settings file; empty: no file at all
        bool saveDialogPos;
        std::function<void(const RuntimeSettings&, const RuntimeSettingsTest&)> check;
    };
    const auto projectValues = [](const RuntimeSettings& s, const RuntimeSettingsTest& t) {
        EXPECT_EQ(s.connectionParams->toString(), "project.host:7000");
        EXPECT_EQ(s.dataLoggingParams->log_filename, t.projectLogging.log_filename);
        EXPECT_EQ(s.dataLoggingParams->log_tablename, "project_table");
        EXPECT_EQ(s.dialogX, RuntimeSettings::kUnsetPosition);
    };
    const Case cases[] = {
        {"no file", {}, true, projectValues},
        {"root in another case",
         "<qevradruntimesettings><DialogPos x='1' y='2'/><ConnectionParams host='h' port='1'/></qevradruntimesettings>",
         true, projectValues},
        {"not XML", "ConnectionParams host=h", true, projectValues},
        {"not UTF-8", "<QevRADruntimeSettings><ConnectionParams host='\xff\xfe' port='1'/>", true, projectValues},
        {"no DataLoggingParams", "<QevRADruntimeSettings><ConnectionParams host='h' port='9'/></QevRADruntimeSettings>",
         true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest& t) {
             EXPECT_EQ(s.connectionParams->toString(), "h:9");
             EXPECT_EQ(s.dataLoggingParams->log_filename, t.projectLogging.log_filename);
             EXPECT_EQ(s.dataLoggingParams->log_tablename, "project_table");
             EXPECT_EQ(s.dataLoggingParams->log_database_user_id, "project user");
         }},
        {"empty table name", "<QevRADruntimeSettings><DataLoggingParams log_tablename=''/></QevRADruntimeSettings>",
         true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest&) {
             EXPECT_EQ(s.dataLoggingParams->log_tablename, "");
             EXPECT_EQ(s.dataLoggingParams->log_database_user_id, "project user");
             EXPECT_EQ(s.connectionParams->toString(), "project.host:7000");
         }},
        {"save_dialog_pos off", "<QevRADruntimeSettings><DialogPos x='5' y='6'/></QevRADruntimeSettings>", false,
         [](const RuntimeSettings& s, const RuntimeSettingsTest&) {
             EXPECT_EQ(s.dialogX, RuntimeSettings::kUnsetPosition);
             EXPECT_EQ(s.dialogY, RuntimeSettings::kUnsetPosition);
         }},
        {"DialogPos with x only", "<QevRADruntimeSettings><DialogPos x='5'/></QevRADruntimeSettings>", true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest&) {
             EXPECT_EQ(s.dialogX, 5);
             EXPECT_EQ(s.dialogY, 0);
         }},
        {"non-numeric numbers",
         "<QevRADruntimeSettings><DialogPos x='12px' y='left'/><ConnectionParams port='80abc'/></QevRADruntimeSettings>",
         true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest&) {
             EXPECT_EQ(s.dialogX, 12);
             EXPECT_EQ(s.dialogY, 0);
             EXPECT_EQ(s.connectionParams->toString(), "project.host:80");
         }},
        {"booleans in words",
         "<QevRADruntimeSettings><DataLoggingParams file_logging_enabled='true' truncate_log_file='yes'"
         " database_logging_enabled='1' create_log_table='false' truncate_log_table='no'/></QevRADruntimeSettings>",
         true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest&) {
             EXPECT_TRUE(s.dataLoggingParams->file_logging_enabled);
             EXPECT_TRUE(s.dataLoggingParams->truncate_log_file);
             EXPECT_TRUE(s.dataLoggingParams->database_logging_enabled);
             EXPECT_FALSE(s.dataLoggingParams->create_log_table);
             EXPECT_FALSE(s.dataLoggingParams->truncate_log_table);
         }},
        {"false, 0 and empty",
         "<QevRADruntimeSettings><DataLoggingParams file_logging_enabled='0' create_log_table=''"
         " truncate_log_table='False'/></QevRADruntimeSettings>",
         true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest&) {
             EXPECT_FALSE(s.dataLoggingParams->file_logging_enabled);
             EXPECT_FALSE(s.dataLoggingParams->create_log_table);
             EXPECT_FALSE(s.dataLoggingParams->truncate_log_table);
         }},
        {"log file forms",
         "<QevRADruntimeSettings><DataLoggingParams log_filename='logs\\run.txt'/></QevRADruntimeSettings>", true,
         [](const RuntimeSettings& s, const RuntimeSettingsTest& t) {
             EXPECT_EQ(s.dataLoggingParams->log_filename, (t.folder / "logs/run.txt").getFullPathName());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settingsFile().deleteFile();
        if (!c.file.empty())
            writeSettingsFile(c.file);
        saveDialogPos = c.saveDialogPos;
        settings = {};
        load();
        ASSERT_NE(settings.connectionParams, nullptr);
        ASSERT_NE(settings.dataLoggingParams, nullptr);
        c.check(settings, *this);
    }
}

TEST_F(RuntimeSettingsTest, ThePasswordComesFromTheFileThenTheStoreThenTheProject)
{
    const auto entry = databasePasswordEntry(settingsFile());
    struct Case {
        const char* what;
        const char* attribute;  // the file's log_database_password; nullptr: absent
        const char* stored;     // the store's entry; nullptr: none
        bool reachable;
        const char* expected;
    };
    const Case cases[] = {
        {"an older file's own", "clear one", "from store", true, "clear one"},
        {"store over an empty attribute", "", "from store", true, "from store"},
        {"store over an absent attribute", nullptr, "from store", true, "from store"},
        {"no entry", "", nullptr, true, "project password"},
        {"store unreachable", "", "from store", false, "project password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = "<QevRADruntimeSettings><DataLoggingParams log_tablename='t'";
        if (c.attribute != nullptr)
            file += std::string(" log_database_password='") + c.attribute + "'";
        writeSettingsFile(file + "/></QevRADruntimeSettings>");
        secrets.entries.clear();
        if (c.stored != nullptr)
            secrets.entries[{entry.kind, entry.name}] = {"label", c.stored};
        secrets.reachable = c.reachable;
        settings = {};
        load();
        EXPECT_EQ(settings.dataLoggingParams->log_database_password, c.expected);
    }
}

TEST_F(RuntimeSettingsTest, AnOlderFilesClearPasswordMovesToTheStoreOnTheNextSave)
{
    writeSettingsFile("<QevRADruntimeSettings><DataLoggingParams log_database_password='old clear'/>"
                      "</QevRADruntimeSettings>");
    load();
    settings.settingsChanged = true;
    ASSERT_TRUE(save());
    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE(text.contains("log_database_password=\"\"")) << text;
    EXPECT_FALSE(text.contains("old clear")) << text;
    const auto entry = databasePasswordEntry(settingsFile());
    EXPECT_EQ(secrets.entries[std::pair(entry.kind, entry.name)].second, "old clear");
}

TEST_F(RuntimeSettingsTest, AnUnreachableStoreStillLetsTheFileBeWrittenWithoutThePassword)
{
    secrets.reachable = false;
    load();
    settings.settingsChanged = true;
    settings.dataLoggingParams->log_database_password = "typed in the dialog";
    ASSERT_TRUE(save());
    EXPECT_TRUE(reporter.warnings.empty());
    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE(text.contains("log_database_password=\"\"")) << text;
    EXPECT_FALSE(text.contains("typed")) << text;
    EXPECT_TRUE(secrets.entries.empty());
}

TEST_F(RuntimeSettingsTest, NothingIsWrittenUnlessSomethingChanged)
{
    EXPECT_FALSE(save());  // no records yet
    load();
    EXPECT_FALSE(save());
    EXPECT_FALSE(settingsFile().exists());
    EXPECT_EQ(secrets.stores, 0);
    EXPECT_TRUE(reporter.warnings.empty());
}

TEST_F(RuntimeSettingsTest, WithoutSaveDialogPosNoPositionIsWrittenBack)
{
    writeSettingsFile("<QevRADruntimeSettings><DialogPos x='5' y='6'/></QevRADruntimeSettings>");
    saveDialogPos = false;
    load();
    settings.settingsChanged = true;
    ASSERT_TRUE(save());
    EXPECT_FALSE(settingsFile().loadFileAsString().contains("DialogPos"));
}

TEST_F(RuntimeSettingsTest, ASettingsFileThatCannotBeWrittenGivesTheWarning)
{
    // The project's folder is a regular file: nothing can be created in it, as root neither.
    const auto notAFolder = folder / "plain";
    ASSERT_TRUE(notAFolder.replaceWithText("a file"));
    projectFile = notAFolder.getChildFile("show.qevrad");
    load();
    settings.settingsChanged = true;
    EXPECT_FALSE(save());
    const std::vector<Warning> expected{
        {"QevVelmar Runtime", "Unable to save the settings for the project : \"show\"", ""}};
    EXPECT_EQ(reporter.warnings, expected);
    EXPECT_EQ(notAFolder.loadFileAsString(), "a file");
}

TEST_F(RuntimeSettingsTest, AFolderOrPipeUnderTheSettingsFilesNameIsLeftAlone)
{
    ASSERT_TRUE(settingsFile().createDirectory());
    load();
    EXPECT_EQ(settings.connectionParams->toString(), "project.host:7000");
    settings.settingsChanged = true;
    EXPECT_FALSE(save());
    EXPECT_EQ(reporter.warnings.size(), 1u);
    EXPECT_TRUE(settingsFile().isDirectory());

    // A pipe would block a reader that opened it; it is not read at all.
    ASSERT_TRUE(settingsFile().deleteRecursively());
    ASSERT_EQ(::mkfifo(settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    settings = {};
    load();
    EXPECT_EQ(settings.connectionParams->toString(), "project.host:7000");
}

TEST_F(RuntimeSettingsTest, ConnectionRecordsAndTheirKeys)
{
    ConnectionParams params;
    EXPECT_EQ(params.toString(), "localhost:7834");
    juce::XmlElement root("Root");
    EXPECT_FALSE(params.readFromXml(root));
    root.createNewChildElement("ConnectionParams")->setAttribute("host", "");
    EXPECT_TRUE(params.readFromXml(root));
    EXPECT_EQ(params.toString(), ":7834");

    DataLoggingParams logging;
    logging.log_tablename = "kept";
    EXPECT_TRUE(logging.readFromXml(root, {}));
    EXPECT_EQ(logging.log_tablename, "kept");
}

}  // namespace runtime_settings_test
}  // namespace Qev::mobile
