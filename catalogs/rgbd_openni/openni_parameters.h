#pragma once
// The user-tracking parameters that the extractor and the recorded-file
// player share: their ids (which stored patches name) and the items of their
// combos.
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::openni {

inline constexpr const char* kNumberOfUsersID = "Number_Of_Users";
inline constexpr const char* kSkeletonTypeID = "Skeleton_Type";
inline constexpr const char* kOutputBlobID = "Output_Blob";
inline constexpr const char* kCoordinateTypeID = "Coordinate_Type";
inline constexpr const char* kConfidenceID = "Confidence_Threshold";
inline constexpr const char* kSmoothingID = "SkeletonSmmothing";  // spelled so in stored patches
inline constexpr const char* kFilterUsersID = "FilterUsers";
inline constexpr const char* kMaxDistanceID = "MaxDistance";
inline constexpr const char* kMinAreaID = "MinArea";

// Their bounds and the defaults both blocks give them.
inline constexpr std::int32_t kMinimumUsers = 1;
inline constexpr std::int32_t kMaximumUsers = 10;
inline constexpr std::int32_t kDefaultUsers = 4;
inline constexpr std::int32_t kDefaultSkeletonType = 2;  // "Full Body"
inline constexpr bool kDefaultOutputBlob = true;
inline constexpr std::int32_t kDefaultCoordinateType = 1;  // real world
inline constexpr double kDefaultConfidence = 0.5;
inline constexpr double kMaximumSmoothing = 0.99;
inline constexpr std::int32_t kDefaultFilter = 0;
inline constexpr std::int32_t kMaximumDistance = 10000;  // millimetres

inline const std::vector<std::string> kSkeletonTypeItems = {"None",       "Blob Only",  "Full Body",
                                                            "Upper Half", "Lower Half", "Head and Hands"};
inline const std::vector<std::string> kCoordinateTypeItems = {"Image Coordinates", "Real World Coordinates"};
inline const std::vector<std::string> kFilterUsersItems = {"No filtering", "Filter by distance from the sensor",
                                                           "Filter by blob dimension",
                                                           "Filter based on both distance and blob dimension"};

}  // namespace Qev::openni
