// The class infos and exceptions that a catalog module's registrants use: a
// class info frees its texts and authors when destroyed (the sanitizer build
// finds a leak otherwise), and a memory exception thrown by value keeps its
// text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IClassInfo.h"

namespace Qev {
namespace class_info_and_exception_test {

TEST(RegistrantObjects, ClassInfosKeepCopiesOfTheirTextsAndFreeThem)
{
    STRING_ARRAY* authors = NewStringArray(2, "");
    SetStringArrayItem(authors, 0, "first author");
    SetStringArrayItem(authors, 1, "second author");
    auto info = std::make_unique<CLibraryObjectClassInfoImpl<ILibraryObjectClassInfo>>(
        "display", "Display", "Shows images", "ImageAndVideo.Output", authors, "sorvel", "system_license", nullptr,
        8075, 1033, "details", "notes");
    FreeStringArray(&authors);
    EXPECT_EQ(StringArrayToVector(info->GetAuthors()), (std::vector<std::string>{"first author", "second author"}));
    EXPECT_STREQ(info->GetCompany(), "sorvel");
    EXPECT_STREQ(info->GetLicence(), "system_license");
    EXPECT_STREQ(info->GetLibrary(), "ImageAndVideo.Output");
    info.reset();
}

TEST(RegistrantObjects, AMemoryExceptionThrownByValueKeepsItsText)
{
    try {
        const CMemoryExceptionImpl original("Out of image memory.\n");
        throw CMemoryExceptionImpl(original);
    } catch (const IMemoryException& e) {
        EXPECT_STREQ(e.GetDescription(), "Out of image memory.\n");
    }
}

}  // namespace class_info_and_exception_test
}  // namespace Qev
