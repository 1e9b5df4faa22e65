// The module's message table, the logic exception of the primitives library.
#include <gtest/gtest.h>

#include <string>

#include "catalogs/base_datatypes/base_messages.h"
#include "sdk/ipp_exception.h"
#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::testing {
namespace base_messages_test {

TEST(BaseMessages, TheTableByNumber)
{
    ImageServices services;
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {8002, ""},
        {8003, "The geometric datatypes do not expect an initinfo"},
        {8004, "Division by zero"},
        {8005, "Invalid pixel model"},
        {8006, "Invalid color model"},
        {8007, "Current color model not support alpha channel"},
        {8008, "Not implemented yet"},
        {8009, "Color model mismatch"},
        {8010, "Image already initialized"},
        {8011, "Invalid image width"},
        {8012, "Invalid image height"},
        {8013, "image not compatible"},
        {8014, "Null pointer(image) is not valid"},
        {8015, "Memory allocation failed"},
        {8016, "Image width mismatch"},
        {8017, "Image height mismatch"},
        {8018, "Pixel model mismatch"},
        {8019, "Image not initialized"},
        {8020, "Null pointer"},
        {8021, "Invalid channel index"},
        {8022, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadResourceString(c.id), c.text) << c.id;
    EXPECT_EQ(LoadResourceString(8001),
              "Ipp library returned an error.\nIpp library info: %s %s %d.%d.%d.%d.\nIpp error description: \"%s\".\n");
}

TEST(BaseMessages, ThePrimitivesExceptionNamesTheLibraryAndTheStatus)
{
    ImageServices services;
    const prim::LibraryInfo& info = prim::library_info();
    const std::string version = std::to_string(info.major) + "." + std::to_string(info.minor) + "." +
                                std::to_string(info.major_build) + "." + std::to_string(info.build);
    for (const prim::Status status : {prim::Status::StepErr, prim::Status::DivByZero}) {
        try {
            CheckIppStatus(status);
            ADD_FAILURE() << static_cast<int>(status);
        } catch (const CIppExceptionImpl& e) {
            EXPECT_EQ(e.GetStatus(), status);
            EXPECT_EQ(std::string(e.GetDescription()),
                      std::string("Ipp library returned an error.\nIpp library info: ") + info.name + " " +
                          info.version + " " + version + ".\nIpp error description: \"" + prim::status_text(status) +
                          "\".\n");
        }
    }
    EXPECT_NO_THROW(CheckIppStatus(prim::Status::Ok));
    // A logic exception of the Qev family.
    EXPECT_THROW(CheckIppStatus(prim::Status::SizeErr), ILogicException);
}

}  // namespace base_messages_test
}  // namespace Qev::testing
