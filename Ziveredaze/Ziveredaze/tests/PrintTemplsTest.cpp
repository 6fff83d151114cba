// The print template editor, its dialogs and the stored templates, against the journal database.
#include "DirFixture.h"

#include "Directories.h"
#include "DspScript.h"
#include "PrintTempls.h"

#include "BuildProfile.h"
#include "ModalWindow.h"
#include "PrintData.h"
#include "Screenshot.h"

#include "CommonUnits/BandDlg.h"
#include "CommonUnits/Rowcolsize.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/ScriptEdit.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace rp = platform::report;
using dir_test::Fixture;
using testing_support::WhenModal;

namespace {

// Field captions in the order in which an auto-created template lays out its columns: caption i
// goes to column i. The first test expects five of them and reads the last one as column 4, so a
// change to this list has to be followed there.
const std::vector<std::string> kCaptions = {"Имя", "Кол", "Заметка", "Цвет", "Значок"};

// OwnerId 10 is the same folder number that insertTemplate writes and that DirectoryOf(10) looks
// up, so the three have to change together. Host points into the fixture, which therefore has to
// outlive the owner and each editor built from it. BuildPreviewData stays unset here; a test that
// previews sets it itself.
PrintTemplatesOwner bookOwner(Fixture &fx) {
    PrintTemplatesOwner o;
    o.Kind = 0;
    o.OwnerId = 10;
    o.OwnerName = "Персонал";
    o.FieldCaptions = kCaptions;
    o.Host = &fx.host;
    return o;
}

// Works on a connection of its own and commits, so that the row is there for the connections of
// the code under test. The name is pasted between quotes and must not contain an apostrophe. The
// blob goes in as a parameter, outside the conversion to code page 1251, so its bytes, zeros
// included, stay as given. An empty blob is stored as NULL, which gives a template that has a name
// but no content yet.
void insertTemplate(Fixture &fx, int id, const std::string &name, const std::string &blob) {
    fb::Attachment db;
    db.attach(fx.project.dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    tr.execute(platform::toCp1251("INSERT INTO DIR_PRINT_TEMPLATES (ID, ID_DIR_FOLDER, NAME, TEMPLATE) VALUES (" +
                                  std::to_string(id) + ", 10, '" + name + "', ?)"),
               {blob.empty() ? fb::Value(fb::Null{}) : fb::Value(blob)});
    tr.commit();
}

// Column first, then row, both counted from 0. A cell without a range gives an empty string, so a
// missing range and an empty value look the same to the caller.
QString cell(const rp::Worksheet &ws, int col, int row) {
    const rp::Range *r = ws.rangeAt(col, row);
    return r ? r->value.toStringRef() : QString();
}

// Adds a template through the properties dialog, with or without "Автосоздание".
void addTemplate(TfrmPrintTempls &ed, bool autoCreate, const QString &name = {}) {
    // The answer is prepared before the action is triggered, because the modal dialog holds
    // trigger() until it is closed. An ASSERT that fails in here leaves just this lambda, not the
    // test.
    WhenModal answer([&](QWidget *d) {
        auto *cfg = dynamic_cast<TfrmPrintTmplCfg *>(d);
        ASSERT_NE(cfg, nullptr);
        EXPECT_EQ(d->windowTitle(), "Добавление печатной формы");
        EXPECT_EQ(cfg->EdName->text(), "Печатная форма");
        EXPECT_TRUE(cfg->ChBoxAutoCreate->isVisibleTo(cfg));
        if (!name.isEmpty())
            cfg->EdName->setText(name);
        if (autoCreate)
            cfg->ChBoxAutoCreate->click();
        QTest::mouseClick(cfg->BtnOk, Qt::LeftButton);
    });
    ed.actAddTmpl->trigger();
    // Proves that the dialog really came up; without it the checks in the lambda could be skipped
    // unnoticed. A failure returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(answer.ran());
}

// Plays a whole drag by hand: enter, move and drop are sent to the viewport at the centre of the
// cell, with the caption as UTF-8 under the template field type. True means that the drop was
// sent, not that the cell changed, so callers still check the cell and the bands.
bool dropField(TfrmPrintTempls &ed, const QString &caption, int col, int row) {
    const QPoint at = ed.vgrWBGrid->cellRect(rp::Rect::cell(col, row)).center();
    QMimeData data;
    data.setData(ziveredaze::kTemplateFieldMime, caption.toUtf8());
    QWidget *vp = ed.vgrWBGrid->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    // Qt delivers no drop where the last move was refused, so the helper stops here as a real drag
    // would.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &drop);
    return true;
}

} // namespace

TEST(PrintTemplates, AutoCreateFillsTheFieldsSavesAndPrints) {
    Fixture fx;
    TfrmDirectories books(true, &fx.host);
    books.show();
    books.ElTrDirFolders->setCurrentItem(books.ElTrDirFolders->topLevelItem(0));
    PrintTemplatesOwner owner = bookOwner(fx);
    // The preview takes its records from the book window, captured by reference: books has to be
    // declared before the editor and have its folder selected, or there is nothing to print.
    owner.BuildPreviewData = [&] { return books.BuildDirPrintData(); };
    TfrmPrintTempls ed(owner);
    ed.show();
    EXPECT_EQ(ed.windowTitle(), "Печатные формы для справочника 'Персонал'");
    // The grid tools stay hidden while no template is loaded; the same check after the addition
    // expects them visible.
    EXPECT_FALSE(ed.TlBarGrid->isVisible());
    ASSERT_EQ(ed.ElTrFields->topLevelItemCount(), 5);
    addTemplate(ed, true);
    // The last part, -1, stands for a NULL blob. Adding writes the row at once, but the cells and
    // bands made by auto-creation live only in the editor until actSave runs.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NUMBER || '|' || NAME || '|' || COALESCE(OCTET_LENGTH(TEMPLATE), -1) FROM "
                      "DIR_PRINT_TEMPLATES"),
              std::vector<std::string>({"1|0|Печатная форма|-1"}));
    EXPECT_EQ(fx.host.adjustEvents.back(), "Добавлена печатная форма 'Печатная форма' для справочника 'Персонал'");
    ASSERT_EQ(ed.LoadedTemplateId(), 1);
    EXPECT_TRUE(ed.TlBarGrid->isVisible());
    // A reference into the editor's own template, not a copy. It is compared below with what was
    // read back from the database, so no other template may be loaded in between.
    const rp::Worksheet &ws = ed.EditedTemplate().worksheet(0);
    EXPECT_EQ(ws.title(), "Лист1");
    // Row 0 holds the captions and row 1 the field expressions. For i = 1 that is "Кол" in cell
    // (1, 0) and "[{Кол}]" in cell (1, 1).
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cell(ws, i, 0), QString::fromStdString(kCaptions[static_cast<size_t>(i)]));
        EXPECT_EQ(cell(ws, i, 1), QString::fromStdString("[{" + kCaptions[static_cast<size_t>(i)] + "}]"));
    }
    // Both bands cover row 1 alone, the row of expressions. The caption row 0 lies outside them
    // and so is not repeated for each record.
    ASSERT_EQ(ws.bands().size(), 2u);
    EXPECT_EQ(ws.bands()[0].className, rp::kDetailBandClass);
    EXPECT_EQ(ws.bands()[0].dataSet, "DS");
    EXPECT_EQ(ws.bands()[1].className, rp::kDataBandClass);
    EXPECT_TRUE(ws.bands()[1].autoSize);
    for (const rp::Band &b : ws.bands())
        EXPECT_TRUE(b.start == 1 && b.end == 1);
    EXPECT_TRUE(ed.Modified());
    ASSERT_TRUE(ed.actSave->isEnabled());
    ed.actSave->trigger();
    EXPECT_FALSE(ed.Modified());
    EXPECT_FALSE(ed.actSave->isEnabled());
    EXPECT_EQ(fx.host.adjustEvents.back(),
              "Сохранены изменения в печатной форме 'Печатная форма' для справочника 'Персонал'");
    // Read back as stored.
    rp::Template back;
    // The second argument is the ID of the stored row, 1 as inserted above; 0 is the result of a
    // successful read.
    ASSERT_EQ(journalsframe::LoadPrintTemplate(0, 1, back), 0);
    EXPECT_EQ(cell(back.worksheet(0), 4, 1), "[{Значок}]");
    EXPECT_EQ(back.worksheet(0).bands(), ws.bands());
    testing_support::grabToPng(&ed, "print_template_editor");
    // The editor's preview forms the template over the book's records.
    WhenModal preview([](QWidget *d) {
        testing_support::grabToPng(d, "print_template_preview");
        d->close();
    });
    QTest::mouseClick(ed.TlBtnPreview, Qt::LeftButton);
    EXPECT_TRUE(preview.ran());
    ASSERT_EQ(fx.host.output.worksheetCount(), 1);
    // The captions take row 0 of the output, so record n stands in row n: cell (0, 1) is the name
    // of the first record and cell (1, 2) the number of the second. The second check shows that
    // the data row was repeated and not just filled once.
    EXPECT_EQ(cell(fx.host.output.worksheet(0), 0, 1), "Петров");
    EXPECT_EQ(cell(fx.host.output.worksheet(0), 1, 2), "12");
    EXPECT_TRUE(fx.project.messages.empty()) << fx.project.messages.front();
}

TEST(PrintTemplates, DroppedFieldsBindTheirRowsToTheDataSet) {
    Fixture fx;
    TfrmPrintTempls ed(bookOwner(fx));
    ed.show();
    addTemplate(ed, false);
    rp::Template &t = ed.EditedTemplate();
    // A row without bands gets the detail and the data band.
    EXPECT_TRUE(dropField(ed, "Имя", 1, 2));
    EXPECT_EQ(cell(t.worksheet(0), 1, 2), "[{Имя}]");
    ASSERT_EQ(t.worksheet(0).bands().size(), 2u);
    // Inside a detail band: no band added, the band bound to DS.
    t.worksheet(0).setBandDataSet(0, QString());
    EXPECT_TRUE(dropField(ed, "Кол", 2, 2));
    EXPECT_EQ(cell(t.worksheet(0), 2, 2), "[{Кол}]");
    ASSERT_EQ(t.worksheet(0).bands().size(), 2u);
    EXPECT_EQ(t.worksheet(0).bands()[0].dataSet, "DS");
    // Under a band of another class: nothing added.
    t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 5, 5);
    EXPECT_TRUE(dropField(ed, "Заметка", 0, 5));
    EXPECT_EQ(t.worksheet(0).bands().size(), 3u);
    EXPECT_EQ(cell(t.worksheet(0), 0, 5), "[{Заметка}]");
    EXPECT_TRUE(ed.Modified());
}

TEST(PrintTemplates, ATemplateOfAnotherFormatOpensFreshAndIsKeptUntilSaved) {
    Fixture fx;
    // The length is given because the text holds a zero byte: 4 + 1 + 12 + 3 = 20 bytes. Built
    // from the pointer alone, the string would end before that zero, at 17.
    const std::string foreign = std::string("TPF0\x0bTvgrWorkbook\x00\x01\x02", 20);
    insertTemplate(fx, 3, "Старая", foreign);
    rp::Template t;
    // A failed read returns -1 but still leaves a usable template behind, with one sheet and the
    // default script language, so the caller can go on with it.
    EXPECT_EQ(journalsframe::LoadPrintTemplate(0, 3, t), -1);
    EXPECT_TRUE(
        fx.messaged("Ошибка!: Ошибка при чтении шаблона печатной формы из БД:\nНеподдерживаемый формат шаблона"));
    ASSERT_EQ(t.worksheetCount(), 1);
    EXPECT_EQ(t.worksheet(0).title(), "Лист1");
    EXPECT_EQ(t.scriptLanguage(), "VBScript");
    // Cleared so that the same message found below has to come from the editor's own attempt to
    // load the template.
    fx.project.messages.clear();
    PrintTemplatesOwner owner = bookOwner(fx);
    owner.ChosenTemplateId = 3;
    TfrmPrintTempls ed(owner);
    ed.show();
    EXPECT_EQ(ed.LoadedTemplateId(), 3);
    EXPECT_TRUE(fx.messaged("Неподдерживаемый формат шаблона"));
    // The fresh template put in place of the unreadable one does not count as a change. Otherwise
    // closing the editor would offer to save it over the stored bytes, which the blob check below
    // expects untouched.
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(ed.EditedTemplate().worksheet(0).title(), "Лист1");
    EXPECT_EQ(fx.blob("SELECT TEMPLATE FROM DIR_PRINT_TEMPLATES WHERE ID = 3"), foreign);
    // An edit saved replaces it.
    ed.EditedTemplate().worksheet(0).setCellValue(0, 0, rp::CellValue::string("Заголовок"));
    ASSERT_TRUE(ed.Modified());
    ASSERT_TRUE(ed.SavePrintTemplate());
    rp::Template back;
    // Parses the raw blob without LoadPrintTemplate, so the check is on the stored bytes
    // themselves: they now have the supported format.
    ASSERT_TRUE(rp::loadDocument(
        QByteArray::fromStdString(fx.blob("SELECT TEMPLATE FROM DIR_PRINT_TEMPLATES WHERE ID = 3")), back));
    EXPECT_EQ(cell(back.worksheet(0), 0, 0), "Заголовок");
}

TEST(PrintTemplates, DeletingTheRememberedTemplateResetsTheBooksChoice) {
    Fixture fx;
    insertTemplate(fx, 3, "Первая", {});
    insertTemplate(fx, 4, "Вторая", {});
    TfrmDirectories books(true, &fx.host);
    books.show();
    books.ElTrDirFolders->setCurrentItem(books.ElTrDirFolders->topLevelItem(0));
    ASSERT_EQ(books.CBoxPrintTmpls->count(), 2);
    // Index 1 is the second template, ID 4. The book remembers the ID and not the index, which is
    // what the deletion has to reset.
    books.CBoxPrintTmpls->setCurrentIndex(1);
    EXPECT_EQ(books.DirectoryOf(10).PrintTemplateId, 4);
    // Set before the editor opens, because the question about deletion is asked while the modal
    // editor is still running.
    fx.project.answer = journaldb::IdYes;
    WhenModal editor([&](QWidget *d) {
        auto *ed = dynamic_cast<TfrmPrintTempls *>(d);
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->LoadedTemplateId(), 4);
        ed->actDelTmpl->trigger();
        QTest::mouseClick(ed->BtnClose, Qt::LeftButton);
    });
    books.actPrintTempls->trigger();
    ASSERT_TRUE(editor.ran());
    EXPECT_TRUE(fx.messaged("Подтвердите удаление: Удалить печатную форму 'Вторая'?"));
    EXPECT_EQ(fx.isql("SELECT ID FROM DIR_PRINT_TEMPLATES"), std::vector<std::string>({"3"}));
    // The remembered ID falls back to 0, no choice, while the combo box shows the template that is
    // left. The two are separate: showing "Первая" does not make 3 the remembered choice.
    EXPECT_EQ(books.DirectoryOf(10).PrintTemplateId, 0);
    EXPECT_EQ(books.CBoxPrintTmpls->count(), 1);
    EXPECT_EQ(books.CBoxPrintTmpls->currentText(), "Первая");
    EXPECT_EQ(fx.host.adjustEvents.back(), "Удалена печатная форма 'Вторая' для справочника 'Персонал'");
}

TEST(PrintTemplates, BandDialogKeepsARefusedNameAndCloseAsksBeforeLosingChanges) {
    Fixture fx;
    TfrmPrintTempls ed(bookOwner(fx));
    ed.show();
    addTemplate(ed, true);
    // Saving first gives a clean starting point: the later Modified() comes from the band dialog
    // alone, and the stored copy keeps the band name that the last check compares with.
    ed.actSave->trigger();
    rp::Template &t = ed.EditedTemplate();
    // The name of the second band. Giving it to the first one makes a duplicate, which the dialog
    // has to refuse.
    const QString other = t.worksheet(0).bands()[1].name;
    platform::clearMessageAnswers();
    // Boxes are counted from here, so that the check inside the dialog sees just the one raised by
    // the refused name.
    const int asked = platform::messageBoxesAsked();
    WhenModal band([&](QWidget *d) {
        auto *dlg = dynamic_cast<TfrmBandDlg *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->windowTitle(), "Свойства бэнда");
        // The dialog counts rows from 1 and the band from 0: the band on row 1 is shown as 2 to 2,
        // and the 3 entered below comes back as end = 2.
        EXPECT_EQ(dlg->SpEdFrom->value(), 2);
        EXPECT_EQ(dlg->SpEdTo->value(), 2);
        dlg->EdName->setText(other);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(platform::messageBoxesAsked(), asked + 1);
        dlg->EdName->setText("Rows");
        dlg->SpEdTo->setValue(3);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    ed.EditBand(0, 0);
    ASSERT_TRUE(band.ran());
    EXPECT_EQ(t.worksheet(0).bands()[0].name, "Rows");
    EXPECT_EQ(t.worksheet(0).bands()[0].end, 2);
    EXPECT_TRUE(ed.Modified());
    // Cancel keeps the editor with its changes; No closes without saving.
    fx.project.answer = journaldb::IdCancel;
    QTest::mouseClick(ed.BtnClose, Qt::LeftButton);
    EXPECT_TRUE(ed.isVisible());
    EXPECT_TRUE(ed.Modified());
    EXPECT_TRUE(fx.messaged("Внимание!: Шаблон печатной формы 'Печатная форма' был изменён.\nСохранить изменения?"));
    fx.project.answer = journaldb::IdNo;
    QTest::mouseClick(ed.BtnClose, Qt::LeftButton);
    EXPECT_FALSE(ed.isVisible());
    // Read from the database again, since the editor's own copy still had the new name when it was
    // closed with No.
    rp::Template stored;
    ASSERT_EQ(journalsframe::LoadPrintTemplate(0, 1, stored), 0);
    EXPECT_NE(stored.worksheet(0).bands()[0].name, "Rows");
}

TEST(PrintTemplates, FailedReorderAndRenameOfAGoneTemplateReadTheListAgain) {
    Fixture fx;
    insertTemplate(fx, 3, "Первая", {});
    insertTemplate(fx, 4, "Вторая", {});
    // The trigger refuses just an update that raises the NUMBER of template 3, which is what
    // moving it from place 0 to place 1 does. Other updates pass, so the later rename fails for
    // its own reason.
    fx.exec({"CREATE EXCEPTION E_TEST 'запрещено'",
             "CREATE TRIGGER T_TEST FOR DIR_PRINT_TEMPLATES ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN "
             "IF (NEW.NUMBER > OLD.NUMBER AND OLD.ID = 3) THEN EXCEPTION E_TEST; END"});
    TfrmPrintTempls ed(bookOwner(fx));
    ed.show();
    ASSERT_EQ(ed.ElTrTempls->topLevelItemCount(), 2);
    ed.MoveTemplate(0, 1);
    EXPECT_TRUE(fx.messaged("Ошибка при записи новой последовательности печатных форм в БД:\n"));
    // After the failed write the list shows the stored order again, not the order that was asked
    // for.
    EXPECT_EQ(ed.ElTrTempls->topLevelItem(0)->text(0), "Первая");
    EXPECT_EQ(ed.ElTrTempls->topLevelItem(1)->text(0), "Вторая");
    // Renamed after another dispatcher deleted it.
    fx.exec({"DELETE FROM DIR_PRINT_TEMPLATES WHERE ID = 3"});
    // The editor has not read the list since the deletion, so item 0 is still the deleted template
    // and can be picked for renaming.
    ed.ElTrTempls->setCurrentItem(ed.ElTrTempls->topLevelItem(0));
    WhenModal props([](QWidget *d) {
        auto *cfg = dynamic_cast<TfrmPrintTmplCfg *>(d);
        EXPECT_EQ(d->windowTitle(), "Свойства печатной формы");
        // The same dialog serves adding and editing; auto-creation is offered only when a template
        // is added.
        EXPECT_FALSE(cfg->ChBoxAutoCreate->isVisibleTo(cfg));
        cfg->EdName->setText("Новое имя");
        QTest::mouseClick(cfg->BtnOk, Qt::LeftButton);
    });
    ed.actTmplCfg->trigger();
    ASSERT_TRUE(props.ran());
    EXPECT_TRUE(fx.messaged("Ошибка при обновлении свойств печатной формы в БД:\nЗапись не найдена!"));
    ASSERT_EQ(ed.ElTrTempls->topLevelItemCount(), 1);
    EXPECT_EQ(ed.ElTrTempls->topLevelItem(0)->text(0), "Вторая");
}

TEST(PrintTemplates, SizesInTwipsAndTheScriptSkeleton) {
    Fixture fx;
    TfrmPrintTempls ed(bookOwner(fx));
    ed.show();
    addTemplate(ed, false);
    rp::Worksheet &ws = ed.EditedTemplate().worksheet(0);
    // Left, top, right, bottom: columns 0 to 3 and rows 1 to 2. The row checks below look at 1 and
    // 2, the column check at 3, the far edge.
    ed.vgrWBGrid->setSelection(rp::Rect{0, 1, 3, 2});
    WhenModal rows([&](QWidget *d) {
        auto *dlg = dynamic_cast<TfrmRowColSize *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->windowTitle(), "Высота строки");
        EXPECT_EQ(dlg->RxSpEdSize->value(), rp::units::twipsToPixels(ws.defaultRowHeight()));
        dlg->RxSpEdSize->setValue(30);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(ed.TlBtnRowWidth, Qt::LeftButton);
    ASSERT_TRUE(rows.ran());
    // The dialog takes pixels and the sheet keeps twips, 15 to a pixel at 96 dots per inch: 30 *
    // 15 = 450, and for the columns 100 * 15 = 1500.
    EXPECT_EQ(ws.rowHeight(1), 450);
    EXPECT_EQ(ws.rowHeight(2), 450);
    WhenModal cols([&](QWidget *d) {
        auto *dlg = dynamic_cast<TfrmRowColSize *>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->RxSpEdSize->setValue(100);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(ed.TlBtnColWidth, Qt::LeftButton);
    ASSERT_TRUE(cols.ran());
    EXPECT_EQ(ws.columnWidth(3), 1500);
    // Bold and centre on the selection, read back by the buttons.
    QTest::mouseClick(ed.TlBtnBold, Qt::LeftButton);
    QTest::mouseClick(ed.TlBtnAlignCenter, Qt::LeftButton);
    EXPECT_TRUE(ws.style(ws.rangeIndexAt(2, 2)).font.bold);
    EXPECT_EQ(ws.style(ws.rangeIndexAt(2, 2)).hAlign, rp::HAlignCenter);
    // Cell (8, 8) lies outside the formatted selection, so Bold has to go off; back on (1, 1) the
    // buttons take their state from the stored style, not from the last click.
    ed.vgrWBGrid->setSelection(rp::Rect::cell(8, 8));
    EXPECT_FALSE(ed.TlBtnBold->isChecked());
    ed.vgrWBGrid->setSelection(rp::Rect::cell(1, 1));
    EXPECT_TRUE(ed.TlBtnBold->isChecked());
    EXPECT_TRUE(ed.TlBtnAlignCenter->isChecked());
    WhenModal script([&](QWidget *d) {
        auto *dlg = dynamic_cast<TfrmDspScript *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->windowTitle(), "Редактор скрипта");
        const QStringList lines = dlg->SynEdit->lines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0],
                  "sub " + ws.name() + "_Events_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)");
        EXPECT_EQ(dlg->SynEdit->caretLine(), 1);
        QStringList changed = lines;
        changed[1] = "  WorkbookWorksheet.Cells(0, 0).Value = \"x\"";
        dlg->SynEdit->setLines(changed);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    ed.actScript->trigger();
    ASSERT_TRUE(script.ran());
    EXPECT_TRUE(ed.EditedTemplate().scriptText().contains("WorkbookWorksheet.Cells(0, 0)"));
    // OK does two things: it stores the text and enters the procedure as the sheet's handler.
    // Without the second the script would be kept but not called after generation.
    EXPECT_EQ(ws.afterGenerate(), ws.name() + "_Events_AfterGenerate");
}

TEST(PrintTemplates, ATemplateScriptRunsWithinTheTemplateLimits) {
    Fixture fx;
    rp::Template t;
    journalsframe::ResetTemplate(t);
    t.worksheet(0).setCellValue(0, 0, rp::CellValue::string("[{Имя}]"));
    const QString proc = t.worksheet(0).name() + "_Events_AfterGenerate";
    t.worksheet(0).setAfterGenerate(proc);
    // The loop has no exit of its own, so the build below returns only if the limits on a template
    // script stop it.
    t.setScriptText("sub " + proc +
                    "(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)\n  do while true\n  loop\nend sub\n");
    insertTemplate(fx, 5, "Цикл", rp::saveDocument(t).toStdString());
    TfrmDirectories books(false, &fx.host);
    books.show();
    books.ElTrDirFolders->setCurrentItem(books.ElTrDirFolders->topLevelItem(0));
    ASSERT_EQ(books.ChosenTemplateId(), 5);
    // BuildDirPrintData takes no argument; the template to fill is put into the host beforehand.
    ASSERT_EQ(journalsframe::LoadPrintTemplate(0, 5, fx.host.templ), 0);
    EXPECT_EQ(books.BuildDirPrintData(), -1);
    EXPECT_TRUE(fx.messaged("Ошибка!: Ошибка при генерации отчёта:\n"));
    // After the failed build no fields are left in the host's data set.
    EXPECT_EQ(fx.host.ds.fieldCount(), 0);
}

TEST(PrintTemplates, SwitchingAwayFromAChangedTemplateOffersToSaveIt) {
    Fixture fx;
    insertTemplate(fx, 3, "Первая", {});
    insertTemplate(fx, 4, "Вторая", {});
    TfrmPrintTempls ed(bookOwner(fx));
    ed.show();
    ed.ElTrTempls->setCurrentItem(ed.ElTrTempls->topLevelItem(0));
    ASSERT_EQ(ed.LoadedTemplateId(), 3);
    ed.EditedTemplate().worksheet(0).setCellValue(2, 2, rp::CellValue::string("итого"));
    // The answer has to be there first, because the question is asked inside setCurrentItem,
    // before the other template is loaded.
    fx.project.answer = journaldb::IdYes;
    ed.ElTrTempls->setCurrentItem(ed.ElTrTempls->topLevelItem(1));
    EXPECT_TRUE(fx.messaged("Внимание!: Шаблон печатной формы 'Первая' был изменён.\nСохранить изменения?"));
    EXPECT_EQ(ed.LoadedTemplateId(), 4);
    EXPECT_FALSE(ed.Modified());
    rp::Template first;
    // The change went to template 3, the one being left, and not to 4, which was loaded right
    // after.
    ASSERT_EQ(journalsframe::LoadPrintTemplate(0, 3, first), 0);
    EXPECT_EQ(cell(first.worksheet(0), 2, 2), "итого");
    // No: the change is dropped.
    ed.EditedTemplate().worksheet(0).setCellValue(0, 0, rp::CellValue::string("черновик"));
    fx.project.answer = journaldb::IdNo;
    ed.ElTrTempls->setCurrentItem(ed.ElTrTempls->topLevelItem(0));
    EXPECT_EQ(ed.LoadedTemplateId(), 3);
    // Template 4 was inserted with a NULL blob, so an empty result proves that nothing was written
    // for it.
    EXPECT_TRUE(fx.blob("SELECT TEMPLATE FROM DIR_PRINT_TEMPLATES WHERE ID = 4").empty());
}
