#pragma once
// The archives of one remote message. Writing uses Boost's binary archive
// without header; reading uses a binary archive of the same form that knows how
// many bytes of the message are left and refuses, before allocating, a string
// length, a collection count or a matrix size that cannot fit in them. String
// and collection lengths are 64-bit little-endian (the archive's size_t).
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include <boost/mpl/at.hpp>
#include <boost/variant.hpp>
#include <boost/serialization/nvp.hpp>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/collection_size_type.hpp>

namespace Qev::remote {

// A read-only stream over the bytes of one message.
class MessageBuffer : public std::streambuf {
public:
    explicit MessageBuffer(std::string_view bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
    std::uint64_t Left() const { return static_cast<std::uint64_t>(egptr() - gptr()); }
};

class WireIArchive
    : public boost::archive::binary_iarchive_impl<WireIArchive, char, std::char_traits<char>> {
    using Base = boost::archive::binary_iarchive_impl<WireIArchive, char, std::char_traits<char>>;
    using Primitive = boost::archive::basic_binary_iprimitive<WireIArchive, char, std::char_traits<char>>;
    friend class boost::archive::detail::interface_iarchive<WireIArchive>;
    friend class boost::archive::basic_binary_iarchive<WireIArchive>;
    friend class boost::archive::load_access;

public:
    explicit WireIArchive(MessageBuffer& buffer)
        : Base(buffer, boost::archive::no_header | boost::archive::no_codecvt), m_buffer(buffer)
    {
    }

    // Throws when `count` items of at least `size` bytes each cannot be left.
    void RequireBytes(std::uint64_t count, std::uint64_t size) const;
    std::uint64_t BytesLeft() const { return m_buffer.Left(); }

    using Primitive::load;
    void load(std::string& text);
    // A byte other than 0 or 1 is no boolean: the read fails.
    void load(bool& value);
    void load(std::wstring&) = delete;

    template <class T>
    void load_override(T& t)
    {
        Base::load_override(t);
    }
    void load_override(boost::serialization::collection_size_type& count);

private:
    MessageBuffer& m_buffer;
};

// Reads a time as Boost's archive form has it, refusing hours, minutes, seconds
// or fractions whose sum leaves the range of a time (the library's own reader
// overflows on them). Found through the archive type.
void load(WireIArchive& archive, boost::posix_time::time_duration& time, unsigned version);

// Reads a variant: an index outside its alternatives (negative ones too, which
// the library's reader walks past) fails the read. Found through the archive type.
template <class T0, class... TN>
void load(WireIArchive& archive, boost::variant<T0, TN...>& variant, unsigned /*version*/)
{
    using Variant = boost::variant<T0, TN...>;
    int which = 0;
    archive >> boost::serialization::make_nvp("which", which);
    if (which < 0 || which > static_cast<int>(sizeof...(TN)))
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version);
    auto readAlternative = [&]<std::size_t... I>(std::index_sequence<I...>) {
        auto readOne = [&]<class A>(A* /*type*/) {
            A value{};
            archive >> boost::serialization::make_nvp("value", value);
            variant = std::move(value);
        };
        // Each alternative reads when it is the one named.
        (
            [&] {
                if (static_cast<int>(I) == which)
                    readOne(static_cast<typename boost::mpl::at_c<typename Variant::types, I>::type*>(nullptr));
            }(),
            ...);
    };
    readAlternative(std::make_index_sequence<1 + sizeof...(TN)>{});
}

// Collects the bytes of one message.
class WireOArchive {
public:
    WireOArchive() : m_archive(m_stream, boost::archive::no_header | boost::archive::no_codecvt) {}
    template <class T>
    WireOArchive& operator<<(const T& value)
    {
        m_archive << value;
        return *this;
    }
    boost::archive::binary_oarchive& Archive() { return m_archive; }
    std::string Bytes() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
    boost::archive::binary_oarchive m_archive;
};

}  // namespace Qev::remote

// Arrays of plain values are read as one block, as the writer writes them.
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(Qev::remote::WireIArchive)
