#pragma once
// A cascade of the tests' own, in OpenCV's newer XML format: one stage of
// one stump over a 24 x 24 window, whose two-rectangle feature (the window
// counted -1, its middle 12 x 12 counted 4) fires on a bright 12 x 12 square
// on black in the middle of the window. Detections of such a square group
// into one rectangle of about 24 x 24 centred on it.
#include <filesystem>
#include <fstream>
#include <string>

namespace Qev::testing {

inline constexpr int kCascadeWindow = 24;
inline constexpr int kCascadeSquare = 12;

inline const char* SquareCascadeText()
{
    return R"(<?xml version="1.0"?>
<opencv_storage>
<cascade type_id="opencv-cascade-classifier"><stageType>BOOST</stageType>
  <featureType>HAAR</featureType>
  <height>24</height>
  <width>24</width>
  <stageParams>
    <maxWeakCount>1</maxWeakCount></stageParams>
  <featureParams>
    <maxCatCount>0</maxCatCount></featureParams>
  <stageNum>1</stageNum>
  <stages>
    <_>
      <maxWeakCount>1</maxWeakCount>
      <stageThreshold>0.</stageThreshold>
      <weakClassifiers>
        <_>
          <internalNodes>
            0 -1 0 1.5</internalNodes>
          <leafValues>
            -1. 1.</leafValues></_></weakClassifiers></_></stages>
  <features>
    <_>
      <rects>
        <_>
          0 0 24 24 -1.</_>
        <_>
          6 6 12 12 4.</_></rects></_></features></cascade>
</opencv_storage>
)";
}

// The cascade written into the folder; its path.
inline std::string WriteSquareCascade(const std::filesystem::path& folder)
{
    const std::filesystem::path path = folder / "square_cascade.xml";
    std::ofstream(path) << SquareCascadeText();
    return path.string();
}

}  // namespace Qev::testing
