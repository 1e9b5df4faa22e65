#include "kernel/objects/pin_info.h"

#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {


}  // namespace

// ---- pin_info_base ------------------------------------------------------------
template <class T>
T& pin_info_base::create(std::shared_ptr<T>& slot, const char* typeClassID)
{
    pin_info& info = owner();
    if (typeClassID)
        info.set_type("kernel", typeClassID);
    slot = std::make_shared<T>(&info);
    return *slot;
}

combo_layout& pin_info_base::combo(int count, bool setType, bool setDomain)
{
    pin_info& info = owner();
    combo_layout& layout = create(info.m_combo, setType ? "int" : nullptr);
    layout.m_items.assign(static_cast<std::size_t>(count > 0 ? count : 0), std::string());
    if (setDomain)
        info.int_domain(false).lower_bound(0, true).upper_bound(count, false);
    return layout;
}

combo_layout& pin_info_base::combo(const std::vector<std::string>& items, bool setType, bool setDomain)
{
    combo_layout& layout = combo(static_cast<int>(items.size()), setType, setDomain);
    layout.m_items = items;
    return layout;
}

datatype_selector_combo_layout& pin_info_base::datatype_selector_combo(bool setType)
{
    return create(owner().m_datatypeSelector, setType ? "string_pair" : nullptr);
}

filename_layout& pin_info_base::filename(bool setType)
{
    return create(owner().m_filename, setType ? "string" : nullptr);
}

foldername_layout& pin_info_base::foldername(bool setType)
{
    return create(owner().m_foldername, setType ? "string" : nullptr);
}

int_domain& pin_info_base::int_domain(bool setType)
{
    owner().domain_catalog_id("kernel").domain_class_id("int-domain");
    return create(owner().m_intDomain, setType ? "int" : nullptr);
}

double_domain& pin_info_base::double_domain(bool setType)
{
    owner().domain_catalog_id("kernel").domain_class_id("double-domain");
    return create(owner().m_doubleDomain, setType ? "double" : nullptr);
}

required_interfaces& pin_info_base::required_interfaces(bool setType)
{
    return create(owner().m_requiredInterfaces, setType ? "generic_datatype" : nullptr);
}

combo_layout* pin_info_base::get_combo_layout() const { return owner().m_combo.get(); }
filename_layout* pin_info_base::get_filename_layout() const { return owner().m_filename.get(); }
foldername_layout* pin_info_base::get_foldername_layout() const { return owner().m_foldername.get(); }
int_domain* pin_info_base::get_int_domain() const { return owner().m_intDomain.get(); }
double_domain* pin_info_base::get_double_domain() const { return owner().m_doubleDomain.get(); }
required_interfaces* pin_info_base::get_required_interfaces() const { return owner().m_requiredInterfaces.get(); }
datatype_selector_combo_layout* pin_info_base::get_datatype_selector_combo_layout() const
{
    return owner().m_datatypeSelector.get();
}

// ---- pin_info -------------------------------------------------------------------
pin_info::pin_info(const std::string& id) : pin_info_base(this), m_id(id) {}

pin_info::pin_info(const pin_info& other) : pin_info_base(other), m_id(other.m_id)
{
    *this = other;
}

pin_info::pin_info(const pin_info_base& piece) : pin_info(piece.owner()) {}

pin_info& pin_info::operator=(const pin_info& other)
{
    if (this == &other)
        return *this;
    m_id = other.m_id;
    m_name = other.m_name;
    m_description = other.m_description;
    m_typeCatalogID = other.m_typeCatalogID;
    m_typeClassID = other.m_typeClassID;
    m_optionValue = other.m_optionValue;
    m_requiredForInitialization = other.m_requiredForInitialization;
    m_requiredForExecution = other.m_requiredForExecution;
    m_readWrite = other.m_readWrite;
    m_domainCatalogID = other.m_domainCatalogID;
    m_domainClassID = other.m_domainClassID;
    m_inplaceID = other.m_inplaceID;
    m_inheritedID = other.m_inheritedID;
    m_initInfo = other.m_initInfo;
    m_enabled = other.m_enabled;
    m_designTime = other.m_designTime;
    m_runTime = other.m_runTime;
    m_designTimeInitInfo = other.m_designTimeInitInfo;
    m_runTimeInitInfo = other.m_runTimeInitInfo;
    m_layoutFlag = other.m_layoutFlag;
    m_removeDuplicatesMode = other.m_removeDuplicatesMode;
    m_opens = other.m_opens;
    m_bound = other.m_bound;
    m_validators = other.m_validators;
    m_changeHandlers = other.m_changeHandlers;
    copy_sub_descriptions(other);
    return *this;
}

void pin_info::copy_sub_descriptions(const pin_info_base& source)
{
    m_owner = this;
    m_combo = copy_for(source.m_combo, this);
    m_filename = copy_for(source.m_filename, this);
    m_foldername = copy_for(source.m_foldername, this);
    m_intDomain = copy_for(source.m_intDomain, this);
    m_doubleDomain = copy_for(source.m_doubleDomain, this);
    m_requiredInterfaces = copy_for(source.m_requiredInterfaces, this);
    m_datatypeSelector = copy_for(source.m_datatypeSelector, this);
}

template <class T>
std::shared_ptr<T> pin_info::copy_for(const std::shared_ptr<T>& source, pin_info* owner)
{
    if (!source)
        return nullptr;
    auto copy = std::make_shared<T>(*source);
    static_cast<pin_info_base&>(*copy).m_owner = owner;
    return copy;
}

void pin_info::set_type(const char* catalogID, const char* classID)
{
    m_typeCatalogID = catalogID;
    m_typeClassID = classID;
}

pin_info& pin_info::bool_type() { return kernel_type("bool"); }
pin_info& pin_info::int_type() { return kernel_type("int"); }
pin_info& pin_info::double_type() { return kernel_type("double"); }
pin_info& pin_info::string_type() { return kernel_type("string"); }
pin_info& pin_info::trigger_type() { return kernel_type("trigger"); }
pin_info& pin_info::double_matrix_type() { return kernel_type("double-matrix"); }

pin_info& pin_info::kernel_type(const char* classID)
{
    set_type("kernel", classID);
    return *this;
}

pin_info& pin_info::name(const std::string& text)
{
    m_name = text;
    return *this;
}
pin_info& pin_info::name(int stringID) { return name(LoadResourceString(stringID)); }
pin_info& pin_info::description(const std::string& text)
{
    m_description = text;
    return *this;
}
pin_info& pin_info::description(int stringID) { return description(LoadResourceString(stringID)); }

#define QEV_PIN_INFO_SETTER(name, type, field) \
    pin_info& pin_info::name(type value)       \
    {                                          \
        field = value;                         \
        return *this;                          \
    }

QEV_PIN_INFO_SETTER(type_catalog_id, const std::string&, m_typeCatalogID)
QEV_PIN_INFO_SETTER(type_class_id, const std::string&, m_typeClassID)
QEV_PIN_INFO_SETTER(domain_catalog_id, const std::string&, m_domainCatalogID)
QEV_PIN_INFO_SETTER(domain_class_id, const std::string&, m_domainClassID)
QEV_PIN_INFO_SETTER(inplace_id, const std::string&, m_inplaceID)
QEV_PIN_INFO_SETTER(inherited_id, const std::string&, m_inheritedID)
QEV_PIN_INFO_SETTER(option_value, int, m_optionValue)
QEV_PIN_INFO_SETTER(required_for_initialization, bool, m_requiredForInitialization)
QEV_PIN_INFO_SETTER(required_for_execution, bool, m_requiredForExecution)
QEV_PIN_INFO_SETTER(read_write, bool, m_readWrite)
QEV_PIN_INFO_SETTER(init_info, IDatatypeInitInfo*, m_initInfo)
QEV_PIN_INFO_SETTER(enabled, bool, m_enabled)
QEV_PIN_INFO_SETTER(design_time, bool, m_designTime)
QEV_PIN_INFO_SETTER(run_time, bool, m_runTime)
QEV_PIN_INFO_SETTER(design_time_init_info, bool, m_designTimeInitInfo)
QEV_PIN_INFO_SETTER(run_time_init_info, bool, m_runTimeInitInfo)
QEV_PIN_INFO_SETTER(layout_flag, bool, m_layoutFlag)
QEV_PIN_INFO_SETTER(remove_duplicates_mode, int, m_removeDuplicatesMode)
QEV_PIN_INFO_SETTER(opens, EOpenedName, m_opens)
#undef QEV_PIN_INFO_SETTER

pin_info& pin_info_base::opens(EOpenedName kind) { return m_owner->opens(kind); }

pin_info& pin_info::bounds(EBoundedQuantity quantity, double largest, double unlimited)
{
    m_bound.quantity = quantity;
    m_bound.largest = largest;
    m_bound.unlimited = unlimited;
    return *this;
}

pin_info& pin_info_base::bounds(EBoundedQuantity quantity, double largest, double unlimited)
{
    return m_owner->bounds(quantity, largest, unlimited);
}

EOpenedName pin_info::get_opened_name() const
{
    if (m_opens != OPENED_NOTHING)
        return m_opens;
    if (has_filename_layout())
        return OPENED_FILE;
    return has_foldername_layout() ? OPENED_FOLDER : OPENED_NOTHING;
}

pin_info& pin_info::required(bool value)
{
    m_requiredForInitialization = value;
    m_requiredForExecution = value;
    return *this;
}

pin_info& pin_info::add_validator(validator function)
{
    m_validators.push_back(std::move(function));
    return *this;
}

pin_info& pin_info::add_change_handler(change_handler function)
{
    m_changeHandlers.push_back(std::move(function));
    return *this;
}

// ---- sub-descriptions -------------------------------------------------------
combo_layout& combo_layout::item(int index, const std::string& text)
{
    m_items[static_cast<std::size_t>(index)] = text;
    return *this;
}
combo_layout& combo_layout::item(int index, int stringID) { return item(index, LoadResourceString(stringID)); }

filename_layout& filename_layout::filter(const std::string& text)
{
    m_filter = text;
    return *this;
}
filename_layout& filename_layout::filter(int stringID) { return filter(LoadResourceString(stringID)); }
filename_layout& filename_layout::save_mode(bool value)
{
    m_saveMode = value;
    return *this;
}
filename_layout& filename_layout::flag_b(bool value)
{
    m_flagB = value;
    return *this;
}
filename_layout& filename_layout::flag_a(bool value)
{
    m_flagA = value;
    return *this;
}

foldername_layout& foldername_layout::new_folder_button(bool value)
{
    m_newFolderButton = value;
    return *this;
}

}  // namespace Qev
