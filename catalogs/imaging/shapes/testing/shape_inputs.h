#pragma once
// What the shape tests feed to the shape blocks: kernel lists and labelled
// sets of an element class, and the base module's int and double rectangles,
// made from a corner and a size and read back.
#include <cstdint>
#include <string>

#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IShapes2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// A new kernel collection on the block's input, "list" (Info IListInitInfo)
// or "labeled_set" (Info ILabelledSetInitInfo), of elements of the class.
template <class Info>
IDatatype* FeedCollection(DrivenBlock& block, const char* inputID, const char* collection, const char* catalogID,
                          const char* elementClass)
{
    IDatatype* input = block.Feed(inputID, collection);
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", collection));
    dynamic_cast<Info&>(*info.get()).SetCatalogID(catalogID);
    dynamic_cast<Info&>(*info.get()).SetClassID(elementClass);
    input->Init(info.get());
    return input;
}

// A new ("base", rectangleClass) rectangle ("rectangle_2d_int" or
// "rectangle_2d_double").
inline Held<IDatatype> MakeRectangle(const char* rectangleClass, double x, double y, double width, double height)
{
    Held<IDatatype> shape(Services().CreateDatatype("base", rectangleClass));
    if (std::string(rectangleClass) == "rectangle_2d_int")
        dynamic_cast<IRectangle2DInt&>(*shape.get())
            .SetRectangle(std::int32_t(x), std::int32_t(y), std::int32_t(width), std::int32_t(height));
    else
        dynamic_cast<IRectangle2DDouble&>(*shape.get()).SetRectangle(x, y, width, height);
    return shape;
}

// The corner and size of an int or double rectangle, truncated to ints.
struct RectangleBox {
    std::int32_t x, y, width, height;
};
inline RectangleBox BoxOf(IDatatype* shape)
{
    if (auto* integer = dynamic_cast<IRectangle2DInt*>(shape)) {
        RectangleBox box{};
        integer->GetRectangle(&box.x, &box.y, &box.width, &box.height);
        return box;
    }
    double x = 0, y = 0, w = 0, h = 0;
    dynamic_cast<IRectangle2DDouble&>(*shape).GetRectangle(&x, &y, &w, &h);
    return {std::int32_t(x), std::int32_t(y), std::int32_t(w), std::int32_t(h)};
}

}  // namespace Qev::testing
