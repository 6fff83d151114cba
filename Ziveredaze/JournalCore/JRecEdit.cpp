/*
 * Shows one journal record as a two-column grid, field name against value, and turns the edited
 * values into the record's new XML. The constructor loads the field definitions and stored texts
 * into the grid, and the first show adds each row's editing rules and default texts. ValueDelegate
 * supplies the editors and copies each change in an editable row straight into the grid item, so
 * the items hold the current text. OK checks those texts, moves them into the fields and builds
 * ResultXml, which ShowValueListEditor hands to its caller. Nothing here writes the record to the
 * database. Row i of the grid, rows_[i] and Fields.Fields[i] must stay in step.
 */
#include "JRecEdit.h"

#include "RecordEditors.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspMessageBox.h"
#include "JournalFilters.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Color.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <pugixml.hpp>

namespace {

using journaldb::showError;

// The editor of a value cell: the text (or the pick list), and "..." when the row has it.
class ValueEditor : public QWidget {
  public:
    // Line is set in both forms, to the combo's inner text box or to a plain one, so callers
    // handle text the same way. Combo and Button stay null when not asked for. The button takes no
    // focus, so clicking "..." leaves the cursor in the text, and the focus proxy sends focus
    // given to the whole editor on to Line.
    ValueEditor(QWidget *parent, bool pick, bool ellipsis) : QWidget(parent) {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        if (pick) {
            Combo = new QComboBox(this);
            Combo->setEditable(true);
            Combo->setInsertPolicy(QComboBox::NoInsert);
            Line = Combo->lineEdit();
            lay->addWidget(Combo, 1);
        } else {
            Line = new QLineEdit(this);
            Line->setFrame(false);
            lay->addWidget(Line, 1);
        }
        Line->setObjectName("CellEdit");
        if (ellipsis) {
            Button = new QToolButton(this);
            Button->setObjectName("Ellipsis");
            Button->setText("...");
            Button->setFocusPolicy(Qt::NoFocus);
            lay->addWidget(Button);
        }
        setFocusProxy(Line);
    }
    QLineEdit *Line = nullptr;
    QComboBox *Combo = nullptr;
    QToolButton *Button = nullptr;
};

// Points into the field itself, so a write through it changes the field's picture; null for a
// field of another class.
QByteArray *iconStreamOf(TDspField *f) {
    auto *icon = dynamic_cast<TDspIconField *>(f);
    return icon ? &icon->Stream : nullptr;
}

// The byte array takes its own copy, since the vector ends with this function.
QByteArray bytesOfHex(const std::string &hex) {
    const std::vector<uint8_t> b = HexToBytes(hex);
    return QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size()));
}

// The types whose Edit call gets the record's id in place of the field's own; see
// ValLstEditorEditButtonClick.
bool recordEditorType(int32_t t) {
    return t == 111 || t == 150 || t == 152 || t == 153 || t == 154 || t == 200;
}

// The start text of a field in a newly added record: the planner's date for the planner's date
// field, the current moment for types 12, 13 and 35, and empty for others. The planner test comes
// first, so its date field gets a text whatever its type. With a moment of 14:05, type 13 gives
// "14:05", while type 12 follows the short date format of the journal settings.
std::string defaultText(const TDspField &f) {
    const auto &fs = journalcore::journalFormat();
    double moment = journalcore::filterClock()();
    if (PlannerInfo.Active && f.Id == PlannerInfo.DateFieldId)
        moment = PlannerInfo.Date;
    else if (f.DataType != 12 && f.DataType != 13 && f.DataType != 35)
        return {};
    const char *mask = f.DataType == 12 ? fs.shortDateFormat.c_str() : f.DataType == 13 ? "hh:nn" : "dd.mm.yy hh:nn";
    // The short date mask comes from settings; if formatting with it throws, the fixed mask still
    // gives the row a text.
    try {
        return platform::format::formatDateTime(mask, moment, fs);
    } catch (const std::exception &) {
        return platform::format::formatDateTime("dd.mm.yy hh:nn", moment, fs);
    }
}

} // namespace

TfrmJRecEdit::TfrmJRecEdit(bool view, bool add, bool insert, int32_t journalId, int32_t recordId, QWidget *parent)
    : QDialog(parent), view_(view), add_(add), insert_(insert), journalId_(journalId), recordId_(recordId) {
    setObjectName("frmJRecEdit");
    setWindowTitle("Редактирование записи журнала");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(360, 125);
    resize(440, 328);
    ValLstEditor = new QTableWidget(0, 2, this);
    ValLstEditor->setObjectName("ValLstEditor");
    ValLstEditor->setGeometry(1, 1, 430, 261);
    ValLstEditor->setHorizontalHeaderLabels({"Поле", "Значение"});
    ValLstEditor->verticalHeader()->hide();
    ValLstEditor->setColumnWidth(0, 219);
    ValLstEditor->horizontalHeader()->setStretchLastSection(true);
    ValLstEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    ValLstEditor->setItemDelegateForColumn(1, new ValueDelegate(this));
    LblDataType = new QLabel("Тип данных:", this);
    LblDataType->setObjectName("LblDataType");
    LblDataType->move(6, 274);
    LblDataType->hide();
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setGeometry(272, 266, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setGeometry(352, 266, 75, 25);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmJRecEdit::BtnOkClick);
    // Cancel ends with 2. Escape or the window's close button goes through QDialog's reject and
    // ends with 0, which ShowValueListEditor also reports as 2.
    connect(BtnCncl, &QPushButton::clicked, this, [this] { done(2); });
    // Editors are opened by code as persistent ones, so the view itself must not start one on a
    // key or double click.
    ValLstEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The value cell of the current row always shows its editor.
    connect(ValLstEditor, &QTableWidget::currentCellChanged, this, [this](int row, int, int prevRow, int) {
        // A move between the two columns of one row keeps the editor. The cast is needed because
        // QTableWidget's own closePersistentEditor takes an item and hides the version that takes
        // an index.
        if (prevRow >= 0 && prevRow != row)
            static_cast<QAbstractItemView *>(ValLstEditor)->closePersistentEditor(ValLstEditor->model()->index(prevRow, 1));
        if (row < 0 || static_cast<size_t>(row) >= Fields.Count())
            return;
        LblDataType->setText(QString::fromStdString("Тип данных: " + Fields.Fields[static_cast<size_t>(row)]->TypeName));
        LblDataType->adjustSize();
        LblDataType->show();
        // Before the first show the row rules are not worked out yet, and an editor built then
        // would miss its button, pick list and read-only state.
        if (shown_ && !static_cast<QAbstractItemView *>(ValLstEditor)->isPersistentEditorOpen(ValLstEditor->model()->index(row, 1)))
            static_cast<QAbstractItemView *>(ValLstEditor)->openPersistentEditor(ValLstEditor->model()->index(row, 1));
    });
    startUp();
}

TfrmJRecEdit::~TfrmJRecEdit() = default;

int TfrmJRecEdit::RowCount() const {
    return ValLstEditor->rowCount();
}

// A row without an item reads as empty, just like a blank cell.
QString TfrmJRecEdit::RowText(int row) const {
    const QTableWidgetItem *it = ValLstEditor->item(row, 1);
    return it ? it->text() : QString();
}

// Writes the item directly, so it also works on read-only rows, where a change of the editor's
// text alone would not reach the cell. Call this rather than setting the editor's text when a
// value comes from code.
void TfrmJRecEdit::SetRowText(int row, const QString &text) {
    if (QTableWidgetItem *it = ValLstEditor->item(row, 1))
        it->setText(text);
    // An open editor shows the new text.
    if (auto *ed = dynamic_cast<ValueEditor *>(ValLstEditor->indexWidget(ValLstEditor->model()->index(row, 1))))
        ed->Line->setText(text);
}

// The row rules get their values in formShow, so ask for them after the window was shown. A row
// outside the grid throws std::out_of_range, here and in the two methods below.
bool TfrmJRecEdit::RowReadOnly(int row) const {
    return rows_.at(static_cast<size_t>(row)).readOnly;
}

bool TfrmJRecEdit::RowHasEllipsis(int row) const {
    return rows_.at(static_cast<size_t>(row)).ellipsis;
}

QStringList TfrmJRecEdit::RowPickList(int row) const {
    return rows_.at(static_cast<size_t>(row)).pickList;
}

// Makes the row current as a side effect. It opens the editor itself when the change of row did
// not, as before the first show or when the row was current already.
QLineEdit *TfrmJRecEdit::RowEditor(int row) {
    selectRow(row);
    const QModelIndex idx = ValLstEditor->model()->index(row, 1);
    if (!static_cast<QAbstractItemView *>(ValLstEditor)->isPersistentEditorOpen(idx))
        static_cast<QAbstractItemView *>(ValLstEditor)->openPersistentEditor(idx);
    auto *ed = dynamic_cast<ValueEditor *>(ValLstEditor->indexWidget(idx));
    return ed ? ed->Line : nullptr;
}

// The current cell must change first: once the window is shown, that change opens the editor which
// then takes the focus.
void TfrmJRecEdit::selectRow(int row) {
    ValLstEditor->setCurrentCell(row, 1);
    if (QWidget *ed = ValLstEditor->indexWidget(ValLstEditor->model()->index(row, 1)))
        ed->setFocus();
    else
        ValLstEditor->setFocus();
}

// No text is lost, because typing has already gone into the item. The editor comes back when
// another row and then this one becomes current.
void TfrmJRecEdit::CloseCellEditor() {
    const int row = ValLstEditor->currentRow();
    if (row >= 0)
        static_cast<QAbstractItemView *>(ValLstEditor)->closePersistentEditor(ValLstEditor->model()->index(row, 1));
    ValLstEditor->setFocus();
}

// Runs in the constructor, in stages that can each end it: captions, field definitions, empty grid
// rows, then the stored values. A failed connection therefore still leaves a grid with the field
// names. The captions are set in order of precedence, so with both add and insert the insert
// caption stays.
void TfrmJRecEdit::startUp() {
    if (view_)
        setWindowTitle("Просмотр записи журнала");
    if (add_)
        setWindowTitle("Добавление записи в журнал");
    if (insert_)
        setWindowTitle("Вставка записи в журнал");
    if (view_) {
        BtnOk->setEnabled(false);
        BtnOk->hide();
        BtnCncl->setText("Закрыть");
        BtnOk->setDefault(false);
        BtnCncl->setDefault(true);
    }
    journaldb::BusyCursor busy;
    Fields.Clear();
    Fields.ReadName = true;
    Fields.UseUserSettings = true;
    // Result 1 ends quietly and 2 ends with the loader's message; in both cases the grid gets no
    // rows.
    const int r = Fields.Load(journalId_);
    if (r == 1)
        return;
    if (r == 2) {
        showError(Fields.ErrorText);
        return;
    }
    setWindowTitle(windowTitle() + " " + QString::fromStdString(Fields.JournalName));
    ValLstEditor->setRowCount(static_cast<int>(Fields.Count()));
    // One entry per field, in field order; formShow fills them and createEditor reads them.
    rows_.assign(Fields.Count(), Row{});
    for (size_t i = 0; i < Fields.Count(); ++i) {
        auto *key = new QTableWidgetItem(QString::fromStdString(Fields.Fields[i]->Name));
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ValLstEditor->setItem(static_cast<int>(i), 0, key);
        auto *value = new QTableWidgetItem(QString());
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        ValLstEditor->setItem(static_cast<int>(i), 1, value);
    }
    if (!DM || !DM->CheckConnected(true))
        return;
    std::string error;
    try {
        TDM::Work w = DM->IBTr();
        // An insert starts from the values of record recordId_, even with add set. Only add
        // without insert skips the reading, and formShow then supplies the defaults.
        if (!add_ || insert_) {
            const auto rows = w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId_)});
            if (rows.empty())
                throw std::runtime_error("Запись не найдена!");
            const std::string blob = journaldb::bytesOf(rows[0][1]);
            // A record without attributes is no error: its cells stay blank.
            if (!blob.empty()) {
                pugi::xml_document doc;
                std::string why;
                if (!journalcore::LoadRecordBlob(blob, doc, why))
                    throw std::runtime_error(why);
                if (doc.document_element()) {
                    // Set just around the LoadFromNode calls, for code that needs to know the
                    // record. The catch block resets it too, so an exception cannot leave the id
                    // behind for a later load.
                    journalcore::recordBeingLoaded() = recordId_;
                    for (size_t i = 0; i < Fields.Count(); ++i) {
                        Fields.Fields[i]->LoadFromNode(doc.document_element());
                        SetRowText(static_cast<int>(i), QString::fromStdString(Fields.Fields[i]->Value));
                    }
                    journalcore::recordBeingLoaded() = 0;
                }
            }
            // References are resolved in a second pass, after all fields have their stored values,
            // and the cell is written again because ShowReference can change the text. The pass
            // also runs for a record with an empty blob.
            for (size_t i = 0; i < Fields.Count(); ++i)
                if (auto *ref = dynamic_cast<TDspJRecRefField *>(Fields.Fields[i])) {
                    journalcore::ShowReference(*ref);
                    SetRowText(static_cast<int>(i), QString::fromStdString(ref->Value));
                }
        }
        w.commit();
    } catch (const std::exception &e) {
        journalcore::recordBeingLoaded() = 0;
        error = "Ошибка при чтении записи с идентификатором " + std::to_string(recordId_) + ":\n" + e.what();
    }
    // The message waits until the transaction object has gone out of scope, so it is not held
    // while the user reads.
    if (!error.empty())
        showError(error);
}

void TfrmJRecEdit::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    // The grid keeps its margins on all sides; the buttons and the type label keep to the bottom.
    const int w = width(), h = height();
    // The offsets repeat the constructor's layout: at 440 by 328 the grid gets 430 by 261 and OK
    // lands at 272, 266. Change both places together.
    ValLstEditor->setGeometry(1, 1, std::max(0, w - 10), std::max(0, h - 67));
    LblDataType->move(6, h - 54);
    BtnOk->move(w - 168, h - 62);
    BtnCncl->move(w - 88, h - 62);
}

void TfrmJRecEdit::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Qt sends a show event on each showing, but the defaults must be filled in once, or a second
    // show would overwrite typed text. The flag is set before formShow because the row handler
    // opens editors only when it is set.
    if (!shown_) {
        shown_ = true;
        formShow();
    }
}

void TfrmJRecEdit::formShow() {
    for (size_t i = 0; i < Fields.Count(); ++i) {
        TDspField *f = Fields.Fields[i];
        Row &row = rows_[i];
        row.readOnly = view_ || f->ListReadOnly || f->Access < 2;
        // When viewing, "..." stays only for three types whose content opens in a window of its
        // own. When editing, it follows the field's own editor, or the directory window if
        // ShowNestedDirR is set.
        if (view_)
            row.ellipsis = f->DataType == 38 || f->DataType == 39 || f->DataType == 261;
        else
            row.ellipsis = f->HasEditor || (ShowNestedDirR && f->AutoComplete == 1);
        if (!row.readOnly && f->AutoComplete == 1 && !ShowNestedDirR) {
            // A pick list carries texts only. Type 130 also needs the element's second value, and
            // linked fields need the element's id, so these go through the directory window
            // instead.
            if (f->DataType == 130 || !f->LinkedFields.empty())
                row.ellipsis = true;
            else {
                try {
                    // If the list cannot be read, pickList stays empty and the row gets a plain
                    // text box.
                    for (const std::string &v : journalcore::DirPickList(f->DirFolderId, f->DirFieldId))
                        row.pickList << QString::fromStdString(v);
                } catch (const std::exception &e) {
                    showError(std::string("Ошибка при заполнении выпадающего списка для автозаполнения:\n") + e.what());
                }
            }
        }
        if (add_ && !insert_) {
            SetRowText(static_cast<int>(i), QString::fromStdString(defaultText(*f)));
            // The planner's text comes after the default and replaces it.
            if (PlannerInfo.Active && PlannerInfo.TextFieldId > 0 && PlannerInfo.TextFieldId == f->Id)
                SetRowText(static_cast<int>(i), QString::fromStdString(PlannerInfo.Text));
        }
    }
    const int rowHeight = ValLstEditor->verticalHeader()->defaultSectionSize();
    // Height wanted to show all rows: what lies outside the grid, plus one line per row and one
    // for the header, plus 5. With 67 outside, 5 rows of 30 and grid lines, that is 67 + 6 * 31 +
    // 5 = 258. A height that does not fit the screen is dropped, and the grid scrolls instead.
    const int h = height() - ValLstEditor->height() +
                  (ValLstEditor->rowCount() + 1) * (rowHeight + (ValLstEditor->showGrid() ? 1 : 0)) + 5;
    const QScreen *screen = this->screen();
    if (!screen || h < screen->availableGeometry().height())
        resize(width(), std::max(h, minimumHeight()));
    if (Fields.Count() > 0) {
        LblDataType->setText(QString::fromStdString("Тип данных: " + Fields.Fields[0]->TypeName));
        LblDataType->adjustSize();
        LblDataType->show();
        // If row 0 was current already, selecting it fires no change and opens no editor, hence
        // the explicit open. The second call then finds the editor and gives it the focus.
        selectRow(0);
        static_cast<QAbstractItemView *>(ValLstEditor)->openPersistentEditor(ValLstEditor->model()->index(0, 1));
        selectRow(0);
    }
}

// Two ways to fill a cell: the field's own editor, or for fields with AutoComplete 1 the choice of
// a directory element, which can also fill linked rows.
void TfrmJRecEdit::ValLstEditorEditButtonClick(int row) {
    if (row < 0 || static_cast<size_t>(row) >= Fields.Count())
        return;
    TDspField *f = Fields.Fields[static_cast<size_t>(row)];
    if (f->Access != 2)
        return;
    if (f->AutoComplete != 1) {
        // Edit works on the field's Value, which may lag behind the cell, so the text shown is
        // copied in first.
        f->Value = RowText(row).toStdString();
        const int32_t own = f->Id;
        // For these types Id carries the record's id during Edit: a field 17 in record 4200 has Id
        // 4200 for the call and 17 afterwards. Both the normal and the exception path restore it,
        // since linked fields and the planner find fields by Id.
        if (recordEditorType(f->DataType))
            f->Id = recordId_;
        int r = 2;
        try {
            r = f->Edit(view_);
        } catch (...) {
            f->Id = own;
            throw;
        }
        f->Id = own;
        // After any other result the cell keeps its text, and OK later sets Value from the cell
        // again.
        if (r == 1)
            SetRowText(row, QString::fromStdString(f->Value));
        return;
    }
    std::string text, second;
    int32_t element = 0;
    if (SelectDirElement(f->DirFolderId, f->DirFieldId, text, second, element) != 1)
        return;
    SetRowText(row, QString::fromStdString(text));
    if (QByteArray *icon = iconStreamOf(f); icon && f->DataType == 100) {
        // Cleared even when the element brings no picture, so the old one does not stay beside the
        // new text.
        icon->clear();
        if (!second.empty())
            *icon = bytesOfHex(second);
    }
    // paint reads this as the colour of the swatch.
    if (f->DataType == 130)
        f->ExtraText = second;
    fillLinkedFields(element, *f);
}

// Copies values of the chosen directory element into the rows of the fields listed in
// f.LinkedFields. If the element is missing or has no content, those rows keep their text.
void TfrmJRecEdit::fillLinkedFields(int32_t elementId, TDspField &f) {
    if (f.LinkedFields.empty())
        return;
    journaldb::BusyCursor busy;
    if (!DM || !DM->CheckConnected(true))
        return;
    std::string error;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT XML_FIELD FROM DIR_RECORDS WHERE ID = ?;", {int64_t(elementId)});
        if (!rows.empty()) {
            const std::string blob = journaldb::bytesOf(rows[0][0]);
            pugi::xml_document doc;
            std::string why;
            if (!blob.empty() && !journalcore::LoadRecordBlob(blob, doc, why))
                throw std::runtime_error(why);
            const pugi::xml_node root = doc.document_element();
            if (root)
                for (size_t i = 0; i < Fields.Count(); ++i) {
                    TDspField *g = Fields.Fields[i];
                    if (std::find(f.LinkedFields.begin(), f.LinkedFields.end(), g->Id) == f.LinkedFields.end())
                        continue;
                    const int row = static_cast<int>(i);
                    // Blanked first, so a value the element does not have leaves an empty cell
                    // rather than one from the previous choice.
                    SetRowText(row, QString());
                    const std::string name = "F" + std::to_string(g->DirFieldId);
                    // A plain value is an attribute of the root, named after the directory field:
                    // DirFieldId 12 reads F12. Type 100 is a child element of that name, with the
                    // text in Description and the picture as hex in Icon.
                    if (g->DataType != 100) {
                        if (const pugi::xml_attribute a = root.attribute(name.c_str()))
                            SetRowText(row, QString::fromUtf8(a.value()));
                    } else if (const pugi::xml_node child = root.child(name.c_str())) {
                        if (const pugi::xml_attribute d = child.attribute("Description"))
                            SetRowText(row, QString::fromUtf8(d.value()));
                        if (QByteArray *icon = iconStreamOf(g)) {
                            icon->clear();
                            if (const pugi::xml_attribute ic = child.attribute("Icon"))
                                *icon = bytesOfHex(ic.value());
                        }
                    }
                }
        }
        w.commit();
    } catch (const std::exception &e) {
        error = std::string("Ошибка при заполнении связанных полей:\n") + e.what();
    }
    // A changed picture lives in the field, not in the grid item, so the view would not repaint
    // for it by itself.
    ValLstEditor->viewport()->update();
    if (!error.empty())
        showError(error);
}

// Any failure returns without done, so the window stays open with everything typed. The texts are
// checked for all rows before the first Value changes.
void TfrmJRecEdit::BtnOkClick() {
    auto fail = [this](int row, const std::string &text) {
        selectRow(row);
        LblDataType->setText(QString::fromStdString("Тип данных: " + Fields.Fields[static_cast<size_t>(row)]->TypeName));
        LblDataType->adjustSize();
        LblDataType->show();
        showError(text);
    };
    for (size_t i = 0; i < Fields.Count(); ++i) {
        const std::string text = RowText(static_cast<int>(i)).toStdString();
        // An empty text skips the format check; whether a field may be empty is decided in the
        // next loop.
        if (!text.empty() && !Fields.Fields[i]->IsValidText(text)) {
            fail(static_cast<int>(i), "Некорректный ввод данных для поля '" + Fields.Fields[i]->Name + "'");
            return;
        }
    }
    for (size_t i = 0; i < Fields.Count(); ++i) {
        TDspField *f = Fields.Fields[i];
        f->Value = RowText(static_cast<int>(i)).toStdString();
        // Asked after Value is set, so it judges what the cell shows now.
        if (f->NotNull && !f->HasValue()) {
            fail(static_cast<int>(i), "Не заполнено обязательное поле '" + f->Name + "'!");
            return;
        }
    }
    std::string stored;
    // The stored XML is read again at this moment, not kept from the opening, so the new XML is
    // built on the record as it stands now. A plain add passes an empty string, and so does a
    // record that is no longer found.
    if (!add_ || insert_) {
        try {
            if (!DM || !DM->CheckConnected(true))
                throw std::runtime_error("нет подключения к БД");
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId_)});
            if (!rows.empty())
                stored = journaldb::bytesOf(rows[0][0]);
            w.commit();
        } catch (const std::exception &e) {
            showError(std::string("Ошибка при чтении данных по текущей записи из БД:\n") + e.what());
            return;
        }
    }
    try {
        ResultXml = journalcore::RecordXmlFrom(stored, Fields.Fields);
    } catch (const std::exception &e) {
        showError(std::string("Ошибка при чтении данных по текущей записи из БД:\n") + e.what());
        return;
    }
    done(1);
}

// ---- the value column ----

QWidget *ValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    const int row = index.row();
    if (row < 0 || static_cast<size_t>(row) >= form_->rows_.size())
        return nullptr;
    // The pick list decides the kind of editor: an empty one gives a plain text box.
    const auto &r = form_->rows_[static_cast<size_t>(row)];
    auto *ed = new ValueEditor(parent, !r.pickList.isEmpty(), r.ellipsis);
    ed->Line->setReadOnly(r.readOnly);
    if (ed->Combo) {
        ed->Combo->addItems(r.pickList);
        ed->Combo->setEnabled(!r.readOnly);
    }
    // Keys arrive at the inner text box, so the filter sits there. The cast is needed because Qt
    // makes createEditor const while installing a filter takes a non-const object.
    ed->Line->installEventFilter(const_cast<ValueDelegate *>(this));
    // Lets eventFilter find the field from the text box alone.
    ed->Line->setProperty("row", row);
    // The cell keeps what is typed at once: the editor stays open while the row is current.
    QTableWidget *grid = form_->ValLstEditor;
    // The comparison stops an echo: a changed item updates the editor, whose signal then finds
    // equal text and ends. Read-only rows never write back from here.
    QObject::connect(ed->Line, &QLineEdit::textChanged, grid, [grid, row, ro = r.readOnly](const QString &t) {
        if (QTableWidgetItem *it = grid->item(row, 1); it && !ro && it->text() != t)
            it->setText(t);
    });
    if (ed->Button) {
        TfrmJRecEdit *form = form_;
        QObject::connect(ed->Button, &QToolButton::clicked, form, [form, row, ed] {
            // ValLstEditorEditButtonClick takes its start text from the cell, so the cell is
            // brought up to date first; afterwards the editor takes over the result.
            form->SetRowText(row, ed->Line->text());
            form->ValLstEditorEditButtonClick(row);
            ed->Line->setText(form->RowText(row));
        });
    }
    return ed;
}

void ValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    auto *ed = static_cast<ValueEditor *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // While typing, each change of the item comes back here. Setting the same text again would
    // throw the cursor to the end after every letter typed in the middle.
    if (ed->Line->text() == text)
        return;
    if (ed->Combo)
        ed->Combo->setEditText(text);
    else
        ed->Line->setText(text);
}

void ValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    auto *ed = static_cast<ValueEditor *>(editor);
    if (!ed->Line->isReadOnly())
        model->setData(index, ed->Line->text(), Qt::EditRole);
}

void ValueDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const {
    editor->setGeometry(option.rect);
}

// Serves two kinds of object: the inner text boxes, whose keys are handled here, and the editor
// widgets, which go to the base class. Returning true swallows a key.
bool ValueDelegate::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *line = qobject_cast<QLineEdit *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // Queued, because closing the editor at once would remove the text box whose key event is
        // still being handled.
        if (line && key->key() == Qt::Key_Escape) {
            // Escape closes the cell editor only.
            QMetaObject::invokeMethod(form_, [f = form_] { f->CloseCellEditor(); }, Qt::QueuedConnection);
            return true;
        }
        // The click is queued so that this key event ends before the dialog can close. The key is
        // swallowed, or the dialog could press its default button a second time. When viewing, OK
        // is hidden and the click goes to the close button.
        if (line && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter belongs to the form's default button, as in the dialog around the grid.
            QPushButton *def = form_->BtnOk->isDefault() && form_->BtnOk->isVisible() ? form_->BtnOk : form_->BtnCncl;
            QMetaObject::invokeMethod(def, &QPushButton::click, Qt::QueuedConnection);
            return true;
        }
        const int row = line ? line->property("row").toInt() : -1;
        // Only printable characters are checked, so Backspace, arrows and shortcuts such as Ctrl+C
        // pass through.
        if (line && row >= 0 && static_cast<size_t>(row) < form_->Fields.Count() && !key->text().isEmpty() &&
            key->text().at(0).isPrint()) {
            const TDspField &f = *form_->Fields.Fields[static_cast<size_t>(row)];
            if (f.Access != 2 || line->isReadOnly())
                return true;
            const char16_t c = FilterFieldKey(f, key->text().at(0).unicode());
            // Zero means the field's type does not accept this character.
            if (c == 0)
                return true;
        }
    }
    // The inner text box is not the view's editor: the base filter serves the editor itself.
    if (qobject_cast<QLineEdit *>(watched))
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Draws type 100 with its picture and type 130 with a colour swatch; other cells, and type 100
// without picture data, use the standard drawing. An exception also ends in the standard drawing,
// so it does not escape into Qt's paint code.
void ValueDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const int row = index.row();
    TDspField *f = row >= 0 && static_cast<size_t>(row) < form_->Fields.Count() ? form_->Fields.Fields[static_cast<size_t>(row)] : nullptr;
    try {
        if (f && f->DataType == 100) {
            const QByteArray *icon = iconStreamOf(f);
            if (icon && !icon->isEmpty()) {
                painter->fillRect(option.rect, option.palette.base());
                QImage img;
                img.loadFromData(*icon);
                // Data that does not decode leaves the picture's place blank; the text is still
                // drawn beside it.
                if (!img.isNull())
                    painter->drawImage(QRect(option.rect.left() + 2, option.rect.top() + 1, 16, 16), img);
                painter->setPen(option.palette.text().color());
                painter->drawText(option.rect.adjusted(19, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
                return;
            }
        } else if (f && f->DataType == 130) {
            painter->fillRect(option.rect, option.palette.base());
            painter->setPen(Qt::black);
            // Without a colour text, or with one that cannot be read, the box takes the background
            // colour and shows only its frame.
            QColor swatch = option.palette.base().color();
            if (!f->ExtraText.empty())
                if (auto c = platform::color::stringToColor(QString::fromStdString(f->ExtraText)))
                    swatch = platform::color::toQColor(*c, option.palette);
            painter->setBrush(swatch);
            // QRect includes both corners, so the box is 16 pixels wide: in a cell starting at 100
            // it covers 102 to 117, and the text begins at 120.
            painter->drawRect(QRect(QPoint(option.rect.left() + 2, option.rect.top() + 1),
                                    QPoint(option.rect.left() + 17, option.rect.bottom() - 1)));
            painter->setPen(option.palette.text().color());
            painter->drawText(option.rect.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            return;
        }
    } catch (...) {
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// Runs the window modally over the active one. Returns 1 after OK and 2 for every other ending;
// output is written only after OK and may be null.
int32_t ShowValueListEditor(bool view, bool add, bool insert, QByteArray *output, int32_t journalId, int32_t recordId) {
    TfrmJRecEdit form(view, add, insert, journalId, recordId, QApplication::activeWindow());
    const int r = form.exec();
    if (r == 1 && output)
        *output = QByteArray::fromStdString(form.ResultXml);
    return r == 1 ? 1 : 2;
}
