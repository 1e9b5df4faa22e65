#include "common/files/xml_settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include "common/base/win32.h"
#include "common/files/memory_blocks.h"
#include "common/files/test_folder.h"
#include "common/files/testing/file_size_limit.h"

namespace xml_settings_test {

namespace fs = std::filesystem;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// Expects a store operation to throw CTQXmlException with the text.
template <typename Operation>
void ExpectXmlError(Operation&& operation, const char* text)
{
    try {
        operation();
        ADD_FAILURE() << "no exception, expected " << (text ? text : "(no text)");
    } catch (const CTQXmlException& e) {
        if (text)
            EXPECT_STREQ(e.GetText(), text);
        else
            EXPECT_EQ(e.GetText(), nullptr);
    }
}

std::string SettingsFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Tenquil_Settings>" + body +
           "</Tenquil_Settings>\n";
}

class XmlSettingsTest : public ::testing::Test {
 protected:
    std::string File(const char* name = "settings.xml") const { return m_folder / name; }
    TestFolder m_folder;
};

TEST_F(XmlSettingsTest, OpeningAMissingFileCreatesAnEmptyStore)
{
    const std::string path = File();
    {
        CTQXmlSettings settings(path.c_str(), false);
        EXPECT_TRUE(settings.IsOpen());
        EXPECT_FALSE(settings.IsModified());
    }
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("standalone=\"yes\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Tenquil_Settings/>"), std::string::npos) << text;

    CTQXmlSettings reopened("Tenquil_Settings", path.c_str());
    std::list<CTQString> names{"stale"};
    reopened.GetSubKeyNames("", names);
    EXPECT_TRUE(names.empty());
}

TEST_F(XmlSettingsTest, ABrokenFileIsReportedAndLeftUnchanged)
{
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"malformed", "<?xml version=\"1.0\"?><Tenquil_Settings><Key Name=\"a\"></Tenquil_Settings>"},
        {"not xml at all", std::string("\x00\x01garbage", 9)},
        {"empty", ""},
        {"another root", "<?xml version=\"1.0\"?><Other_Settings/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_folder.Write("broken.xml", c.content);
        CTQXmlSettings settings;
        EXPECT_THROW(settings.Open(path.c_str()), CTQXmlException);
        EXPECT_FALSE(settings.IsOpen());
        settings.Close();
        EXPECT_EQ(ReadAll(path), c.content);
    }

    // A file that cannot be read (here, a folder) is reported the same way.
    const std::string folder = m_folder.MakeFolder("folder.xml");
    CTQXmlSettings settings;
    try {
        settings.Open(folder.c_str());
        FAIL() << "no exception";
    } catch (const CTQWin32Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), ERROR_ACCESS_DENIED);
    }
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(XmlSettingsTest, AMalformedFileGivesDomErrorFour)
{
    const std::string path = m_folder.Write("broken.xml", "<Tenquil_Settings>");
    CTQXmlSettings settings;
    ExpectXmlError([&] { settings.Load(path.c_str()); },
                   "A node was used in a different document than the one that created it (that doesn't support it).");
    try {
        settings.Load((m_folder / "missing.xml").c_str());
        FAIL() << "no exception";
    } catch (const CTQWin32Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), ERROR_FILE_NOT_FOUND);
    }
}

// An XML 1.1 file can hold control characters by reference that the XML 1.0
// the store writes cannot: it is refused as a wrong document, so that what
// loads always saves and loads again.
TEST_F(XmlSettingsTest, AnXml11FileIsRefusedAsAWrongDocument)
{
    const std::string path = m_folder.Write(
        "eleven.xml", "<?xml version=\"1.1\" encoding=\"UTF-8\"?><Tenquil_Settings><Value Name=\"c\" "
                      "Type=\"String\">&#4;</Value></Tenquil_Settings>");
    CTQXmlSettings settings;
    ExpectXmlError([&] { settings.Load(path.c_str()); },
                   "A node was used in a different document than the one that created it (that doesn't support it).");
}

TEST_F(XmlSettingsTest, DiscardReplacesAnExistingFile)
{
    const std::string path = m_folder.Write("settings.xml", SettingsFile("<Value Name=\"v\" Type=\"Integer\">1</Value>"));
    CTQXmlSettings settings(path.c_str(), true);
    ExpectXmlError([&] { settings.ReadInteger("", "v"); }, "Value not found");
    EXPECT_EQ(ReadAll(path).find("Value"), std::string::npos);
}

TEST_F(XmlSettingsTest, ExternalEntitiesAreNotResolved)
{
    const std::string secret = m_folder.Write("secret.txt", "SECRET");
    const std::string path = m_folder.Write(
        "settings.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE Tenquil_Settings [<!ENTITY e SYSTEM \"file://" + secret +
                            "\">]>\n<Tenquil_Settings><Value Name=\"v\" Type=\"String\">&e;</Value></Tenquil_Settings>");
    const std::string before = ReadAll(path);
    CTQXmlSettings settings;
    EXPECT_THROW(settings.Open(path.c_str()), CTQXmlException);  // the entity stays unresolved
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(XmlSettingsTest, EntityExpansionIsBounded)
{
    // Ten levels of ten references each would expand to 10^9 texts.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE Tenquil_Settings [\n<!ENTITY l0 \"lol\">\n";
    for (int level = 1; level < 10; ++level) {
        text += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&l" + std::to_string(level - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<Tenquil_Settings><Value Name=\"v\" Type=\"String\">&l9;</Value></Tenquil_Settings>";
    const std::string path = m_folder.Write("settings.xml", text);
    CTQXmlSettings settings;
    EXPECT_THROW(settings.Open(path.c_str()), CTQXmlException);
    EXPECT_EQ(ReadAll(path), text);
}

TEST_F(XmlSettingsTest, ADeeplyNestedFileIsRefusedAndLeftUnchanged)
{
    // Well formed, but deeper than any settings file: the writer would recurse
    // once per level.
    std::string body;
    constexpr int kLevels = 100000;
    for (int i = 0; i < kLevels; ++i)
        body += "<Key Name=\"k\">";
    for (int i = 0; i < kLevels; ++i)
        body += "</Key>";
    const std::string text = SettingsFile(body);
    const std::string path = m_folder.Write("settings.xml", text);
    CTQXmlSettings settings;
    ExpectXmlError([&] { settings.Open(path.c_str()); }, "The settings file is nested too deeply");
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_EQ(ReadAll(path), text);

    // A file at the limit opens.
    std::string allowed;
    for (int i = 0; i < CTQXmlSettings::kMaxKeyDepth; ++i)
        allowed += "<Key Name=\"k\">";
    for (int i = 0; i < CTQXmlSettings::kMaxKeyDepth; ++i)
        allowed += "</Key>";
    const std::string limit = m_folder.Write("limit.xml", SettingsFile(allowed));
    CTQXmlSettings atLimit;
    atLimit.Open(limit.c_str());
    EXPECT_TRUE(atLimit.IsOpen());
}

TEST_F(XmlSettingsTest, KeyPathsDeeperThanTheLimitAreRefusedWhenWritten)
{
    CTQXmlSettings settings(File().c_str(), false);
    std::string path;
    for (int i = 0; i <= CTQXmlSettings::kMaxKeyDepth; ++i)
        path += "k/";
    ExpectXmlError([&] { settings.WriteInteger(1, path.c_str(), "v"); }, "The key path is nested too deeply");
    path.resize(path.size() - 2);
    settings.WriteInteger(1, path.c_str(), "v");
    EXPECT_EQ(settings.ReadInteger(path.c_str(), "v"), 1);
    settings.Save();
}

// Texts that an XML document cannot hold are refused when they are written, so
// that the store stays saveable.
TEST_F(XmlSettingsTest, TextsASettingsFileCannotHoldAreRefusedWhenWritten)
{
    const std::string path = File();
    CTQXmlSettings settings(path.c_str(), false);
    settings.WriteString("kept", "", "name");
    const char* text = "A text holds a character that a settings file cannot hold";
    const struct {
        const char* value;
        const char* key;
        const char* name;
    } cases[] = {
        {"bell\x07", "", "v"},           {"ok", "bad\x01key", "v"}, {"ok", "", "bad\x1Fname"},
        {"\xEF\xBF\xBE", "", "v"},       {"\xED\xA0\x80", "", "v"}, {"not UTF-8 \xFF", "", "v"},
        {"ok", "", "cut \xC3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.value) + "|" + c.key + "|" + c.name));
        ExpectXmlError([&] { settings.WriteString(c.value, c.key, c.name); }, text);
    }
    settings.WriteString("tab\tline\nreturn\r \xC3\xA9", "", "fine");
    settings.Save();
    settings.Close();
    CTQXmlSettings reopened(path.c_str(), false);
    EXPECT_EQ(std::string(reopened.ReadString("", "name")), "kept");
    EXPECT_EQ(std::string(reopened.ReadString("", "fine")), "tab\tline\nreturn\r \xC3\xA9");
    std::list<CTQString> keys;
    reopened.GetSubKeyNames("", keys);
    EXPECT_TRUE(keys.empty());
}

using tqc::testing::FileSizeLimit;

TEST_F(XmlSettingsTest, AFailedSaveKeepsTheLastGoodFile)
{
    const std::string path = File();
    {
        CTQXmlSettings settings(path.c_str(), false);
        settings.WriteString("first", "", "v");
    }
    const std::string good = ReadAll(path);
    ::chmod(path.c_str(), 0640);
    CTQXmlSettings settings(path.c_str(), false);
    settings.WriteString(std::string(4096, 'x').c_str(), "", "v");
    {
        const FileSizeLimit limit(good.size() + 100);
        EXPECT_THROW(settings.Save(), CTQWin32Exception);
    }
    EXPECT_EQ(ReadAll(path), good);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.xml"}) << "no temporary file stays behind";

    settings.Save();  // once the disk has room again
    EXPECT_NE(ReadAll(path).find(std::string(4096, 'x')), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
}

TEST_F(XmlSettingsTest, AStoreDestroyedWithChangesItCannotSaveSaysSo)
{
    const std::string path = File();
    {
        CTQXmlSettings settings(path.c_str(), false);
    }
    const std::string good = ReadAll(path);
    testing::internal::CaptureStderr();
    {
        const FileSizeLimit limit(good.size() + 100);
        CTQXmlSettings settings(path.c_str(), false);
        settings.WriteString(std::string(4096, 'x').c_str(), "", "v");
        // The destructor saves and fails.
    }
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(path), std::string::npos) << report;
    EXPECT_NE(report.find("not saved"), std::string::npos) << report;
    EXPECT_EQ(ReadAll(path), good);
}

TEST_F(XmlSettingsTest, EveryValueTypeSurvivesARoundTrip)
{
    const std::string path = File();
    std::vector<unsigned char> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    const double doubles[] = {0.1 + 0.2, 1e-20, -DBL_MAX, DBL_MIN / 4, 123456789.123456789,
                              std::numeric_limits<double>::infinity()};
    const CTQDateTime date(2024, 3, 5, 14, 7, 9, 12, 345, 600);
    {
        CTQXmlSettings settings(path.c_str(), false);
        settings.SetScrambleKey("store key");
        settings.WriteNull("Types", "null");
        settings.WriteInteger(INT32_MIN, "Types", "integer");
        settings.WriteInt64(INT64_MAX, "Types", "int64");
        settings.WriteInt64(INT64_MIN, "Types", "int64 min");
        settings.WriteLong(-42, "Types", "long");
        for (std::size_t i = 0; i < std::size(doubles); ++i)
            settings.WriteDouble(doubles[i], "Types/Doubles", std::to_string(i).c_str());
        settings.WriteBoolean(true, "Types", "true");
        settings.WriteBoolean(false, "Types", "false");
        settings.WriteString("Grüße <&> \"quoted\" 'x'", "Types", "string");
        settings.WriteString("", "Types", "empty string");
        settings.WriteDate(date, "Types", "date");
        settings.WriteDate(CTQDateTime(), "Types", "null date");
        settings.WriteBinary(bytes.data(), bytes.size(), "Types", "binary");
        settings.WriteBinary(nullptr, 0, "Types", "empty binary");
        settings.WriteScrambledString("pa55word", "Types", "scrambled");
        EXPECT_TRUE(settings.IsModified());
    }  // saved by the destructor

    CTQXmlSettings settings(path.c_str(), false);
    settings.SetScrambleKey("store key");
    EXPECT_TRUE(settings.IsNull("Types", "null"));
    EXPECT_EQ(settings.ReadInteger("Types", "integer"), INT32_MIN);
    EXPECT_EQ(settings.ReadInt64("Types", "int64"), INT64_MAX);
    EXPECT_EQ(settings.ReadInt64("Types", "int64 min"), INT64_MIN);
    EXPECT_EQ(settings.ReadLong("Types", "long"), -42);
    for (std::size_t i = 0; i < std::size(doubles); ++i) {
        const double read = settings.ReadDouble("Types\\Doubles", std::to_string(i).c_str());
        EXPECT_EQ(std::memcmp(&read, &doubles[i], sizeof read), 0) << doubles[i];
    }
    EXPECT_TRUE(settings.ReadBoolean("Types", "true"));
    EXPECT_FALSE(settings.ReadBoolean("Types", "false"));
    EXPECT_EQ(settings.ReadString("Types", "string"), "Grüße <&> \"quoted\" 'x'");
    EXPECT_EQ(settings.ReadString("Types", "empty string"), "");
    const CTQDateTime read = settings.ReadDate("Types", "date");
    EXPECT_EQ(read.FormatStorage(true, true, true), "2024-03-05_14.07.09_012.345.600");
    EXPECT_TRUE(settings.ReadDate("Types", "null date").IsNull());
    CTQLocalMem block;
    settings.ReadBinary(block, "Types", "binary");
    ASSERT_EQ(block.GetSize(), 300);
    EXPECT_EQ(std::memcmp(block.GetData(), bytes.data(), bytes.size()), 0);
    settings.ReadBinary(block, "Types", "empty binary");
    EXPECT_EQ(block.GetSize(), 0);
    EXPECT_EQ(settings.ReadScrambledString("Types", "scrambled"), "pa55word");

    const int types[] = {TQXmlNull, TQXmlInteger, TQXmlInt64, TQXmlLong, TQXmlBoolean, TQXmlString, TQXmlDate, TQXmlBinary};
    const char* names[] = {"null", "integer", "int64", "long", "true", "string", "date", "binary"};
    for (std::size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(settings.GetValueType("Types", names[i]), types[i]) << names[i];
    EXPECT_EQ(settings.GetValueType("Types/Doubles", "0"), TQXmlDouble);

    const std::string text = ReadAll(path);
    EXPECT_NE(text.find(">0.30000000000000004<"), std::string::npos);
    EXPECT_NE(text.find(">9.9999999999999995e-21<"), std::string::npos);
    EXPECT_EQ(text.find("pa55word"), std::string::npos);
}

TEST_F(XmlSettingsTest, SavingAgainGivesTheSameFile)
{
    const std::string path = File();
    {
        CTQXmlSettings settings(path.c_str(), false);
        settings.WriteInteger(1, "A/B", "x");
        settings.WriteString("y", "A", "s");
    }
    const std::string first = ReadAll(path);
    {
        CTQXmlSettings settings(path.c_str(), false);
        settings.WriteInteger(1, "A/B", "x");  // the same value: modified, saved again
    }
    EXPECT_EQ(ReadAll(path), first);
}

TEST_F(XmlSettingsTest, SavingAgainAddsNoIndentationWhereTextAndMarkupMix)
{
    const std::string path =
        m_folder.Write("settings.xml", SettingsFile("<Value Name=\"m\" Type=\"String\"><?pi x?>text<!--c--></Value>"
                                                    "<Key Name=\"k\">  <Value Name=\"v\" Type=\"String\"> a </Value></Key>"
                                                    "<Value Name=\"t\" Type=\"String\">caf\xC3\xA9 &amp; <?e x?>"
                                                    "<Key Name=\"inner\"/>\nrest</Value>"));
    CTQXmlSettings settings(path.c_str(), false);
    settings.Save();
    const std::string first = ReadAll(path);
    for (int i = 0; i < 3; ++i) {
        settings.Load(path.c_str());
        settings.Save();
        EXPECT_EQ(ReadAll(path), first);
    }
    EXPECT_EQ(std::string(settings.ReadString("k", "v")), " a ");
    EXPECT_EQ(std::string(settings.ReadString("", "t")), "caf\xC3\xA9 & ");
}

TEST_F(XmlSettingsTest, KeysAndValuesFollowTheirPaths)
{
    CTQXmlSettings settings(File().c_str(), false);
    settings.WriteInteger(7, "A/B", "V");
    EXPECT_EQ(settings.ReadInteger("A\\B", "V"), 7);
    const CTQString xml = settings.NodeToString(settings.FindKey("", false));
    EXPECT_NE(std::string(xml).find("<Key Name=\"A\">"), std::string::npos) << xml.GetString();
    EXPECT_NE(std::string(xml).find("<Key Name=\"B\">"), std::string::npos);
    EXPECT_NE(std::string(xml).find("<Value Name=\"V\" Type=\"Integer\">7</Value>"), std::string::npos);

    // An empty head ends the walk: "/A" and "A//B" name the root and A.
    settings.WriteInteger(1, "/A", "root");
    EXPECT_EQ(settings.ReadInteger("", "root"), 1);
    ExpectXmlError([&] { settings.GetParentKeyName("A//B"); }, "Invalid parent key");  // names A
    EXPECT_EQ(settings.GetParentKeyName("A/B"), "A");

    ExpectXmlError([&] { settings.ReadInteger("A/C/D", "V"); }, "Key not found ( C/D )");
    ExpectXmlError([&] { settings.ReadInteger("A/B", "W"); }, "Value not found");
    ExpectXmlError([&] { settings.ReadDouble("A/B", "V"); }, "Invalid value type");
    ExpectXmlError([&] { settings.GetParentKeyName("A"); }, "Invalid parent key");
    ExpectXmlError([&] { settings.GetParentKeyName(""); }, "Invalid parent key");

    settings.WriteDouble(2.5, "A/B", "V");  // retypes the value
    EXPECT_EQ(settings.GetValueType("A/B", "V"), TQXmlDouble);
    EXPECT_EQ(settings.ReadDouble("A/B", "V"), 2.5);
}

TEST_F(XmlSettingsTest, TextsAreConvertedAsTheirTypeSays)
{
    const std::string path = m_folder.Write(
        "settings.xml",
        SettingsFile("<Value Name=\"empty\" Type=\"Integer\"></Value>"
                     "<Value Name=\"bad\" Type=\"Integer\">12x</Value>"
                     "<Value Name=\"huge\" Type=\"Integer\">4294967296</Value>"
                     "<Value Name=\"five\" Type=\"Boolean\">5</Value>"
                     "<Value Name=\"bad long\" Type=\"Long\">1.5</Value>"
                     "<Value Name=\"bad int64\" Type=\"Int64\">99999999999999999999</Value>"
                     "<Value Name=\"bad double\" Type=\"Double\">1,5</Value>"
                     "<Value Name=\"bad bool\" Type=\"Boolean\">yes</Value>"
                     "<Value Name=\"bad date\" Type=\"Date\">10.00</Value>"
                     "<Value Name=\"bad base64\" Type=\"Binary\">!!!!</Value>"
                     "<Value Name=\"odd type\" Type=\"Float\">1</Value>"
                     "<Value Name=\"nested\" Type=\"String\"><Key Name=\"x\"/></Value>"));
    CTQXmlSettings settings(path.c_str(), false);
    EXPECT_EQ(settings.ReadInteger("", "empty"), 0);
    EXPECT_TRUE(settings.ReadBoolean("", "five"));
    ExpectXmlError([&] { settings.ReadInteger("", "bad"); }, "Wrong integer value");
    ExpectXmlError([&] { settings.ReadInteger("", "huge"); }, "Wrong integer value");
    ExpectXmlError([&] { settings.ReadLong("", "bad long"); }, "Wrong long value");
    ExpectXmlError([&] { settings.ReadInt64("", "bad int64"); }, "Wrong 64-bit integer value");
    ExpectXmlError([&] { settings.ReadDouble("", "bad double"); }, "Wrong double value");
    ExpectXmlError([&] { settings.ReadBoolean("", "bad bool"); }, "Wrong boolean value");
    ExpectXmlError([&] { settings.ReadDate("", "bad date"); }, "Wrong date value");
    CTQLocalMem block;
    ExpectXmlError([&] { settings.ReadBinary(block, "", "bad base64"); }, "Wrong binary value");
    ExpectXmlError([&] { settings.GetValueType("", "odd type"); }, "Invalid value type");
    ExpectXmlError([&] { settings.ReadString("", "nested"); },
                   "A node was used in a different document than the one that created it (that doesn't support it).");
}

TEST_F(XmlSettingsTest, ReadsWithAFallbackReturnItOnEveryStoreFailure)
{
    const std::string path = m_folder.Write("settings.xml", SettingsFile("<Value Name=\"bad\" Type=\"Integer\">x</Value>"
                                                                         "<Value Name=\"i\" Type=\"Integer\">3</Value>"));
    CTQXmlSettings settings(path.c_str(), false);
    EXPECT_EQ(settings.ReadInteger("Missing", "i", 9), 9);   // missing key
    EXPECT_EQ(settings.ReadInteger("", "missing", 9), 9);    // missing value
    EXPECT_EQ(settings.ReadDouble("", "i", 9.5), 9.5);       // wrong type
    EXPECT_EQ(settings.ReadInteger("", "bad", 9), 9);        // malformed text
    EXPECT_EQ(settings.ReadInteger("", "i", 9), 3);
    EXPECT_EQ(settings.ReadString("", "missing", "fallback"), "fallback");
    EXPECT_EQ(settings.ReadScrambledString("", "missing", "fallback"), "fallback");
    CTQXmlSettings closed;
    EXPECT_EQ(closed.ReadInt64("", "i", -1), -1);  // no document
}

TEST_F(XmlSettingsTest, BinaryValuesOfAFixedSize)
{
    CTQXmlSettings settings(File().c_str(), false);
    const unsigned char data[4] = {1, 2, 3, 4};
    settings.WriteBinary(data, sizeof data, "", "b");
    unsigned char out[4] = {};
    settings.ReadBinary(out, sizeof out, "", "b");
    EXPECT_EQ(std::memcmp(out, data, 4), 0);
    unsigned char wrong[3];
    ExpectXmlError([&] { settings.ReadBinary(wrong, sizeof wrong, "", "b"); }, "Wrong binary value size");
}

TEST_F(XmlSettingsTest, WritingAnEmptyBinaryValueIsSavedOnClose)
{
    const std::string path = File();
    CTQXmlSettings settings(path.c_str(), false);
    settings.WriteBinary(nullptr, 0, "K", "empty");
    EXPECT_TRUE(settings.IsModified());
    settings.Close();
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_NE(ReadAll(path).find("Name=\"empty\" Type=\"Binary\""), std::string::npos);
}

TEST_F(XmlSettingsTest, ScrambledStringsNeedTheStoresKey)
{
    CTQXmlSettings settings(File().c_str(), false);
    ExpectXmlError([&] { settings.WriteScrambledString("x", "", "s"); }, "No scramble key set");
    settings.SetScrambleKey("one");
    settings.WriteScrambledString("secret", "", "s");
    settings.WriteScrambledString("", "", "empty");
    EXPECT_EQ(settings.ReadScrambledString("", "empty"), "");
    settings.SetScrambleKey("two");
    EXPECT_NE(settings.ReadScrambledString("", "s"), "secret");
    settings.SetScrambleKey("");
    ExpectXmlError([&] { settings.ReadScrambledString("", "s"); }, "No scramble key set");
}

TEST_F(XmlSettingsTest, StructureCanBeListedAndDeleted)
{
    CTQXmlSettings settings(File().c_str(), false);
    settings.WriteInteger(1, "K/Z", "v");
    settings.WriteInteger(1, "K/A", "v");
    settings.WriteInteger(1, "K", "second");
    settings.WriteInteger(1, "K", "first");
    std::list<CTQString> names;
    settings.GetSubKeyNames("K", names);
    EXPECT_EQ(names, (std::list<CTQString>{"Z", "A"}));  // document order
    settings.GetValueNames("K", names);
    EXPECT_EQ(names, (std::list<CTQString>{"second", "first"}));

    settings.DeleteValue("K", "second");
    settings.DeleteKey("K/Z");
    settings.GetValueNames("K", names);
    EXPECT_EQ(names, std::list<CTQString>{"first"});
    settings.GetSubKeyNames("K", names);
    EXPECT_EQ(names, std::list<CTQString>{"A"});
    ExpectXmlError([&] { settings.DeleteValue("K", "second"); }, "Value not found");
    ExpectXmlError([&] { settings.DeleteKey(""); }, "The root key cannot be deleted");
}

TEST_F(XmlSettingsTest, AStoreWithoutADocumentThrowsWithoutText)
{
    CTQXmlSettings settings;
    ExpectXmlError([&] { settings.ReadInteger("", "v"); }, nullptr);
    ExpectXmlError([&] { settings.WriteInteger(1, "", "v"); }, nullptr);
    ExpectXmlError([&] { settings.Save(); }, nullptr);
}

TEST_F(XmlSettingsTest, StoreNamesTheRootElement)
{
    const std::string path = File();
    {
        CTQXmlSettings settings("Qevra_Catalog_Factories", path.c_str());
        settings.WriteString("catalogs/a.so", "module", "RelativePath");
    }
    EXPECT_NE(ReadAll(path).find("<Qevra_Catalog_Factories>"), std::string::npos);
    CTQXmlSettings other("Qevra_Catalog_Factories", path.c_str());
    EXPECT_EQ(other.ReadString("module", "RelativePath"), "catalogs/a.so");
}

TEST(XmlException, DescribesItselfWithItsText)
{
    struct Case {
        CTQXmlException exception;
        const char* description;
    };
    const Case cases[] = {
        {CTQXmlException(), "<XML Exception> "},
        {CTQXmlException("Value not found"), "<XML Exception> Value not found"},
        {CTQXmlException::FromDomCode(8), "<XML Exception> An attempt was made to reference a node in a context where "
                                          "it does not exist."},
        {CTQXmlException::FromDomCode(17), "<XML Exception> "},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.exception.GetDescription(), c.description);
        const CTQXmlException copy(c.exception);
        EXPECT_STREQ(copy.GetDescription(), c.description);
    }
    char small[8];
    CTQXmlException("long text").FormatDescription(small, sizeof small);
    EXPECT_STREQ(small, "<XML Ex");
}

}  // namespace xml_settings_test
