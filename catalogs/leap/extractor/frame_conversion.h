#pragma once
// The conversion of a frame's pointables, hands and gestures into the items
// of three labelled sets of the catalog's datatypes, labelled with the ids
// as decimal text. Items live from frame to frame: an entity still tracked
// keeps its item, updated in place; a new one gets a new item made through
// the kernel services; one that vanished loses its item. A set is stamped
// with the given time when it was rebuilt from a non-empty list, and when a
// list first comes empty (the set cleared); later empty lists clear it
// without stamping.
//
// Values are rounded as the catalog stores them: positions and the touch
// distance to hundredths (halves up), velocities, sizes and times to whole
// numbers (halves away from zero), angles to whole degrees: pitch atan2(y,
// -z), roll atan2(x, -y), yaw atan2(x, -z), a hand's roll from its palm
// normal. A value that is not finite becomes NaN where a whole number is
// kept, and the conversion goes on; a finite one beyond the 32-bit range
// raises Boost.Math's rounding error, which ends the conversion (the kinds
// and items converted before keep their updates).
//
// A hand without pointables keeps the ids of its item, and a gesture
// without hands or pointables its ids of either. A gesture's type and state
// codes give the texts "Invalid", "Swipe", "Circle", "Screen Tap", "Key Tap"
// and "INVALID", "START", "PROGRESS", "STOP"; a code without a text gives
// the text last given (empty at first). An item of another class under a
// label raises the cast exception.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "catalogs/leap/extractor/frame_records.h"
#include "qev/IKernelServices.h"
#include "qev/ILabelledSet.h"

namespace Qev::leap {

double RoundToHundredths(double value);
// The nearest whole number, halves away from zero; NaN for a value that is
// not finite.
double RoundToWhole(double value);
double RadiansToWholeDegrees(double radians);
double PitchOf(const Vector3& v);
double RollOf(const Vector3& v);
double YawOf(const Vector3& v);

class CFrameConversion {
public:
    explicit CFrameConversion(IKernelServices* services) : m_services(services) {}

    void ConvertPointables(const std::vector<PointableRecord>& pointables, ILabelledSet& set, TIME now);
    void ConvertHands(const std::vector<HandRecord>& hands, ILabelledSet& set, TIME now);
    void ConvertGestures(const std::vector<GestureRecord>& gestures, ILabelledSet& set, TIME now);

private:
    enum Kind : std::size_t { kPointables, kHands, kGestures, kKinds };

    template <class I, class Record, class Fill>
    void Convert(Kind kind, const char* classID, const std::vector<Record>& records, ILabelledSet& set, TIME now,
                 Fill fill);
    void Fill(IPointable& item, const PointableRecord& record);
    void Fill(IHand& item, const HandRecord& record);
    void Fill(IGesture& item, const GestureRecord& record);

    IKernelServices* m_services;
    std::set<std::string> m_stale;
    std::array<bool, kKinds> m_hadEntries{};
    std::string m_type;
    std::string m_state;
};

}  // namespace Qev::leap
