#pragma once
// The init infos of the kernel's matrix and labelled-set datatypes.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

// The size of a matrix. Users read and write the two fields directly.
class QEV_EXPORT IMatrixInitInfo : public IDatatypeInitInfo {
public:
    std::int32_t rows = 0;
    std::int32_t columns = 0;

protected:
    ~IMatrixInitInfo() = default;
};

class QEV_EXPORT IIntMatrixInitInfo : public IMatrixInitInfo {
protected:
    ~IIntMatrixInitInfo() = default;
};

class QEV_EXPORT IDoubleMatrixInitInfo : public IMatrixInitInfo {
protected:
    ~IDoubleMatrixInitInfo() = default;
};

// The element datatype of a labelled set and the init info its elements get.
class QEV_EXPORT ILabelledSetInitInfo : public IDatatypeInitInfo {
public:
    virtual void SetCatalogID(const char* id) = 0;
    virtual const char* GetCatalogID() const = 0;
    virtual void SetClassID(const char* id) = 0;
    virtual const char* GetClassID() const = 0;
    // Stores a private copy; null stores null.
    virtual void SetInitInfo(IDatatypeInitInfo* initInfo) = 0;
    // The stored copy, lent without a reference, or null.
    virtual IDatatypeInitInfo* GetInitInfo() = 0;

protected:
    ~ILabelledSetInitInfo() = default;
};

}  // namespace Qev
