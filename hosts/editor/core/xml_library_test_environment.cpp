// The XML library, set up once for the tests of this folder.
#include <gtest/gtest.h>

#include "common/files/xml_settings.h"

namespace {

class XmlLibrary : public ::testing::Environment {
 public:
    void SetUp() override { tqc::XmlInitialize(); }
    void TearDown() override { tqc::XmlTerminate(); }
};
[[maybe_unused]] const auto* const kXmlLibrary = ::testing::AddGlobalTestEnvironment(new XmlLibrary);

}  // namespace
