#pragma once
// The property bar: a tab control with the parameter page (the property
// control that the patch view links the selection's property sets into), the
// description page (the selection's or the catalog entry's texts, the block's
// credits, licence and about dialog) and, while profiling is enabled, the
// profiling page (the kernel's timing statistics, their reset and export).
//
// What the bar needs of the active patch view and of its selected block views
// comes through IPropertyBarHost; the block views' items (their parameters,
// custom and about dialogs, class credits) fill SelectedBlock.
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/editor/bars/profiling_kernel.h"
#include "hosts/editor/bars/property_bar_model.h"
#include "hosts/editor/widgets/draw_prop_tree.h"
#include "qev/IObjectClass.h"

class CTQButton;
class CTQWinAppExt;
class QLineEdit;
class QTextEdit;

namespace qev::editor {

// The one selected block view of the active drawing view.
struct SelectedBlock {
    std::string className;
    std::function<void()> showCustomDialog;  // empty: the block has no custom dialog
    std::function<void()> showAboutDialog;   // empty: no about dialog
    std::optional<CreditEntry> company;
    std::vector<CreditEntry> authors;
    std::optional<CreditEntry> licence;  // its name and description
};

// The class's name, company, authors and licence into the block's entry.
void FillBlockClassCredits(Qev::ISignedObjectClass& blockClass, SelectedBlock& block);

class IPropertyBarHost {
 public:
    virtual ~IPropertyBarHost() = default;
    // False unless exactly one object is selected in the active drawing view and it is a block view.
    virtual bool GetSelectedBlock(SelectedBlock& /*block*/) { return false; }
    virtual Qev::IProfiler* GetProfiler() { return nullptr; }
    // The active patch view's patch and document title; null without an active view.
    virtual Qev::IPatch* GetActivePatch(std::string& /*title*/) { return nullptr; }
    // Its selected object views, in selection order.
    virtual std::vector<ProfilingSelection> GetProfilingSelection() { return {}; }
    // The active view's Refresh, which refreshes the profiling page (nothing without an active view).
    virtual void RefreshActiveView() {}
    virtual bool GetProfilingAutoreset() const { return m_autoreset; }
    virtual void SetProfilingAutoreset(bool autoreset) { m_autoreset = autoreset; }

    // The toolkit's dialogs; tests answer them.
    virtual bool Ask(const std::string& question);
    virtual std::string AskExportFile(QWidget* parent);
    virtual void ShowError(QWidget* parent, const std::string& text);
    virtual void ShowText(QWidget* parent, const std::string& title, const std::string& text);

 private:
    bool m_autoreset = true;
};

class CPropertyBar;

// The common part of the three pages: a row of buttons over the page's content.
class CPropertyBaseDlg : public QWidget {
    Q_OBJECT

 public:
    CPropertyBaseDlg(CPropertyBar& bar, QWidget* parent);
    virtual void EnablePageToolTips(bool enable);
    virtual void FocusPageContent() = 0;
    // The enabled and checked states of the page's buttons.
    virtual void UpdatePageCmdUI() = 0;
    CTQButton* GetButton(int id) const;

 protected:
    CTQButton* AddButton(int id, bool checkBox, int standardIcon, std::function<void()> command);
    void AddSeparator();
    void Finish(QWidget* content);

    CPropertyBar& m_bar;
    QWidget* m_row;
    std::vector<std::pair<int, CTQButton*>> m_buttons;
    bool m_toolTips = false;
};

class CPropertyParamDlg final : public CPropertyBaseDlg {
    Q_OBJECT

 public:
    CPropertyParamDlg(CPropertyBar& bar, QWidget* parent);
    CTQDrawPropTree* GetControl() const noexcept { return m_control; }
    void SetViewMode(int mode);
    int GetViewMode() const noexcept { return m_viewMode; }
    void FocusPageContent() override;
    void UpdatePageCmdUI() override;

 private:
    CTQDrawPropTree* m_control;
    int m_viewMode = 1;
};

class CPropertyDescrDlg final : public CPropertyBaseDlg {
    Q_OBJECT

 public:
    CPropertyDescrDlg(CPropertyBar& bar, QWidget* parent);
    CDescriptionPageModel& GetModel() noexcept { return m_model; }
    void Refresh();
    void ToggleDetailed();
    void ShowCredits();
    void ShowLicence();
    QLineEdit* GetTitleBox() const noexcept { return m_title; }
    QTextEdit* GetTextBox() const noexcept { return m_text; }
    void FocusPageContent() override;
    void UpdatePageCmdUI() override;

 private:
    CDescriptionPageModel m_model;
    QLineEdit* m_title;
    QTextEdit* m_text;
};

class CPropertyProfilingDlg final : public CPropertyBaseDlg {
    Q_OBJECT

 public:
    CPropertyProfilingDlg(CPropertyBar& bar, QWidget* parent);
    void Refresh();
    void Clear();
    void SetDetailed(bool detailed);
    bool IsDetailed() const noexcept { return m_detailed; }
    void ResetSelected();
    void ResetAll();
    // Asks for a file and writes the export; false when nothing was written.
    bool Export();
    QTreeWidget* GetTree() const noexcept { return m_tree; }
    void FocusPageContent() override;
    void UpdatePageCmdUI() override;

 private:
    ProfilingSnapshot Snapshot();

    QTreeWidget* m_tree;
    bool m_detailed = false;
};

class CPropertyBar : public QWidget {
    Q_OBJECT

 public:
    static constexpr int kBarId = 59426;

    // Reads the bar's stored values from `settings` (null: Shift was held at
    // start, every value keeps its initial one).
    CPropertyBar(IPropertyBarHost& host, const CTQWinAppExt* settings, bool profilingEnabled,
                 QWidget* parent = nullptr);
    // Writes the bar's values (unless Shift was held when the main frame closed).
    void SaveSettings(CTQWinAppExt& settings) const;

    // The parameter page's control: the patch view hands it to its drawing view.
    CTQDrawPropTree* GetPropertyCtrl() const noexcept { return m_param->GetControl(); }
    void SetSelectionDescription(const std::string& title, const std::string& shortText, const std::string& longText);
    void SetCatalogDescription(const std::string& title, const std::string& shortText, const std::string& longText);
    // 0: the patch selection's texts, 1: the catalog entry's.
    void ShowDescriptionSource(int source);
    void RefreshProfiling() { m_profiling->Refresh(); }
    void ClearProfiling() { m_profiling->Clear(); }
    void ShowProfilingTab(bool show);
    void EnableBarToolTips(bool enable);
    // The bar was activated: the page shown gets the focus.
    void ActivateChild();
    // The idle update of the shown page's buttons.
    void UpdateCmdUI();

    IPropertyBarHost& GetHost() noexcept { return m_host; }
    QTabWidget* GetTabs() const noexcept { return m_tabs; }
    const CPropertyBarTabs& GetTabModel() const noexcept { return m_tabModel; }
    CPropertyParamDlg& GetParamPage() const noexcept { return *m_param; }
    CPropertyDescrDlg& GetDescrPage() const noexcept { return *m_descr; }
    CPropertyProfilingDlg& GetProfilingPage() const noexcept { return *m_profiling; }

 private:
    void ShowPage(int index);
    void SyncTabs();

    IPropertyBarHost& m_host;
    QTabWidget* m_tabs;
    CPropertyBarTabs m_tabModel;
    CPropertyParamDlg* m_param;
    CPropertyDescrDlg* m_descr;
    CPropertyProfilingDlg* m_profiling;
};

}  // namespace qev::editor
