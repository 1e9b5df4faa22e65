// The shape blocks, int and double, on collections of element classes with
// and without the 2D shape faces: a collection is refused at Init unless its
// element class lists one of the faces; an element that lacks the face the
// block reads fails each execution that meets one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/IList.h"
#include "catalogs/imaging/shapes/testing/shape_inputs.h"
#include "sdk/testing/catalog_kernel.h"

namespace shape_faces_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;

// A block, the collection it reads and the face it reads of the elements.
struct FacedBlock {
    const char* classID;
    const char* input;
    const char* collection;  // "list" or "labeled_set"
    bool integer;
    const char* refusal;  // "<level>: <text>"
};
constexpr FacedBlock kBlocks[] = {
    {"RemoveShapeInt", "input_shape_list", "list", true,
     "0: RemoveShape - Input datatype can't support IShape2D interface\n"},
    {"RemoveShapeDouble", "input_shape_list", "list", false,
     "0: RemoveShape - Input datatype can't support IShape2D interface\n"},
    {"select_multiple_tracked_blobs_int", "input", "labeled_set", true,
     "3: CSelectMultipleTrackedShapes - Input datatype can't support IShape2D interface\n"},
    {"select_multiple_tracked_blobs", "input", "labeled_set", false,
     "3: CSelectMultipleTrackedShapes - Input datatype can't support IShape2D interface\n"},
};

bool IsList(const FacedBlock& b) { return std::string(b.collection) == "list"; }

// The block's collection, of elements of the class.
IDatatype* FeedCollection(DrivenBlock& block, const FacedBlock& b, const char* catalogID, const char* elementClass)
{
    return IsList(b) ? FeedCollection<IListInitInfo>(block, b.input, b.collection, catalogID, elementClass)
                     : FeedCollection<ILabelledSetInitInfo>(block, b.input, b.collection, catalogID, elementClass);
}

void AddElement(const FacedBlock& b, IDatatype* collection, IDatatype* element)
{
    if (IsList(b))
        dynamic_cast<IList&>(*collection).PushBack(element);
    else
        Held<ILabelledSet::iterator_type>(dynamic_cast<ILabelledSet&>(*collection).AddItem("a", element));
}

TEST(ShapeFaces, CollectionsWithoutAShapeFaceAreRefusedAtInit)
{
    for (const FacedBlock& b : kBlocks)
        for (const auto& [catalogID, elementClass] : {std::pair{"kernel", "int"}, {"base", "roi2d_int"}}) {
            DrivenBlock block(b.classID);
            FeedCollection(block, b, catalogID, elementClass);
            EXPECT_FALSE(block.Start()) << b.classID << " " << elementClass;
            EXPECT_THAT(block.Messages(), Contains(std::string(b.refusal))) << b.classID << " " << elementClass;
            block.Finish();
        }
}

TEST(ShapeFaces, EitherFaceAdmitsTheCollectionAndTheOtherFailsEachExecutionThatMeetsOne)
{
    for (const FacedBlock& b : kBlocks) {
        // Rectangles of the other coordinate type, and blobs, which offer both.
        const char* other = b.integer ? "rectangle_2d_double" : "rectangle_2d_int";
        DrivenBlock block(b.classID);
        IDatatype* collection = FeedCollection(block, b, "base", other);
        ASSERT_TRUE(block.Start()) << b.classID;
        EXPECT_TRUE(block.Execute()) << b.classID << ": an empty collection";
        Held<IDatatype> shape(Services().CreateDatatype("base", other));
        AddElement(b, collection, shape.get());
        EXPECT_FALSE(block.Execute()) << b.classID;
        block.Finish();

        DrivenBlock blobs(b.classID);
        FeedCollection(blobs, b, "base", "blob2d");
        EXPECT_TRUE(blobs.Start()) << b.classID << ": blobs";
        blobs.Finish();
    }
}

}  // namespace shape_faces_test
