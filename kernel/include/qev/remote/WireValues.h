#pragma once
// The values that cross the remote-control connection between a kernel and its
// clients, with their archive form. Both ends compile these definitions, so each
// reads exactly what the other wrote. Every field is written under its item
// name, so the same code also makes a readable XML archive.
//
// Reading is bounded: a reader that knows how many bytes are left (the wire
// archive, qev/remote/WireArchive.h) refuses a count that cannot fit before it
// allocates anything.
#include <array>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/archive/archive_exception.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/date_time/posix_time/time_serialize.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/variant.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/variant.hpp>

namespace Qev {

namespace wire_detail {
// Asks a bounded reader whether `count` items of `size` bytes each can still be
// read; readers without a bound accept everything.
template <class Archive>
void RequireBytes(Archive& archive, std::uint64_t count, std::uint64_t size)
{
    if constexpr (requires { archive.RequireBytes(count, size); })
        archive.RequireBytes(count, size);
}
}  // namespace wire_detail

using time_duration = boost::posix_time::time_duration;

struct trigger {
    template <class Archive>
    void serialize(Archive&, unsigned)
    {
    }
    bool operator==(const trigger&) const = default;
};

struct memory_block {
    std::vector<std::uint8_t> bytes;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& boost::serialization::make_nvp("bytes", bytes);
    }
    bool operator==(const memory_block&) const = default;
};

struct audio_init_info {
    std::int32_t num_samples = 0;
    std::int32_t num_channels = 0;
    std::int32_t sampling_rate = 0;
    std::int32_t num_bits_per_sample = 0;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(num_samples);
        archive& BOOST_SERIALIZATION_NVP(num_channels);
        archive& BOOST_SERIALIZATION_NVP(sampling_rate);
        archive& BOOST_SERIALIZATION_NVP(num_bits_per_sample);
    }
    bool operator==(const audio_init_info&) const = default;
};

// A fixed array of N elements: its count as a 32-bit integer, then the elements
// as one block. A stored count above N is refused; a smaller one fills only the
// first elements.
template <class T, int N>
struct fixed_array {
    std::array<T, N> values{};

    template <class Archive>
    void save(Archive& archive, const char* name) const
    {
        std::int32_t count = N;
        archive << boost::serialization::make_nvp("count", count);
        archive << boost::serialization::make_nvp(name, boost::serialization::make_array(values.data(), N));
    }
    template <class Archive>
    void load(Archive& archive, const char* name)
    {
        std::int32_t count = 0;
        archive >> boost::serialization::make_nvp("count", count);
        if (count < 0 || count > N)
            throw boost::archive::archive_exception(boost::archive::archive_exception::array_size_too_short);
        archive >> boost::serialization::make_nvp(
                       name, boost::serialization::make_array(values.data(), static_cast<std::size_t>(count)));
    }
    bool operator==(const fixed_array&) const = default;
};

#define QEV_WIRE_FIXED_ARRAY(Name, Item)                                                    \
    template <class T, int N>                                                               \
    struct Name : fixed_array<T, N> {                                                       \
        template <class Archive>                                                            \
        void serialize(Archive& archive, unsigned)                                          \
        {                                                                                   \
            if constexpr (Archive::is_saving::value)                                        \
                this->save(archive, Item);                                                  \
            else                                                                            \
                this->load(archive, Item);                                                  \
        }                                                                                   \
        bool operator==(const Name&) const = default;                                       \
    };
QEV_WIRE_FIXED_ARRAY(point, "values")
QEV_WIRE_FIXED_ARRAY(size, "values")
QEV_WIRE_FIXED_ARRAY(angle, "angle")
#undef QEV_WIRE_FIXED_ARRAY

template <class T, int N>
struct roi {
    point<T, N> origin;
    size<T, N> extent;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& boost::serialization::make_nvp("origin", origin);
        archive& boost::serialization::make_nvp("size", extent);
    }
    bool operator==(const roi&) const = default;
};

// A rectangle carries no angle of its own: an all-zero angle is written and the
// angle read is dropped.
template <class T, int N>
struct rect {
    roi<T, N> region;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& boost::serialization::make_nvp("roi", region);
        angle<T, N> zero;
        archive& boost::serialization::make_nvp("angle", zero);
    }
    bool operator==(const rect&) const = default;
};

struct datatype_info {
    time_duration step_time{0, 0, 0};
    time_duration creation_time{0, 0, 0};
    time_duration presentation_time{0, 0, 0};
    time_duration media_time{0, 0, 0};
    time_duration duration{0, 0, 0};
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(step_time);
        archive& BOOST_SERIALIZATION_NVP(creation_time);
        archive& BOOST_SERIALIZATION_NVP(presentation_time);
        archive& BOOST_SERIALIZATION_NVP(media_time);
        archive& BOOST_SERIALIZATION_NVP(duration);
    }
    bool operator==(const datatype_info&) const = default;
};

// Row major over a std::vector (uBLAS's own array storage does not build in C++20).
template <class T>
using wire_matrix = boost::numeric::ublas::matrix<T, boost::numeric::ublas::row_major, std::vector<T>>;
using int_matrix = wire_matrix<int>;
using double_matrix = wire_matrix<double>;

using matrix_value = boost::variant<int_matrix, double_matrix>;
using point_value = boost::variant<point<int, 2>, point<int, 3>, point<double, 2>, point<double, 3>>;
using size_value = boost::variant<size<int, 2>, size<int, 3>, size<double, 2>, size<double, 3>>;
using rect_value = boost::variant<rect<int, 2>, rect<int, 3>, rect<double, 2>, rect<double, 3>>;
using roi_value = boost::variant<roi<int, 2>, roi<int, 3>, roi<double, 2>, roi<double, 3>>;

using parameter_value = boost::variant<trigger, bool, int, double, std::string, time_duration, matrix_value,
                                       point_value, size_value, rect_value, roi_value>;
using output_value = boost::variant<trigger, bool, int, double, std::string, time_duration, matrix_value,
                                    point_value, size_value, rect_value, roi_value, memory_block>;
using input_value = boost::variant<bool, int, double, std::string, time_duration, matrix_value, point_value,
                                   size_value, rect_value, roi_value, memory_block>;
using input_init_value = boost::variant<audio_init_info>;

// Alternative indices of parameter_value and output_value.
enum WireValueIndex : int {
    WIRE_TRIGGER = 0,
    WIRE_BOOL,
    WIRE_INT,
    WIRE_DOUBLE,
    WIRE_STRING,
    WIRE_TIME,
    WIRE_MATRIX,
    WIRE_POINT,
    WIRE_SIZE,
    WIRE_RECT,
    WIRE_ROI,
    WIRE_MEMORY_BLOCK,
};

struct block_parameter_identifier {
    std::string block_id;
    std::string parameter_id;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(block_id);
        archive& BOOST_SERIALIZATION_NVP(parameter_id);
    }
    bool operator==(const block_parameter_identifier&) const = default;
};
struct pin_parameter_identifier {
    std::string pin_id;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(pin_id);
    }
    bool operator==(const pin_parameter_identifier&) const = default;
};
struct block_output_identifier {
    std::string block_id;
    std::string output_id;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(block_id);
        archive& BOOST_SERIALIZATION_NVP(output_id);
    }
    bool operator==(const block_output_identifier&) const = default;
};
struct pin_output_identifier {
    std::string pin_id;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(pin_id);
    }
    bool operator==(const pin_output_identifier&) const = default;
};

using parameter_identifier = boost::variant<block_parameter_identifier, pin_parameter_identifier>;
using output_identifier = boost::variant<block_output_identifier, pin_output_identifier>;

struct parameter_info {
    parameter_identifier identifier;
    parameter_value value;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(identifier);
        archive& BOOST_SERIALIZATION_NVP(value);
    }
    bool operator==(const parameter_info&) const = default;
};
struct output_info {
    output_identifier identifier;
    output_value value;
    datatype_info info;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(identifier);
        archive& BOOST_SERIALIZATION_NVP(value);
        archive& BOOST_SERIALIZATION_NVP(info);
    }
    bool operator==(const output_info&) const = default;
};

// 0: every change is sent at once; any other value: changes are collected and
// sent as lists.
using notification_mode = std::int32_t;

// The handle of a patch control channel that ConnectPatch hands out.
struct Token {
    std::uint64_t id = 0;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(id);
    }
    auto operator<=>(const Token&) const = default;
};

}  // namespace Qev

namespace boost::numeric::ublas {
template <class T, class L, class A>
bool operator==(const matrix<T, L, A>& a, const matrix<T, L, A>& b)
{
    if (a.size1() != b.size1() || a.size2() != b.size2())
        return false;
    for (std::size_t r = 0; r < a.size1(); ++r)
        for (std::size_t c = 0; c < a.size2(); ++c)
            if (!(a(r, c) == b(r, c)))
                return false;
    return true;
}
}  // namespace boost::numeric::ublas

namespace boost::serialization {

// Matrices: "size1" (rows) and "size2" (columns) as 32-bit integers, then every
// element alone in row-major order, named "<row>_<column>".
template <class Archive, class T, class L, class A>
void save(Archive& archive, const boost::numeric::ublas::matrix<T, L, A>& matrix, unsigned)
{
    std::uint32_t size1 = static_cast<std::uint32_t>(matrix.size1());
    std::uint32_t size2 = static_cast<std::uint32_t>(matrix.size2());
    archive << BOOST_SERIALIZATION_NVP(size1);
    archive << BOOST_SERIALIZATION_NVP(size2);
    for (std::uint32_t r = 0; r < size1; ++r)
        for (std::uint32_t c = 0; c < size2; ++c) {
            const std::string name = std::to_string(r) + "_" + std::to_string(c);
            T element = matrix(r, c);
            archive << make_nvp(name.c_str(), element);
        }
}
template <class Archive, class T, class L, class A>
void load(Archive& archive, boost::numeric::ublas::matrix<T, L, A>& matrix, unsigned)
{
    std::uint32_t size1 = 0;
    std::uint32_t size2 = 0;
    archive >> BOOST_SERIALIZATION_NVP(size1);
    archive >> BOOST_SERIALIZATION_NVP(size2);
    Qev::wire_detail::RequireBytes(archive, std::uint64_t{size1} * size2, sizeof(T));
    matrix.resize(size1, size2, false);
    // An empty matrix has no elements to read, however many rows it names.
    if (size1 == 0 || size2 == 0)
        return;
    for (std::uint32_t r = 0; r < size1; ++r)
        for (std::uint32_t c = 0; c < size2; ++c) {
            const std::string name = std::to_string(r) + "_" + std::to_string(c);
            T element{};
            archive >> make_nvp(name.c_str(), element);
            matrix(r, c) = element;
        }
}
template <class Archive, class T, class L, class A>
void serialize(Archive& archive, boost::numeric::ublas::matrix<T, L, A>& matrix, unsigned version)
{
    split_free(archive, matrix, version);
}

}  // namespace boost::serialization
