#pragma once
// The records of catalog "base" that its modules name: the base datatypes
// module (QevBaseDatatypes) registers the catalog, its authors, companies and
// licence; the other modules of the catalog name them by these ids.
namespace Qev::base_catalog {

inline constexpr const char* kCatalogID = "base";
inline constexpr const char* kDatatypesAuthor = "sorvel_datatypes_author";
// The people of the numeric module's blocks (QevBaseMath); a few blocks have two.
inline constexpr const char* kMathAuthor = "sorvel_math_author";
inline constexpr const char* kMathSecondAuthor = "sorvel_math_second_author";
// The people of the base blocks module's control blocks (QevBase).
inline constexpr const char* kBlocksAuthor = "sorvel_blocks_author";
// The people of the imaging module's blocks (QevBaseImaging), by their user
// names; a class names the first one to four of them.
inline constexpr const char* kImagingAuthor = "aldor";
inline constexpr const char* kImagingSecondAuthor = "bivane";
inline constexpr const char* kImagingThirdAuthor = "cemira";
inline constexpr const char* kImagingFourthAuthor = "dorsel";
inline constexpr const char* kCompany = "sorvel";
inline constexpr const char* kSecondCompany = "tenquil";
inline constexpr const char* kLicence = "dedo_rerover";

}  // namespace Qev::base_catalog
