// The binding frames and the dialog shell with the real passport picker on a fixture catalogue and
// the real archive reader on embedded archive databases of known parameters.
#include "AlgFixture.h"

#include "AlgDialogs.h"
#include "FrameParams.h"
#include "FrameTUs.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "ShowParInfo.h"

#include "ArchiveTestProject.h"
#include "CommonUnits/DA_Types.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "CommonUnits/Tpracs.h"
#include "MeteringProject.h"
#include "ModalWindow.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TestEnv.h"
#include "Tools/ParamPicker/tests/PickerFixture.h"
#include "Tools/ParamPicker/tests/WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace alg_test {

namespace {
// Picks the ciphers in the picker's passport window (none: cancel); the order the tree shows them.
void pickPassports(std::vector<QString> ciphers, std::vector<QString> *treeOrder = nullptr) {
    // The handler is only registered here and runs when the picker opens, so this must be called
    // before the action that opens it. The ciphers are copied into it for that reason, while
    // treeOrder must still exist at that moment.
    picker_test::whenShown("PassportSelectDialog", [ciphers, treeOrder](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        if (ciphers.empty()) {
            w->findChild<QPushButton *>("btnCancel")->click();
            return;
        }
        tree->clearSelection();
        // Items are selected in the order of the list, which stands for the order of the user's
        // choice. A cipher the tree does not have is passed over silently, so the tests check the
        // row count afterwards.
        for (const QString &c : ciphers)
            if (QTreeWidgetItem *i = picker_test::itemOf(tree, c))
                i->setSelected(true);
        // Walks the tree from top to bottom, so this order can differ from the order of selection;
        // one test compares the two.
        if (treeOrder)
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->isSelected())
                    treeOrder->push_back((*it)->text(0));
        w->findChild<QPushButton *>("btnOk")->click();
    });
}

// Checks the parameters of those ids in the archive reader's selection window.
void pickArchiveParams(std::vector<int> ids, const QString &underDatabase = {}) {
    // Has to be registered before the action that opens the window, as with the passports.
    picker_test::whenShown("frmSelectDBParams", [ids, underDatabase](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tvParams");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // Only rows carrying a value in this role are parameters, with their id in the next
            // role. The rows that group them are left alone.
            if (!(*it)->data(0, Qt::UserRole).isValid())
                continue;
            // The top-level ancestor's text names the database, and it is needed because the same
            // id can occur in several of them.
            QTreeWidgetItem *db = *it;
            while (db->parent())
                db = db->parent();
            const int id = (*it)->data(0, Qt::UserRole + 1).toInt();
            // Parameters not asked for are unchecked explicitly, so a selection the window opened
            // with does not slip into the result. With no database text given, the id is accepted
            // under every database.
            const bool wanted = std::find(ids.begin(), ids.end(), id) != ids.end() &&
                                (underDatabase.isEmpty() || db->text(0).contains(underDatabase));
            (*it)->setCheckState(0, wanted ? Qt::Checked : Qt::Unchecked);
        }
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
}

std::vector<QString> ciphersOf(const TfrmParams &f) {
    // Reads the rows from top to bottom, so comparing the result checks both the content and the
    // order.
    std::vector<QString> out;
    for (int i = 0; i < f.RowCount(); ++i)
        out.push_back(f.Row(i)->Param.PasCipherName);
    return out;
}
} // namespace

class FrameTest : public AlgTest {
  protected:
    void SetUp() override {
        AlgTest::SetUp();
        // The archive knows ids 1, 2 and 3 with the passports 10, 11 and 20, under the ciphers
        // T_W, PUMP and P. The picker's catalogue also offers MODE, for which the archive has no
        // parameter.
        archive = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 0, 1, 1, 10, 1, "T_W"}, {2, 0, 1, 1, 11, 2, "PUMP"}, {3, 0, 1, 2, 20, 1, "P"}},
            std::string(), std::string(), true, archivedb::TestArchiveKind{0, false, 10, 2});
        // The catalogue goes into the same project as the archive and must be there before the
        // access object and the picker open that project in the next steps.
        picker_test::writeFixtureProject(archive->project);
        ProjectFile = archive->project.projectFile();
        jreports::TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
        ASSERT_TRUE(jreports::TprAccess->Initialised) << jreports::TprAccess->LastError;
        jreports::ParamPicker = new TParamPicker();
        ASSERT_TRUE(jreports::ParamPicker->Loaded()) << jreports::ParamPicker->LastError;
        ASSERT_EQ(jreports::ParamPicker->SPINITIALIZE(0, 0, ProjectFile.c_str()), 1);
        guid = QString::fromStdString(archive->guid);
        report->DBAlias = guid;
        // Queued answers are not part of the fixture, so any left by an earlier test are dropped
        // before this one asks something, and again in TearDown.
        platform::clearMessageAnswers();
        alg = add(std::make_unique<TPlainAlg>(), "Арифм1");
    }
    void TearDown() override {
        // Taken down in reverse: the algorithm, the picker, the archive access, then the base
        // fixture. The project goes last because the others were opened on it. The global pointers
        // are reset so that later code does not find deleted objects.
        owned.clear();
        delete jreports::ParamPicker;
        jreports::ParamPicker = nullptr;
        delete jreports::TprAccess;
        jreports::TprAccess = nullptr;
        platform::clearMessageAnswers();
        AlgTest::TearDown();
        archive.reset();
    }
    // The callback is attached before loading, so loading may already count as a change. The frame
    // is shown first because isVisible is false for the children of a hidden parent, whatever
    // their own state.
    void load(TfrmParams &f) {
        f.Algorithm = alg;
        f.SetOnChange([this](QObject *, QObject *) { ++changes; }, nullptr);
        f.resize(640, 320);
        f.show();
        f.LoadFromAlgorithm();
    }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
    QString guid;
    TPlainAlg *alg = nullptr;
    // Counts the frame's change notifications. The tests compare it with an earlier value and do
    // not expect an exact number.
    int changes = 0;
};

// The picker answers with passports only; the frame then looks up each one's archive parameter.
// New rows go in below the selected one, or into the empty list, and a passport already listed is
// selected and not added again.
TEST_F(FrameTest, PassportsAreAddedAfterTheAnchorInThePickersOrderAndFoundInTheArchive) {
    report->LinkToPsp = true;
    TfrmParams f;
    load(f);
    EXPECT_TRUE(f.ChBoxLinkToPsp->isChecked());
    EXPECT_FALSE(f.FrameSelDB->isVisible());
    EXPECT_TRUE(f.actAddParams->isEnabled());
    pickPassports({"T_W", "PUMP"});
    f.actAddParams->trigger();
    ASSERT_EQ(f.RowCount(), 2);
    const TAlgParam &tw = f.Row(0)->Param;
    EXPECT_EQ(tw.PasCipherName, "T_W");
    EXPECT_EQ(tw.PasFullName, "Температура воды");
    EXPECT_EQ(tw.PasTypeName, "Расчётные параметры");
    EXPECT_FLOAT_EQ(tw.UpValue, 80);
    EXPECT_FLOAT_EQ(tw.DownValue, 40);
    EXPECT_FLOAT_EQ(tw.UpDeadBand, 1.25f);
    // Found through the passport, as the picker knows nothing of archive ids. The database alias
    // comes with it.
    EXPECT_EQ(tw.ParamID, 1) << "the archive knows the passport";
    EXPECT_EQ(tw.DBAlias.toStdString(), archive->guid);
    EXPECT_EQ(f.Row(0)->text(5), "80");
    // Limits are shown with a decimal comma whatever the system's locale, so 1.25 reads "1,25".
    EXPECT_EQ(f.Row(0)->text(7), "1,25");
    const int afterFirst = changes;
    EXPECT_GT(afterFirst, 0);

    // The same passport again: nothing added, the row selected.
    f.ElTrParams->clearSelection();
    // The selection was cleared just before, so a selected first row below can only come from this
    // second choice.
    pickPassports({"T_W"});
    f.actAddParams->trigger();
    EXPECT_EQ(f.RowCount(), 2);
    EXPECT_TRUE(f.Row(0)->isSelected());
    EXPECT_FALSE(f.Row(1)->isSelected());

    // Three new ones with the second row selected: rows 3 to 5 (indexes 2 to 4), picker order.
    f.ElTrParams->clearSelection();
    // The second row is the anchor: the three new rows take the indexes 2, 3 and 4.
    f.Row(1)->setSelected(true);
    // (The picker answers in the order of the user's choice, not the tree's.)
    std::vector<QString> treeOrder;
    pickPassports({"MODE", "P", "SET"}, &treeOrder);
    f.actAddParams->trigger();
    ASSERT_EQ(f.RowCount(), 5);
    EXPECT_EQ(treeOrder, (std::vector<QString>{"MODE", "SET", "P"}));
    // P stands before SET as it was picked, although the tree shows SET first.
    EXPECT_EQ(ciphersOf(f), (std::vector<QString>{"T_W", "PUMP", "MODE", "P", "SET"}));
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(f.Row(i)->isSelected()) << i;
    // A passport the archive has no parameter of: bold red with its hint; a found one has none.
    TParamRow *mode = nullptr;
    for (int i = 0; i < f.RowCount(); ++i)
        if (f.Row(i)->Param.PasCipherName == "MODE")
            mode = f.Row(i);
    ASSERT_TRUE(mode);
    // An id of 0 means that no archive parameter was found for the passport. The row is kept all
    // the same, only marked.
    EXPECT_EQ(mode->Param.ParamID, 0);
    EXPECT_TRUE(mode->font(3).bold());
    EXPECT_EQ(mode->foreground(3).color(), QColor(Qt::red));
    EXPECT_EQ(f.ElTrParams->lineHint(mode, 3), "Для паспорта не найден параметр в БД");
    EXPECT_EQ(f.ElTrParams->lineHint(f.Row(0), 3), "");
    EXPECT_FALSE(f.Row(0)->font(3).bold());
    // A long name is hinted in full at its column, as plain text whatever markup it holds.
    f.ElTrParams->setColumnWidth(4, 30);
    EXPECT_EQ(f.ElTrParams->lineHint(f.Row(0), 4), "Температура воды");
    f.Row(0)->setText(4, "<b>Температура</b> & вода");
    const QRect cell = f.ElTrParams->visualItemRect(f.Row(0));
    // A point five pixels inside the column, in viewport coordinates; the help event needs the
    // same point in global ones too.
    const QPoint at(f.ElTrParams->columnViewportPosition(4) + 5, cell.center().y());
    QHelpEvent help(QEvent::ToolTip, at, f.ElTrParams->viewport()->mapToGlobal(at));
    // Delivered directly and not through the event queue, so the tooltip's text can be read on the
    // next line.
    QApplication::sendEvent(f.ElTrParams->viewport(), &help);
    // The markup is escaped, so the tooltip shows the name's characters as typed and no bold text.
    EXPECT_EQ(QToolTip::text(), "<qt style=\"white-space:pre\">&lt;b&gt;Температура&lt;/b&gt; &amp; вода</qt>");
    QToolTip::hideText();
    // Redraws the row from its parameter and so undoes the text put into the cell above.
    f.ShowParamRow(f.Row(0));
    EXPECT_FALSE(testing_support::grabToPng(&f, "JReports_params_frame").empty());

    // Written back: copies in row order, the binding as shown.
    f.SaveToAlgorithm(*alg);
    ASSERT_EQ(alg->DBParams.size(), 5u);
    EXPECT_EQ(alg->DBParams[1].PasCipherName, "PUMP");
    EXPECT_TRUE(alg->LinkToPsp);
    EXPECT_TRUE(alg->InheritDBAl);
}

// With binding by database the archive reader supplies the ids, and cipher and passport come from
// the archive. For id 2 these are PUMP and 11.
TEST_F(FrameTest, ArchiveIdsComeFromTheFramesDatabaseOnly) {
    report->LinkToPsp = false;
    TfrmParams f;
    load(f);
    EXPECT_FALSE(f.ChBoxLinkToPsp->isChecked());
    EXPECT_TRUE(f.FrameSelDB->isVisible());
    EXPECT_EQ(f.FrameSelDB->Alias, guid);
    pickArchiveParams({2, 3});
    f.actAddParams->trigger();
    ASSERT_EQ(f.RowCount(), 2);
    EXPECT_EQ(f.Row(0)->Param.ParamID, 2);
    EXPECT_EQ(f.Row(0)->Param.PasCipherName, "PUMP");
    EXPECT_EQ(f.Row(0)->Param.PspId, 11);
    EXPECT_EQ(f.Row(1)->Param.ParamID, 3);
    EXPECT_EQ(f.Row(1)->text(1), "20");

    // The information window of the first selected row: fifteen rows.
    f.ElTrParams->clearSelection();
    f.Row(1)->setSelected(true);
    QStringList names, values;
    QString caption;
    // The information window is modal, so the handler has to exist before the action is triggered.
    // Escape closes it and lets trigger return.
    testing_support::WhenModal info([&](QWidget *w) {
        auto *d = qobject_cast<TfrmParamInfo *>(w);
        ASSERT_TRUE(d);
        caption = d->windowTitle();
        for (int i = 0; i < d->LstView->topLevelItemCount(); ++i) {
            names << d->LstView->topLevelItem(i)->text(0);
            values << d->LstView->topLevelItem(i)->text(1);
        }
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_param_info").empty());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    f.actInfo->trigger();
    EXPECT_TRUE(info.ran());
    EXPECT_EQ(caption, "Информация о параметре \"P\"");
    EXPECT_EQ(names, QStringList({"Псевдоним БД", "Идентификатор параметра в БД", "Имя станции", "Идентификатор паспорта",
                                  "Тип", "Шифр", "Наименование", "Группа", "Единицы измерения",
                                  "Верхняя граница измерения", "Нижняя граница измерения", "ПМА", "ПМИ", "АМА", "АМИ"}));
    // Checked before the indexing below, as a shorter list would be read past its end.
    ASSERT_EQ(values.size(), 15);
    EXPECT_EQ(values[0], guid);
    EXPECT_EQ(values[1], "3");
    EXPECT_EQ(values[3], "20");
    EXPECT_EQ(values[6], "Параметр 3");

    // Another database chosen: the rows move to it and are described from it; ids stay.
    f.ChBoxInheritLink->click();
    const QString second = QString::fromStdString(archive->guidOf(1));
    f.FrameSelDB->Alias = second;
    // A stale text put in on purpose: if it is gone afterwards, the row was described anew from
    // the second database.
    f.Row(0)->Param.PasFullName = "старое";
    // Setting Alias directly tells no one, so the signal that follows a user's choice is emitted
    // by hand.
    emit f.FrameSelDB->aliasChanged();
    EXPECT_EQ(f.Row(0)->Param.DBAlias, second);
    EXPECT_EQ(f.Row(0)->Param.ParamID, 2);
    EXPECT_EQ(f.Row(0)->Param.PasFullName, "Параметр 2") << "refreshed from the second database";
    // One the archive cannot describe: the rows take it and keep their texts.
    f.FrameSelDB->Alias = "{11111111-1111-1111-1111-111111111111}";
    // Again a marker, but this one has to stay: the reader cannot describe the alias, so the row
    // takes the alias and nothing else.
    f.Row(1)->Param.PasFullName = "своё";
    emit f.FrameSelDB->aliasChanged();
    EXPECT_EQ(f.Row(1)->Param.DBAlias, "{11111111-1111-1111-1111-111111111111}");
    EXPECT_EQ(f.Row(1)->Param.PasFullName, "своё");
    // Back to the inherited binding, so that the next click starts an own one again from a known
    // state.
    f.ChBoxInheritLink->click();

    // An alias the reader does not know: every database is offered, and another's parameter is refused.
    f.ChBoxInheritLink->click();
    f.FrameSelDB->Alias = "{00000000-0000-0000-0000-000000000000}";
    // Brings the selector's display in line with the alias assigned directly on the line before.
    ShowDBAlias(*f.FrameSelDB);
    pickArchiveParams({1});
    f.actAddParams->trigger();
    // Id 1 exists in the archive, but under a database other than the frame's, so the two rows
    // stay as they were.
    EXPECT_EQ(f.RowCount(), 2);

    // Deleting asks; No keeps, Yes deletes.
    f.ElTrParams->clearSelection();
    f.Row(0)->setSelected(true);
    // The question takes its answer from the queue, so the answer is queued before the action
    // asks.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    f.actDelParams->trigger();
    EXPECT_EQ(f.RowCount(), 2);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    f.actDelParams->trigger();
    ASSERT_EQ(f.RowCount(), 1);
    // The row with id 2 is gone and the one with id 3 has moved up to index 0.
    EXPECT_EQ(f.Row(0)->Param.ParamID, 3);
}

TEST_F(FrameTest, BindingStatesFollowTheInheritanceAndTheAlias) {
    auto branch = std::make_unique<TAlgBranch>(report.get(), nullptr);
    // The branch has a binding of its own, while the algorithm below still inherits; the frame
    // must therefore show the branch's values and not the report's.
    branch->InheritDBAl = false;
    branch->LinkToPsp = true;
    alg->Branch = branch.get();
    {
        TfrmParams f;
        load(f);
        EXPECT_TRUE(f.ChBoxLinkToPsp->isChecked()) << "the branch binds by passport";
        EXPECT_FALSE(f.ChBoxLinkToPsp->isEnabled());
        EXPECT_FALSE(f.FrameSelDB->isVisible());
        EXPECT_TRUE(f.BindingComplete());
    }
    alg->Branch = nullptr;
    report->LinkToPsp = false;
    // With no passport binding and an empty alias there is nothing to pick parameters from, so the
    // binding counts as incomplete.
    report->DBAlias.clear();
    TfrmParams f;
    load(f);
    EXPECT_FALSE(f.BindingComplete());
    EXPECT_FALSE(f.actAddParams->isEnabled()) << "no passports, no database";
    f.ChBoxInheritLink->click();
    EXPECT_TRUE(f.ChBoxLinkToPsp->isEnabled());
    EXPECT_TRUE(f.FrameSelDB->BtnSelDB->isEnabled());
    // Choosing passports completes the binding without any database, which makes adding possible
    // again.
    f.ChBoxLinkToPsp->click();
    EXPECT_TRUE(f.actAddParams->isEnabled());
    EXPECT_FALSE(f.FrameSelDB->isVisible());
    branches.push_back(std::move(branch));
}

TEST_F(FrameTest, LimitsEditInPlaceWithAPointOrACommaAndRowsMoveByTheDropRule) {
    alg->DBParams = {MakeParam(1, 0, 1, 1, 10, "A"), MakeParam(2, 0, 1, 1, 11, "B"), MakeParam(3, 0, 1, 2, 20, "C"),
                     MakeParam(4, 0, 1, 2, 21, "D"), MakeParam(5, 0, 1, 2, 22, "E")};
    TfrmParams f;
    load(f);
    ASSERT_EQ(f.RowCount(), 5);
    struct Case {
        int column;
        const char *typed;
        float expected;
    };
    // A point and a comma both serve as the decimal separator, and an exponent is taken too:
    // -2.5e3 is -2500. "x1" is refused, so the limit keeps its 0.
    const Case cases[] = {{5, "1.5", 1.5f}, {6, "1,5", 1.5f}, {7, "-2.5e3", -2500.f}, {8, "x1", 0.f}};
    for (const Case &c : cases) {
        const int before = changes;
        f.ElTrParams->setCurrentItem(f.Row(0), c.column);
        f.ElTrParams->editItem(f.Row(0), c.column);
        testing_support::processEvents(10);
        // The tree creates the editor as a child of its viewport, so that is where it is looked
        // for once the events have run.
        auto *editor = f.ElTrParams->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << c.column;
        EXPECT_TRUE(f.Editing);
        // If the shortcut stayed active, the Delete key would remove rows instead of a character
        // in the edited text.
        EXPECT_TRUE(f.actDelParams->shortcut().isEmpty()) << "Delete belongs to the editor";
        EXPECT_GT(changes, before);
        editor->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        testing_support::processEvents(10);
        EXPECT_FALSE(f.Editing);
        EXPECT_EQ(f.actDelParams->shortcut(), QKeySequence(QKeySequence::Delete));
    }
    const TAlgParam &p = f.Row(0)->Param;
    EXPECT_FLOAT_EQ(p.UpValue, 1.5f);
    EXPECT_FLOAT_EQ(p.DownValue, 1.5f);
    EXPECT_FLOAT_EQ(p.UpDeadBand, -2500.f);
    EXPECT_FLOAT_EQ(p.DownDeadBand, 0.f) << "a text that is no number is refused";
    EXPECT_EQ(f.Row(0)->text(5), "1,5");
    EXPECT_EQ(f.Row(0)->text(7), "-2500");
    // Very large and very small values switch to an exponent of four digits, while -2500 above is
    // written out in full.
    EXPECT_EQ(LimitText(1.5e12f), "1,5E0012");
    EXPECT_EQ(LimitText(-3.25e-9f), "-3,25E-0009");
    // A non-limit column does not edit.
    f.ElTrParams->editItem(f.Row(0), 3);
    EXPECT_FALSE(f.Editing);

    // Rows 3 and 4 dropped on row 0 go to 0 and 1 in order; rows 0 and 1 dropped on 3 go to 3 each in turn.
    f.ElTrParams->clearSelection();
    f.Row(3)->setSelected(true);
    f.Row(4)->setSelected(true);
    // The rows are moved one after another to rising targets: Ш4 goes to 0, then Ш5 to 1, and the
    // other three slide down.
    f.ElTrParams->MoveSelectedTo(0);
    EXPECT_EQ(ciphersOf(f), (std::vector<QString>{"Ш4", "Ш5", "Ш1", "Ш2", "Ш3"}));
    f.ElTrParams->clearSelection();
    f.Row(0)->setSelected(true);
    f.Row(1)->setSelected(true);
    f.ElTrParams->MoveSelectedTo(3);
    // From Ш4 Ш5 Ш1 Ш2 Ш3 the first is taken out and put at index 3, giving Ш5 Ш1 Ш2 Ш4 Ш3. Then
    // Ш5 goes to index 3 as well, which pushes Ш4 up to 2. Both keep their order that way.
    EXPECT_EQ(ciphersOf(f), (std::vector<QString>{"Ш1", "Ш2", "Ш4", "Ш5", "Ш3"}));
}

// The metering-point frame over the picker's points of a controller (the metering journals).
TEST(FrameTUsTest, RowsCopyInAndOutAndDeleteAsked) {
    TfrmTUs f;
    TListTUs list = {{1, 5, 1, "Ввод 1", "Контроллеры\\Ввод 1", nullptr}, {1, 5, 2, "Ввод 2", "<b>путь</b>", nullptr}};
    f.LoadFromList(list);
    f.resize(360, 200);
    ASSERT_EQ(f.RowCount(), 2);
    EXPECT_EQ(f.Row(1)->text(0), "Ввод 2");
    EXPECT_EQ(f.Row(1)->text(1), "<b>путь</b>");
    EXPECT_FALSE(f.actDelTUs->isEnabled());
    EXPECT_TRUE(f.actSelectAll->isEnabled());
    f.actSelectAll->trigger();
    // Once everything is selected there is nothing left to select, while deleting becomes
    // possible.
    EXPECT_FALSE(f.actSelectAll->isEnabled());
    EXPECT_TRUE(f.actDelTUs->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(&f, "JReports_tus_frame").empty());
    platform::clearMessageAnswers();
    // Only Yes deletes; Cancel keeps the rows just as No does in the parameter frame.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    f.actDelTUs->trigger();
    EXPECT_EQ(f.RowCount(), 2);
    f.ElTrTUs->clearSelection();
    f.Row(0)->setSelected(true);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    f.actDelTUs->trigger();
    ASSERT_EQ(f.RowCount(), 1);
    // The target already holds a foreign entry, so a size of 1 after saving shows that the list is
    // replaced and not extended.
    TListTUs back = {{9, 9, 9, "x", "y", nullptr}};
    f.SaveToList(back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].TUAddr, 2);
    EXPECT_EQ(back[0].TUFullName, "<b>путь</b>");
    platform::clearMessageAnswers();
}

// The metering points of a controller come from the metering journals (the picker's own fixture).
class FrameTUsMetering : public ::testing::Test {
  protected:
    // Extends the picker's project with controller 5 and the metering journal that refers to it:
    // entry 10 carries the controller's address 5, and the points 20 and 21 name entry 10 in F2.
    // Everything is written before the picker is initialised on the project.
    void SetUp() override {
        picker_test::writeFixtureProject(project);
        project.writeText("VrLogic/Cfg/cfg.xml",
                          "<Config><Controller><Settings><KntrlrNumber>5</KntrlrNumber><Name>УСПД подстанции</Name>"
                          "<StaticGUID>{11111111-2222-3333-4444-555555555505}</StaticGUID></Settings><Params>"
                          "<Param><PasspID>1</PasspID><Address>0</Address><Name>A0</Name></Param>"
                          "</Params></Controller></Config>");
        testing_support::writeMeteringDatabase(
            project,
            {{10, 1, R"(<XML_ATTRIBUTES F1="Подстанция 1"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"},
             {20, 2, R"(<XML_ATTRIBUTES F3="Ввод 1" F2="10"><ASCUE_TU TypeTU="4" Addr="1"/></XML_ATTRIBUTES>)"},
             {21, 2, R"(<XML_ATTRIBUTES F3="Ввод 2" F2="10"><ASCUE_TU TypeTU="4" Addr="2"/></XML_ATTRIBUTES>)"}});
        jreports::ParamPicker = new TParamPicker();
        ASSERT_TRUE(jreports::ParamPicker->Loaded()) << jreports::ParamPicker->LastError;
        ASSERT_EQ(jreports::ParamPicker->SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
    }
    void TearDown() override {
        delete jreports::ParamPicker;
        jreports::ParamPicker = nullptr;
    }
    static void pickPoint(const char *name) {
        // The name is kept as a bare pointer until the picker opens, so it must be a literal or
        // some other text that lives that long.
        picker_test::whenShown("PassportSelectDialog", [name](QWidget *w) {
            auto *tree = w->findChild<QTreeWidget *>("tree");
            tree->setCurrentItem(picker_test::itemOf(tree, QString::fromUtf8(name)));
            w->findChild<QPushButton *>("btnOk")->click();
        });
    }
    testing_support::TempProject project;
};

TEST_F(FrameTUsMetering, APointChosenTwiceIsListedOnce) {
    TfrmTUs f;
    f.resize(360, 200);
    f.show();
    pickPoint("Ввод 2");
    f.actAddTU->trigger();
    ASSERT_EQ(f.RowCount(), 1);
    // The 5 is the controller's number and the 2 the point's Addr in the journal, not the
    // journal's entry number 21.
    EXPECT_EQ(f.Row(0)->TU.JLgAddr, 5);
    EXPECT_EQ(f.Row(0)->TU.TUAddr, 2);
    EXPECT_EQ(f.Row(0)->text(0), "Ввод 2");
    EXPECT_EQ(f.Row(0)->text(1), "Контроллеры\\Центральная\\УСПД подстанции\\Ввод 2");
    pickPoint("Ввод 1");
    f.actAddTU->trigger();
    pickPoint("Ввод 2");
    f.actAddTU->trigger();
    ASSERT_EQ(f.RowCount(), 2) << "the same point again is selected, not added";
    // The first row already holds this point, so the selection moves to it and the count stays at
    // two.
    EXPECT_TRUE(f.Row(0)->isSelected());
    EXPECT_FALSE(f.Row(1)->isSelected());
    TListTUs list;
    f.SaveToList(list);
    ASSERT_EQ(list.size(), 2u);
    // The second row is "Ввод 1", the point with address 1 on controller 5; both numbers appear in
    // the reference.
    EXPECT_EQ(TURefText(list[1]), "С0К5Т1");
}

// The dialog shell with a test class's pages: caption, buttons, OK and the test run.
TEST_F(FrameTest, TheDialogShellWritesOnOkAndTestsATemporaryAlgorithm) {
    report->LinkToPsp = false;
    alg->DBParams = {MakeParam(1, 0, 1, 1, 10, "Температура воды", guid)};
    alg->VisOuts = {true, false};
    alg->VisCommonOuts = {false, false};
    alg->ShowInTree();
    // Static because the member functions of a local class cannot use the ordinary local variables
    // of the function around it.
    static int alive = 0, executed = 0;
    struct TTimed : TPlainAlg {
        TTimed() { ++alive; }
        ~TTimed() override { --alive; }
        void Execute() override { ++executed; }
        // Drops the parameters, so a clearing before the result model was built would leave the
        // grid without rows.
        void ClearResults() override { DBParams.clear(); }
    };
    // Statics keep their values when the test is repeated in one process, so they are set back
    // here.
    alive = executed = 0;
    TAlgDialog dlg(*alg, true, TAlgDialog::Binding::Params);
    // The test run works on an object made by this function and not on the edited algorithm. The
    // counters show that one exists while the result is open and none afterwards.
    dlg.CreateTemporary = [] { return std::make_unique<TTimed>(); };
    std::vector<size_t> testedParams;
    dlg.ResultModel = [&](TAlgoritm &t, QObject *parent) {
        testedParams.push_back(t.DBParams.size());
        auto *m = new QStandardItemModel(static_cast<int>(t.DBParams.size()), 2, parent);
        m->setHorizontalHeaderLabels({"DBAlias", "ParamID"});
        for (int r = 0; r < static_cast<int>(t.DBParams.size()); ++r) {
            // The texts are copied into the model's items, so the grid does not depend on the
            // algorithm's parameters while it is shown.
            m->setItem(r, 0, new QStandardItem(t.DBParams[static_cast<size_t>(r)].DBAlias));
            m->setItem(r, 1, new QStandardItem(QString::number(t.DBParams[static_cast<size_t>(r)].ParamID)));
        }
        return m;
    };
    dlg.ShowAlgorithm();
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Добавление алгоритма 'Арифм1'");
    QStringList tabs;
    for (int i = 0; i < dlg.PgCtrl->count(); ++i)
        tabs << dlg.PgCtrl->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Диапазон", "Параметры", "Выходы", "Общие выходы"}));
    EXPECT_TRUE(dlg.BtnOk->isEnabled());
    EXPECT_TRUE(dlg.BtnTest->isEnabled());
    EXPECT_EQ(dlg.frmOuts->ElTrOuts->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.frmOuts->ElTrOuts->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(dlg.frmOuts->ElTrOuts->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_alg_dialog_range").empty());
    dlg.PgCtrl->setCurrentWidget(dlg.TabParams);
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_alg_dialog_params").empty());

    // The test run: the dialog's settings, not yet the algorithm's.
    pickArchiveParams({2});
    dlg.frameParams->actAddParams->trigger();
    QString duration, title;
    // -1 tells a grid without a model from one whose model has no rows.
    int rows = -1;
    testing_support::WhenModal result([&](QWidget *w) {
        auto *r = qobject_cast<TfrmAlgResult *>(w);
        ASSERT_TRUE(r);
        duration = r->LblDuration->text();
        rows = r->Grid->model() ? r->Grid->model()->rowCount() : -1;
        EXPECT_EQ(alive, 1);
        EXPECT_FALSE(testing_support::grabToPng(r, "JReports_alg_test_result").empty());
        r->BtnClose->click();
    });
    // Stands for a flag left by an earlier cancelled run; the test run has to reset it.
    BuildCancelled = true;
    dlg.BtnTest->click();
    EXPECT_TRUE(result.ran());
    EXPECT_FALSE(BuildCancelled);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(duration.startsWith("Длительность запроса = ")) << duration.toStdString();
    EXPECT_TRUE(duration.endsWith(" мс"));
    EXPECT_EQ(alive, 0) << "the temporary algorithm is freed";
    EXPECT_EQ(alg->DBParams.size(), 1u) << "the edited algorithm is untouched";

    // While a limit is edited in place, Enter and Escape belong to its editor.
    dlg.frameParams->ElTrParams->editItem(dlg.frameParams->Row(0), 5);
    testing_support::processEvents(10);
    EXPECT_TRUE(dlg.frameParams->Editing);
    // A default OK button would take the Enter meant for the editor and close the dialog, so it
    // gives up that role until the editing ends.
    EXPECT_FALSE(dlg.BtnOk->isDefault());
    auto *editor = dlg.frameParams->ElTrParams->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    testing_support::processEvents(10);
    EXPECT_FALSE(dlg.frameParams->Editing);
    EXPECT_TRUE(dlg.BtnOk->isDefault());
    EXPECT_TRUE(dlg.isVisible()) << "the Escape closed the editor, not the dialog";

    // Without a database, neither OK nor Test.
    dlg.frameParams->ChBoxInheritLink->click();
    dlg.frameParams->FrameSelDB->Alias.clear();
    ShowDBAlias(*dlg.frameParams->FrameSelDB);
    // The alias was changed directly, so the frame's notification is called by hand for the dialog
    // to reconsider its buttons.
    dlg.frameParams->DoChange(nullptr);
    EXPECT_FALSE(dlg.BtnOk->isEnabled());
    EXPECT_FALSE(dlg.BtnTest->isEnabled());
    // The report's database applies again, which is enough to allow OK.
    dlg.frameParams->ChBoxInheritLink->click();
    EXPECT_TRUE(dlg.BtnOk->isEnabled());

    // OK: the algorithm takes the settings, its tree and references follow.
    dlg.frmOuts->ElTrOuts->topLevelItem(1)->setCheckState(0, Qt::Checked);
    host->sheet().setCellValue(0, 0, rp::CellValue::string("[Арифм1.П1.Знач]"));
    dlg.BtnOk->click();
    EXPECT_EQ(dlg.result(), mrOk);
    ASSERT_EQ(alg->DBParams.size(), 2u);
    // The picked parameter follows the one the algorithm already had.
    EXPECT_EQ(alg->DBParams[1].ParamID, 2);
    EXPECT_EQ(alg->VisOuts, (std::vector<bool>{true, true}));
    // One item for each of the two parameters; the common outputs are both switched off and add
    // none.
    EXPECT_EQ(alg->TreeItem->childCount(), 2);
    // Two outputs under the parameter, since the second one was checked just before OK.
    EXPECT_EQ(alg->DBParams[1].Item->childCount(), 2);
}

} // namespace alg_test
