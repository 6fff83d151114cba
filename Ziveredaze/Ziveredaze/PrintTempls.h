#pragma once
// The print templates of a journal or of a reference book: the template list, the owner's fields,
// the template editor over the report layer's grid (bands, cell formats, page set-up, sizes, the
// script), the template properties dialog.
#include <QDialog>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class JournalsHost;
class TfrmJournals;

namespace platform::report {
class Template;
class WorkbookGrid;
} // namespace platform::report

// The owner of a template list and what the editor needs of its caller.
struct PrintTemplatesOwner {
    int Kind = 1; // 1 a journal, 0 a reference book
    int32_t OwnerId = 0;
    std::string OwnerName;
    // The field captions offered for the cells; a journal's are read through its field list.
    std::vector<std::string> FieldCaptions;
    // The template chosen in the caller's chooser (0 none).
    int32_t ChosenTemplateId = 0;
    // Called when the remembered template is deleted (the caller resets its memory).
    std::function<void(int32_t templateId)> TemplateDeleted;
    // Fills DS and the aliases from the caller's records and forms the host's template into the
    // output workbook: 0, or -1 after its message.
    std::function<int()> BuildPreviewData;
    // The window hosting the printing and the events (none: no preview, events to the log).
    JournalsHost *Host = nullptr;
};

class TfrmPrintTmplCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPrintTmplCfg(bool adding, QWidget *parent = nullptr);
    QLabel *LblName;
    QLineEdit *EdName;
    QCheckBox *ChBoxAutoCreate;
    QPushButton *BtnOk, *BtnCancel;
};

// Runs the template properties dialog: on OK (1) the name and, when adding, "Автосоздание".
int EditPrintTemplateProps(bool adding, std::string &name, bool &autoCreate, QWidget *parent = nullptr);

namespace ziveredaze {
// The template list: an entry dragged onto another takes its place.
class TemplateListTree : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;
    std::function<void(int from, int to)> Moved;

  protected:
    void dropEvent(QDropEvent *event) override;
};
// The field list: its entries are dragged onto the grid's cells.
class FieldSourceTree : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
};
inline constexpr char kTemplateFieldMime[] = "application/x-veran-template-field";
} // namespace ziveredaze

class TfrmPrintTempls : public QDialog {
    Q_OBJECT
  public:
    static constexpr int IdRole = Qt::UserRole;

    TfrmPrintTempls(const PrintTemplatesOwner &owner, QWidget *parent = nullptr);
    ~TfrmPrintTempls() override;

    ziveredaze::TemplateListTree *ElTrTempls;
    ziveredaze::FieldSourceTree *ElTrFields;
    QLabel *PnlTempls, *PnlFields;
    QToolBar *TlBarTempls, *TlBarGrid;
    platform::report::WorkbookGrid *vgrWBGrid;
    QPushButton *BtnClose;
    QMenu *PpMenuTempls;
    QAction *actAddTmpl, *actDelTmpl, *actTmplCfg, *actSave, *actScript;
    QToolButton *TlBtnAddRow, *TlBtnAddCol, *TlBtnDelRow, *TlBtnDelCol, *TlBtnRowWidth, *TlBtnColWidth, *TlBtnCellProps,
        *TlBtnBold, *TlBtnItalic, *TlBtnUnderline, *TlBtnAlignLeft, *TlBtnAlignCenter, *TlBtnAlignRight,
        *TlBtnMergeCells, *TlBtnPageSetup, *TlBtnPreview;

    // The editor's template (the workbook in the grid).
    platform::report::Template &EditedTemplate() { return *templ_; }
    bool Modified() const { return modified_; }
    int32_t LoadedTemplateId() const;
    QString LoadedTemplateName() const;

    void AddTemplate();
    void DeleteTemplate();
    void TemplateProps();
    bool SavePrintTemplate();
    void SelectTemplate(QTreeWidgetItem *item);
    void MoveTemplate(int from, int to);
    void EditScript();
    void EditRowHeight();
    void EditColumnWidth();
    void EditCellProps();
    void EditPageSetup();
    void PreviewTemplate();
    void EditBand(int worksheet, int band);
    // Rows first..last of the active worksheet get a detail band over DS and a data band.
    void AddFieldBands(int first, int last);
    // A field dropped on the cell or merged range at the grid's viewport point.
    bool CanDropField(const QPoint &viewportPos);
    void DropField(const QString &caption, const QPoint &viewportPos);
    void UpdateActions();

  protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

  private:
    void loadList();
    void updateFormatButtons();
    void markModified();
    QString ownerText() const;
    const char *table() const;
    bool askSave(bool withCancel, int *answer);
    void adjustEvent(const std::string &text);

    PrintTemplatesOwner owner_;
    std::unique_ptr<platform::report::Template> templ_;
    QTreeWidgetItem *loaded_ = nullptr;
    int listener_ = 0;
    bool modified_ = false;
    bool loading_ = false;
    bool shown_ = false;
    bool syncingButtons_ = false;
};

// Shows the editor modally for the owner.
int OpenPrintTemplates(const PrintTemplatesOwner &owner, QWidget *parent = nullptr);
// The templates of the journal open in the frame (its host prints the preview with all its rows).
int OpenJournalPrintTemplates(TfrmJournals &frame, QWidget *parent = nullptr);
