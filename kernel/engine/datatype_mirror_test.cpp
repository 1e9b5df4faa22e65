#include "kernel/engine/datatype_mirror.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace datatype_mirror_test {

class DatatypeMirrorTest : public ::testing::Test {
protected:
    counted<IDatatype> Make(const char* classID)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", classID));
        return datatype;
    }
    FakePatchServices services;
};

// Each scalar and a datatype without a typed copy: the mirror holds the
// source's value and time attributes after every update, the source changing
// in between.
TEST_F(DatatypeMirrorTest, TheCopyFollowsItsSource)
{
    struct Case {
        const char* classID;
        std::function<void(IDatatype*, int)> set;
        std::function<std::string(IDatatype*)> get;
    };
    const Case cases[] = {
        {"int", [](IDatatype* d, int v) { interface_cast<IInt>(d)->SetValue(v); },
         [](IDatatype* d) { return std::to_string(interface_cast<IInt>(d)->GetValue()); }},
        {"double", [](IDatatype* d, int v) { interface_cast<IDouble>(d)->SetValue(v + 0.5); },
         [](IDatatype* d) { return std::to_string(interface_cast<IDouble>(d)->GetValue()); }},
        {"bool", [](IDatatype* d, int v) { interface_cast<IBool>(d)->SetValue(v % 2 != 0); },
         [](IDatatype* d) { return std::to_string(interface_cast<IBool>(d)->GetValue()); }},
        {"time", [](IDatatype* d, int v) { interface_cast<ITime>(d)->SetValue(v * 1000); },
         [](IDatatype* d) { return std::to_string(interface_cast<ITime>(d)->GetValue()); }},
        {"trigger", [](IDatatype*, int) {}, [](IDatatype*) { return std::string(); }},
    };
    for (const Case& c : cases) {
        counted<IDatatype> source = Make(c.classID);
        CDatatypeMirror mirror(Make(c.classID).get());
        for (int value : {3, 8}) {
            c.set(source.get(), value);
            source->SetCreationTime(value * 10);
            source->SetReliability(value / 10.0);
            mirror.Update(source.get());
            EXPECT_EQ(c.get(mirror.Get()), c.get(source.get())) << c.classID << " " << value;
            EXPECT_EQ(mirror.Get()->GetCreationTime(), value * 10) << c.classID;
            EXPECT_DOUBLE_EQ(mirror.Get()->GetReliability(), value / 10.0) << c.classID;
        }
    }
}

// The output's object can be replaced between passes: the mirror copies from
// the object it is given, not from the one it first met.
TEST_F(DatatypeMirrorTest, ANewSourceObjectIsCopiedFrom)
{
    counted<IDatatype> first = Make("int");
    counted<IDatatype> second = Make("int");
    interface_cast<IInt>(first.get())->SetValue(7);
    interface_cast<IInt>(second.get())->SetValue(9);
    CDatatypeMirror mirror(Make("int").get());
    mirror.Update(first.get());
    EXPECT_EQ(interface_cast<IInt>(mirror.Get())->GetValue(), 7);
    mirror.Update(second.get());
    EXPECT_EQ(interface_cast<IInt>(mirror.Get())->GetValue(), 9);
    interface_cast<IInt>(second.get())->SetValue(11);
    mirror.Update(second.get());
    EXPECT_EQ(interface_cast<IInt>(mirror.Get())->GetValue(), 11);
}

}  // namespace datatype_mirror_test
}  // namespace Qev::testing
