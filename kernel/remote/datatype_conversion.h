#pragma once
// Kernel datatypes to wire values and back: the scalars, times, matrices and
// the geometric values travel typed; an image travels as its JPEG stream and
// any other output as its serialized bytes. A new datatype is made only for
// the classes listed in CreateWireDatatype.
#include <optional>

#include "kernel/core/counted_ref.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"
#include "qev/IPinSignatures.h"
#include "qev/remote/WireValues.h"

namespace Qev::remote {

// The JPEG quality of images read as outputs when the kernel property
// "jpeg_quality" cannot be read.
inline constexpr double DEFAULT_JPEG_QUALITY = 0.8;

// A parameter's value: trigger, the scalars, time, matrices, points, sizes,
// rectangles and regions; anything else (and null) reads as a trigger.
parameter_value ToParameterValue(IDatatype* datatype);

// An output's value: as a parameter's; then an image as its JPEG stream of the
// quality, then any other datatype as its serialized bytes (a trigger when it
// has none). Null throws std::runtime_error.
output_value ToOutputValue(IDatatype* datatype, double jpegQuality = DEFAULT_JPEG_QUALITY);

// Whether ToOutputValue of the datatype is cheap (no encoding, no copy of a
// large block): the scalars, times and triggers.
bool IsScalarDatatype(IDatatype* datatype);
// ToOutputValue of a scalar datatype, found in one pass over the scalar
// kinds; nothing for another datatype.
std::optional<output_value> ToScalarOutputValue(IDatatype* datatype);

// The times of a written output: the step time given, the datatype's creation,
// presentation, media time and duration, as microseconds. An unknown
// presentation time is the creation time rounded to the nearest multiple of a
// duration above one tick (else the creation time); an unknown media time is
// the creation time.
datatype_info DatatypeInfo(const IDatatype& datatype, TIME stepTime);

// A new datatype of the parameter's class holding the wire value. The classes:
// kernel int, double, bool, string, time, trigger, int-matrix, double-matrix;
// base points, sizes, rectangles and regions of two and three dimensions as
// the wire has them; a matrix also from its text ("2x2: 1 0; 0 1", "1 0; 0
// 1", or the items of the parameter's shape). Any other class throws
// std::runtime_error "...unknown datatype type"; a value the class cannot
// hold as it is (see wire_conversion.h) throws std::runtime_error "The value
// 2.5 of parameter \"count\" is refused: it takes an integer, ...".
counted_ref<IDatatype> CreateWireDatatype(IKernelServices& services, IParameterPinSignature& parameter,
                                          const parameter_value& value);

// The wire value as a refusal quotes it: a number as it is, a text quoted.
std::string WireValueText(const parameter_value& value);

}  // namespace Qev::remote
