#include "kernel/blocks/block_placeholder.h"

#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

constexpr int kInitText = 1054;
constexpr int kExecuteText = 1055;
constexpr int kChangingParameterText = 1056;

}  // namespace

bool CBlockPlaceHolderImpl::OnChangingParameter(const std::string&, IDatatype*)
{
    NotifyError("%s", LoadResourceString(kChangingParameterText).c_str());
    return true;
}

bool CBlockPlaceHolderImpl::OnInit()
{
    NotifyError("%s", LoadResourceString(kInitText).c_str());
    return false;
}

bool CBlockPlaceHolderImpl::Execute()
{
    NotifyError("%s", LoadResourceString(kExecuteText).c_str());
    return false;
}

}  // namespace Qev
