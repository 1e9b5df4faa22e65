#include "catalogs/base_strings/strings_icons.h"

namespace Qev::strings {

namespace {

// The colours of the four libraries.
constexpr auto kOperations = icon_colours::kBlue;
constexpr auto kGenerator = icon_colours::kGreen;
constexpr auto kFormatters = icon_colours::kOrange;
constexpr auto kConverter = icon_colours::kViolet;

constexpr ModuleIcon kIcons[] = {
    {8198, 63, 63, 4, kOperations},   {102, 63, 34, 24, kOperations},  {109, 63, 63, 4, kOperations},
    {103, 29, 27, 24, kOperations},   {8206, 117, 47, 24, kOperations}, {8212, 53, 52, 4, kOperations},
    {8211, 53, 52, 4, kGenerator},    {8201, 53, 52, 4, kOperations},  {8200, 48, 48, 4, kOperations},
    {8199, 75, 63, 4, kOperations},   {8203, 53, 52, 4, kOperations},  {104, 25, 29, 24, kFormatters},
    {106, 29, 27, 24, kFormatters},   {107, 29, 27, 24, kFormatters},  {8202, 29, 27, 24, kFormatters},
    {105, 29, 27, 24, kFormatters},   {108, 29, 27, 24, kConverter},   {8197, 63, 63, 4, kConverter},
};

}  // namespace

std::span<const ModuleIcon> Icons() { return kIcons; }

}  // namespace Qev::strings
