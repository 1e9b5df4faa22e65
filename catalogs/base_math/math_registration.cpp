// The registration of the module QevBaseMath: the block classes of catalog
// "base" that it contributes, one row each in the table below, in the order
// in which the module registers them; its string table and its bitmaps. The
// catalog's name and description, the authors, the company and the licence
// are those that the base datatypes module registers: this module only names
// them.
#include <cstdint>
#include <string>

#include "catalogs/base_math/geometry/area_2d.h"
#include "catalogs/base_math/geometry/ellipsoid_3d.h"
#include "catalogs/base_math/geometry/line_measures.h"
#include "catalogs/base_math/geometry/move_around_point.h"
#include "catalogs/base_math/geometry/point_distance.h"
#include "catalogs/base_math/geometry/polyline_appender.h"
#include "catalogs/base_math/geometry/transform_2d.h"
#include "catalogs/base_math/math_icons.h"
#include "catalogs/base_math/math_messages.h"
#include "catalogs/base_math/matrix/invert_matrix.h"
#include "catalogs/base_math/matrix/matrix_composer.h"
#include "catalogs/base_math/matrix/matrix_concatenate.h"
#include "catalogs/base_math/matrix/matrix_deconcatenate.h"
#include "catalogs/base_math/matrix/matrix_distance.h"
#include "catalogs/base_math/matrix/matrix_extract.h"
#include "catalogs/base_math/matrix/matrix_extract_with_index.h"
#include "catalogs/base_math/matrix/matrix_file_reader.h"
#include "catalogs/base_math/matrix/matrix_file_writer.h"
#include "catalogs/base_math/matrix/matrix_get_description.h"
#include "catalogs/base_math/matrix/matrix_item.h"
#include "catalogs/base_math/matrix/matrix_progress.h"
#include "catalogs/base_math/matrix/matrix_rescaler.h"
#include "catalogs/base_math/matrix/matrix_statistics.h"
#include "catalogs/base_math/matrix/matrix_sum.h"
#include "catalogs/base_math/matrix/matrix_transpose.h"
#include "catalogs/base_math/matrix/points_distance.h"
#include "catalogs/base_math/matrix/remap_matrix.h"
#include "catalogs/base_math/matrix/rescaler_log.h"
#include "catalogs/base_math/matrix/row_profiles.h"
#include "catalogs/base_math/matrix/sort_matrix.h"
#include "catalogs/base_math/matrix/vector_to_matrix.h"
#include "catalogs/base_math/scalar/alpha_filter.h"
#include "catalogs/base_math/scalar/arithmetic_mean.h"
#include "catalogs/base_math/scalar/domain_conversion.h"
#include "catalogs/base_math/scalar/fir_filter.h"
#include "catalogs/base_math/scalar/logarithm.h"
#include "catalogs/base_math/scalar/motionless.h"
#include "catalogs/base_math/scalar/multiple_rescale.h"
#include "catalogs/base_math/scalar/quantizer.h"
#include "catalogs/base_math/scalar/rescale.h"
#include "catalogs/base_math/scalar/signal_generator.h"
#include "catalogs/base_math/vector/vector_decomposer.h"
#include "catalogs/base_math/vector/vector_generator.h"
#include "catalogs/base_math/vector/vector_remapper.h"
#include "catalogs/base_math/vector/vector_search.h"
#include "catalogs/base_math/vector/vectors_from_file.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

namespace ids = base_catalog;
constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;

constexpr const char* kMatrix = "Math.Matrix";
constexpr const char* kMatrixOperations = "Math.Matrix.Operations";
constexpr const char* kScalarOperations = "Math.Scalar.Operations";
constexpr const char* kFiltering = "Math.Filtering";
constexpr const char* kScalarGenerator = "Math.Scalar.Generator";
constexpr const char* kScalarConverter = "Math.Scalar.Converter";
constexpr const char* kMatrixOutput = "Math.Matrix.Output";
constexpr const char* kMatrixGenerator = "Math.Matrix.Generator";
constexpr const char* kGeometry2D = "Geometric.Operations.2D";
constexpr const char* kGeometry3D = "Geometric.Operations.3D";

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&math::LookUpMathMessage);
    RegisterModuleIcons(math::Icons());
}

// The texts of a class in one language.
using Texts = BlockClassTexts;

enum class Authors { One, Two };

// One block class: its English texts (and Italian ones where it has them), its
// authors, the licence and the company of catalog "base", and its factory.
template <class Block>
block_class_registrant Row(const char* id, const Texts& english, Authors authors = Authors::One,
                           const Texts* italian = nullptr)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), english);
    if (italian)
        FillBlockClassTexts(registrant.add_language(kItalian), *italian);
    registrant.authors().add(ids::kMathAuthor);
    if (authors == Authors::Two)
        registrant.authors().add(ids::kMathSecondAuthor);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(ids::kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// ---- Texts of several rows ----------------------------------------------------

const std::string kIntegerItems = "This block accepts integer inputs (i.e., matrices with integer items).";
const std::string kFloatingItems =
    "This block accepts floating point inputs (i.e., matrices with floating point items).";
const std::string kStatDetails =
    "The block evaluates some operations on input matrix. The block can find the maximum or minimum value in the "
    "matrix, according with SUM OVER and OPERATION TYPE parameters.\n";
const std::string kSumDetails =
    "The MatrixSum block sums the elements of an M-by-N input matrix along its rows, its columns, or over all its "
    "elements.\n"
    "When the Sum over parameter is set to Rows, the block sums across the elements of each row and outputs the "
    "resulting M-by-1 matrix. A length-N 1-D vector input is treated as a 1-by-N matrix\n"
    "When the Sum over parameter is set to Columns, the block sums down the elements of each column and outputs the "
    "resulting 1-by-N matrix. A length-M 1-D vector input is treated as a M-by-1 matrix.\n"
    "When the Sum over parameter is set to All, the block sums all the elements of the input together and outputs "
    "the resulting scalar.\n";
const std::string kStatIntDetails = kStatDetails + kIntegerItems;
const std::string kStatDoubleDetails = kStatDetails + kFloatingItems;
const std::string kSumIntDetails = kSumDetails + kIntegerItems;
const std::string kSumDoubleDetails = kSumDetails + kFloatingItems;

constexpr const char* kProgressDescription = "Modify a matrix according to parameter string.";
constexpr const char* kStatDescription = "Evaluate matrix elements along rows, columns, or entire input";
constexpr const char* kSumDescription = "Sum matrix elements along rows, columns, or entire input";
constexpr const char* kPointsDistanceNotes =
    "The block gives the possibility to use different types of norm. The descriptions of the parameters Norm type "
    "and P-Norm exponent define each norm. In the case of doubt, the most commonly-used norm is the Euclidean norm "
    "(2-norm in the combo)";

constexpr const char* kAlphaFilterDescription =
    "This block filter the input data according to the following formula:\n"
    "y(k) = u(k) * alpha + y(k-1) * (1 - alpha)\n"
    "where:\n"
    "y(k) is the current output\n"
    "y(k-1) is the previous output\n"
    "u(k) is the current input\n"
    "alpha is an user-specified parameter.";
constexpr const char* kAlphaFilterDetails =
    "At the first execuition step, or after the reset trigger is received, the following alternate formulta is "
    "used:\n"
    "y(k) = u(k)\n"
    "i.e., the first received value is not filtered.";
constexpr const char* kAlphaFilterNotes =
    "Up to rev. 3939 the filter internal memory (i.e., y(k-1)) was initialized with 0. Now it is initialized with "
    "the first received input value";

constexpr const char* kRemapDescription =
    "Remap items of a matrix using two auxiliary matrices as maps for rows and columns.";

// The notes of the two matrix file readers: lines joined by CR LF, the last one
// ended by CR LF too.
constexpr const char* kMatrixFromFileNotes =
    "The text file must contain only ASCII characters. Files with other encodings is not supported, UTF encoded "
    "files are partially supported.All line starting with '//' or '#' or ';' is considered as comment.The first line "
    "(not commented) is evaluaded as matrix size. The other lines are evaluated as matrix rows.The matrix size must "
    "be writed as '<number of row>x<number of column>' (example 5x12) otherwise the matrix dimensions is evaluated "
    "parsing the file.Each matrix row must be writed on a single line. The matrix is writed line by line starting "
    "from the top row and reaching the bottom row.The single row line contains all numbers of related matrix row "
    "writed in text format starting from the leftmost element and reaching the rightmost element. Each element is "
    "separated using one tab or spaces. The values is writed in left to right order.The format used to store each "
    "matrix values can be using standard or scentific. The separator is not supported. the decimal separator can be "
    "'.' or ','. The result of 123/10 can be formatted as 12.3 or 12,3 or 12,3e0 or 1.23e1.So one identity matrix "
    "with 3x3 dimension can be writed into a file as follow:\r\n"
    "# matrix dimension (can be not specified and the size is evaluated from matrix values)\r\n"
    "3x3\r\n"
    "// matrix values\r\n"
    "1.0 0.0 0.0\r\n"
    "0.0 1.0 0.0\r\n"
    "0.0 0.0 1.0\r\n"
    "; end of matrix\r\n";

constexpr const char* kVectorItemDescription = "This block extract, from a matrix, an item in a specific position";

// The notes of the two vectors readers: lines joined by CR LF, the last one
// ended by CR LF too.
#define QEV_VECTORS_NOTES(one, zero)                                                                                 \
    "The text file must contain only ASCII characters and each matrix row must be written on a single line. Empty " \
    "lines or comments are not permitted.\r\n"                                                                      \
    "As an example, a 3x3 identity matrix is written as it follows:\r\n" one " " zero " " zero "\r\n" zero " " one    \
    " " zero "\r\n" zero " " zero " " one "\r\n"
constexpr const char* kDoubleVectorsNotes = QEV_VECTORS_NOTES("1.0", "0.0");
constexpr const char* kIntVectorsNotes = QEV_VECTORS_NOTES("1", "0");
#undef QEV_VECTORS_NOTES

const Texts kDescriptionItalian = {"PrendiDescrizioniMatrice", "Prende le descrizioni della matrice in ingresso",
                                   "Matematica.Numerici.Matrici.Operazioni", 117};

// ---- The classes, in registration order ---------------------------------------------

block_class_registrant g_classes[] = {
    Row<CInvertMatrixImpl>(
        "MatrixInvert",
        {"MatrixInvert", "This block computes the inverse of the input matrix.", kMatrixOperations, 2062}),
    Row<CMatrixProgressImpl<IDoubleMatrix, IDoubleMatrixInitInfo, IDouble>>(
        "MatrixProgressDouble", {"MatrixProgress - double", kProgressDescription, kMatrix, 2061}),
    Row<CMatrixProgressImpl<IIntMatrix, IIntMatrixInitInfo, IInt>>(
        "MatrixProgressInt", {"MatrixProgress - int", kProgressDescription, kMatrix, 2061}),
    Row<CPointsDistance>(
        "points_distance",
        {"PointsDistance", "Computes the distances between the input points and the ones given as parameters.",
         kMatrixOperations, 2059, nullptr, kPointsDistanceNotes}),
    Row<CVectorToMatrix>(
        "double_vector_to_matrix",
        {"DoubleVectorToMatrix",
         "Concatenates input vectors to build a matrix with a dimension which is fixed by the user.", kMatrixOperations,
         158}),
    Row<CMatrixDeconcatenate>("matrix_deconcatenate",
                              {"*DeconcatenateMatrix", "Extracts one or more row/column sub-matrices from an input matrix",
                               kMatrixOperations, 114}),
    Row<CMatrixGetDescription>(
        "matrix_getdescription",
        {"MatrixGetDescription", "Get descriptions from the input matrix", kMatrixOperations, 117}, Authors::One,
        &kDescriptionItalian),
    Row<CMatrixOperation>("matrix_operations", {"MatrixArithmeticOperations",
                                                "Execute some operations on input matrix", kMatrixOperations, 148}),
    Row<CDoubleToMatrix>("Matrix Composer", {"MatrixComposer", "Transform a series of double value in a matrix",
                                             kMatrixOperations, 150}),
    Row<CMatrixConcatenate>("matrix_concatenate",
                            {"MatrixConcatenate", "Places matrices one by the other one to form a bigger matrix",
                             kMatrixOperations, 145},
                            Authors::Two),
    Row<CMatrixDistance>("MatrixDistance",
                         {"Distance", "This block outputs a matrix distance.", kMatrixOperations, 120}),
    Row<CMatrixExtract>("matrix_extract",
                        {"Matrix Extract", "Extract a sub-matrix from an input matrix", kMatrixOperations, 112},
                        Authors::Two),
    Row<CMatrixExtractWithIndex>(
        "matrix_extract_with_index",
        {"MatrixExtractWithIndex", "Extracts a 1-dimension matrix from an input matrix", kMatrixOperations, 113}),
    Row<CMatrixRescaler>(
        "matrix_rescaler",
        {"RescaleMatrix", "This block rescales column or rows of input matrix according to the given ranges.",
         kMatrixOperations, 2060}),
    Row<CMatrixStatOp_T<int>>("matrix_stat_op_int", {"MatrixStatInt", kStatDescription, kMatrixOperations, 159,
                                                      kStatIntDetails.c_str()}),
    Row<CMatrixStatOp_T<double>>("matrix_stat_op_double", {"MatrixStatDouble", kStatDescription, kMatrixOperations,
                                                            159, kStatDoubleDetails.c_str()}),
    Row<CMatrixSum_T<int>>("matrix_sum_int",
                           {"MatrixSumInt", kSumDescription, kMatrixOperations, 159, kSumIntDetails.c_str()}),
    Row<CMatrixSum_T<double>>("matrix_sum_double", {"MatrixSumDouble", kSumDescription, kMatrixOperations, 159,
                                                     kSumDoubleDetails.c_str()}),
    Row<CMinLeftRight>("MinLeftRight",
                       {"MinLeftRight", "Extract the position of the lowest extremes", kMatrixOperations, 149}),
    Row<CSetItem>("SetItem", {"MatrixSetItem", "This block insert, from a matrix, an item in a specific position ",
                              kMatrixOperations, 129}),
    Row<CDoubleMatrixToFileImpl>("doublematrix_to_file", {"WriteMatrixToFile - double",
                                                          "Writes a matrix of double numbers to a text file.",
                                                          kMatrixOutput, 102}),
    Row<CRemapDoubleMatrixImpl>("remap_doublematrix", {"RemapMatrix - double", kRemapDescription, kMatrixOperations, 106}),
    Row<CRemoveIsolatedZeros>(
        "remove_isolated_zeros_matrix",
        {"RemoveIsolatedZeros",
         "The block filters an histogram matrix removing isolated zeros.Zeros are replaced using normalized mean of "
         "previous and next value for each row.",
         kMatrixOperations, 2057}),
    Row<CSortDoubleMatrixImpl>("sort_doublematrix",
                               {"SortMatrix - double", "Sort items of a matrix.", kMatrixOperations, 108}),
    Row<CIntMatrixToFileImpl>("intmatrix_to_file", {"WriteMatrixToFile - int",
                                                    "Writes a matrix of integer numbers to a text file.",
                                                    kMatrixOutput, 104}),
    Row<CRemapIntMatrixImpl>("remap_intmatrix", {"RemapMatrix - int", kRemapDescription, kMatrixOperations, 107}),
    Row<CSortIntMatrixImpl>("sort_intmatrix", {"SortMatrix - int", "Sort items of a matrix.", kMatrixOperations, 109}),
    Row<CGetItem>("GetItem", {"MatrixGetItem", "This block extract, from a matrix, an item in a specific position ",
                              kMatrixOperations, 131}),
    Row<CMatrixFromFileImpl<IDoubleMatrix, IDoubleMatrixInitInfo>>(
        "doublematrix_from_file", {"ReadMatrixFromFile - double", "Load a matrix of double numbers from a text file.",
                                   kMatrixGenerator, 103, nullptr, kMatrixFromFileNotes}),
    Row<CMatrixFromFileImpl<IIntMatrix, IIntMatrixInitInfo>>(
        "intmatrix_from_file", {"ReadMatrixFromFile - int", "Load a matrix of integer numbers from a text file.",
                                kMatrixGenerator, 105, nullptr, kMatrixFromFileNotes}),
    Row<CArithmeticMean>("ArithmeticMean",
                         {"ArithmeticMean", "The block calculates mean of input. ", kScalarOperations, 2055}),
    Row<CMotionless>("Motionless", {"*Motionless", "This block establish if the input position is motionless",
                                    kScalarOperations, 110}),
    Row<DomainConversion>("DomainConversion", {"DomainConversion", "This block covert the domain of the input",
                                               kScalarConverter, 132}),
    Row<CSignalGenerator>("SignalGenerator",
                          {"SignalGenerator",
                           "This block generates a signal according to the waveform specified as parameter.",
                           kScalarGenerator, 153}),
    Row<CAlphaFilter>("AlfaFilter", {"AlphaFilter", kAlphaFilterDescription, kFiltering, 133, kAlphaFilterDetails,
                                     kAlphaFilterNotes}),
    Row<CFIRFilter>("FIRFilter",
                    {"FIRFilter", "This block operates as a low-pass, high-pass or band-pass filter.", kFiltering, 122}),
    Row<CLogarithm>("Logarithm", {"Logarithm",
                                  "This blocks computes the logarithm of the input value according to the specified "
                                  "base.",
                                  kScalarOperations, 130}),
    Row<CMultipleRescale>(
        "MultipleRescale",
        {"ScalarMultipleRescaler",
         "The block rescales input value in an output value using different ranges. If the input value is not "
         "contained in one of the ranges, it's not rescaled. Otherwise the block rescales using the first range that "
         "contained input value. To evaluates if input is contained the operation is : "
         "(start_range_input<=input<=end_range_input OR start_range_input>=input>=end_range_input).",
         kScalarOperations, 2056}),
    Row<CQuantizer>("Quantizer", {"Quantizer", "Quantizer", kScalarOperations, 2053}),
    Row<CRescale>(
        "Rescale",
        {"ScalarRescaler",
         "The block rescales input value in an output value using input and output range parameters. In custom mode "
         "the user must provides both the input and output ranges. In automatic mode the user must provides just the "
         "output range. The input range is calculated setting end and start input range as maximum and minimum input "
         "values. In this mode it's possible to evaluate input and update min/max values or just rescale input value "
         "without update the range.",
         kScalarOperations, 134}),
    Row<CRescalerLog>("Matrix resc log", {"MatrixLogarithmicRescaler", "Compute lot of operations on the input matrix",
                                          kMatrixOperations, 147}),
    Row<CAddPointInPolyline>(
        "AddPointInPolyline",
        {"AddPointToPolyline",
         "This block add a point in a polyline. The shape can be drawn if type parameter is set to graphic mode. The "
         "polyline is incremental: it means that everytime a point is added, polyline has one more point. First time "
         "polyline is made of only one point.",
         kGeometry2D, 118}),
    Row<CAngleBetweenLines_3D>("AngleBetweenLines", {"ComputeAngleBetweenLines-3D",
                                                     "This block calculates the angle between two lines", kGeometry3D,
                                                     163}),
    Row<CDistance3D>("Distance3D", {"ComputeDistance-3D",
                                    "This block calculates the distance between two points (2D or 3D) in absolute or "
                                    "signed value",
                                    kGeometry3D, 125}),
    Row<CEllipsoid3D>("ellipsoid_3d", {"Ellipsoid3D",
                                       "This block computes an approximation ov the minimum volume ellipsoid enclosing "
                                       "the given set of 3d points.",
                                       "Geometric.Operations", 2058}),
    Row<CPointToLineDistance>("PointToLineDistance",
                              {"ComputePointLineDistance-3D",
                               "This block calculates the distance between a line and a point (2D or 3D) in absolute "
                               "value",
                               kGeometry3D, 162}),
    Row<CAngleBetweenLines_2D>("AngleBetweenLines-2D", {"ComputeAngleBetweenLines-2D",
                                                        "This block calculates the angle between two lines",
                                                        kGeometry2D, 163}),
    Row<CArea>("Area", {"ComputeROIArea", "This block computes the area of a given input ROI ", kGeometry2D, 119}),
    Row<CDistance>("Distance", {"ComputeDistance-2D",
                                "This block calculates the distance between two points 2D in absolute or signed value",
                                kGeometry2D, 125}),
    Row<CMoveAroundPoint>("movearoundpoint",
                          {"MoveAroundPoint",
                           "This block moves the output point on a circle builded around the input point.Output point "
                           "is pushed off by given points in the space.",
                           kGeometry2D, 2054}),
    Row<CPointToLineDistance2D>("PointToLineDistance2D",
                                {"ComputePointLineDistance-2D",
                                 "This block calculates the distance between a line and a point 2D in absolute value",
                                 kGeometry2D, 162}),
    Row<CRotateObject2DImpl>("RotateObject2D",
                             {"Rotate",
                              "This block rotates the input geometric or graphic 2D object. The block input is "
                              "generic but it accepts only 2D rotable objects.",
                              kGeometry2D, 127}),
    Row<CScaleObject2DImpl>("ScaleObject2D",
                            {"Scale", "This block scales the input geometric or graphic 2D object.", kGeometry2D, 126}),
    Row<CTranslateObject2DImpl>(
        "TranslateObject2D",
        {"Translate", "This block translates the input geometric or graphic 2D object.", kGeometry2D, 135}),
    Row<CIndexCompareInVector>("IndexCompareInVector", {"IndexCompareInVector", kVectorItemDescription,
                                                        kMatrixOperations, 131}),
    Row<CMaxInVector>("MaxInVector", {"MaxInVector", kVectorItemDescription, kMatrixOperations, 131}),
    Row<CVectorDecomposer>("VectorDecomposer", {"VectorDecomposer", "Extracts one or more items from a vector.",
                                                kMatrixOperations, 116}),
    Row<CVectorGenerator>("VectorGenerator",
                          {"VectorGenerator",
                           "This block generates a vector whose values are set according to a function specified as "
                           "parameter.",
                           kMatrixGenerator, 128}),
    Row<CVectorRemapper>("VectorRemapper", {"VectorRemapper",
                                            "This block remaps and quantizes the items in the input vector.",
                                            kMatrixOperations, 111}),
    Row<CVectorsFromFileImpl<double, IDoubleMatrix, IDoubleMatrixInitInfo>>(
        "vector_from_file_double", {"ReadVectorsFromFile - double",
                                    "Load a sequence of vectors of double numbers from a text file.", kMatrixGenerator,
                                    103, nullptr, kDoubleVectorsNotes}),
    Row<CVectorsFromFileImpl<int, IIntMatrix, IIntMatrixInitInfo>>(
        "vector_from_file_int", {"ReadVectorsFromFile - int",
                                 "Load a sequence of vetors of integer numbers from a text file.", kMatrixGenerator,
                                 105, nullptr, kIntVectorsNotes}),
};

// The catalog: its id only, so that its name and description stay those that
// the other modules of catalog "base" give.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

}  // namespace
