#pragma once
// Pin descriptions: a block declares each input, output and parameter in its
// InitSignature hook by filling one pin_info through a chain of fluent calls and
// handing it to the block base's register calls. Plain in-process data.
//
// Sub-descriptions (layouts, domains, required interfaces) hang off the
// description that created it (their owner): every creator and query of a piece
// goes through the owner. A copy of a description gets its own copies of the
// sub-descriptions, pointing at the copy, so no piece ever refers to an owner
// that has gone (chains are usually built on temporaries).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qev/IOpenedNames.h"
#include "qev/IParameterBounds.h"

namespace Qev {

class IDatatype;
class IDatatypeInitInfo;
class pin_info;
class combo_layout;
class filename_layout;
class foldername_layout;
class required_interfaces;
class datatype_selector_combo_layout;
template <class T>
class basic_domain;
using int_domain = basic_domain<std::int32_t>;
using double_domain = basic_domain<double>;

// Bound flags of a domain.
enum : std::uint8_t { BOUND_EXCLUSIVE = 0, BOUND_INCLUSIVE = 1, BOUND_NONE = 2 };

class pin_info_base {
public:
    explicit pin_info_base(pin_info* owner) : m_owner(owner) {}
    pin_info_base(const pin_info_base&) = default;
    pin_info_base& operator=(const pin_info_base&) = default;
    virtual ~pin_info_base() = default;

    // Creators: each makes a new sub-description of its kind on the owner
    // (replacing an earlier one of that kind) and returns it.
    Qev::combo_layout& combo(int count, bool setType, bool setDomain);
    Qev::combo_layout& combo(const std::vector<std::string>& items, bool setType, bool setDomain);
    Qev::datatype_selector_combo_layout& datatype_selector_combo(bool setType);
    Qev::filename_layout& filename(bool setType);
    Qev::foldername_layout& foldername(bool setType);
    Qev::int_domain& int_domain(bool setType);
    Qev::double_domain& double_domain(bool setType);
    Qev::required_interfaces& required_interfaces(bool setType);

    // Sub-descriptions of the owner (null when none was created).
    Qev::combo_layout* get_combo_layout() const;
    Qev::filename_layout* get_filename_layout() const;
    Qev::foldername_layout* get_foldername_layout() const;
    Qev::int_domain* get_int_domain() const;
    Qev::double_domain* get_double_domain() const;
    Qev::required_interfaces* get_required_interfaces() const;
    Qev::datatype_selector_combo_layout* get_datatype_selector_combo_layout() const;
    bool has_combo_layout() const { return get_combo_layout() != nullptr; }
    bool has_filename_layout() const { return get_filename_layout() != nullptr; }
    bool has_foldername_layout() const { return get_foldername_layout() != nullptr; }
    bool has_int_domain() const { return get_int_domain() != nullptr; }
    bool has_double_domain() const { return get_double_domain() != nullptr; }
    bool has_required_interfaces() const { return get_required_interfaces() != nullptr; }
    bool has_datatype_selector_combo_layout() const { return get_datatype_selector_combo_layout() != nullptr; }

    pin_info& owner() const { return *m_owner; }
    // What the parameter's text names that its block opens (qev/IOpenedNames.h),
    // from any piece of a chain.
    pin_info& opens(EOpenedName kind);
    // What the parameter's number sizes (qev/IParameterBounds.h), from any
    // piece of a chain.
    pin_info& bounds(EBoundedQuantity quantity, double largest, double unlimited = 0);

protected:
    friend class pin_info;

    // Replaces the owner's sub-description of one kind with a new one; a type
    // class id also sets the pin's type to ("kernel", id).
    template <class T>
    T& create(std::shared_ptr<T>& slot, const char* typeClassID);

    pin_info* m_owner;
    std::shared_ptr<Qev::combo_layout> m_combo;
    std::shared_ptr<Qev::filename_layout> m_filename;
    std::shared_ptr<Qev::foldername_layout> m_foldername;
    std::shared_ptr<Qev::int_domain> m_intDomain;
    std::shared_ptr<Qev::double_domain> m_doubleDomain;
    std::shared_ptr<Qev::required_interfaces> m_requiredInterfaces;
    std::shared_ptr<Qev::datatype_selector_combo_layout> m_datatypeSelector;
};

class pin_info : public pin_info_base {
public:
    using validator = std::function<bool(IDatatype* proposed, IDatatype* current)>;
    using change_handler = std::function<void(IDatatype* value, IDatatype* previous)>;

    explicit pin_info(const std::string& id);
    pin_info(const pin_info& other);
    // A copy of the owner of any piece of a chain.
    pin_info(const pin_info_base& piece);  // NOLINT: chains convert implicitly
    pin_info& operator=(const pin_info& other);
    ~pin_info() override = default;

    pin_info& name(const std::string& text);
    pin_info& name(int stringID);
    pin_info& description(const std::string& text);
    pin_info& description(int stringID);
    pin_info& type_catalog_id(const std::string& id);
    pin_info& type_class_id(const std::string& id);
    // The kernel's datatypes: ("kernel", "bool"), "int", "double", "string",
    // "trigger" and "double-matrix".
    pin_info& bool_type();
    pin_info& int_type();
    pin_info& double_type();
    pin_info& string_type();
    pin_info& trigger_type();
    pin_info& double_matrix_type();
    pin_info& domain_catalog_id(const std::string& id);
    pin_info& domain_class_id(const std::string& id);
    pin_info& inplace_id(const std::string& id);
    pin_info& inherited_id(const std::string& id);
    pin_info& option_value(int value);
    pin_info& required(bool value);
    pin_info& required_for_initialization(bool value);
    pin_info& required_for_execution(bool value);
    pin_info& read_write(bool value);
    pin_info& init_info(IDatatypeInitInfo* info);
    pin_info& enabled(bool value);
    pin_info& design_time(bool value);
    pin_info& run_time(bool value);
    pin_info& design_time_init_info(bool value);
    pin_info& run_time_init_info(bool value);
    pin_info& layout_flag(bool value);
    pin_info& remove_duplicates_mode(int mode);
    // What the parameter's text names that its block opens (qev/IOpenedNames.h):
    // every parameter whose value names a file, a folder, a URL, a device or a
    // host that the block opens is declared so. A file-name or folder layout
    // declares a file or a folder unless another kind is declared.
    pin_info& opens(EOpenedName kind);
    // What the parameter's number sizes (qev/IParameterBounds.h): every number
    // parameter whose value sizes memory, a queue, a history, a count of items
    // or a repetition is declared so, with the largest value its block keeps
    // and, where 0 or less once meant "no limit", the finite value that such a
    // value becomes (0: the parameter has no "no limit" value). The parameter's
    // domain gets the largest value as its upper bound unless it declares a
    // lower one.
    pin_info& bounds(EBoundedQuantity quantity, double largest, double unlimited = 0);
    pin_info& add_validator(validator function);
    pin_info& add_change_handler(change_handler function);
    // Type steps that set a fixed (catalog id, class id).
    pin_info& image_type()
    {
        set_type("base", "image");
        return *this;
    }
    // The blob, region, size, point and polygon classes of catalog "base".
    pin_info& blob2d_type() { return base_type("blob2d"); }
    pin_info& roi2d_int_type() { return base_type("roi2d_int"); }
    pin_info& roi2d_double_type() { return base_type("roi2d_double"); }
    pin_info& size2d_int_type() { return base_type("size2d_int"); }
    pin_info& point_2d_int_type() { return base_type("point_2d_int"); }
    pin_info& point_2d_double_type() { return base_type("point_2d_double"); }
    pin_info& polygon_2d_int_type() { return base_type("polygon_2d_int"); }
    pin_info& polygon_2d_double_type() { return base_type("polygon_2d_double"); }
    pin_info& graphic_polygon_2d_int_type() { return base_type("graphic_polygon_2d_int"); }
    pin_info& graphic_polygon_2d_double_type() { return base_type("graphic_polygon_2d_double"); }
    pin_info& audio_buffer_type() { return base_type("audio_buffer"); }
    pin_info& audio_clock_type() { return base_type("audio_clock"); }
    pin_info& audio_fftbuffer_type() { return base_type("audio_fftbuffer"); }
    pin_info& pcm_audio_buffer_type() { return base_type("pcm_audio_buffer"); }
    pin_info& pcm_audio_dynamic_buffer_type() { return base_type("pcm_audio_dynamic_buffer"); }
    pin_info& midi_type() { return base_type("midi"); }
    pin_info& temporal_data_type() { return base_type("temporal_data"); }
    pin_info& dynamic_temporal_data_type() { return base_type("dynamic_temporal_data"); }
    pin_info& rectangle_2d_int_type() { return base_type("rectangle_2d_int"); }
    pin_info& rectangle_2d_double_type() { return base_type("rectangle_2d_double"); }
    // The colour (three doubles) and font values of catalog "kernel".
    pin_info& rgbcolor_type() { return kernel_type("rgbcolor"); }
    pin_info& font_type() { return kernel_type("font"); }
    // The image held in OpenGL video memory, of catalog "gpgpu".
    pin_info& opengl_cg_image_type()
    {
        set_type("gpgpu", "opengl_cg_image");
        return *this;
    }

    const char* get_id() const { return m_id.c_str(); }
    const char* get_name() const { return m_name.c_str(); }
    const char* get_description() const { return m_description.c_str(); }
    const char* get_type_catalog_id() const { return m_typeCatalogID.c_str(); }
    const char* get_type_class_id() const { return m_typeClassID.c_str(); }
    const char* get_domain_catalog_id() const { return m_domainCatalogID.c_str(); }
    const char* get_domain_class_id() const { return m_domainClassID.c_str(); }
    const char* get_inplace_id() const { return m_inplaceID.c_str(); }
    const char* get_inherited_id() const { return m_inheritedID.c_str(); }
    int get_option_value() const { return m_optionValue; }
    bool is_required() const { return m_requiredForInitialization && m_requiredForExecution; }
    bool is_required_for_initialization() const { return m_requiredForInitialization; }
    bool is_required_for_execution() const { return m_requiredForExecution; }
    bool is_read_write() const { return m_readWrite; }
    IDatatypeInitInfo* get_init_info() const { return m_initInfo; }
    bool is_enabled() const { return m_enabled; }
    bool is_design_time() const { return m_designTime; }
    bool is_run_time() const { return m_runTime; }
    bool is_design_time_init_info() const { return m_designTimeInitInfo; }
    bool is_run_time_init_info() const { return m_runTimeInitInfo; }
    bool get_layout_flag() const { return m_layoutFlag; }
    int get_remove_duplicates_mode() const { return m_removeDuplicatesMode; }
    // The kind declared, else the one its layout declares.
    EOpenedName get_opened_name() const;
    // The bound declared (quantity BOUNDED_NOTHING when none).
    const ParameterBound& get_bound() const { return m_bound; }
    const std::vector<validator>& get_validators() const { return m_validators; }
    const std::vector<change_handler>& get_change_handlers() const { return m_changeHandlers; }

private:
    friend class pin_info_base;

    pin_info& base_type(const char* classID)
    {
        set_type("base", classID);
        return *this;
    }
    void set_type(const char* catalogID, const char* classID);
    pin_info& kernel_type(const char* classID);
    void copy_sub_descriptions(const pin_info_base& source);
    // A copy of a sub-description for another owner.
    template <class T>
    static std::shared_ptr<T> copy_for(const std::shared_ptr<T>& source, pin_info* owner);

    std::string m_id;
    std::string m_name;
    std::string m_description;
    std::string m_typeCatalogID;
    std::string m_typeClassID;
    std::int32_t m_optionValue = 0;
    bool m_requiredForInitialization = true;
    bool m_requiredForExecution = true;
    bool m_readWrite = false;
    std::string m_domainCatalogID;
    std::string m_domainClassID;
    std::string m_inplaceID;
    std::string m_inheritedID;
    IDatatypeInitInfo* m_initInfo = nullptr;
    bool m_enabled = true;
    bool m_designTime = true;
    bool m_runTime = true;
    bool m_designTimeInitInfo = true;
    bool m_runTimeInitInfo = false;
    bool m_layoutFlag = false;
    std::int32_t m_removeDuplicatesMode = 0;
    EOpenedName m_opens = OPENED_NOTHING;
    ParameterBound m_bound;
    std::vector<validator> m_validators;
    std::vector<change_handler> m_changeHandlers;
};

class combo_layout : public pin_info_base {
public:
    using pin_info_base::pin_info_base;
    combo_layout& item(int index, const std::string& text);
    combo_layout& item(int index, int stringID);
    const char* get_item(int index) const { return m_items[static_cast<std::size_t>(index)].c_str(); }
    int get_item_count() const { return static_cast<int>(m_items.size()); }

private:
    friend class pin_info_base;
    std::vector<std::string> m_items;
};

// A list of (catalog id, class id) pairs.
class class_id_pair_list {
public:
    int get_item_count() const { return static_cast<int>(m_pairs.size()); }

protected:
    void append(const std::string& catalogID, const std::string& classID) { m_pairs.emplace_back(catalogID, classID); }
    const std::pair<std::string, std::string>& at(int index) const { return m_pairs[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// The datatypes offered for choice.
class datatype_selector_combo_layout : public pin_info_base, public class_id_pair_list {
public:
    using pin_info_base::pin_info_base;
    datatype_selector_combo_layout& add(const std::string& catalogID, const std::string& classID)
    {
        append(catalogID, classID);
        return *this;
    }
    const char* item_catalog_id(int index) const { return at(index).first.c_str(); }
    const char* item_class_id(int index) const { return at(index).second.c_str(); }
};

// The interfaces an input requires, for example ("kernel", "arith_op").
class required_interfaces : public pin_info_base, public class_id_pair_list {
public:
    using pin_info_base::pin_info_base;
    required_interfaces& add(const std::string& catalogID, const std::string& classID)
    {
        append(catalogID, classID);
        return *this;
    }
    const std::pair<std::string, std::string>& get_item(int index) const { return at(index); }

    // Steps that add one interface of the image datatype of catalog "base".
    required_interfaces& image_conversion() { return add("base", "image_conversion"); }
    required_interfaces& image_roi() { return add("base", "image_roi"); }
    required_interfaces& pixelwise_comparison_op() { return add("base", "pixelwise_comparison_op"); }
    // Multiplication by a double and the other scalar operations of the kernel.
    required_interfaces& scalar_arith_op_double() { return add("kernel", "scalar_arith_op_double"); }
    // The time-series interface of the audio buffer and temporal data.
    required_interfaces& static_time_series_type() { return add("kernel", "static_time_series"); }
};

// An int or double range; each bound is absent, inclusive or exclusive.
template <class T>
class basic_domain : public pin_info_base {
public:
    using pin_info_base::pin_info_base;

    basic_domain& lower_bound(T value, bool inclusive) { return set(m_lower, m_lowerFlag, value, inclusive); }
    basic_domain& upper_bound(T value, bool inclusive) { return set(m_upper, m_upperFlag, value, inclusive); }
    basic_domain& greater_than(T value) { return lower_bound(value, false); }
    basic_domain& less_than(T value) { return upper_bound(value, false); }
    T get_lower_bound() const { return m_lower; }
    T get_upper_bound() const { return m_upper; }
    bool has_lower_bound() const { return m_lowerFlag != BOUND_NONE; }
    bool has_upper_bound() const { return m_upperFlag != BOUND_NONE; }
    bool is_lower_bound_inclusive() const { return m_lowerFlag == BOUND_INCLUSIVE; }
    bool is_upper_bound_inclusive() const { return m_upperFlag == BOUND_INCLUSIVE; }
    std::uint8_t get_lower_bound_flag() const { return m_lowerFlag; }
    std::uint8_t get_upper_bound_flag() const { return m_upperFlag; }

private:
    basic_domain& set(T& bound, std::uint8_t& flag, T value, bool inclusive)
    {
        bound = value;
        flag = inclusive ? BOUND_INCLUSIVE : BOUND_EXCLUSIVE;
        return *this;
    }

    T m_lower{};
    std::uint8_t m_lowerFlag = BOUND_NONE;
    T m_upper{};
    std::uint8_t m_upperFlag = BOUND_NONE;
};

class filename_layout : public pin_info_base {
public:
    using pin_info_base::pin_info_base;
    filename_layout& filter(const std::string& text);
    filename_layout& filter(int stringID);
    // False: an open dialog; true: a save dialog.
    filename_layout& save_mode(bool value);
    // The file must exist (open dialog).
    filename_layout& flag_b(bool value);
    // Ask before replacing an existing file (save dialog).
    filename_layout& flag_a(bool value);
    const char* get_filter() const { return m_filter.c_str(); }
    bool get_save_mode() const { return m_saveMode; }
    bool get_flag_b() const { return m_flagB; }
    bool get_flag_a() const { return m_flagA; }

private:
    std::string m_filter;
    bool m_saveMode = false;
    bool m_flagB = false;
    bool m_flagA = false;
};

class foldername_layout : public pin_info_base {
public:
    using pin_info_base::pin_info_base;
    foldername_layout& new_folder_button(bool value);
    bool get_new_folder_button() const { return m_newFolderButton; }

private:
    bool m_newFolderButton = false;
};

}  // namespace Qev
