// The XML part's own routines, built into this program as the part builds
// them (qev_xml_part_code): the DOM routines of the settings store and the
// library's exceptions in the common library's terms.
#include "common/files/xml_part/xerces_routines.h"

#include <gtest/gtest.h>

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/RuntimeException.hpp>

namespace xerces_routines_test {

class XmlLibrary : public ::testing::Environment {
 public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
[[maybe_unused]] const auto* const kXmlLibrary = ::testing::AddGlobalTestEnvironment(new XmlLibrary);

// Expects a routine to throw CTQXmlException with the text.
template <typename Operation>
void ExpectXmlError(Operation&& operation, const char* text)
{
    try {
        operation();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const CTQXmlException& e) {
        EXPECT_STREQ(e.GetText(), text);
    }
}

TEST(XmlException, OfADomExceptionHasTheTextOfItsCode)
{
    EXPECT_STREQ(tqc::XmlExceptionOf(xercesc::DOMException(3)).GetDescription(),
                 "<XML Exception> A node was inserted somewhere it doesn't belong.");
    EXPECT_STREQ(tqc::XmlExceptionOf(xercesc::DOMException(99)).GetDescription(), "<XML Exception> ");
}

// Memory of the test's own, which outlives a shut-down of the parser.
class PlainMemory final : public xercesc::MemoryManager {
 public:
    xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
    void* allocate(XMLSize_t size) override { return ::operator new(size); }
    void deallocate(void* p) override { ::operator delete(p); }
};

TEST(XmlException, TakesTheParsersMessageOnlyWhileTheParserIsInitialised)
{
    PlainMemory memory;
    const xercesc::RuntimeException e(__FILE__, __LINE__, xercesc::XMLExcepts::File_CouldNotOpenFile, u"caf\u00e9.xml",
                                      nullptr, nullptr, nullptr, &memory);
    const CTQXmlException early = tqc::XmlExceptionOf(e);
    ASSERT_NE(early.GetText(), nullptr);
    EXPECT_NE(std::string(early.GetText()).find("caf\xc3\xa9.xml"), std::string::npos) << early.GetText();
    // Shut down, the parser has no transcoding service to read its message with.
    xercesc::XMLPlatformUtils::Terminate();
    const CTQXmlException late = tqc::XmlExceptionOf(e);
    xercesc::XMLPlatformUtils::Initialize();
    EXPECT_EQ(late.GetText(), nullptr);
    EXPECT_STREQ(late.GetDescription(), "<XML Exception> ");
}

TEST(XmlRoutines, CheckKindsAndAttributes)
{
    xercesc::DOMDocument* document = tqc::XmlCreateDocument();
    xercesc::DOMElement* root = tqc::XmlAppendElement(document, "Root");
    xercesc::DOMElement* child = tqc::XmlAppendElement(root, "Child");
    tqc::XmlSetAttribute(child, "Name", "c");
    tqc::XmlSetText(child, "text");
    EXPECT_EQ(tqc::XmlGetText(child), "text");
    tqc::XmlSetText(child, "other");
    EXPECT_EQ(tqc::XmlGetText(child), "other");
    EXPECT_EQ(tqc::XmlGetElementName(child), "Child");
    EXPECT_EQ(tqc::XmlFindElementWithAttribute(document, "Child", "Name", "c"), child);
    EXPECT_EQ(tqc::XmlFindElementWithAttribute(document, "Child", "Name", "d"), nullptr);
    EXPECT_EQ(tqc::XmlFindElement(document, "Root"), root);
    EXPECT_NO_THROW(tqc::XmlCheckElement(child, "Child"));
    EXPECT_NO_THROW(tqc::XmlCheckText(child->getFirstChild()));

    const char* wrong = "A node was used in a different document than the one that created it (that doesn't support it).";
    ExpectXmlError([&] { tqc::XmlGetText(root); }, wrong);  // the first child is an element
    ExpectXmlError([&] { tqc::XmlSetText(root, "x"); }, wrong);
    ExpectXmlError([&] { tqc::XmlGetAttribute(child, "Missing"); }, wrong);
    ExpectXmlError([&] { tqc::XmlCheckElement(child, "Root"); }, wrong);
    ExpectXmlError([&] { tqc::XmlCheckText(root); }, wrong);
    ExpectXmlError([&] { tqc::XmlGetElementName(child->getFirstChild()); }, wrong);
    ExpectXmlError([&] { tqc::XmlAppendElement(root, "bad name"); },
                   "An invalid or illegal character was specified, such as in a name: XML allows neither that "
                   "character in a document nor that name character in a name.");
    tqc::XmlReleaseDocument(document);
    tqc::XmlReleaseDocument(nullptr);
}

}  // namespace xerces_routines_test
