#include "catalogs/gpgpu/gpgpu_object.h"

#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

CGPGPUObjectImpl::CGPGPUObjectImpl()
    : m_type(gpgpu_catalog::kDefaultType),
      m_internalFormat(gpgpu_catalog::kDefaultInternalFormat),
      m_format(gpgpu_catalog::kDefaultFormat)
{
}

void CGPGPUObjectImpl::ReadProperties(IPropertyContainer* catalog)
{
    m_type = catalog->GetPropertyInt(gpgpu_catalog::kPropertySet, gpgpu_catalog::kType);
    m_internalFormat = catalog->GetPropertyInt(gpgpu_catalog::kPropertySet, gpgpu_catalog::kInternalFormat);
    m_format = catalog->GetPropertyInt(gpgpu_catalog::kPropertySet, gpgpu_catalog::kFormat);
}

}  // namespace Qev
