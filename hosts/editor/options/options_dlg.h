#pragma once
// The editor's options dialog: eleven pages on the tree property sheet, the
// pages of the editor's own settings (edited on a copy and taken over after
// OK) and the three that act on the kernel (kernel properties, catalog
// classes at the next start, device mapping).
#include <array>
#include <memory>

#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/options/kernel_options.h"
#include "hosts/editor/options/tree_prop_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class CTQPropertyCtrl;

namespace Qev {
class IKernel;
}

namespace qev::editor {

class CConsole;
class CQevraGUIApp;
class CTQListCtrl;
class IMessagePresenter;
class IOptionsHost;

enum EOptionsPage : int {
    kPageGeneral, kPageEditor, kPageCatalogView, kPageFilters, kPageMessages, kPageLogging, kPageSearch,
    kPageAdvanced, kPageCatalogClasses, kPageKernel, kPageDeviceMapping, kOptionsPageCount
};

class COptionsDlg : public CTQTreePropSheet {
    Q_OBJECT
 public:
    // `values` is the copy the pages edit; the kernel (may be null) gives the
    // kernel and device pages their content and the catalogs of the filters.
    COptionsDlg(EditorSettings& values, Qev::IKernel* kernel, CConsole& console, IMessagePresenter& presenter,
                IOptionsHost* host, int startPage, QWidget* parent = nullptr);
    ~COptionsDlg() override;

    // OK: the opened pages give their values back, the kernel pages write to the kernel.
    void ApplyPages();
    bool IsKernelModified() const noexcept { return m_kernelModified; }

    // The pages' controls, for the tests and the owner.
    struct Controls {
        std::array<QCheckBox*, 7> general{};
        QCheckBox* snap = nullptr;
        QCheckBox* showGrid = nullptr;
        QSpinBox* gridWidth = nullptr;
        QSpinBox* gridHeight = nullptr;
        QComboBox* orientation = nullptr;
        QListWidget* filters = nullptr;
        QLineEdit* filterName = nullptr;
        QListWidget* available = nullptr;
        QListWidget* selected = nullptr;
        QCheckBox* exclude = nullptr;
        CTQListCtrl* levels = nullptr;
        QCheckBox* logging = nullptr;
        QLineEdit* logFolder = nullptr;
        QSpinBox* logQuota = nullptr;
        QPushButton* browse = nullptr;
        std::array<QCheckBox*, 8> search{};
        QComboBox* priority = nullptr;
        QComboBox* threadPriority = nullptr;
        QCheckBox* profiling = nullptr;
        QCheckBox* profilingReset = nullptr;
        CTQListCtrl* catalogClasses = nullptr;
        CTQPropertyCtrl* kernelProperties = nullptr;
        CTQPropertyCtrl* devices = nullptr;
    };
    const Controls& GetControls() const noexcept { return m_c; }
    CTQPropertySet& KernelSet() noexcept { return m_kernelSet; }
    SDeviceMapping& DeviceMapping() noexcept { return m_mapping; }
    // Filters page actions (buttons "+", "-", "Sel.", "->", "<-").
    void AddFilter();
    void RemoveFilter();
    void SelectCurrentFilter();
    void AddCatalogToFilter();
    void RemoveCatalogFromFilter();
    // Messages page: the colours of the level rows painted again.
    void PaintLevelColours();

 private:
    class KernelHandler;
    QWidget* MakeGeneral();
    QWidget* MakeEditor();
    QWidget* MakeFilters();
    QWidget* MakeMessages();
    QWidget* MakeLogging();
    QWidget* MakeSearch();
    QWidget* MakeAdvanced();
    QWidget* MakeCatalogClasses();
    QWidget* MakeKernel();
    QWidget* MakeDeviceMapping();
    void LoadPages();
    void RefillFilters();
    void UpdateFilterDetails();
    CCatalogFilter* SelectedFilter() const;
    void UpdateEditorEnables();
    void UpdateLoggingEnables();

    EditorSettings& m_values;
    Qev::IKernel* m_kernel;
    CConsole& m_console;
    IMessagePresenter& m_presenter;
    IOptionsHost* m_host;
    Controls m_c;
    std::vector<std::string> m_availableIds;
    CTQPropertySet m_kernelSet;
    bool m_kernelModified = false;
    SDeviceMapping m_mapping;
    CTQPropertySet m_deviceSet;
    std::vector<std::unique_ptr<CTQPropertyCategory>> m_categories;
};

// The Options command: the dialog on a copy of the application's settings,
// opened on `page` (-1: the last one); after OK the kernel pages write and the
// values are taken over; whatever the answer, the last page is remembered.
// `run` shows the dialog (tests drive it); null runs it modally over `parent`.
int ShowOptions(CQevraGUIApp& app, int page, IOptionsHost& host,
                const std::function<int(COptionsDlg&)>& run = nullptr, QWidget* parent = nullptr);

}  // namespace qev::editor
