// The library's exceptions: formatted messages, shared by every copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace kr_exceptions_test {

using test::Description;

TEST(KRExceptions, MessagesAreFormattedInTheCLocale) {
  test::CommaLocale locale;
  const CKRLogicException e("%s -- %d items, %.2f s\n", "CKRThing::Run", 3, 1.5);
  EXPECT_EQ(Description(e), "CKRThing::Run -- 3 items, 1.50 s\n");
}

TEST(KRExceptions, NotReadyMessagesAreFormattedAsLogicOnes) {
  test::CommaLocale locale;
  try {
    throw CKRObjectNotReadyException("needs at least %d points, %.1f s\n", 3, 0.5);
  } catch (const CKRException& e) {
    EXPECT_EQ(Description(e), "needs at least 3 points, 0.5 s\n");
  }
  EXPECT_EQ(Description(CKRObjectNotReadyException(nullptr)), "No description provided.");
}

TEST(KRExceptions, DefaultTexts) {
  EXPECT_EQ(Description(CKRException()), "No description provided.");
  EXPECT_EQ(Description(CKRLogicException(nullptr)), "No description provided.");
  EXPECT_EQ(Description(CKRLogicException()), "No description provided.");
  EXPECT_EQ(Description(CKRMemoryException()), "No description provided.");
  try {
    throw CKRMemoryException("CKRThing::Grow -- %d bytes.\n", 64);
  } catch (const IKRException& e) {
    EXPECT_EQ(Description(e), "CKRThing::Grow -- 64 bytes.\n");
  }
  EXPECT_EQ(Description(CKRException("plain")), "plain");
}

// Every printf-style kind keeps the first 511 characters of a longer message.
TEST(KRExceptions, LongMessagesAreCutTo511Characters) {
  const std::string long_text(600, 'x');
  EXPECT_EQ(Description(CKRLogicException("%s!", long_text.c_str())), long_text.substr(0, 511));
  EXPECT_EQ(Description(CKRMemoryException("%s", long_text.c_str())), long_text.substr(0, 511));
  EXPECT_EQ(Description(CKRObjectNotReadyException("%s", long_text.c_str())), long_text.substr(0, 511));
  const std::string fits(510, 'y');
  EXPECT_EQ(Description(CKRLogicException("%s!", fits.c_str())), fits + "!");
}

// Every copy carries the text, also after the first one is gone; each description
// is the caller's own copy.
TEST(KRExceptions, CopiesShareTheText) {
  std::optional<CKRLogicException> first;
  first.emplace("shared %d", 7);
  const CKRLogicException copy = *first;
  CKRLogicException assigned("other");
  assigned = copy;
  first.reset();
  char* a = copy.GetDescription();
  char* b = assigned.GetDescription();
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, "shared 7");
  EXPECT_STREQ(b, "shared 7");
  EXPECT_NE(a, b);
  std::free(a);
  std::free(b);
}

TEST(KRExceptions, CaughtThroughTheInterface) {
  try {
    throw CKRLogicException("thrown by value");
  } catch (const IKRException& e) {
    EXPECT_EQ(Description(e), "thrown by value");
    return;
  }
  FAIL();
}

}  // namespace kr_exceptions_test
}  // namespace KRLibs
