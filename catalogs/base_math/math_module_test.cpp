// The module QevBaseMath as the kernel meets it: its exports, its signature in
// each language, the registration of every class byte for byte, its bitmaps
// and its string table, and its classes in the kernel's catalog "base".
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/class_bitmaps.h"
#include "sdk/testing/catalog_kernel.h"

namespace math_module_test {

using namespace Qev;
using namespace Qev::testing;

std::string Join(const std::vector<std::string>& lines, const std::string& separator, bool closed = false)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? separator : "") + lines[i];
    return closed ? text + separator : text;
}

// ---- The expected registrations, in registration order -------------------------------
// The rows of the later blocks of the module go on at the end of this table.

struct ClassRow {
    std::string id;
    std::string name;
    std::string description;
    std::string library;
    std::int32_t bitmap;
    std::string details;
    std::string notes;
    int authors = 1;
};

const std::string kStatFirstLine =
    "The block evaluates some operations on input matrix. The block can find the maximum or minimum value in the "
    "matrix, according with SUM OVER and OPERATION TYPE parameters.";
const std::vector<std::string> kSumLines = {
    "The MatrixSum block sums the elements of an M-by-N input matrix along its rows, its columns, or over all its "
    "elements.",
    "When the Sum over parameter is set to Rows, the block sums across the elements of each row and outputs the "
    "resulting M-by-1 matrix. A length-N 1-D vector input is treated as a 1-by-N matrix",
    "When the Sum over parameter is set to Columns, the block sums down the elements of each column and outputs the "
    "resulting 1-by-N matrix. A length-M 1-D vector input is treated as a M-by-1 matrix.",
    "When the Sum over parameter is set to All, the block sums all the elements of the input together and outputs "
    "the resulting scalar."};
const std::string kIntegerItems = "This block accepts integer inputs (i.e., matrices with integer items).";
const std::string kFloatingItems =
    "This block accepts floating point inputs (i.e., matrices with floating point items).";

std::vector<std::string> With(std::vector<std::string> lines, const std::string& last)
{
    lines.push_back(last);
    return lines;
}

// The readers' notes: a paragraph, then the example file, each line ended by CR LF.
const std::string kMatrixFromFileNotes =
    Join({"The text file must contain only ASCII characters. Files with other encodings is not supported, UTF "
          "encoded files are partially supported.All line starting with '//' or '#' or ';' is considered as "
          "comment.The first line (not commented) is evaluaded as matrix size. The other lines are evaluated as "
          "matrix rows.The matrix size must be writed as '<number of row>x<number of column>' (example 5x12) "
          "otherwise the matrix dimensions is evaluated parsing the file.Each matrix row must be writed on a single "
          "line. The matrix is writed line by line starting from the top row and reaching the bottom row.The single "
          "row line contains all numbers of related matrix row writed in text format starting from the leftmost "
          "element and reaching the rightmost element. Each element is separated using one tab or spaces. The "
          "values is writed in left to right order.The format used to store each matrix values can be using "
          "standard or scentific. The separator is not supported. the decimal separator can be '.' or ','. The "
          "result of 123/10 can be formatted as 12.3 or 12,3 or 12,3e0 or 1.23e1.So one identity matrix with 3x3 "
          "dimension can be writed into a file as follow:",
          "# matrix dimension (can be not specified and the size is evaluated from matrix values)", "3x3",
          "// matrix values", "1.0 0.0 0.0", "0.0 1.0 0.0", "0.0 0.0 1.0", "; end of matrix"},
         "\r\n", true);

// The vectors readers' notes, each line ended by CR LF.
std::string VectorsNotes(const std::string& one, const std::string& zero)
{
    return Join({"The text file must contain only ASCII characters and each matrix row must be written on a single "
                 "line. Empty lines or comments are not permitted.",
                 "As an example, a 3x3 identity matrix is written as it follows:", one + " " + zero + " " + zero,
                 zero + " " + one + " " + zero, zero + " " + zero + " " + one},
                "\r\n", true);
}

const std::vector<ClassRow>& ExpectedClasses()
{
    static const std::string ops = "Math.Matrix.Operations";
    static const std::string g2 = "Geometric.Operations.2D";
    static const std::string g3 = "Geometric.Operations.3D";
    static const std::vector<ClassRow> rows = {
        {"MatrixInvert", "MatrixInvert", "This block computes the inverse of the input matrix.", ops, 2062, "", ""},
        {"MatrixProgressDouble", "MatrixProgress - double", "Modify a matrix according to parameter string.",
         "Math.Matrix", 2061, "", ""},
        {"MatrixProgressInt", "MatrixProgress - int", "Modify a matrix according to parameter string.",
         "Math.Matrix", 2061, "", ""},
        {"points_distance", "PointsDistance",
         "Computes the distances between the input points and the ones given as parameters.", ops, 2059, "",
         "The block gives the possibility to use different types of norm. The descriptions of the parameters Norm "
         "type and P-Norm exponent define each norm. In the case of doubt, the most commonly-used norm is the "
         "Euclidean norm (2-norm in the combo)"},
        {"double_vector_to_matrix", "DoubleVectorToMatrix",
         "Concatenates input vectors to build a matrix with a dimension which is fixed by the user.", ops, 158, "",
         ""},
        {"matrix_deconcatenate", "*DeconcatenateMatrix",
         "Extracts one or more row/column sub-matrices from an input matrix", ops, 114, "", ""},
        {"matrix_getdescription", "MatrixGetDescription", "Get descriptions from the input matrix", ops, 117, "",
         ""},
        {"matrix_operations", "MatrixArithmeticOperations", "Execute some operations on input matrix", ops, 148, "",
         ""},
        {"Matrix Composer", "MatrixComposer", "Transform a series of double value in a matrix", ops, 150, "", ""},
        {"matrix_concatenate", "MatrixConcatenate", "Places matrices one by the other one to form a bigger matrix",
         ops, 145, "", "", 2},
        {"MatrixDistance", "Distance", "This block outputs a matrix distance.", ops, 120, "", ""},
        {"matrix_extract", "Matrix Extract", "Extract a sub-matrix from an input matrix", ops, 112, "", "", 2},
        {"matrix_extract_with_index", "MatrixExtractWithIndex", "Extracts a 1-dimension matrix from an input matrix",
         ops, 113, "", ""},
        {"matrix_rescaler", "RescaleMatrix",
         "This block rescales column or rows of input matrix according to the given ranges.", ops, 2060, "", ""},
        {"matrix_stat_op_int", "MatrixStatInt", "Evaluate matrix elements along rows, columns, or entire input", ops,
         159, Join({kStatFirstLine, kIntegerItems}, "\n"), ""},
        {"matrix_stat_op_double", "MatrixStatDouble", "Evaluate matrix elements along rows, columns, or entire input",
         ops, 159, Join({kStatFirstLine, kFloatingItems}, "\n"), ""},
        {"matrix_sum_int", "MatrixSumInt", "Sum matrix elements along rows, columns, or entire input", ops, 159,
         Join(With(kSumLines, kIntegerItems), "\n"), ""},
        {"matrix_sum_double", "MatrixSumDouble", "Sum matrix elements along rows, columns, or entire input", ops, 159,
         Join(With(kSumLines, kFloatingItems), "\n"), ""},
        {"MinLeftRight", "MinLeftRight", "Extract the position of the lowest extremes", ops, 149, "", ""},
        {"SetItem", "MatrixSetItem", "This block insert, from a matrix, an item in a specific position ", ops, 129,
         "", ""},
        {"doublematrix_to_file", "WriteMatrixToFile - double", "Writes a matrix of double numbers to a text file.",
         "Math.Matrix.Output", 102, "", ""},
        {"remap_doublematrix", "RemapMatrix - double",
         "Remap items of a matrix using two auxiliary matrices as maps for rows and columns.", ops, 106, "", ""},
        {"remove_isolated_zeros_matrix", "RemoveIsolatedZeros",
         "The block filters an histogram matrix removing isolated zeros.Zeros are replaced using normalized mean of "
         "previous and next value for each row.",
         ops, 2057, "", ""},
        {"sort_doublematrix", "SortMatrix - double", "Sort items of a matrix.", ops, 108, "", ""},
        {"intmatrix_to_file", "WriteMatrixToFile - int", "Writes a matrix of integer numbers to a text file.",
         "Math.Matrix.Output", 104, "", ""},
        {"remap_intmatrix", "RemapMatrix - int",
         "Remap items of a matrix using two auxiliary matrices as maps for rows and columns.", ops, 107, "", ""},
        {"sort_intmatrix", "SortMatrix - int", "Sort items of a matrix.", ops, 109, "", ""},
        {"GetItem", "MatrixGetItem", "This block extract, from a matrix, an item in a specific position ", ops, 131,
         "", ""},
        {"doublematrix_from_file", "ReadMatrixFromFile - double", "Load a matrix of double numbers from a text file.",
         "Math.Matrix.Generator", 103, "", kMatrixFromFileNotes},
        {"intmatrix_from_file", "ReadMatrixFromFile - int", "Load a matrix of integer numbers from a text file.",
         "Math.Matrix.Generator", 105, "", kMatrixFromFileNotes},
        {"ArithmeticMean", "ArithmeticMean", "The block calculates mean of input. ", "Math.Scalar.Operations", 2055,
         "", ""},
        {"Motionless", "*Motionless", "This block establish if the input position is motionless",
         "Math.Scalar.Operations", 110, "", ""},
        {"DomainConversion", "DomainConversion", "This block covert the domain of the input", "Math.Scalar.Converter",
         132, "", ""},
        {"SignalGenerator", "SignalGenerator",
         "This block generates a signal according to the waveform specified as parameter.", "Math.Scalar.Generator",
         153, "", ""},
        {"AlfaFilter", "AlphaFilter",
         Join({"This block filter the input data according to the following formula:",
               "y(k) = u(k) * alpha + y(k-1) * (1 - alpha)", "where:", "y(k) is the current output",
               "y(k-1) is the previous output", "u(k) is the current input", "alpha is an user-specified parameter."},
              "\n"),
         "Math.Filtering", 133,
         Join({"At the first execuition step, or after the reset trigger is received, the following alternate "
               "formulta is used:",
               "y(k) = u(k)", "i.e., the first received value is not filtered."},
              "\n"),
         "Up to rev. 3939 the filter internal memory (i.e., y(k-1)) was initialized with 0. Now it is initialized "
         "with the first received input value"},
        {"FIRFilter", "FIRFilter", "This block operates as a low-pass, high-pass or band-pass filter.",
         "Math.Filtering", 122, "", ""},
        {"Logarithm", "Logarithm",
         "This blocks computes the logarithm of the input value according to the specified base.",
         "Math.Scalar.Operations", 130, "", ""},
        {"MultipleRescale", "ScalarMultipleRescaler",
         "The block rescales input value in an output value using different ranges. If the input value is not "
         "contained in one of the ranges, it's not rescaled. Otherwise the block rescales using the first range that "
         "contained input value. To evaluates if input is contained the operation is : "
         "(start_range_input<=input<=end_range_input OR start_range_input>=input>=end_range_input).",
         "Math.Scalar.Operations", 2056, "", ""},
        {"Quantizer", "Quantizer", "Quantizer", "Math.Scalar.Operations", 2053, "", ""},
        {"Rescale", "ScalarRescaler",
         "The block rescales input value in an output value using input and output range parameters. In custom mode "
         "the user must provides both the input and output ranges. In automatic mode the user must provides just the "
         "output range. The input range is calculated setting end and start input range as maximum and minimum "
         "input values. In this mode it's possible to evaluate input and update min/max values or just rescale input "
         "value without update the range.",
         "Math.Scalar.Operations", 134, "", ""},
        {"Matrix resc log", "MatrixLogarithmicRescaler", "Compute lot of operations on the input matrix", ops, 147,
         "", ""},
        {"AddPointInPolyline", "AddPointToPolyline",
         "This block add a point in a polyline. The shape can be drawn if type parameter is set to graphic mode. The "
         "polyline is incremental: it means that everytime a point is added, polyline has one more point. First time "
         "polyline is made of only one point.",
         g2, 118, "", ""},
        {"AngleBetweenLines", "ComputeAngleBetweenLines-3D", "This block calculates the angle between two lines", g3,
         163, "", ""},
        {"Distance3D", "ComputeDistance-3D",
         "This block calculates the distance between two points (2D or 3D) in absolute or signed value", g3, 125, "",
         ""},
        {"ellipsoid_3d", "Ellipsoid3D",
         "This block computes an approximation ov the minimum volume ellipsoid enclosing the given set of 3d points.",
         "Geometric.Operations", 2058, "", ""},
        {"PointToLineDistance", "ComputePointLineDistance-3D",
         "This block calculates the distance between a line and a point (2D or 3D) in absolute value", g3, 162, "", ""},
        {"AngleBetweenLines-2D", "ComputeAngleBetweenLines-2D", "This block calculates the angle between two lines",
         g2, 163, "", ""},
        {"Area", "ComputeROIArea", "This block computes the area of a given input ROI ", g2, 119, "", ""},
        {"Distance", "ComputeDistance-2D",
         "This block calculates the distance between two points 2D in absolute or signed value", g2, 125, "", ""},
        {"movearoundpoint", "MoveAroundPoint",
         "This block moves the output point on a circle builded around the input point.Output point is pushed off by "
         "given points in the space.",
         g2, 2054, "", ""},
        {"PointToLineDistance2D", "ComputePointLineDistance-2D",
         "This block calculates the distance between a line and a point 2D in absolute value", g2, 162, "", ""},
        {"RotateObject2D", "Rotate",
         "This block rotates the input geometric or graphic 2D object. The block input is generic but it accepts only "
         "2D rotable objects.",
         g2, 127, "", ""},
        {"ScaleObject2D", "Scale", "This block scales the input geometric or graphic 2D object.", g2, 126, "", ""},
        {"TranslateObject2D", "Translate", "This block translates the input geometric or graphic 2D object.", g2, 135,
         "", ""},
        {"IndexCompareInVector", "IndexCompareInVector",
         "This block extract, from a matrix, an item in a specific position", ops, 131, "", ""},
        {"MaxInVector", "MaxInVector", "This block extract, from a matrix, an item in a specific position", ops, 131,
         "", ""},
        {"VectorDecomposer", "VectorDecomposer", "Extracts one or more items from a vector.", ops, 116, "", ""},
        {"VectorGenerator", "VectorGenerator",
         "This block generates a vector whose values are set according to a function specified as parameter.",
         "Math.Matrix.Generator", 128, "", ""},
        {"VectorRemapper", "VectorRemapper", "This block remaps and quantizes the items in the input vector.", ops, 111,
         "", ""},
        {"vector_from_file_double", "ReadVectorsFromFile - double",
         "Load a sequence of vectors of double numbers from a text file.", "Math.Matrix.Generator", 103, "",
         VectorsNotes("1.0", "0.0")},
        {"vector_from_file_int", "ReadVectorsFromFile - int",
         "Load a sequence of vetors of integer numbers from a text file.", "Math.Matrix.Generator", 105, "",
         VectorsNotes("1", "0")},
    };
    return rows;
}

// The module's 72 bitmaps: id, width, height, bits per pixel.
struct BitmapFormat {
    std::int32_t width, height, bits;
};
const std::map<std::uint32_t, BitmapFormat>& ExpectedBitmaps()
{
    static const std::map<std::uint32_t, BitmapFormat> bitmaps = [] {
        std::map<std::uint32_t, BitmapFormat> all;
        const auto add = [&all](std::initializer_list<std::uint32_t> ids, BitmapFormat format) {
            for (std::uint32_t id : ids)
                all[id] = format;
        };
        add({102, 103, 104, 105, 106, 107, 108, 109, 112, 113, 116, 117, 120, 159, 160, 161, 2059}, {32, 32, 24});
        add({110, 111, 132, 134, 151, 152, 153, 154, 155, 156, 157, 2056}, {48, 48, 24});
        add({118, 119, 122, 123, 124, 129, 131, 149, 2055, 2060}, {54, 53, 24});
        add({162}, {54, 35, 24});
        add({163}, {70, 50, 24});
        add({127}, {79, 59, 24});
        add({130}, {41, 24, 24});
        add({133}, {47, 31, 24});
        add({128, 136, 137, 138, 139, 140, 141, 142, 143, 144}, {32, 32, 4});
        add({114, 115, 145, 146}, {29, 32, 4});
        add({121, 125, 147, 148, 2053, 2057, 2061}, {48, 48, 4});
        add({126, 135}, {53, 35, 4});
        add({150}, {80, 80, 4});
        add({158}, {80, 51, 4});
        add({2054}, {73, 54, 4});
        add({2058}, {80, 48, 4});
        add({2062}, {30, 30, 4});
        return all;
    }();
    return bitmaps;
}

std::uint32_t Read32(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24; }
std::uint16_t Read16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

// ---- The module alone, in a process of its own --------------------------------------------

template <class F>
F Export(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}

IDllSignature* SignatureOf(void* module, std::int32_t language)
{
    return Export<QevUserDll_GetDllSignature_t>(module, "QevUserDll_GetDllSignature")(language);
}

std::string Text(const char* text) { return text ? text : ""; }

// Every class info of the signature against the table: the English texts,
// but row `italianRow` (an id) in Italian.
void ExpectRegistrations(IDllSignature& signature, const std::string& italianRow)
{
    auto* blocks = signature.GetBlockClassInfos();
    const std::vector<ClassRow>& expected = ExpectedClasses();
    EXPECT_EQ(expected.size(), 61u);
    ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ClassRow& row = expected[i];
        ILibraryObjectClassInfo* info = blocks->GetAt(static_cast<std::int32_t>(i));
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Text(info->GetID()), row.id);
        if (row.id == italianRow) {
            EXPECT_EQ(Text(info->GetName()), "PrendiDescrizioniMatrice");
            EXPECT_EQ(Text(info->GetDescription()), "Prende le descrizioni della matrice in ingresso");
            EXPECT_EQ(Text(info->GetLibrary()), "Matematica.Numerici.Matrici.Operazioni");
        } else {
            EXPECT_EQ(Text(info->GetName()), row.name);
            EXPECT_EQ(Text(info->GetDescription()), row.description);
            EXPECT_EQ(Text(info->GetLibrary()), row.library);
        }
        EXPECT_EQ(Text(info->GetDetails()), row.details);
        EXPECT_EQ(Text(info->GetNotes()), row.notes);
        EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), row.bitmap);
        EXPECT_EQ(Text(info->GetCompany()), "sorvel");
        EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
        const STRING_ARRAY* authors = info->GetAuthors();
        ASSERT_NE(authors, nullptr);
        ASSERT_EQ(authors->count, row.authors);
        EXPECT_STREQ(authors->items[0], "sorvel_math_author");
        if (row.authors == 2) {
            EXPECT_STREQ(authors->items[1], "sorvel_math_second_author");
        }
        EXPECT_TRUE(info->GetCategories() == nullptr || info->GetCategories()->count == 0);
    }
}

TEST(MathModule, ItsExportsIdentifyIt)
{
    InOwnProcess(QEV_BASE_MATH_MODULE, [](void* module) {
        EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "BaseNumeric_1C37257D-AC75-4616-A790-BF6BBC11705E");
        EXPECT_STREQ(Export<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_FALSE(Export<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        // After load: the English signature of the catalog declaration alone.
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(1), 0);
        // A module of the current kind: no catalog factory.
        EXPECT_EQ(::dlsym(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

TEST(MathModule, AskedInItalianFirstItGivesTheItalianRecordOfTheDescriptionBlockOnly)
{
    InOwnProcess(QEV_BASE_MATH_MODULE, [](void* module) {
        IDllSignature* signature = SignatureOf(module, 1040);
        ASSERT_NE(signature, nullptr);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        ExpectRegistrations(*signature, "matrix_getdescription");
        // Block classes only.
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetClockClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetPatchStorageClassInfos()->GetCount(), 0);
    });
}

TEST(MathModule, AskedInEnglishOrAnyOtherLanguageFirstItGivesEnglishAndItalianWhenAskedLater)
{
    for (const std::int32_t first : {1033, 1031}) {
        SCOPED_TRACE(first);
        InOwnProcess(QEV_BASE_MATH_MODULE, [first](void* module) {
            IDllSignature* signature = SignatureOf(module, first);
            ASSERT_NE(signature, nullptr);
            ExpectRegistrations(*signature, "");
            // Italian asked later still gives the Italian record: the module
            // describes itself in every language it declares.
            IDllSignature* italian = SignatureOf(module, 1040);
            ASSERT_NE(italian, nullptr);
            ExpectRegistrations(*italian, "matrix_getdescription");
        });
    }
}

TEST(MathModule, ItsCatalogDeclarationHasNoNameNorDescription)
{
    InOwnProcess(QEV_BASE_MATH_MODULE, [](void* module) {
        IDllSignature* signature = SignatureOf(module, 1033);
        ASSERT_NE(signature, nullptr);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        EXPECT_STREQ(signature->GetText1(), "");
        EXPECT_STREQ(signature->GetText2(), "");
        EXPECT_EQ(signature->GetValue(), 0);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
    });
}

TEST(MathModule, Its72BitmapsHaveTheirSizesAndPassTheCacheSizeRule)
{
    InOwnProcess(QEV_BASE_MATH_MODULE, [](void* module) {
        using FindResource = bool (*)(const char*, const char*, const void**, std::uint32_t*);
        auto find = Export<FindResource>(module, "QevModule_FindResource");
        ASSERT_NE(find, nullptr);
        for (const auto& [id, format] : ExpectedBitmaps()) {
            SCOPED_TRACE(id);
            const void* data = nullptr;
            std::uint32_t size = 0;
            ASSERT_TRUE(find(("#" + std::to_string(id)).c_str(), "BITMAP", &data, &size));
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            ASSERT_GE(size, 40u);
            EXPECT_EQ(Read32(bytes), 40u);
            EXPECT_EQ(static_cast<std::int32_t>(Read32(bytes + 4)), format.width);
            EXPECT_EQ(static_cast<std::int32_t>(Read32(bytes + 8)), format.height);  // positive: bottom-up
            EXPECT_EQ(Read16(bytes + 12), 1);
            EXPECT_EQ(Read16(bytes + 14), format.bits);
            EXPECT_EQ(Read32(bytes + 16), 0u);  // no compression
            const std::uint32_t rowBytes = (static_cast<std::uint32_t>(format.width) * format.bits + 31) / 32 * 4;
            EXPECT_EQ(Read32(bytes + 20), rowBytes * static_cast<std::uint32_t>(format.height));
            const std::uint32_t palette = Read32(bytes + 32);
            EXPECT_EQ(palette, format.bits == 4 ? 16u : 0u);
            EXPECT_EQ(size, 40 + 4 * palette + Read32(bytes + 20));
        }
        // Nothing beyond them, and every bitmap a class names is there.
        const void* data = nullptr;
        EXPECT_FALSE(find("#101", "BITMAP", &data, nullptr));
        EXPECT_FALSE(find("#164", "BITMAP", &data, nullptr));
        for (const ClassRow& row : ExpectedClasses())
            EXPECT_EQ(ExpectedBitmaps().count(static_cast<std::uint32_t>(row.bitmap)), 1u) << row.id;
    });
}

// ---- The module in the kernel ---------------------------------------------------------

TEST(MathModule, TheKernelCatalogHasEveryClassWithItsBitmapAndTheNameOfCatalogBase)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    // The base datatypes module, registered before this one, names the
    // catalog; this one's empty texts leave them.
    EXPECT_STREQ(base->GetName(), "Base");
    EXPECT_STREQ(base->GetDescription(), "Base catalog");
    for (const ClassRow& row : ExpectedClasses()) {
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(row.id.c_str());
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_EQ(Text(blockClass->GetName()), row.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
        // The people, company and licence are records of the catalog.
        ASSERT_NE(blockClass->GetAuthors(), nullptr);
        EXPECT_EQ(blockClass->GetAuthors()->GetCount(), row.authors) << row.id;
        ASSERT_NE(blockClass->GetCompany(), nullptr) << row.id;
        EXPECT_STREQ(blockClass->GetCompany()->GetID(), "sorvel");
        ASSERT_NE(blockClass->GetLicence(), nullptr) << row.id;
        EXPECT_STREQ(blockClass->GetLicence()->GetID(), "dedo_rerover");
        // Every class makes a block.
        Held<IBlock> block(Services().CreateBlock("base", row.id.c_str()));
        EXPECT_NE(block.get(), nullptr) << row.id;
    }
    // Class ids match exactly, inner blanks included.
    EXPECT_FALSE(base->GetBlockClasses()->Contains("MatrixComposer"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("matrixinvert"));
}

}  // namespace math_module_test
