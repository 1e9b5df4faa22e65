#include "hosts/editor/options/options_dlg.h"

#include <QScreen>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/proptree/property_ctrl.h"
#include "hosts/editor/app/qevra_gui_app.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/options/list_ctrl.h"
#include "hosts/editor/options/options_takeover.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"

namespace qev::editor {

namespace {

constexpr const char* kCaution =
    "CAUTION\nModify these settings with extreme care and only if you know what you are doing. Improper "
    "settings can cause the system to stop responding.";
constexpr std::array<std::uint32_t, kMessageLevels> kDefaultLevelColours{0x808080, kSystemTextColor, 0xFF0000,
                                                                        0x0000FF, 0xFF00FF};

QString Text(unsigned id) { return QString::fromStdString(FormatString(id)); }

QWidget* Page(QLayout* layout)
{
    auto* page = new QWidget;
    page->setLayout(layout);
    return page;
}

QCheckBox* Check(const char* text, QLayout* layout)
{
    auto* box = new QCheckBox(QString::fromUtf8(text));
    layout->addWidget(box);
    return box;
}

}  // namespace

class COptionsDlg::KernelHandler final : public CTQPropertyCtrl {
 public:
    explicit KernelHandler(bool& modified) : m_modified(modified) {}
    void OnChangedProperty(CTQProperty* property, const CTQValue& value) override
    {
        CTQPropertyCtrl::OnChangedProperty(property, value);
        m_modified = true;
    }

 private:
    bool& m_modified;
};

COptionsDlg::COptionsDlg(EditorSettings& values, Qev::IKernel* kernel, CConsole& console,
                         IMessagePresenter& presenter, IOptionsHost* host, int startPage, QWidget* parent)
    : CTQTreePropSheet(Text(1008), parent, startPage), m_values(values), m_kernel(kernel), m_console(console),
      m_presenter(presenter), m_host(host)
{
    setObjectName("OptionsDlg");
    AddPage(MakeGeneral(), "General");
    AddPage(MakeEditor(), "Editor");
    AddPage(Page(new QVBoxLayout), "Catalog View");
    AddPage(MakeFilters(), "Catalog View::Filters");
    AddPage(MakeMessages(), "Messages");
    AddPage(MakeLogging(), "Messages::Logging");
    AddPage(MakeSearch(), "Search");
    AddPage(MakeAdvanced(), "Advanced");
    AddPage(MakeCatalogClasses(), "Advanced::Catalog Classes");
    AddPage(MakeKernel(), "Advanced::Kernel");
    AddPage(MakeDeviceMapping(), "Advanced::Device Mapping");
    EnablePageTree(true, true, true, true);
    // Wide enough for the property lists' names and a value beside them (the
    // tree of pages, the page's margins and scroll bar), within the screen.
    int names = 0;
    for (CTQPropTree* list : {static_cast<CTQPropTree*>(m_c.kernelProperties), static_cast<CTQPropTree*>(m_c.devices)})
        if (list)
            names = std::max(names, list->WidestNameColumn());
    constexpr int kTreeAndMargins = 220, kValueRoom = 150;
    int width = std::max(640, kTreeAndMargins + names + kValueRoom);
    if (const QScreen* shown = screen())
        width = std::min(width, shown->availableGeometry().width() * 9 / 10);
    resize(width, 460);
    LoadPages();
}

COptionsDlg::~COptionsDlg()
{
    if (m_c.kernelProperties)
        m_c.kernelProperties->UnlinkPropertySet();
    if (m_c.devices)
        m_c.devices->UnlinkPropertySet();
    // The controls go with their pages before the properties they show.
    for (int i = GetPageCount() - 1; i >= 0; --i)
        delete GetPage(i);
    DeleteKernelProperties(m_kernelSet);
    DeleteKernelProperties(m_deviceSet);
}

// ---- Pages -------------------------------------------------------------------------------

QWidget* COptionsDlg::MakeGeneral()
{
    auto* l = new QVBoxLayout;
    const char* texts[] = {"Reload open documents",
                           "Autosave modified documents on patch start",
                           "Save patch state in undo on patch start",
                           "Ask close confirmation when a patch is locked",
                           "MDI Tabbed mode",
                           "Detect patch modification outside the environment",
                           "Auto-reload patch (when not modified inside the environment)"};
    for (std::size_t i = 0; i < m_c.general.size(); ++i)
        m_c.general[i] = Check(texts[i], l);
    l->addStretch();
    return Page(l);
}

QWidget* COptionsDlg::MakeEditor()
{
    auto* l = new QFormLayout;
    m_c.snap = new QCheckBox("Snap objects to grid");
    m_c.showGrid = new QCheckBox("Show grid");
    l->addRow(m_c.snap);
    l->addRow(m_c.showGrid);
    for (QSpinBox** spin : {&m_c.gridWidth, &m_c.gridHeight}) {
        *spin = new QSpinBox;
        (*spin)->setRange(EditorSettings::kMinGridStep, EditorSettings::kMaxGridStep);  // nothing outside confirmed
    }
    l->addRow("Grid Width", m_c.gridWidth);
    l->addRow("Grid Height", m_c.gridHeight);
    m_c.orientation = new QComboBox;
    m_c.orientation->addItems({"Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top"});
    l->addRow("Default object orientation", m_c.orientation);
    connect(m_c.snap, &QCheckBox::toggled, this, [this] { UpdateEditorEnables(); });
    return Page(l);
}

void COptionsDlg::UpdateEditorEnables()
{
    const bool on = m_c.snap->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.showGrid, m_c.gridWidth, m_c.gridHeight, m_c.orientation})
        w->setEnabled(on);
}

QWidget* COptionsDlg::MakeFilters()
{
    auto* g = new QGridLayout;
    m_c.filters = new QListWidget;
    m_c.filters->setObjectName("FilterList");
    g->addWidget(m_c.filters, 0, 0, 4, 1);
    auto* add = new QPushButton("+");
    auto* remove = new QPushButton("-");
    auto* select = new QPushButton("Sel.");
    g->addWidget(add, 0, 1);
    g->addWidget(remove, 1, 1);
    g->addWidget(select, 2, 1);
    m_c.filterName = new QLineEdit;
    g->addWidget(new QLabel("Name"), 4, 0);
    g->addWidget(m_c.filterName, 5, 0, 1, 3);
    m_c.available = new QListWidget;
    m_c.selected = new QListWidget;
    auto* toSelected = new QPushButton("->");
    auto* toAvailable = new QPushButton("<-");
    g->addWidget(new QLabel("Available Catalogs"), 6, 0);
    g->addWidget(new QLabel("Selected Catalogs"), 6, 2);
    g->addWidget(m_c.available, 7, 0, 2, 1);
    g->addWidget(toSelected, 7, 1);
    g->addWidget(toAvailable, 8, 1);
    g->addWidget(m_c.selected, 7, 2, 2, 1);
    m_c.exclude = new QCheckBox("Selected Catalogs are excluded (included by default)");
    g->addWidget(m_c.exclude, 9, 0, 1, 3);
    connect(m_c.filters, &QListWidget::currentRowChanged, this, [this] { UpdateFilterDetails(); });
    connect(add, &QPushButton::clicked, this, &COptionsDlg::AddFilter);
    connect(remove, &QPushButton::clicked, this, &COptionsDlg::RemoveFilter);
    connect(select, &QPushButton::clicked, this, &COptionsDlg::SelectCurrentFilter);
    connect(toSelected, &QPushButton::clicked, this, &COptionsDlg::AddCatalogToFilter);
    connect(toAvailable, &QPushButton::clicked, this, &COptionsDlg::RemoveCatalogFromFilter);
    connect(m_c.exclude, &QCheckBox::clicked, this, [this](bool ticked) {
        if (CCatalogFilter* f = SelectedFilter())
            f->SetInclude(!ticked);
    });
    connect(m_c.filterName, &QLineEdit::editingFinished, this, [this] {
        CCatalogFilter* f = SelectedFilter();
        if (!f || f->IsBuiltIn())
            return;
        const std::string name = m_c.filterName->text().toStdString();
        if (name == f->GetName().GetString())
            return;
        if (m_values.filters.IsNameFree(f, name.c_str())) {
            f->SetName(name.c_str());
            RefillFilters();
        } else {
            m_console.ErrorBox(30036);
        }
    });
    return Page(g);
}

CCatalogFilter* COptionsDlg::SelectedFilter() const
{
    const int row = m_c.filters->currentRow();
    return row >= 0 && row < m_values.filters.GetCount() ? &m_values.filters.GetAt(row) : nullptr;
}

void COptionsDlg::RefillFilters()
{
    const int selected = m_c.filters->currentRow();
    m_c.filters->blockSignals(true);
    m_c.filters->clear();
    for (int i = 0; i < m_values.filters.GetCount(); ++i) {
        const char* name = m_values.filters.GetAt(i).GetName().GetString();
        m_c.filters->addItem(i == m_values.currentFilter ? QString::fromStdString(FormatString(10519, name))
                                                         : QString::fromUtf8(name));
    }
    if (selected >= 0)
        m_c.filters->setCurrentRow(std::min(selected, m_c.filters->count() - 1));
    m_c.filters->blockSignals(false);
    UpdateFilterDetails();
}

void COptionsDlg::UpdateFilterDetails()
{
    CCatalogFilter* f = SelectedFilter();
    m_c.available->clear();
    m_c.selected->clear();
    m_availableIds.clear();
    const bool editable = f && !f->IsBuiltIn();
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.filterName, m_c.available, m_c.selected, m_c.exclude})
        w->setEnabled(editable);
    if (!f) {
        m_c.filterName->clear();
        m_c.exclude->setChecked(false);
        return;
    }
    m_c.filterName->setText(QString::fromUtf8(f->GetName().GetString()));
    m_c.exclude->setChecked(!f->IsInclude());
    // Every loaded catalog, then those the filter names taken out.
    std::vector<std::pair<std::string, std::string>> all;
    Qev::IKernelServices* services = m_kernel ? m_kernel->GetKernelServices() : nullptr;
    if (const auto* k = dynamic_cast<const Qev::IKernelCatalogs*>(services))
        if (auto* catalogs = k->GetCatalogs())
            for (std::int32_t i = 0; i < catalogs->GetSize(); ++i)
                if (Qev::ICatalog* c = catalogs->GetAt(i))
                    all.emplace_back(c->GetID() ? c->GetID() : "", c->GetName() ? c->GetName() : "");
    for (const CTQString& id : f->GetCatalogs()) {
        std::erase_if(all, [&](const auto& c) { return c.first == id.GetString(); });
        m_c.selected->addItem(QString::fromUtf8(id.GetString()));
    }
    for (const auto& [id, name] : all) {
        m_c.available->addItem(QString::fromStdString(name));
        m_availableIds.push_back(id);
    }
}

void COptionsDlg::AddFilter()
{
    m_values.filters.AddNew();
    RefillFilters();
    m_c.filters->setCurrentRow(m_c.filters->count() - 1);
}

void COptionsDlg::RemoveFilter()
{
    CCatalogFilter* f = SelectedFilter();
    if (!f || f->IsBuiltIn()) {
        QApplication::beep();
        return;
    }
    if (m_c.filters->currentRow() == m_values.currentFilter)
        m_values.currentFilter = 0;
    const std::string name = f->GetName().GetString();
    const CTQString current = m_values.GetCurrentFilter().GetName();
    m_values.filters.Remove(name.c_str());
    m_values.currentFilter = std::max(FindFilterIndex(m_values.filters, current.GetString()), 0);
    RefillFilters();
}

void COptionsDlg::SelectCurrentFilter()
{
    if (!SelectedFilter()) {
        QApplication::beep();
        return;
    }
    m_values.currentFilter = m_c.filters->currentRow();
    RefillFilters();
}

void COptionsDlg::AddCatalogToFilter()
{
    CCatalogFilter* f = SelectedFilter();
    if (!f)
        return;
    const int row = m_c.available->currentRow();
    if (row < 0 || row >= static_cast<int>(m_availableIds.size())) {
        QApplication::beep();
        return;
    }
    std::vector<CTQString> ids = f->GetCatalogs();
    ids.emplace_back(m_availableIds[static_cast<std::size_t>(row)].c_str());
    f->SetCatalogs(std::move(ids));
    UpdateFilterDetails();
}

void COptionsDlg::RemoveCatalogFromFilter()
{
    CCatalogFilter* f = SelectedFilter();
    if (!f)
        return;
    const int row = m_c.selected->currentRow();
    if (row < 0) {
        QApplication::beep();
        return;
    }
    std::vector<CTQString> ids = f->GetCatalogs();
    ids.erase(ids.begin() + row);
    f->SetCatalogs(std::move(ids));
    UpdateFilterDetails();
}

QWidget* COptionsDlg::MakeMessages()
{
    auto* l = new QGridLayout;
    m_c.levels = new CTQListCtrl;
    m_c.levels->setObjectName("LevelList");
    m_c.levels->InsertColumn(0, Text(10505), Qt::AlignLeft, 130);
    m_c.levels->InsertColumn(1, Text(10506), Qt::AlignHCenter, 50);
    for (int i = 0; i < kMessageLevels; ++i) {
        m_c.levels->InsertRow(i, Text(10500 + static_cast<unsigned>(i)));
        m_c.levels->SetCellCheck(i, 1, 0);
    }
    l->addWidget(m_c.levels, 0, 0, 4, 1);
    auto* windowColour = new QPushButton("Default\nWindows\nColor");
    auto* colour = new QPushButton("Color...");
    auto* defaults = new QPushButton("Set Default Colors");
    windowColour->setObjectName("DefaultWindowColour");
    colour->setObjectName("Colour");
    defaults->setObjectName("SetDefaultColours");
    l->addWidget(windowColour, 0, 1);
    l->addWidget(colour, 1, 1);
    l->addWidget(defaults, 2, 1);
    connect(windowColour, &QPushButton::clicked, this, [this] {
        const int row = m_c.levels->GetFirstSelectedRow();
        if (row < 0 || row >= kMessageLevels) {
            QApplication::beep();
            return;
        }
        m_values.messageColors[static_cast<std::size_t>(row)] = kSystemTextColor;
        PaintLevelColours();
    });
    connect(colour, &QPushButton::clicked, this, [this] {
        const int row = m_c.levels->GetFirstSelectedRow();
        if (row < 0 || row >= kMessageLevels) {
            QApplication::beep();
            return;
        }
        std::uint32_t& c = m_values.messageColors[static_cast<std::size_t>(row)];
        for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
            QColorDialog::setCustomColor(i, CTQListCtrl::ColourOf(m_values.customColors[std::size_t(i)], Qt::white));
        const QColor chosen = QColorDialog::getColor(CTQListCtrl::ColourOf(c, palette().color(QPalette::Text)), this);
        for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
            const QColor k = QColorDialog::customColor(i);
            m_values.customColors[std::size_t(i)] = std::uint32_t(k.red()) | std::uint32_t(k.green()) << 8
                                                    | std::uint32_t(k.blue()) << 16;
        }
        if (chosen.isValid()) {
            c = std::uint32_t(chosen.red()) | std::uint32_t(chosen.green()) << 8 | std::uint32_t(chosen.blue()) << 16;
            PaintLevelColours();
        }
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        m_values.messageColors = kDefaultLevelColours;
        PaintLevelColours();
    });
    return Page(l);
}

void COptionsDlg::PaintLevelColours()
{
    for (int i = 0; i < kMessageLevels; ++i) {
        const QString text = Text(10500 + static_cast<unsigned>(i));
        const std::uint32_t c = m_values.messageColors[static_cast<std::size_t>(i)];
        m_c.levels->SetCellTextAndColours(i, 0, &text, c == kSystemTextColor ? kDefaultColour : c, kDefaultColour);
    }
}

QWidget* COptionsDlg::MakeLogging()
{
    auto* l = new QGridLayout;
    m_c.logging = new QCheckBox("Enable message logging");
    l->addWidget(m_c.logging, 0, 0, 1, 3);
    m_c.logFolder = new QLineEdit;
    m_c.browse = new QPushButton("...");
    l->addWidget(new QLabel("Log Folder"), 1, 0);
    l->addWidget(m_c.logFolder, 1, 1);
    l->addWidget(m_c.browse, 1, 2);
    m_c.logQuota = new QSpinBox;
    m_c.logQuota->setRange(0, EditorSettings::kMaxLogQuota);
    l->addWidget(new QLabel("Log Disk Quota (KB)\n0 means no quota"), 2, 0);
    l->addWidget(m_c.logQuota, 2, 1);
    l->setRowStretch(3, 1);
    connect(m_c.logging, &QCheckBox::toggled, this, [this] { UpdateLoggingEnables(); });
    connect(m_c.browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, Text(30009), m_c.logFolder->text());
        if (!folder.isEmpty())
            m_c.logFolder->setText(folder);
    });
    return Page(l);
}

void COptionsDlg::UpdateLoggingEnables()
{
    const bool on = m_c.logging->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.logFolder, m_c.logQuota, m_c.browse})
        w->setEnabled(on);
}

QWidget* COptionsDlg::MakeSearch()
{
    auto* l = new QVBoxLayout;
    const char* texts[] = {"Object Name",  "Object Description", "Library Names",       "Author Name",
                           "Author Description", "Company Name", "Company Description", "Licence"};
    for (std::size_t i = 0; i < m_c.search.size(); ++i)
        m_c.search[i] = Check(texts[i], l);
    auto* reset = new QPushButton("Reset Search Histoty");
    reset->setObjectName("ResetSearchHistory");
    l->addWidget(reset);
    l->addStretch();
    // At once: OK or Cancel does not bring the history back.
    connect(reset, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->ClearSearchHistory();
    });
    return Page(l);
}

QWidget* COptionsDlg::MakeAdvanced()
{
    auto* l = new QFormLayout;
    m_c.priority = new QComboBox;
    m_c.priority->addItems({"IDLE", "NORMAL", "HIGH", "REALTIME"});
    m_c.threadPriority = new QComboBox;
    m_c.threadPriority->addItems(
        {"IDLE", "LOWEST", "BELOW_NORMAL", "NORMAL", "ABOVE_NORMAL", "HIGHEST", "TIME_CRITICAL"});
    l->addRow("Process Priority Class", m_c.priority);
    l->addRow("Default Engine Thread Priority", m_c.threadPriority);
    m_c.profiling = new QCheckBox("Performance Profiling");
    m_c.profilingReset = new QCheckBox("Automatically reset profiling data on patch start");
    l->addRow(m_c.profiling);
    l->addRow(m_c.profilingReset);
    auto* caution = new QLabel(kCaution);
    caution->setWordWrap(true);
    l->addRow(caution);
    return Page(l);
}

QWidget* COptionsDlg::MakeCatalogClasses()
{
    auto* l = new QGridLayout;
    m_c.catalogClasses = new CTQListCtrl;
    m_c.catalogClasses->InsertColumn(0, Text(10511), Qt::AlignLeft, 130);
    m_c.catalogClasses->InsertColumn(1, Text(10506), Qt::AlignHCenter, 50);
    const unsigned rows[] = {10507, 10509, 10510};
    for (int i = 0; i < 3; ++i) {
        m_c.catalogClasses->InsertRow(i, Text(rows[i]));
        m_c.catalogClasses->SetCellCheck(i, 1, 0);
    }
    m_c.catalogClasses->EnableRow(0, false);
    l->addWidget(m_c.catalogClasses, 0, 0, 3, 1);
    auto* all = new QPushButton("Select All");
    auto* none = new QPushButton("Select None");
    l->addWidget(all, 0, 1);
    l->addWidget(none, 1, 1);
    l->addWidget(new QLabel("To apply these settings the program must be restarted"), 3, 0, 1, 2);
    connect(all, &QPushButton::clicked, this, [this] {
        m_c.catalogClasses->SetCellCheck(1, 1, 1);
        m_c.catalogClasses->SetCellCheck(2, 1, 1);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_c.catalogClasses->SetCellCheck(1, 1, 0);
        m_c.catalogClasses->SetCellCheck(2, 1, 0);
    });
    return Page(l);
}

QWidget* COptionsDlg::MakeKernel()
{
    auto* l = new QVBoxLayout;
    auto* placeholder = new QWidget;
    l->addWidget(placeholder, 1);
    auto* caution = new QLabel(kCaution);
    caution->setWordWrap(true);
    l->addWidget(caution);
    QWidget* page = Page(l);
    // Owned by its placeholder once placed.
    m_c.kernelProperties = new KernelHandler(m_kernelModified);
    DDX_PropertyCtrl(placeholder, *m_c.kernelProperties);
    m_c.kernelProperties->SetViewCategorized(false);
    Qev::IKernelServices* services = m_kernel ? m_kernel->GetKernelServices() : nullptr;
    if (Qev::IPropertyCollection* set = services ? services->GetPropertySet("kernel") : nullptr)
        FillKernelProperties(*set, m_kernelSet);
    m_c.kernelProperties->LinkPropertySet(&m_kernelSet);
    return page;
}

QWidget* COptionsDlg::MakeDeviceMapping()
{
    auto* l = new QVBoxLayout;
    l->addWidget(new QLabel("Virtual Device Identifiers:"));
    auto* placeholder = new QWidget;
    l->addWidget(placeholder, 1);
    QWidget* page = Page(l);
    m_c.devices = new CTQPropertyCtrl;
    DDX_PropertyCtrl(placeholder, *m_c.devices);
    m_c.devices->SetViewCategorized(true);
    if (m_kernel)
        m_mapping = ReadDeviceMapping(*m_kernel);
    if (!m_mapping.errors.empty())
        m_console.ConsoleError(0), m_console.PrintMessage(3, (m_mapping.errors + "\n").c_str());
    std::map<std::string, CTQPropertyCategory*> categories;
    for (const SDeviceClassEntry& c : m_mapping.classes) {
        CTQPropertyCategory*& category = categories[c.catalogID];
        if (!category) {
            m_categories.push_back(std::make_unique<CTQPropertyCategory>(c.catalogName.c_str(), nullptr, false));
            category = m_categories.back().get();
            m_c.devices->AddCategory(category);
        }
        if (c.absent) {
            // Nothing to choose: the row says the machine has no such device.
            auto* row = new CTQProperty_String(c.classID.c_str(), c.className.c_str(), FormatString(30173).c_str(),
                                               category, CTQValue(FormatString(30172).c_str()), &m_deviceSet);
            row->SetEnabled(false, nullptr);
            continue;
        }
        auto* choice = new CTQProperty_Enum(c.classID.c_str(), c.className.c_str(),
                                            FormatString(132).c_str(), category, CTQValue(0L), &m_deviceSet);
        for (const SDeviceEntry& d : c.devices) {
            const std::int32_t id = choice->AddItem(d.name.c_str());
            choice->SetItemValue(id, CTQValue(d.id.c_str()));
            new CTQProperty_String(d.id.c_str(), d.name.c_str(), FormatString(131).c_str(), choice,
                                   CTQValue(d.aliases.c_str()), false);
        }
        if (c.selected >= 0 && !c.devices.empty())
            choice->SetValue(CTQValue(static_cast<long>(c.selected)), nullptr);
    }
    m_c.devices->LinkPropertySet(&m_deviceSet);
    return page;
}

// ---- Values in and out ---------------------------------------------------------------------

void COptionsDlg::LoadPages()
{
    const EditorSettings& v = m_values;
    const int general[] = {v.reloadDocs, v.autoSaveOnLock, v.savePatchInUndoOnLock, v.confirmQuitIfLocked,
                           v.mdiTabbed,  v.detectPatchModify, v.autoReloadPatch};
    for (std::size_t i = 0; i < m_c.general.size(); ++i)
        m_c.general[i]->setChecked(general[i] != 0);
    m_c.snap->setChecked(v.snapToGrid != 0);
    m_c.showGrid->setChecked(v.showGrid != 0);
    m_c.gridWidth->setValue(v.gridWidth);
    m_c.gridHeight->setValue(v.gridHeight);
    m_c.orientation->setCurrentIndex(std::clamp(v.defObjOrientation - 1, 0, 3));
    UpdateEditorEnables();
    m_c.filters->setCurrentRow(-1);
    RefillFilters();
    m_c.filters->setCurrentRow(v.currentFilter);
    for (int i = 0; i < kMessageLevels; ++i)
        m_c.levels->SetCellCheck(i, 1, v.messageFilter[static_cast<std::size_t>(i)] ? 1 : 0);
    PaintLevelColours();
    m_c.logging->setChecked(v.logging != 0);
    m_c.logFolder->setText(QString::fromUtf8(v.logFolder.GetString()));
    m_c.logQuota->setValue(v.logQuota);
    UpdateLoggingEnables();
    for (std::size_t i = 0; i < m_c.search.size(); ++i)
        m_c.search[i]->setChecked(v.search[i] != 0);
    m_c.priority->setCurrentIndex(v.processPriorityClass);
    m_c.threadPriority->setCurrentIndex(v.defaultThreadPriority);
    m_c.profiling->setChecked(v.profilingEnabled != 0);
    m_c.profilingReset->setChecked(v.profilingDataAutoreset != 0);
    for (int i = 0; i < 3; ++i)
        m_c.catalogClasses->SetCellCheck(i, 1, v.catalogClassEnabled[static_cast<std::size_t>(i)] ? 1 : 0);
}

void COptionsDlg::ApplyPages()
{
    EditorSettings& v = m_values;
    if (WasOpened(kPageGeneral)) {
        int* general[] = {&v.reloadDocs, &v.autoSaveOnLock, &v.savePatchInUndoOnLock, &v.confirmQuitIfLocked,
                          &v.mdiTabbed,  &v.detectPatchModify, &v.autoReloadPatch};
        for (std::size_t i = 0; i < m_c.general.size(); ++i)
            *general[i] = m_c.general[i]->isChecked() ? 1 : 0;
    }
    if (WasOpened(kPageEditor)) {
        v.snapToGrid = m_c.snap->isChecked() ? 1 : 0;
        v.showGrid = m_c.showGrid->isChecked() ? 1 : 0;
        v.gridWidth = m_c.gridWidth->value();
        v.gridHeight = m_c.gridHeight->value();
        v.defObjOrientation = m_c.orientation->currentIndex() + 1;
    }
    if (WasOpened(kPageMessages))
        for (int i = 0; i < kMessageLevels; ++i)
            v.messageFilter[static_cast<std::size_t>(i)] = m_c.levels->GetCellCheck(i, 1) == 1 ? 1 : 0;
    if (WasOpened(kPageLogging)) {
        v.logging = m_c.logging->isChecked() ? 1 : 0;
        v.logFolder = m_c.logFolder->text().toUtf8().constData();
        v.logQuota = m_c.logQuota->value();
    }
    if (WasOpened(kPageSearch))
        for (std::size_t i = 0; i < m_c.search.size(); ++i)
            v.search[i] = m_c.search[i]->isChecked() ? 1 : 0;
    if (WasOpened(kPageAdvanced)) {
        v.processPriorityClass = m_c.priority->currentIndex();
        v.defaultThreadPriority = m_c.threadPriority->currentIndex();
        v.profilingEnabled = m_c.profiling->isChecked() ? 1 : 0;
        v.profilingDataAutoreset = m_c.profilingReset->isChecked() ? 1 : 0;
    }
    if (WasOpened(kPageCatalogClasses))
        for (int i = 1; i < 3; ++i)  // the Kernel row is never changed here
            v.catalogClassEnabled[static_cast<std::size_t>(i)] = m_c.catalogClasses->GetCellCheck(i, 1) == 1 ? 1 : 0;
    if (WasOpened(kPageKernel) && m_kernel)
        ApplyKernelProperties(m_kernelModified, *m_kernel, m_kernelSet, m_console);
    if (WasOpened(kPageDeviceMapping) && m_kernel) {
        // The page's edits back into the mapping: the default and each device's aliases.
        for (SDeviceClassEntry& c : m_mapping.classes) {
            CTQProperty* choice = c.absent ? nullptr : m_deviceSet.Find(c.classID.c_str());
            if (!choice)
                continue;
            c.selected = choice->GetValue().IsNull() ? -1 : choice->GetValue().GetInt();
            for (SDeviceEntry& d : c.devices)
                if (CTQProperty* child = choice->GetChildren().Find(d.id.c_str()))
                    d.aliases = child->GetValue().GetString();
        }
        ApplyDeviceMapping(m_mapping, *m_kernel, m_console, m_presenter);
    }
}

// ---- The Options command ----------------------------------------------------------------------

int ShowOptions(CQevraGUIApp& app, int page, IOptionsHost& host, const std::function<int(COptionsDlg&)>& run,
                QWidget* parent)
{
    EditorSettings& settings = app.GetSettings();
    EditorSettings copy = CopyForOptions(settings);
    CEditorKernel* kernel = app.GetKernel();
    IMessagePresenter* presenter = app.GetPlatform().GetPresenter();
    struct NoBoxes final : IMessagePresenter {
        int ShowMessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    } none;
    COptionsDlg dialog(copy, kernel ? kernel->GetKernel() : nullptr, app.GetConsole(), presenter ? *presenter : none,
                       &host, page == -1 ? settings.lastOptSelectedPage : page, parent);
    const int result = run ? run(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        dialog.ApplyPages();
        TakeOverOptions(app, copy, host);
    }
    settings.lastOptSelectedPage = dialog.GetActiveIndex();
    return result;
}

}  // namespace qev::editor
