#include "kernel/objects/library_impl.h"

#include <gtest/gtest.h>

namespace library_impl_test {

TEST(Library, ChildLookupMakesEachIdOnce)
{
    auto* root = new Qev::CLibraryImpl();
    root->AddRef();
    EXPECT_EQ(root->GetID(), nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);

    Qev::ILibrary* math = root->GetChildLibrary("Math");
    EXPECT_STREQ(math->GetID(), "Math");
    EXPECT_EQ(math->GetParent(), root);
    EXPECT_EQ(root->GetChildLibrary("Math"), math);
    math->Release();
    Qev::ILibrary* other = root->GetChildLibrary("math");
    EXPECT_NE(other, math);
    EXPECT_EQ(root->GetLibraries()->GetCount(), 2);
    EXPECT_EQ(math->Release(), 1);
    other->Release();
    EXPECT_TRUE(root->GetBlockClasses()->IsEmpty());
    EXPECT_TRUE(root->GetClasses()->IsEmpty());
    root->Release();
}

}  // namespace library_impl_test
