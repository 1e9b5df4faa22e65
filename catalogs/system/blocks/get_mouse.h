#pragma once
// GetMouse ("GetMouse"): the position of the mouse pointer on the screen,
// read each time Sync receives a value.
//
// Input:      Sync (any datatype, required): each new value is one reading
// Parameters: Type (int combo, 0 "Coordinates" by default, 1 "Point"; design
//             time only)
//             Domain (int combo, 0 "Double" by default, 1 "Int"; design time
//             only)
//             XResolution, YResolution (int >= 1, default 352 x 288): the
//             divisors of the double domain, not a clamp
// Output:     OutputX, OutputY (int pixels, or double pixels / resolution)
//             with Type 0; OutputPoint (base point_2d_int or point_2d_double)
//             with Type 1; stamped with the clock's time
//
// A patch saved before Domain existed loads as the integer form (Domain 1).
// The pointer is read on the root window of the X display that DISPLAY
// names: X root coordinates are never negative. Without a display Init fails.
// A display that goes away while the patch runs is said once as an Error; the
// outputs keep their last values (and the process is hung up, see
// libs/x_pointer/x_pointer.h).
#include <cstdint>
#include <memory>

#include "libs/x_pointer/x_pointer.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "sdk/catalog_block.h"

namespace Qev {

class GetMouse final : public CCatalogBlock {
public:
    explicit GetMouse(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kCoordinates = 0;
    static constexpr std::int32_t kPoint = 1;
    static constexpr std::int32_t kDouble = 0;
    static constexpr std::int32_t kInt = 1;
    static constexpr std::int32_t kDefaultXResolution = 352;
    static constexpr std::int32_t kDefaultYResolution = 288;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareOutputs(std::int32_t type, std::int32_t domain);

    IInt* m_type = nullptr;
    IInt* m_domain = nullptr;
    IInt* m_xResolution = nullptr;
    IInt* m_yResolution = nullptr;
    IInt* m_xInt = nullptr;
    IInt* m_yInt = nullptr;
    IDouble* m_xDouble = nullptr;
    IDouble* m_yDouble = nullptr;
    IPoint2DInt* m_pointInt = nullptr;
    IPoint2DDouble* m_pointDouble = nullptr;
    // Set for good when a patch without Domain is loaded.
    bool m_legacy = false;
    std::unique_ptr<XPointer> m_pointer;
    bool m_lossTold = false;  // the display's loss is said once a run
};

}  // namespace Qev
