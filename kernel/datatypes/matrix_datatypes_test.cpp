#include "kernel/datatypes/matrix_datatypes.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace matrix_datatypes_test {

using testing::Held;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

using MatrixDatatypes = testing::KernelScalarsFixture;

TEST_F(MatrixDatatypes, InitShapesAndIndexes)
{
    auto m = Ints(3, 4);
    EXPECT_EQ(m->GetRows(), 3);
    EXPECT_EQ(m->GetCols(), 4);
    EXPECT_EQ(m->GetDataSize(), 48);
    EXPECT_EQ(Values(*m), std::vector<int>(12, 0));
    EXPECT_EQ(m->GetIndex(1, 2), 6);
    EXPECT_EQ(ThrownText([&] { m->GetIndex(3, 0); }), "Invalid row number.\n");
    EXPECT_EQ(ThrownText([&] { m->GetIndex(0, 4); }), "Invalid column number.\n");
    EXPECT_EQ(ThrownText([&] { m->GetIndex(-1, 9); }), "Invalid row number.\n");
    EXPECT_EQ(TextOf(*m->GetInitInfo()), "3x4");

    EXPECT_EQ(ThrownText([&] { m->Init(nullptr); }), "Null pointer to datatype init info.\n");
    auto i = Int(1);
    EXPECT_EQ(ThrownText([&] { m->Init(reinterpret_cast<IDatatypeInitInfo*>(i.get())); }), "Invalid type cast.\n");
    auto* shape = dynamic_cast<IMatrixInitInfo*>(m->GetInitInfo());
    // Sized before the memory is taken: past the largest buffer (a stored
    // 15000 x 15000 matrix would take 1.8 GB), refused with its size.
    shape->rows = 65536;
    shape->columns = 65536;
    EXPECT_EQ(ThrownText([&] { m->Init(shape); }),
              "A matrix of 65536 x 65536 elements takes 17179869184 bytes, past the largest buffer of 1073741824 "
              "bytes.\n");
    shape->rows = 17000;
    shape->columns = 17000;
    EXPECT_EQ(ThrownText([&] { m->Init(shape); }),
              "A matrix of 17000 x 17000 elements takes 1156000000 bytes, past the largest buffer of 1073741824 "
              "bytes.\n");
    EXPECT_EQ(m->GetRows(), 3);
    shape->rows = -1;
    EXPECT_EQ(ThrownText([&] { m->Init(shape); }), "Invalid matrix size.\n");
    EXPECT_EQ(m->GetRows(), 3);
    m->Done();
    EXPECT_EQ(m->GetRows(), 0);
    EXPECT_EQ(m->GetData(), nullptr);
}

TEST_F(MatrixDatatypes, TextForm)
{
    EXPECT_EQ(TextOf(*Ints(2, 3, {1, 2, 3, 4, 5, 6})), "1 2 3\n4 5 6\n");
    EXPECT_EQ(TextOf(*Doubles(1, 2, {0.1, -2})), "0.10000000000000001 -2\n");
    EXPECT_EQ(TextOf(*Ints(0, 0)), "");
    EXPECT_EQ(TextOf(*Ints(2, 0)), "\n\n");

    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"1 2;3 4", true},           {"1 2\n3 4\n", true},     {" 1\t2 \r\n3 4\r\n", true},
        {"1 2\n3 4\n5 6\n", true},   {"1 2\n", false},         {"1  2\n3 4\n", false},
        {"1 2\n3 x\n", false},       {"", false},              {nullptr, false},
        {"1 2 3\n4 5 6\n", false},   {"1 2\n3 2147483648\n", false},
    };
    for (const auto& c : cases) {
        auto m = Ints(2, 2, {9, 9, 9, 9});
        EXPECT_EQ(m->UnserializeFromText(c.text), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(Values(*m), c.ok ? std::vector<int>({1, 2, 3, 4}) : std::vector<int>(4, 9))
            << (c.text ? c.text : "null");
    }
    auto d = Doubles(1, 3);
    EXPECT_TRUE(d->UnserializeFromText("1.5 -inf nan"));
    EXPECT_EQ(d->GetValue(0, 0), 1.5);
    EXPECT_TRUE(std::isinf(d->GetValue(0, 1)));
    EXPECT_TRUE(std::isnan(d->GetValue(0, 2)));
}

TEST_F(MatrixDatatypes, BinaryFormCarriesOnlyTheElements)
{
    auto m = Ints(1, 2, {1, -1});
    EXPECT_EQ(PayloadOf(*m).bytes, std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 8));
    EXPECT_FALSE(PayloadOf(*Ints(0, 3)).present);
    auto other = Ints(2, 1);
    testing::BlockHolder block(PayloadOf(*m).bytes);
    EXPECT_TRUE(other->Unserialize(block.block));
    EXPECT_EQ(other->GetValue(1, 0), -1);
    testing::BlockHolder shorter(std::string(4, '\0'));
    EXPECT_FALSE(other->Unserialize(shorter.block));
    EXPECT_FALSE(other->Unserialize(nullptr));
    EXPECT_TRUE(Ints(0, 0)->Unserialize(nullptr));
    EXPECT_TRUE(Ints(2, 3, {1, 2, 3, 4, 5, 6})->IsEqual(Ints(3, 2, {1, 2, 3, 4, 5, 6}).get()));
}

TEST_F(MatrixDatatypes, SwapAndCopyNeedTheSameShape)
{
    auto a = Ints(2, 3, {1, 2, 3, 4, 5, 6});
    auto b = Ints(3, 2);
    EXPECT_EQ(ThrownText([&] { a->Swap(b.get()); }), "Invalid matrix size.\n");
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(b.get()); }), "Invalid matrix size.\n");
    auto c = Ints(2, 3);
    c->CopyFrom(a.get());
    EXPECT_EQ(Values(*c), Values(*a));
    auto d = Doubles(2, 3);
    EXPECT_EQ(ThrownText([&] { d->CopyFrom(a.get()); }), "Invalid type cast.\n");
    auto zeros = Ints(2, 3);
    a->Swap(zeros.get());
    EXPECT_EQ(Values(*a), std::vector<int>(6, 0));
    EXPECT_EQ(zeros->GetValue(1, 2), 6);
}

TEST_F(MatrixDatatypes, Sort)
{
    const struct {
        std::int32_t rows, cols, mode, order;
        std::vector<int> before, after;
    } cases[] = {
        {2, 3, 0, 0, {3, 1, 2, 9, 7, 8}, {1, 2, 3, 7, 8, 9}},
        {2, 2, 1, 1, {1, 4, 3, 2}, {3, 4, 1, 2}},
        {2, 2, 2, 0, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {2, 2, 7, 5, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {1, 3, 0, 1, {1, 3, 2}, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        auto m = Ints(c.rows, c.cols, c.before);
        m->Sort(c.mode, c.order);
        EXPECT_EQ(Values(*m), c.after) << c.mode << " " << c.order;
    }
    auto shuffled = Ints(1, 6, {1, 2, 3, 4, 5, 6});
    shuffled->Sort(0, 2);
    auto values = Values(*shuffled);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, std::vector<int>({1, 2, 3, 4, 5, 6}));
}

TEST_F(MatrixDatatypes, TransposeAndMultiply)
{
    auto a = Ints(2, 3, {1, 2, 3, 4, 5, 6});
    auto t = Ints(3, 2);
    t->Transpose(a.get());
    EXPECT_EQ(Values(*t), std::vector<int>({1, 4, 2, 5, 3, 6}));
    auto product = Ints(2, 2);
    product->MultiplyMatrices(a.get(), t.get());
    EXPECT_EQ(Values(*product), std::vector<int>({14, 32, 32, 77}));
    auto square = Ints(2, 2, {1, 2, 3, 4});
    square->Transpose(square.get());
    EXPECT_EQ(Values(*square), std::vector<int>({1, 3, 2, 4}));
    EXPECT_EQ(ThrownText([&] { product->Transpose(a.get()); }), "Invalid matrix size.\n");
    EXPECT_EQ(ThrownText([&] { product->MultiplyMatrices(a.get(), a.get()); }), "Invalid matrix size.\n");
    auto d = Doubles(2, 3);
    EXPECT_EQ(ThrownText([&] { t->Transpose(reinterpret_cast<IMatrix<int>*>(static_cast<IMatrix<double>*>(d.get()))); }),
              "Invalid type cast.\n");
}

TEST_F(MatrixDatatypes, ElementWiseArithmetic)
{
    auto a = Ints(1, 3, {7, -7, 3});
    a->Divide(Ints(1, 3, {2, 2, -1}).get());
    EXPECT_EQ(Values(*a), std::vector<int>({3, -3, -3}));
    EXPECT_EQ(ThrownText([&] { a->Divide(Ints(1, 3, {1, 0, 1}).get()); }), "Division by zero.\n");
    EXPECT_EQ(Values(*a), std::vector<int>({3, -3, -3}));
    EXPECT_EQ(ThrownText([&] { a->Add(Ints(3, 1).get()); }), "Invalid matrix size.\n");
    EXPECT_EQ(ThrownText([&] { a->Add(Doubles(1, 3).get()); }), "Invalid type cast.\n");
    a->SubtractAbsolute(Ints(1, 3, {5, 5, 5}).get());
    EXPECT_EQ(Values(*a), std::vector<int>({2, 8, 8}));
    EXPECT_TRUE(a->Max(Ints(1, 3, {0, 9, 0}).get()));
    EXPECT_FALSE(a->Max(Ints(1, 3, {0, 0, 0}).get()));
    EXPECT_EQ(Values(*a), std::vector<int>({2, 9, 8}));

    auto d = Doubles(1, 2, {1, -1});
    d->Divide(Doubles(1, 2, {0, 0}).get());
    EXPECT_TRUE(std::isinf(d->GetValue(0, 0)));
    auto smallest = Ints(1, 1, {-2147483647 - 1});
    EXPECT_EQ(ThrownText([&] { smallest->Divide(Ints(1, 1, {-1}).get()); }), "Integer division overflow.\n");
}

TEST_F(MatrixDatatypes, ScalarArithmetic)
{
    auto d = Doubles(1, 2, {1, 2});
    EXPECT_EQ(ThrownText([&] { d->DivideDouble(1e-310); }), "Division by zero.\n");
    d->DivideDouble(4);
    EXPECT_EQ(Values(*d), std::vector<double>({0.25, 0.5}));
    d->SubtractInverseInt(1);
    EXPECT_EQ(Values(*d), std::vector<double>({0.75, 0.5}));
    auto z = Doubles(1, 2, {1, 0});
    EXPECT_EQ(ThrownText([&] { z->DivideInverseDouble(1); }), "Division by zero.\n");
    EXPECT_EQ(Values(*z), std::vector<double>({1, 0}));

    auto i = Ints(1, 2, {9, -9});
    EXPECT_EQ(ThrownText([&] { i->DivideDouble(0.5); }), "Division by zero.\n");
    i->DivideDouble(2.9);
    EXPECT_EQ(Values(*i), std::vector<int>({4, -4}));
    i->MultiplyDouble(2.5);
    EXPECT_EQ(Values(*i), std::vector<int>({8, -8}));
    i->DivideInverseInt(16);
    EXPECT_EQ(Values(*i), std::vector<int>({2, -2}));
    EXPECT_EQ(ThrownText([&] { i->DivideInt(0); }), "Division by zero.\n");
    EXPECT_EQ(ThrownText([&] { i->SetDouble(1e10); }), "The value does not fit in the integer datatype.\n");
    i->MaxInt(0);
    EXPECT_EQ(Values(*i), std::vector<int>({2, 0}));
    i->SetInt(5);
    EXPECT_EQ(Values(*i), std::vector<int>({5, 5}));
}

TEST_F(MatrixDatatypes, ThresholdsIncludeTheThreshold)
{
    auto d = Doubles(1, 3, {0.7, 0.3, 0.1});
    d->ThresholdOutsideDouble(0.5, 10, 0.2, 20);
    EXPECT_EQ(Values(*d), std::vector<double>({10, 20, 0.1}));
    auto i = Ints(1, 3, {1, 5, 9});
    i->ThresholdAboveInt(5, 0);
    EXPECT_EQ(Values(*i), std::vector<int>({1, 0, 0}));
    i->ThresholdBelowDouble(1.9, 7.9);
    EXPECT_EQ(Values(*i), std::vector<int>({7, 7, 7}));
}

TEST_F(MatrixDatatypes, MonadicOperations)
{
    auto d = Doubles(1, 2, {-0.0, -2});
    d->Abs();
    EXPECT_FALSE(std::signbit(d->GetValue(0, 0)));
    EXPECT_EQ(d->GetValue(0, 1), 2);
    EXPECT_EQ(ThrownText([&] { d->Sqrt(); }), "CMatrixImpl<...>::Sqrt - Not implemented");
    EXPECT_EQ(ThrownText([&] { d->Sqr(); }), "CMatrixImpl<...>::Sqr - Not implemented");
    EXPECT_EQ(ThrownText([&] { d->Exp(); }), "CMatrixImpl<...>::Exp - Not implemented");
}

TEST_F(MatrixDatatypes, IntMatrixLogic)
{
    auto m = Ints(1, 4, {6, 6, 0, 4});
    m->And(Ints(1, 2, {3, 1}).get());
    EXPECT_EQ(Values(*m), std::vector<int>({2, 0, 0, 4}));
    m->Not();
    EXPECT_EQ(Values(*m), std::vector<int>({0, 1, 1, 0}));
    m->NandBool(true);
    EXPECT_EQ(Values(*m), std::vector<int>({1, 0, 0, 1}));
    m->XnorBool(true);
    EXPECT_EQ(Values(*m), std::vector<int>({1, 0, 0, 1}));
    m->NorBool(false);
    EXPECT_EQ(Values(*m), std::vector<int>({0, 1, 1, 0}));
    m->OrBool(true);
    EXPECT_EQ(Values(*m), std::vector<int>({1, 1, 1, 1}));
    m->Xnor(Ints(1, 4, {1, 0, 1, 0}).get());
    EXPECT_EQ(Values(*m), std::vector<int>({1, 0, 1, 0}));
    EXPECT_EQ(ThrownText([&] { m->Or(Doubles(1, 4).get()); }), "Invalid type cast.\n");
}

}  // namespace matrix_datatypes_test
}  // namespace Qev
