#pragma once
// The kernel scalar classes registered with the fake kernel services.
#include "kernel/datatypes/registered_fakes.h"
#include "kernel/datatypes/test_support.h"

#include <type_traits>
#include <vector>

namespace Qev::testing {

class KernelScalarsFixture : public ::testing::Test {
protected:
    KernelScalarsFixture()
    {
        RegisterKernelDatatypes(services);
        services.Register<CIntImpl>("other", "int");
    }

    template <class T>
    Held<T> Make(const char* classID, const char* catalogID = "kernel")
    {
        return Held<T>(dynamic_cast<T*>(services.CreateDatatype(catalogID, classID)));
    }
    template <class T, class V>
    Held<T> MakeWith(const char* classID, V value)
    {
        auto d = Make<T>(classID);
        d->SetValue(value);
        return d;
    }
    Held<IInt> Int(std::int32_t value) { return MakeWith<IInt>("int", value); }
    Held<IByte> Byte(std::uint8_t value) { return MakeWith<IByte>("byte", value); }
    Held<IDouble> Double(double value) { return MakeWith<IDouble>("double", value); }
    Held<ITime> Time(TIME value) { return MakeWith<ITime>("time", value); }
    Held<IPhysicalDouble> Physical(double value, std::int32_t precision)
    {
        auto d = MakeWith<IPhysicalDouble>("physical_double", value);
        if (precision >= 1)
            d->SetScale(precision);
        d->SetValue(value);
        return d;
    }

    template <class M, class T>
    Held<M> Matrix(const char* classID, std::int32_t rows, std::int32_t cols, const std::vector<T>& values)
    {
        auto matrix = Make<M>(classID);
        auto* shape = dynamic_cast<IMatrixInitInfo*>(matrix->GetInitInfo());
        shape->rows = rows;
        shape->columns = cols;
        matrix->Init(matrix->GetInitInfo());
        if (!values.empty())
            matrix->SetData(values.data());
        return matrix;
    }
    using IntMatrix = CIntMatrixImpl;
    using DoubleMatrix = CDoubleMatrixImpl;
    Held<IntMatrix> Ints(std::int32_t rows, std::int32_t cols, const std::vector<int>& values = {})
    {
        return Matrix<IntMatrix>("int-matrix", rows, cols, values);
    }
    Held<DoubleMatrix> Doubles(std::int32_t rows, std::int32_t cols, const std::vector<double>& values = {})
    {
        return Matrix<DoubleMatrix>("double-matrix", rows, cols, values);
    }
    template <class M>
    static auto Values(M& m)
    {
        using T = std::remove_pointer_t<decltype(m.GetData())>;
        const T* data = m.GetData();
        return std::vector<T>(data, data + m.GetRows() * m.GetCols());
    }

    FakeDatatypeServices services;
};

}  // namespace Qev::testing
