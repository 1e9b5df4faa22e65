#include "kernel/objects/converter_impl.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/kernel_converter_classes.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace converter_impl_test {

using Qev::testing::FakeDatatype;
using Qev::testing::ObjectModelServices;

// Converts by scaling the value by ten, taking every time attribute along.
class ScalingConverter : public Qev::CDatatypeConverterImpl {
public:
    using CDatatypeConverterImpl::CDatatypeConverterImpl;

    void Convert(Qev::IDatatype* source, Qev::IDatatype* destination) override
    {
        auto* from = Qev::CheckCastResult(dynamic_cast<FakeDatatype*>(source));
        auto* to = Qev::CheckCastResult(dynamic_cast<FakeDatatype*>(destination));
        to->value = from->value * 10;
        Qev::CopyTimeAttributes(to, from);
    }
    void Init(Qev::IDatatypeInitInfo* source, Qev::IDatatypeInitInfo* destination) override
    {
        if (source || destination)
            throw Qev::CLogicExceptionImpl("No init info expected.\n");
    }
};

TEST(DatatypeConverter, StartsEmptyAndKeepsTheLastIds)
{
    ObjectModelServices services;
    ScalingConverter converter(services.Context(nullptr));
    const Qev::IDatatypeConverterOperations& view = converter;
    EXPECT_STREQ(view.GetSourceCatalogID(), "");
    EXPECT_STREQ(view.GetSourceClassID(), "");
    EXPECT_STREQ(view.GetDestCatalogID(), "");
    EXPECT_STREQ(view.GetDestClassID(), "");
    converter.SetSourceClassID("int");
    converter.SetSourceClassID("byte");
    EXPECT_STREQ(view.GetSourceClassID(), "byte");
}

TEST(DatatypeConverter, ConvertsThroughTheInterfaceOfItsClass)
{
    ObjectModelServices services;
    const auto rows = Qev::KernelConverterClasses();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const auto& r) { return std::string(r.classID) == "any-to-trigger"; });
    ASSERT_NE(row, rows.end());
    Qev::CDatatypeConverterClassImpl* converterClass = Qev::MakeKernelConverterClass(nullptr, *row, "Any", "");
    converterClass->AddRef();
    EXPECT_STREQ(converterClass->GetSourceCatalogID(), "");
    EXPECT_EQ(converterClass->GetPrecisionDelta(), 1);

    // The kernel sets the concrete ids, which the class leaves open.
    Qev::IDatatypeConverterOperations* converter = new ScalingConverter(services.Context(converterClass));
    converter->AddRef();
    converter->SetSourceCatalogID("kernel");
    converter->SetSourceClassID("int");
    converter->SetDestCatalogID("kernel");
    converter->SetDestClassID("trigger");
    EXPECT_STREQ(converter->GetSourceClassID(), "int");
    EXPECT_STREQ(converter->GetDestClassID(), "trigger");
    EXPECT_EQ(converter->GetClass(), converterClass);
    EXPECT_EQ(dynamic_cast<Qev::IDatatypeConverterClass*>(converter->GetClass())->GetPrecisionDelta(), 1);

    converter->Init(nullptr, nullptr);
    FakeDatatype source(services.Context(&services.valueClass));
    FakeDatatype destination(services.Context(&services.valueClass));
    source.value = 4;
    source.creation = 1000;
    source.reliability = 0.5;
    converter->Convert(&source, &destination);
    EXPECT_EQ(destination.value, 40);
    EXPECT_EQ(destination.creation, 1000);
    EXPECT_EQ(destination.reliability, 0.5);
    EXPECT_THROW(converter->Convert(&source, nullptr), Qev::ICastException);

    converter->Release();
    converterClass->Release();
}

TEST(KernelConverterClasses, TableOfSourcesDestinationsAndPrecisionDeltas)
{
    struct expected_row {
        const char* id;
        const char* source;
        const char* dest;
        std::int32_t delta;
    };
    const expected_row expected[] = {
        {"any-to-trigger", "", "trigger", 1},
        {"any_to_string", "", "string", 1},
        {"int-to-double", "int", "double", 0},
        {"double-to-int", "double", "int", 1},
        {"physicaldouble-to-double", "physical_double", "double", 1},
        {"int-to-byte", "int", "byte", 1},
        {"byte-to-int", "byte", "int", 0},
        {"int-to-bool", "int", "bool", 1},
        {"bool-to-int", "bool", "int", 0},
        {"double_to_time", "double", "time", 2},
        {"time_to_double", "time", "double", 2},
        {"intmatrix_to_doublematrix", "int-matrix", "double-matrix", 0},
        {"doublematrix_to_intmatrix", "double-matrix", "int-matrix", 1},
    };
    const auto rows = Qev::KernelConverterClasses();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        Qev::CDatatypeConverterClassImpl* made = Qev::MakeKernelConverterClass(nullptr, rows[i], "", "");
        made->AddRef();
        EXPECT_STREQ(made->GetID(), expected[i].id);
        EXPECT_STREQ(made->GetSourceCatalogID(), *expected[i].source ? "kernel" : "");
        EXPECT_STREQ(made->GetSourceClassID(), expected[i].source);
        EXPECT_STREQ(made->GetDestCatalogID(), "kernel");
        EXPECT_STREQ(made->GetDestClassID(), expected[i].dest);
        EXPECT_EQ(made->GetPrecisionDelta(), expected[i].delta);
        made->Release();
    }
}

}  // namespace converter_impl_test
