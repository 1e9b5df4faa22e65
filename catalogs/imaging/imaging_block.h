#pragma once
// The block base of the imaging module's colour, drawing, motion, analysis,
// transform and file blocks, and the small typed operations they share.
//
// What the SDK already offers serves under its own name:
//   - pin descriptions: pin_info::image_type, rgbcolor_type, point_2d_int_type,
//     point_2d_double_type, size2d_int_type, double_matrix_type, and the
//     required-interface steps image_conversion, image_roi,
//     scalar_arith_op_double, pixelwise_comparison_op (kernel/objects/pin_info.h);
//   - pins whose texts come from the module's string table: the
//     RegisterInput / RegisterOutput / RegisterParameter forms with string ids
//     of the block base (kernel/patch/block_impl_base.h);
//   - typed getters GetInputDatatype<T>, GetOutputDatatype<T>,
//     GetParameterDatatype<T> (a missing pin throws, another datatype throws
//     the cast exception), FindOutputSignature and FindOutputDatatype<T> (null
//     instead), FindParameterDatatype<T> (sdk/catalog_block.h: null for a
//     missing parameter or one of another datatype, never a throw);
//   - checked casts interface_cast<T> (the cast exception "Invalid type
//     cast.\n") and CheckCastResult;
//   - CreateDatatypeAs<T> and CreateDatatypeInitInfoAs<T> (sdk/typed_access.h:
//     an empty holder when the object made is not a T).
// The rest is here.
#include <cstdarg>
#include <cstdint>
#include <string>

#include "kernel/patch/counted.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelServices.h"
#include "sdk/catalog_block.h"

namespace Qev {

// Messages formatted from the module's string table are cut to this many
// characters, the terminating NUL included.
inline constexpr std::size_t kResourceMessageCapacity = 512;

// The text of a string of the module's string table (empty when the table has
// none) used as a printf format over the arguments, cut to its first 511
// characters.
std::string FormatResourceStringV(int messageID, std::va_list args);
std::string FormatResourceString(int messageID, ...);

// The description of the rectangle parameter "rect" of the drawing blocks.
const char* RectParameterDescription();

// A new, empty init info of the class of the given one (its class's catalog
// id and class id), as a T: empty for a null init info (the kernel services
// are not asked) or when the new one is no T.
counted<IDatatypeInitInfo> CreateDatatypeInitInfoOfClassAsIs(IKernelServices* services, IDatatypeInitInfo* initInfo);
template <class T = IImageInitInfo>
counted<T> CreateDatatypeInitInfoOfClass(IKernelServices* services, IDatatypeInitInfo* initInfo)
{
    return dynamic_interface_cast<T>(CreateDatatypeInitInfoOfClassAsIs(services, initInfo));
}
// The same, holding a copy of the given init info's values.
template <class T = IImageInitInfo>
counted<T> CloneDatatypeInitInfo(IKernelServices* services, IDatatypeInitInfo* initInfo)
{
    counted<T> clone = CreateDatatypeInitInfoOfClass<T>(services, initInfo);
    if (clone)
        clone->CopyFrom(initInfo);
    return clone;
}
// A new init info of ("base", "image") with the image datatype's defaults;
// the cast exception when the kernel makes something else.
counted<IImageInitInfo> CreateImageInitInfo(IKernelServices* services);

// A colour model and a pixel model.
struct PictureFormat {
    std::int32_t colorModel;
    std::int32_t pixelModel;
};

class CImagingBlock : public CCatalogBlock {
public:
    explicit CImagingBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

    using CCatalogBlock::NotifyError;
    // An Error message whose format is a string of the module's string table.
    void NotifyError(int messageID, ...);

protected:
    // The parameter's signature, or null when the block has none of that id;
    // never throws.
    IParameterPinSignature* FindParameterSignature(const char* id) const noexcept;
    // The parameter pin object of an existing parameter.
    IParameterPin* GetParameterPin(const char* id) const;
    // The number of items of the parameter's combo layout: a logic exception
    // when the block has no layout, the cast exception when the parameter's
    // layout is no combo. Stored signatures whose combo has an older number
    // of items are told apart by it.
    std::int32_t GetParameterComboItemCount(const char* id) const;
    // Gives the output the datatype class (catalog id, class id), unless its
    // object is of that class already: that object, which the output's
    // readers share, then stays.
    void SetOutputClass(const char* outputID, const std::string& catalogID, const std::string& classID);
    // The output's datatype, of the class of the input's: the output keeps
    // its object (which its readers share) when it is of that class already.
    IDatatype* TakeInputClass(const char* outputID, IDatatype* input);
    // Why images of the class do not make pictures of one format into the
    // other (the text of a trial conversion's failure between two small
    // pictures, of one size or resized); empty when they do.
    std::string RefusedConversion(const char* catalogID, const char* classID, const PictureFormat& from,
                                  const PictureFormat& to, bool resized);
};

}  // namespace Qev
