#pragma once
// The classes of catalog "leap_catalog" as the module declares them, in
// English alone: id, kind, name, description, library path (blocks only)
// and bitmap resource (blocks only). The ids stand in stored patches and
// never change, "ExtractorfromPointableLabelledSet" with its lower-case
// "from" among them; names and descriptions are kept as users have always
// read them. A block class is registered (leap_registration.cpp) with the
// factory of its block, from its row here.
#include <cstdint>
#include <string_view>

namespace Qev::leap {

inline constexpr std::int32_t kEnglish = 1033;

inline constexpr const char* kAuthorID = "Leap Motion Catalog_author";
inline constexpr const char* kCompanyID = "Leap Motion Catalog_company";
inline constexpr const char* kLicenceID = "Leap Motion Catalog_license";

inline constexpr const char* kPeripheralsLibrary = "Peripherals.Leap Motion";
inline constexpr const char* kFilteringLibrary = "Math.Filtering";

inline constexpr std::uint32_t kCatalogBitmap = 101;

enum class ClassKind { Block, Datatype };

struct ClassRow {
    const char* id;
    ClassKind kind;
    const char* name;
    const char* description;
    const char* library;  // null for a datatype
    std::uint32_t bitmap;  // 0 for a datatype
};

inline constexpr ClassRow kClassRows[] = {
    {"ExtractorFromGestureLabelledSet", ClassKind::Block, "ExtractorFromGestureLabelledSet",
     "This block extracts from a Gestures LabelledSet a set of features as others LabelledSet. These can be "
     "filtered knowing the label/ID of Gestures of interest",
     kPeripheralsLibrary, 108},
    {"ExtractorFromHandLabelledSet", ClassKind::Block, "ExtractorFromHandLabelledSet",
     "This block extracts from a Hands LabelledSet a set of features as others LabelledSet. These can be filtered "
     "knowing the label/ID of Hands of interest",
     kPeripheralsLibrary, 107},
    {"ExtractorfromPointableLabelledSet", ClassKind::Block, "ExtractorFromPointableLabelledSet ",
     "This block extracts from a Pointables LabelledSet a set of features as others LabelledSet. These can be "
     "filtered knowing the label/ID of Pointables of interest",
     kPeripheralsLibrary, 106},
    {"GenericLabelledSetFilter", ClassKind::Block, "GenericLabelledSetFilter",
     "Filter a LabelledSet writing in output only a subset of the input one, containing the items associated to "
     "the List of labels in input",
     kPeripheralsLibrary, 111},
    {"GestureFeatures", ClassKind::Block, "GestureFeatures",
     "Extract all the features from a Gesture Object tracked by Leap Motion", kPeripheralsLibrary, 102},
    {"Gesture", ClassKind::Datatype, "Gesture", "Datatype equivalent to the Leap Gesture Object", nullptr, 0},
    {"HandFeatures", ClassKind::Block, "HandFeatures",
     "Extract all the features from a Hand object tracked by Leap Motion", kPeripheralsLibrary, 103},
    {"Hand", ClassKind::Datatype, "Hand", "Datatype che contiene le informazioni del Datatype hand di qevra", nullptr,
     0},
    {"HandsDataManager", ClassKind::Block, "HandsDataManager", "It takes track of the hands relevated.",
     kPeripheralsLibrary, 113},
    {"LeapExtractor", ClassKind::Block, "LeapExtractor", "Extracts data directly from Leap Motion device",
     kPeripheralsLibrary, 104},
    {"NewAlphaFilter", ClassKind::Block, "NewAlphaFilter",
     "The block performs a simple filtering using the formula:\noutput(t) = alpha * input(t) + (1-alpha) * "
     "output(t-1) \nIt has been added a check : if input is equal to 0, then is possible tochoose that the output "
     "muxt be set to 0 too.",
     kFilteringLibrary, 115},
    {"PointableFeatures", ClassKind::Block, "PointableFeatures",
     "Extract all the features from a Pointable object tracked by Leap Motion", kPeripheralsLibrary, 105},
    {"Pointable", ClassKind::Datatype, "Pointable",
     "Datatype containing most of the features of a Pointable object of Leap Motion", nullptr, 0},
    {"VectorExtractor", ClassKind::Block, "VectorExtractor", "Extract features from a Vector3DDouble object",
     kPeripheralsLibrary, 114},
};

// The row of a class id; a compile-time error for an id the table lacks.
consteval const ClassRow& ClassRowOf(std::string_view id)
{
    for (const ClassRow& row : kClassRows)
        if (id == row.id)
            return row;
    throw "no such class in the table";
}

}  // namespace Qev::leap
