#include "kernel/catalogs/kernel_catalog.h"

#include <string_view>
#include <vector>

#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/kernel_converter_classes.h"
#include "kernel/objects/kernel_object_table.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

constexpr std::uint32_t kKernelCatalogBitmap = 104;

// The block classes in registration order, with their author groups; their
// texts, library paths, bitmaps and allocators are the rows of the kernel
// blocks' own table (KernelObjectTables().blocks).
struct BlockRow {
    const char* id;
    char group;
};

constexpr BlockRow kBlocks[] = {
    {"int_generator", 'A'},          {"double_generator", 'A'},      {"int_const_generator", 'A'},
    {"double_const_generator", 'A'}, {"time_generator", 'A'},        {"string_generator", 'A'},
    {"bang_generator", 'A'},         {"block_placeholder", 'A'},     {"bool_generator", 'A'},
    {"doublematrix_generator", 'A'}, {"intmatrix_generator", 'A'},   {"subpatch", 'A'},
    {"for_loop", 'A'},               {"arith_op", 'A'},              {"logical_op", 'C'},
    {"monadic_logic_op", 'C'},       {"monadic_arith_op", 'A'},      {"moving_arith_op", 'A'},
    {"scalar_arith_op_double", 'A'}, {"scalar_arith_op_int", 'A'},   {"scalar_logical_op", 'A'},
    {"comparison_op_int", 'A'},      {"comparison_op_double", 'A'},  {"threshold_op_double", 'A'},
    {"threshold_op_int", 'A'},       {"comparison_op", 'A'},         {"extract_time", 'B'},
    {"get_current_time", 'B'},       {"sample_rate_limiter", 'A'},   {"date_generator", 'A'},
    {"wait_all_inputs_changed", 'A'}, {"delay", 'A'},                {"input_selector", 'A'},
    {"output_selector", 'A'},        {"queue", 'A'},                 {"snapshot", 'A'},
    {"switch", 'A'},                 {"weighted_sum", 'A'},          {"subpatch_input_pin", 'A'},
    {"subpatch_output_pin", 'A'},    {"subpatch_parameter_pin", 'A'}, {"vector", 'A'},
    {"get_special_folder", 'A'},     {"subpatch_activation_pin", 'A'}, {"for_loop_index", 'A'},
};

// The datatype classes in registration order; their pictures are drawn from
// their short names when the kernel library is built, numbered from
// kFirstDatatypeBitmap in this order (bitmaps/bitmaps.txt beside the library).
struct DatatypeRow {
    const char* id;
    const char* name;
    const char* description;
    bool composite;
    std::vector<const char*> interfaces;
};

constexpr std::uint32_t kFirstDatatypeBitmap = 1820;

const std::vector<const char*> kDoubleInterfaces = {
    "arith_op",          "scalar_arith_op_double",   "scalar_arith_op_int",        "comparison_op", "thresholdop_int",
    "thresholdop_double", "monadic_arith_op", "scalar_comparison_op_int", "scalar_comparison_op_double"};

const DatatypeRow kDatatypes[] = {
    {"generic_datatype", "Generic datatype",
     "A generic datatype is used as a design-time placeholder for an actual datatype which is usually specified "
     "before run-time begins.\n",
     false, {}},
    {"int", "Int datatype (Kernel Catalog).", "Int datatype (Kernel Catalog).", false,
     {"arith_op", "logic_op", "scalar_arith_op_double", "scalar_arith_op_int", "comparison_op", "thresholdop_int",
      "thresholdop_double", "monadic_arith_op", "monadic_logic_op", "scalar_comparison_op_int",
      "scalar_comparison_op_double"}},
    {"byte", "Byte", "Single byte datatype. Contains usigned values in the range from 0 to 255.", false,
     {"arith_op", "logic_op", "comparison_op", "thresholdop_int", "thresholdop_double", "monadic_arith_op",
      "monadic_logic_op", "scalar_comparison_op_int", "scalar_comparison_op_double"}},
    {"string", "String datatype (Kernel Catalog).", "String datatype (Kernel Catalog).", false, {"comparison_op"}},
    {"string_pair", "StringPair", "Holds a pair of strings", false, {}},
    {"date", "Date", "Date", false, {"comparison_op"}},
    {"datetime", "Datetime", "DateTime", false, {"comparison_op"}},
    {"bool", "Bool datatype (Kernel Catalog).", "Bool datatype (Kernel Catalog).", false,
     {"logic_op", "monadic_logic_op"}},
    {"double", "Double datatype (Kernel Catalog).", "Double datatype (Kernel Catalog).", false, kDoubleInterfaces},
    {"physical_double", "Physical Double", "Physical Double", false, kDoubleInterfaces},
    {"time", "Time datatype (Kernel Catalog).", "Time datatype (Kernel Catalog).", false,
     {"arith_op", "logic_op", "comparison_op", "thresholdop_int", "thresholdop_double", "scalar_comparison_op_int",
      "scalar_comparison_op_double"}},
    {"trigger", "Trigger datatype (Kernel Catalog).", "Trigger datatype (Kernel Catalog).", false, {}},
    {"acceleratorkey", "AcceleratorKey datatype.",
     "Represent an accelerator key, i.e., a combination of keys pressed on the keyboard.", false, {}},
    {"int-matrix", "Integer matrix.", "Matrix of integer numbers (Kernel Catalog).", false,
     {"arith_op", "logic_op", "scalar_logic_op", "scalar_arith_op_double", "scalar_arith_op_int", "thresholdop_int",
      "thresholdop_double", "monadic_arith_op", "monadic_logic_op"}},
    {"double-matrix", "Double matrix.",
     "Matrix of double numbers. The memory layout is such <row0> <row1> <row2> ... <rowN>.", false,
     {"arith_op", "scalar_arith_op_double", "scalar_arith_op_int", "thresholdop_int", "thresholdop_double",
      "monadic_arith_op"}},
    {"rgbcolor", "RGBColor datatype (Kernel Catalog).", "RGBColor datatype", false, {"arith_op"}},
    {"font", "Font", "Font", false, {}},
    {"list", "List", "List of homogeneous datatypes", true, {"container"}},
    {"labeled_set", "Labelled set", "Set of homogeneous datatypes identified by a label", true, {"container"}},
};

constexpr const char* kGenericDetails =
    "A generic datatype is not an actual datatype; it is used by many blocks as a placeholder when the actual "
    "datatype cannot be known at design-time (e.g., blocks that can operate on several different types of data). "
    "If a block declares a generic input or output, any type of data (i.e., link) can be connected to such pins. "
    "However, if a block also declares a required interface for an input, the set of linkable datatype is "
    "restricted to the one supporting such interface (e.g., all datatypes that can be multiplied by a double "
    "number).\n";

struct TextRow {
    const char* id;
    const char* name;
    const char* description;
};

constexpr TextRow kDomains[] = {
    {"int-domain", "Int datatype domain.", "Int datatype domain (Kernel Catalog)."},
    {"double-domain", "Double datatype domain.", "Double datatype domain (Kernel Catalog)."},
};
constexpr TextRow kLayouts[] = {
    {"combo", "Combo layout", "Combo layout (kernel catalog)"},
    {"filename", "Filename layout", "Filename layout (kernel catalog)"},
    {"foldername", "Foldername layout", "Foldername layout (kernel catalog)"},
    {"datatype_selector_combo", "DatatypeSelectorComboLayout",
     "Provides a layout to select the datatypes with the selected interfaces"},
};
constexpr TextRow kInterfaces[] = {
    {"arith_op", "Arithmetic Operations",
     "Define the interface for datatypes supporting basic arithmetic operations such as Add, Subtract, Multiply, and "
     "Divide."},
    {"logic_op", "Logical Operations",
     "Define the interface for datatypes supporting basic logical operations such as And, Or and Xor."},
    {"scalar_arith_op_double", "ScalarArithmeticOpDouble",
     "Define the interface for datatypes supporting basic operations against floating point scalar numbers (Add, "
     "Multiply, Divide, etc.)"},
    {"scalar_arith_op_int", "ScalarArithmeticOpInt",
     "Define the interface for datatypes supporting basic operations against integer scalar numbers (Add, Multiply, "
     "Divide, etc.)"},
    {"comparison_op", "Comparison Operations",
     "Define the interface for datatypes supporting basic comparison operations such as Less Than, Equal To, "
     "Greater Than, etc."},
    {"thresholdop_double", "ThresholdOpDouble",
     "Define the interface for datatypes supporting threshold operations against floating point scalar numbers "
     "(lower and upper thrsholds, etc..)"},
    {"thresholdop_int", "ThresholdOpInt",
     "Define the interface for datatypes supporting threshold operations against integer scalar numbers (lower and "
     "upper thrsholds, etc..)"},
    {"monadic_arith_op", "MonadicArithOp",
     "Define the interface for datatypes supporting operations such as Sqrt, Sqr, Abs, Exp"},
    {"scalar_comparison_op_int", "ScalarComparisonOpInt",
     "Define the interface for datatypes supporting basic comparison against integer scalar numbers"},
    {"scalar_comparison_op_double", "ScalarComparisonOpDouble",
     "Define the interface for datatypes supporting basic comparison against floating point scalar numbers"},
    {"monadic_logic_op", "MonadicLogicalOp",
     "Define the interface for datatypes supporting monadic logical operations. Currently the only supported "
     "operation is Not."},
    {"dynamic_time_series", "DynamicTimeSeries",
     "Define the interface for datatypes representing time series of variable size (i.e., the number of samples "
     "per buffer can change at every execution step). Time series are multimensiona vectors of double numbers "
     "which are obtained by sampling a signal at a fixed sample rate."},
    {"time_series", "TimeSeries", "Should use StaticTimeSeries instead of this one."},
    {"static_time_series", "StaticTimeSeries",
     "Define the interface for datatypes representing time series of fixed size. Time series are multimensiona "
     "vectors of double numbers which are obtained by sampling a signal at a fixed sample rate."},
};
constexpr TextRow kConverters[] = {
    {"any-to-trigger", "Any to trigger converter", "Converts any datatype to the kernel trigger datatype.\n"},
    {"int-to-double", "Int to double converter", "Converts an integer to a double number.\n"},
    {"double-to-int", "Double to int converter", "Converts a double to an integer number."},
    {"physicaldouble-to-double", "PhysicalDoubleToDouble",
     "Converts a physical double to a double, i.e., it just returns the value of the physical double removing "
     "precision."},
    {"int-to-byte", "IntegerToByte",
     "Converts an integer to a byte. Saturate output byte in the case of overflow."},
    {"byte-to-int", "ByteToInteger", "Converts a byte to an integer."},
    {"int-to-bool", "IntegerToBool",
     "Converts an integer number to a boolean value. Non-zero integer numbers are mapped to the boolean true, "
     "whereas a zero integer number is mapped to the boolean false."},
    {"bool-to-int", "BoolToInteger",
     "Convers a boolean value to an integer number. True is mapped to one; false is mapped to zero."},
    {"double_to_time", "DoubleToTime", "Converts a floating point (double) datatype to a time datatype"},
    {"time_to_double", "TimeToDouble", "Converts a TIME datatype to a double datatype."},
    {"intmatrix_to_doublematrix", "IntMatrixToDoubleMatrix",
     "Converts an IntegerMatrix (i.e., a matrix containing Integer elements) to a  DoubleMatrix (i.e., a matrix "
     "containing floating point elements in double precision format)."},
    {"doublematrix_to_intmatrix", "DoubleMatrixToIntMatrix",
     "Converts a DoubleMatrix (i.e., a matrix containing floating point elements in double precision format) to an "
     "Integer Matrix (i.e., a matrix containing Integer elements)."},
    {"any_to_string", "AnyToString Converter",
     "Converts any datatype to a string using the SerializeAsText method. Note that for some datatype (e.g., "
     "images) this may result in unreadible text (although all characters should be printable ones)."},
};

constexpr TextRow kCompanies[] = {
    {"tenquil", "Tenquil", "The makers of the kernel"},
    {"sorvel", "Sorvel", "The makers of the time and logic blocks"},
};
constexpr TextRow kLicences[] = {
    {"tenquil_licence", "Software License", "The licence of the kernel catalog"},
    {"sorvel_licence", "Sorvel Software License", "The licence of the blocks made by Sorvel"},
};
constexpr TextRow kAuthors[] = {
    {"kernel_author_1", "Kernel author 1", "Kernel developer"},
    {"kernel_author_2", "Kernel author 2", "Kernel developer"},
    {"kernel_author_3", "Kernel author 3", "Kernel developer"},
    {"time_author", "Time blocks author", "Developer of the time blocks"},
    {"logic_author_1", "Logic blocks author 1", "Developer of the logic blocks"},
    {"logic_author_2", "Logic blocks author 2", "Developer of the logic blocks"},
};

constexpr const char* kCatalogDescription =
    "Kernel Catalog\n--------------\nThe classes that every patch can use.\nMade by the Qevra developers.\n";

template <class Row>
const Row* FindRow(std::span<const Row> rows, const char* id)
{
    for (const Row& row : rows)
        if (std::string_view(row.classID) == id)
            return &row;
    return nullptr;
}

template <class C>
counted_ref<C> Made(C* objectClass)
{
    return counted_ref<C>(objectClass);
}

}  // namespace

CKernelCatalogImpl::CKernelCatalogImpl(IKernelServices* services, IKernel* kernel, TIME abortTimeout)
    : CCatalogImpl(services, "kernel", "Kernel", kCatalogDescription), m_kernel(kernel)
{
    SetBitmap(kKernelCatalogBitmap);
    auto plain = [this](const TextRow& row) {
        return Made(new CPlainObjectClassImpl(this, row.id, row.name, row.description));
    };
    for (int i = 0; i < 2; ++i) {
        auto company = plain(kCompanies[i]);
        AddCompanyClass(company.get());
        m_companies[i] = company.get();
    }
    for (int i = 0; i < 2; ++i) {
        auto licence = plain(kLicences[i]);
        AddLicenceClass(licence.get());
        m_licences[i] = licence.get();
    }
    for (int i = 0; i < 6; ++i) {
        auto author = plain(kAuthors[i]);
        AddAuthorClass(author.get());
        m_authors[i] = author.get();
    }
    RegisterClasses();
}

// The factory tables go first, in reverse order of their creation.
CKernelCatalogImpl::~CKernelCatalogImpl() = default;

template <class C>
void CKernelCatalogImpl::GiveAuthors(C* objectClass, AuthorGroup group)
{
    // The authors of each group: a range of the author records.
    static constexpr int kFirst[] = {0, 3, 4};
    static constexpr int kEnd[] = {3, 4, 6};
    const int index = static_cast<int>(group);
    const bool sorvel = group != AuthorGroup::A;
    for (int author = kFirst[index]; author < kEnd[index]; ++author)
        objectClass->Authors().Add(m_authors[author]);
    objectClass->SetCompany(m_companies[sorvel ? 1 : 0]);
    objectClass->SetLicence(m_licences[sorvel ? 1 : 0]);
}

void CKernelCatalogImpl::RegisterClasses()
{
    const kernel_object_tables& tables = KernelObjectTables();
    for (const BlockRow& row : kBlocks) {
        const kernel_block_row* block = FindRow(tables.blocks, row.id);
        if (!block)
            throw CLogicExceptionImpl("The kernel has no block class \"%s\".\n", row.id);
        auto blockClass = Made(new CBlockClassImpl(this, row.id, block->name, block->description));
        blockClass->SetBitmap(block->bitmap);
        GiveAuthors(blockClass.get(), row.group == 'A' ? AuthorGroup::A
                                      : row.group == 'B' ? AuthorGroup::B
                                                         : AuthorGroup::C);
        AddBlockClass(blockClass.get(), block->category);
        if (m_blocks.count(row.id))
            throw CLogicExceptionImpl("The specified block class already exists in this catalog.\n");
        m_blocks[row.id] = block->create;
    }
    std::uint32_t datatypeBitmap = kFirstDatatypeBitmap;
    for (const DatatypeRow& row : kDatatypes) {
        IDatatypeClass* added = nullptr;
        const std::uint32_t bitmap = datatypeBitmap++;
        if (row.composite) {
            auto composite = Made(new CCompositeDatatypeClassImpl(this, row.id, row.name, row.description));
            composite->SetBitmap(bitmap);
            GiveAuthors(composite.get(), AuthorGroup::A);
            AddDatatypeClass(composite.get());
            added = composite.get();
        } else {
            auto plainClass = Made(new CDatatypeClassImpl(this, row.id, row.name, row.description));
            plainClass->SetBitmap(bitmap);
            GiveAuthors(plainClass.get(), AuthorGroup::A);
            AddDatatypeClass(plainClass.get());
            added = plainClass.get();
            if (std::string_view(row.id) == "generic_datatype")
                plainClass->SetDetails(kGenericDetails);
        }
        for (const char* interfaceID : row.interfaces)
            added->GetInterfaces()->Add("kernel", interfaceID);
        if (std::string_view(row.id) == "generic_datatype")
            continue;
        const kernel_datatype_row* factory = FindRow(tables.datatypes, row.id);
        m_datatypes[row.id] = factory ? DatatypeFactories{factory->create, factory->createInitInfo} : DatatypeFactories{};
    }
    for (const TextRow& row : kDomains) {
        auto domain = Made(new CDatatypeDomainClassImpl(this, row.id, row.name, row.description));
        GiveAuthors(domain.get(), AuthorGroup::A);
        AddDatatypeDomainClass(domain.get());
        const kernel_domain_row* factory = FindRow(tables.domains, row.id);
        m_domains[row.id] = factory ? factory->create : nullptr;
    }
    for (const TextRow& row : kLayouts) {
        auto layout = Made(new CDatatypeLayoutClassImpl(this, row.id, row.name, row.description));
        GiveAuthors(layout.get(), AuthorGroup::A);
        AddDatatypeLayoutClass(layout.get());
        const kernel_layout_row* factory = FindRow(tables.layouts, row.id);
        m_layouts[row.id] = factory ? factory->create : nullptr;
    }
    for (const TextRow& row : kInterfaces) {
        auto interfaceClass = Made(new CSignedClassImpl(this, row.id, row.name, row.description));
        GiveAuthors(interfaceClass.get(), AuthorGroup::A);
        AddDatatypeInterfaceClass(interfaceClass.get());
    }
    for (const TextRow& row : kConverters) {
        const kernel_converter_class* ids = FindRow(KernelConverterClasses(), row.id);
        if (ids == nullptr)
            throw CLogicExceptionImpl("Null pointer to datatype converter allocator.\n");
        auto converter = Made(MakeKernelConverterClass(this, *ids, row.name, row.description));
        GiveAuthors(converter.get(), AuthorGroup::A);
        AddDatatypeConverterClass(converter.get());
        if (m_converters.count(row.id))
            throw CLogicExceptionImpl("DatatypeConverter already exists.");
        const kernel_converter_row* factory = FindRow(tables.converters, row.id);
        m_converters[row.id] = factory ? factory->create : nullptr;
    }
    auto clock = Made(new CSignedClassImpl(this, "multimedia", "Multimedia clock (Kernel Catalog).",
                                           "The clock that drives the patches of the kernel."));
    GiveAuthors(clock.get(), AuthorGroup::A);
    AddClockClass(clock.get());
    const kernel_clock_row* factory = FindRow(tables.clocks, "multimedia");
    m_clocks["multimedia"] = factory ? factory->create : nullptr;
}

void CKernelCatalogImpl::SetEnabled(bool enabled)
{
    if (!enabled)
        throw CLogicExceptionImpl("Kernel Catalog cannot be disabled.\n");
}

bool CKernelCatalogImpl::DatatypeHasInitInfo(IDatatypeClass* datatypeClass)
{
    if (datatypeClass == nullptr)
        return false;
    const auto found = m_datatypes.find(datatypeClass->GetID());
    return found != m_datatypes.end() && found->second.createInitInfo != nullptr;
}

namespace {

// Looks the class up in the table and calls its allocator with a new creation
// context; a missing class, a missing allocator or an allocator failing with
// an IException give null.
template <class Map, class Call>
auto MakeFromTable(const Map& table, IKernelServices* services, IObjectClass* objectClass, Call&& call)
    -> decltype(call(table.begin()->second, static_cast<const OBJECT_CREATIONCTX*>(nullptr)))
{
    if (objectClass == nullptr)
        return nullptr;
    const auto found = table.find(objectClass->GetID());
    if (found == table.end())
        return nullptr;
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, objectClass);
    try {
        return call(found->second, &context);
    } catch (const IException&) {
        return nullptr;
    }
}

template <class F>
auto CallIfSet(F factory)
{
    return [factory](const OBJECT_CREATIONCTX* context) { return factory ? factory(context) : nullptr; };
}

}  // namespace

IBlock* CKernelCatalogImpl::InstantiateBlock(IKernelServices* services, IBlockClass* blockClass)
{
    return MakeFromTable(m_blocks, services, blockClass, [this](BlockAllocator create, const OBJECT_CREATIONCTX* c) {
        return create ? create(c, m_kernel) : nullptr;
    });
}

IDatatype* CKernelCatalogImpl::InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass)
{
    return MakeFromTable(m_datatypes, services, datatypeClass,
                         [](const DatatypeFactories& f, const OBJECT_CREATIONCTX* c) { return CallIfSet(f.create)(c); });
}

IDatatypeInitInfo* CKernelCatalogImpl::InstantiateDatatypeInitInfo(IKernelServices* services,
                                                                   IDatatypeClass* datatypeClass)
{
    return MakeFromTable(m_datatypes, services, datatypeClass, [](const DatatypeFactories& f,
                                                                  const OBJECT_CREATIONCTX* c) {
        return CallIfSet(f.createInitInfo)(c);
    });
}

IDatatypeDomain* CKernelCatalogImpl::InstantiateDatatypeDomain(IKernelServices* services,
                                                               IDatatypeDomainClass* domainClass)
{
    return MakeFromTable(m_domains, services, domainClass,
                         [](DomainAllocator f, const OBJECT_CREATIONCTX* c) { return CallIfSet(f)(c); });
}

IDatatypeLayout* CKernelCatalogImpl::InstantiateDatatypeLayout(IKernelServices* services,
                                                               IDatatypeLayoutClass* layoutClass)
{
    return MakeFromTable(m_layouts, services, layoutClass,
                         [](LayoutAllocator f, const OBJECT_CREATIONCTX* c) { return CallIfSet(f)(c); });
}

IDatatypeConverter* CKernelCatalogImpl::InstantiateDatatypeConverter(IKernelServices* services,
                                                                     IDatatypeConverterClass* converterClass)
{
    return MakeFromTable(m_converters, services, converterClass,
                         [](ConverterAllocator f, const OBJECT_CREATIONCTX* c) { return CallIfSet(f)(c); });
}

IClock* CKernelCatalogImpl::InstantiateClock(IKernelServices* services, ISignedObjectClass* clockClass)
{
    return MakeFromTable(m_clocks, services, clockClass,
                         [](ClockAllocator f, const OBJECT_CREATIONCTX* c) { return CallIfSet(f)(c); });
}

}  // namespace Qev
