// The journal button: its stored properties and look, its click with the journal window, the
// window's caption, count, placement and settings, and the settings dialog's change detection.
#include "DspFixture.h"
#include "DspJBtn.h"
#include "DspJBtnCfg.h"
#include "DspMainPkg.h"
#include "PkgState.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "EdJRecRef.h"
#include "JournalsFrame.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using dsp_test::freeForOtherThread;
using dsp_test::PkgProject;

// Keeps the order of the list, so a comparison against the result checks the sequence of the
// properties as well as their presence. With texts set it gives the Text of each property instead
// of its Name.
QStringList names(const TMOPropList &list, bool texts = false) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << (texts ? list.GetItem(i)->Text : list.GetItem(i)->Name);
    return out;
}

// Checks a fresh button first, then takes the class from the built package and saves it, loads it
// and saves it again. The first half pins the defaults, and the second half sets values that
// differ from them.
TEST(DspJournalButton, DefaultsStoredPropertiesAndRoundTrip) {
    TDspJBtn b(nullptr);
    EXPECT_EQ(b.Caption(), QStringLiteral("Журнал"));
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_TRUE(b.Flat());
    EXPECT_FALSE(b.Transparent());
    EXPECT_FALSE(b.ShowHint());
    EXPECT_EQ(b.PBaseFontSize(), 8);
    EXPECT_EQ(b.PJournalId(), 0);
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(b.AlphaBlendValue(), 222);
    TMOPropList stored, published;
    b.GetStoredMOPropList(stored);
    b.GetPublishedMOPropList(published);
    EXPECT_EQ(names(stored), (QStringList{"Caption", "ShowHint", "Hint", "Font", "PBaseFontSize", "Flat",
                                          "Transparent", "PJournalId"}));
    // Runs parallel to the names above: the text at a given position belongs to the name at the
    // same position, so a property added to the button has to go into both lists at the same
    // place.
    EXPECT_EQ(names(stored, true), (QStringList{"Текст", "Показывать подсказку", "Подсказка", "Шрифт",
                                                "Размер шрифта", "Плоская", "Прозрачная", "Идентификатор журнала"}));
    // The stored properties must not turn up here as well: the two lists are filled by separate
    // calls and the button leaves this one empty.
    EXPECT_EQ(published.Count(), 0);
    // Qt finds an interface by its identifier string, and qt_metacast returns null when the class
    // does not declare it. The chain of conditions below sends a name it does not know to the last
    // identifier, so a new entry here needs its own branch.
    const QStringList interfaces = {"IMOAdjust", "IMOProperties", "IMOFormTransparency", "IMOResize"};
    for (const QString &i : interfaces)
        EXPECT_TRUE(b.qt_metacast(i == "IMOAdjust" ? "{A984E67A-8EB7-4642-9FD5-CB227C6E3643}"
                                  : i == "IMOProperties" ? "{45E8C2F7-2812-4C4E-8F76-819AA58DA958}"
                                  : i == "IMOFormTransparency" ? "{359AA83D-2352-42D0-85FC-378296185414}"
                                                               : "{A5B9288F-2396-4BAE-8679-E3B30F700C39}"))
            << i.toStdString();

    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.registered());
    const auto *cls = package.find(QStringLiteral("TDspJBtn"));
    ASSERT_NE(cls, nullptr);
    // The values are set by property name, as a loader without the C++ type would do, so a
    // property that is not registered with Qt would not reach the saved text.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        c->setProperty("Caption", QStringLiteral("Смена «А»"));
        c->setProperty("ShowHint", true);
        c->setProperty("Hint", QStringLiteral("Журнал смены"));
        TFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Style = fsBold | fsItalic;
        f.Color = 0x0000FF;
        c->setProperty("Font", QVariant::fromValue(f));
        c->setProperty("PBaseFontSize", 11);
        c->setProperty("Flat", false);
        c->setProperty("Transparent", true);
        c->setProperty("PJournalId", 42);
    });
    // Equal texts alone would also come from a button that dropped its values both times; the
    // search for the sample values below rules that out.
    EXPECT_EQ(trip.first, trip.second);
    for (const char *text : {"Смена «А»", "Журнал смены", "DejaVu Sans", "42"})
        EXPECT_NE(trip.first.find(text), std::string::npos) << text << "\n" << trip.first;
}

TEST(DspJournalButton, FontSizeFollowsTheScale) {
    TDspJBtn b(nullptr);
    b.SetPBaseFontSize(9);
    b.ScaleChanged(1.5);
    // The fraction is dropped, not rounded up: 9 * 1.5 = 13.5 gives 13.
    EXPECT_EQ(b.Font().Size, 13);
    b.ScaleChanged(1.0);
    // Going back to scale 1 gives the full 9 again, because the size is worked out from the base
    // and not from the 13 shown before.
    EXPECT_EQ(b.Font().Size, 9);
    b.ScaleChanged(2.0);
    // The scale is remembered: changing the base afterwards gives 7 * 2.0 = 14 without another
    // ScaleChanged call.
    b.SetPBaseFontSize(7);
    EXPECT_EQ(b.Font().Size, 14);
    TFont f = b.Font();
    // The 30 must be ignored. SetFont takes over the other parts of the font, while the size stays
    // at 7 * 2.0 = 14.
    f.Size = 30;
    b.SetFont(f);
    EXPECT_EQ(b.Font().Size, 14) << "the shown size always comes from the base size";
    b.AlphaBlendChanged(true, 100);
    EXPECT_TRUE(b.AlphaBlend());
    EXPECT_EQ(b.AlphaBlendValue(), 100);
}

TEST(DspJournalButton, LooksLikeASpeedButton) {
    QWidget mimic;
    mimic.resize(260, 60);
    QPalette pal = mimic.palette();
    // The green tint sets the parent apart from an ordinary button face, so comparing two pixels
    // is enough to tell a see-through face from a filled one.
    pal.setColor(QPalette::Window, QColor(0xc0, 0xd8, 0xc0));
    mimic.setPalette(pal);
    mimic.setAutoFillBackground(true);
    auto *flat = new TDspJBtn(&mimic);
    // The buttons keep their default width of 75, so x = 10, 95 and 180 leave gaps of 10 between
    // them, and the last one ends at 255, inside the 260 of the parent.
    flat->move(10, 15);
    auto *raised = new TDspJBtn(&mimic);
    raised->move(95, 15);
    raised->SetFlat(false);
    raised->SetCaption(QStringLiteral("Смена"));
    auto *clear = new TDspJBtn(&mimic);
    clear->move(180, 15);
    clear->SetTransparent(true);
    clear->SetCaption(QStringLiteral("Прозрачная"));
    mimic.show();
    const std::string png = testing_support::grabToPng(&mimic, "DspJBtn");
    EXPECT_FALSE(png.empty());
    // The point (5, 5) is bare parent. (182, 17) and (12, 17) lie two pixels inside the corners of
    // the clear and the flat button, away from their captions in the middle. Moving a button means
    // moving its sample point too.
    const QImage img = mimic.grab().toImage();
    // The transparent flat button shows the mimic through; the others fill their face.
    EXPECT_EQ(img.pixelColor(182, 17), img.pixelColor(5, 5));
    EXPECT_NE(img.pixelColor(12, 17), img.pixelColor(5, 5));
}

// A project with the journals 1 "Смена" (editable field, three records), 2 "Ремонты" (no field)
// and 3 "Скрытый" (its only field hidden from the user).
class DspJournalWindow : public ::testing::Test {
  protected:
    // The last argument of addJournal is the place in the list, which differs from the order of
    // the ids: 1 has 0, 3 has 1 and 2 has 2, so lists show "Смена", "Скрытый", "Ремонты". For
    // addField the last argument is the user's access: 2 lets the field be edited, 0 hides it.
    void SetUp() override {
        p.addJournal(1, "Смена", 0);
        p.addJournal(2, "Ремонты", 2);
        p.addJournal(3, "Скрытый", 1);
        p.addField(1, 11, "Событие", 37, 2);
        p.addField(3, 31, "Тайна", 37, 0);
        p.exec({"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (1, 1, 1, "
                "'<XML_ATTRIBUTES F11=\"Пуск\"/>')",
                "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (2, 1, 2, "
                "'<XML_ATTRIBUTES F11=\"Останов\"/>')",
                "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (3, 1, 3, "
                "'<XML_ATTRIBUTES F11=\"Осмотр\"/>')"});
        // The data goes in before the start, so the package meets a complete project. A fatal
        // failure in SetUp makes gtest skip the test body, which is why the tests can use DM
        // without checking it.
        ASSERT_TRUE(p.start());
        ASSERT_NE(DM, nullptr);
        // The front() after the stream operator is evaluated only when the check fails, that is
        // when there is a message to show.
        ASSERT_TRUE(p.messages.empty()) << p.messages.front();
    }
    // The button clicked as a person would; what the modal window showed (empty when none opened).
    struct Shown {
        // The starting values of lockFree and journalTreeShown are the failing ones, so a window
        // that never opened cannot satisfy the checks on them.
        bool opened = false;
        QString caption, count;
        bool lockFree = false;
        bool journalTreeShown = true;
    };
    // The handler has to be in place before the click, because the click does not return until the
    // modal window is closed. The handler runs inside that wait, fills s by reference, lets the
    // caller's function act on the open window and then closes it. If nothing opens, s comes back
    // with its starting values.
    Shown click(TDspJBtn &b, const std::function<void(TfrmDspMain &)> &more = {}) {
        Shown s;
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *win = qobject_cast<TfrmDspMain *>(w);
            s.opened = win != nullptr;
            if (win) {
                // The idle work fills the count while the window is shown.
                QTest::qWaitFor(
                    [&] {
                        // A window without a current journal may never get a count, so the second
                        // condition ends the wait for it. The result of the wait is ignored: after
                        // a timeout the old text stays in the label and fails the caller's
                        // comparison.
                        return win->LblCntRecs->text() != QStringLiteral("Количество записей: 0") ||
                               !win->Jrnls->CurrentJournal();
                    },
                    5000);
                // Everything is read before the caller's function runs, since that function may
                // resize the window or open further ones.
                s.caption = win->windowTitle();
                s.count = win->LblCntRecs->text();
                // This runs while the click is still on the call stack, so a lock that the click
                // kept over the modal wait would show up here.
                s.lockFree = freeForOtherThread(*p.hostLock());
                s.journalTreeShown = win->Jrnls->PnlJrnls->isVisible();
                // Calling an empty std::function throws, so callers that pass nothing need this
                // test.
                if (more)
                    more(*win);
                QTest::mouseClick(win->BtnClose, Qt::LeftButton);
            } else {
                // Some other modal window came up. It is closed so that the click can return, and
                // opened stays false.
                w->close();
            }
        });
        QTest::mouseClick(&b, Qt::LeftButton);
        return s;
    }
    // gtest builds a new fixture for each test, so changes to the project and its messages do not
    // carry over to the next test.
    PkgProject p;
};

TEST_F(DspJournalWindow, NoJournalReportsItAndOpensNoWindow) {
    // 0 is what a new button holds before a journal is chosen, and 99 is an id that the project
    // lacks. Both must end in the same message.
    for (int id : {0, 99}) {
        SCOPED_TRACE(id);
        p.messages.clear();
        TDspJBtn b(nullptr);
        b.SetPJournalId(id);
        const Shown s = click(b);
        EXPECT_FALSE(s.opened);
        // Comparing the whole vector also proves that the message came exactly once.
        EXPECT_EQ(p.messages, (std::vector<std::string>{"Визуализация\\Диспетчер - Ошибка!: Ошибка при чтении данных "
                                                        "из БД:\nЖурнал не найден!"}));
        EXPECT_TRUE(freeForOtherThread(*p.hostLock()));
    }
}

TEST_F(DspJournalWindow, ShowsTheJournalWithItsCountAndKeepsThePlacement) {
    TDspJBtn b(nullptr);
    b.SetPJournalId(1);
    // Names of wrongly enabled actions are collected and checked after the window has closed, so
    // one failure lists them all.
    QStringList editable;
    QSize minimum;
    Shown s = click(b, [&](TfrmDspMain &w) {
        testing_support::grabToPng(&w, "DspJournalWindow");
        minimum = w.minimumSize();
        // Work mode: journals and filters not editable, no form designer, no import.
        for (QAction *a : {w.Jrnls->actAddJournal, w.Jrnls->actEditJournal, w.Jrnls->actDelJournal,
                           w.Jrnls->actAddFilter, w.Jrnls->actEditFilter, w.Jrnls->actDelFilter,
                           w.Jrnls->actFormEditDesign, w.Jrnls->actImport})
            if (a->isEnabled())
                editable << a->objectName();
        EXPECT_FALSE(w.Jrnls->actFormEditDesign->isVisible());
        EXPECT_FALSE(w.Jrnls->actImport->isVisible());
        EXPECT_TRUE(w.Jrnls->actAddJRec->isEnabled()) << "the user may edit this journal's records";
        // The window is closed after this function returns, so this is the size that must be found
        // in the settings below. It lies above the minimum of 470 by 225 and is therefore not
        // clamped.
        w.resize(640, 420);
    });
    EXPECT_TRUE(editable.isEmpty()) << editable.join(", ").toStdString();
    EXPECT_EQ(minimum, QSize(470, 225));
    ASSERT_TRUE(s.opened);
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    EXPECT_EQ(s.caption, QStringLiteral("Журнал \"Смена\""));
    EXPECT_EQ(s.count, QStringLiteral("Записей: 3"));
    EXPECT_TRUE(s.lockFree) << "no lock is held while the window waits for the user";
    EXPECT_FALSE(s.journalTreeShown);

    // Read only after the click has returned, because closing the window is what stores its
    // placement.
    platform::RegistryKey key(TfrmDspMain::PlacementKey());
    EXPECT_EQ(key.readInteger("Width"), 640);
    EXPECT_EQ(key.readInteger("Height"), 420);
    EXPECT_EQ(key.readInteger("ShowState"), 1);
    EXPECT_TRUE(key.contains("Left"));
    EXPECT_TRUE(key.contains("Top"));
    EXPECT_GT(key.readInteger("PnlJrnlsAndFilters_Width"), 0);
    // The per-journal settings of the shown journal went to Ziveredaze.ini.
    QFile ini(QString::fromStdString(p.project.path("Ziveredaze/Ziveredaze.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[DocSortFields]"));

    // The next window comes back at that size, with the stored panel width.
    key.writeInteger("PnlJrnlsAndFilters_Width", 150);
    // The value has to be written out before the second click, so that the new window finds 150
    // when it reads its settings.
    key.sync();
    QSize again;
    int panel = 0;
    s = click(b, [&](TfrmDspMain &w) {
        again = w.size();
        // value(0) gives 0 when the splitter has no panes, which fails the comparison below
        // instead of reading past the end.
        panel = w.Jrnls->SplitterMain->sizes().value(0);
    });
    EXPECT_EQ(again, QSize(640, 420));
    EXPECT_EQ(panel, 150);
}

TEST_F(DspJournalWindow, PrintsThroughItsOwnReportPieces) {
    TDspJBtn b(nullptr);
    b.SetPJournalId(1);
    QString previewTitle, engineTitle, language;
    bool lockFree = false, programHostIsWindow = false;
    // Two modal windows are nested here: the preview opens and closes while the journal window is
    // still waiting, and its handler must exist before PrintWithTemplate is called. The handler's
    // parameter p hides the fixture's project, hence this->p inside it.
    const Shown s = click(b, [&](TfrmDspMain &w) {
        engineTitle = w.vgrPrintEngine.documentTitle();
        language = w.vgrRpTemplate.scriptLanguage();
        programHostIsWindow = journalsframe::programHost() == &w;
        testing_support::WhenModal preview([&](QWidget *p) {
            previewTitle = p->windowTitle();
            lockFree = freeForOtherThread(*this->p.hostLock());
            p->close();
        });
        w.Jrnls->PrintWithTemplate(0);
        EXPECT_TRUE(preview.ran());
    });
    ASSERT_TRUE(s.opened);
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    EXPECT_EQ(previewTitle, QStringLiteral("Предварительный просмотр"));
    EXPECT_EQ(engineTitle, QStringLiteral("Оперативный журнал"));
    EXPECT_EQ(language, QStringLiteral("VBScript"));
    EXPECT_TRUE(lockFree);
    EXPECT_TRUE(programHostIsWindow) << "the record choosers opened from the window print through it";
    EXPECT_EQ(journalsframe::programHost(), nullptr) << "and nothing prints through it once it is closed";
}

// Unlike id 99, journal 3 exists, so the look-up made by the click succeeds and the window opens.
// The access check then finds no visible field, which leaves the general caption without a journal
// name.
TEST_F(DspJournalWindow, JournalHiddenFromTheUserOpensEmptyWithTheMessage) {
    TDspJBtn b(nullptr);
    b.SetPJournalId(3);
    const Shown s = click(b);
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.caption, QStringLiteral("Журнал"));
    EXPECT_EQ(p.messages,
              (std::vector<std::string>{"Визуализация\\Диспетчер - Ошибка!: Журнал не найден или недоступен пользователю!"}));
    EXPECT_TRUE(s.lockFree);
}

TEST_F(DspJournalWindow, LockHeldDuringTheDatabaseStepOnly) {
    // The journal look-up of the click shows the busy cursor inside its database step: another
    // thread cannot take the lock then (the frame's own busy cursors may span several steps).
    std::vector<bool> duringSteps;
    // The hook notes the lock's state when the cursor turns busy and ignores the call that turns
    // it back. It must be set before the click to catch the first step.
    journaldb::buildProfile().busyCursor = [&](bool busy) {
        if (busy)
            duringSteps.push_back(freeForOtherThread(*p.hostLock()));
    };
    TDspJBtn b(nullptr);
    b.SetPJournalId(1);
    const Shown s = click(b);
    ASSERT_TRUE(s.opened);
    EXPECT_TRUE(s.lockFree);
    ASSERT_FALSE(duringSteps.empty());
    // The first entry belongs to the journal look-up. The later ones may come from the frame and
    // are not judged.
    EXPECT_FALSE(duringSteps.front());
    EXPECT_TRUE(freeForOtherThread(*p.hostLock()));
}

TEST_F(DspJournalWindow, DatabaseGoneReportsAndFreesTheLock) {
    // The open connection is dropped first, so the click has to connect again and meets the
    // missing file.
    DM->Disconnect();
    ASSERT_TRUE(QFile::rename(QString::fromStdString(p.dbFile), QString::fromStdString(p.dbFile + ".away")));
    TDspJBtn b(nullptr);
    b.SetPJournalId(1);
    const Shown s = click(b);
    EXPECT_FALSE(s.opened);
    ASSERT_EQ(p.messages.size(), 1u);
    // rfind with position 0 tests for a prefix. The text after the line break comes from the
    // database layer and is not pinned.
    EXPECT_EQ(p.messages[0].rfind("Визуализация\\Диспетчер - Ошибка!: Ошибка при подключении к БД:\n", 0), 0u)
        << p.messages[0];
    EXPECT_TRUE(freeForOtherThread(*p.hostLock()));

    // The settings dialog reports the same and stays usable without journals.
    p.messages.clear();
    // Constructing the dialog is enough to load the journals, so the message is expected without
    // showing it. The messages were cleared just before, so the count of 1 belongs to the dialog
    // alone.
    TfrmDspJBtnCfg dlg(b);
    EXPECT_EQ(dlg.ElTrJrnls->topLevelItemCount(), 0);
    EXPECT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(freeForOtherThread(*p.hostLock()));

    // Back in place: the next click opens the window.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(p.dbFile + ".away"), QString::fromStdString(p.dbFile)));
    p.messages.clear();
    // The same button recovers without a restart: the click itself connects again.
    EXPECT_TRUE(click(b).opened);
}

// ---- the settings dialog ----

struct Edit {
    const char *what;
    std::function<void(TfrmDspJBtnCfg &)> act;
    bool ok;      // closed with "ОК" (else "Отмена")
    bool changed; // the answer to the host
};

TEST_F(DspJournalWindow, SettingsDialogCountsChangesAndAppliesEverything) {
    bool fontChosen = false;
    // Plays the host's font dialog. It returns false like a cancelled dialog until a row sets
    // fontChosen, which it sees by reference.
    p.host.handle<bool(TFont &)>("SelectFont", [&](TFont &f) {
        if (!fontChosen)
            return false;
        f.Name = QStringLiteral("DejaVu Serif");
        f.Size = 12;
        return true;
    });
    const Edit edits[] = {
        {"nothing", [](TfrmDspJBtnCfg &) {}, true, false},
        {"the font dialog cancelled", [](TfrmDspJBtnCfg &d) { QTest::mouseClick(d.BtnFont, Qt::LeftButton); }, true,
         false},
        {"the font alone",
         [&](TfrmDspJBtnCfg &d) {
             fontChosen = true;
             QTest::mouseClick(d.BtnFont, Qt::LeftButton);
         },
         true, true},
        {"the text", [](TfrmDspJBtnCfg &d) { QTest::keyClicks(d.EdText, "!"); }, true, true},
        {"the journal", [](TfrmDspJBtnCfg &d) { d.ElTrJrnls->setCurrentItem(d.ElTrJrnls->topLevelItem(2)); }, true,
         true},
        {"the text, then cancel", [](TfrmDspJBtnCfg &d) { QTest::keyClicks(d.EdText, "?"); }, false, false},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        // The font row leaves this set, so it is reset to keep the rows independent of their
        // order.
        fontChosen = false;
        TDspJBtn b(nullptr);
        b.SetPJournalId(1);
        b.SetCaption(QStringLiteral("Смена"));
        bool ran = false;
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *d = qobject_cast<TfrmDspJBtnCfg *>(w);
            ASSERT_NE(d, nullptr);
            // Without this flag the rows that expect false would also pass if the dialog had never
            // opened.
            ran = true;
            e.act(*d);
            QTest::mouseClick(e.ok ? d->BtnOk : d->BtnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(b.ShowEditWindow(false, 40, 40), e.changed);
        EXPECT_TRUE(ran);
        // The extra checks find their row by its text, so renaming a row in the table without
        // changing it here would silently skip them.
        if (std::string(e.what) == "the font alone") {
            EXPECT_EQ(b.Font().Name, QStringLiteral("DejaVu Serif"));
            EXPECT_EQ(b.PBaseFontSize(), 12);
            EXPECT_EQ(b.Font().Size, 12);
        }
        if (std::string(e.what) == "the journal")
            EXPECT_EQ(b.PJournalId(), 2) << "the list is in the journals' order";
        if (std::string(e.what) == "the text, then cancel")
            EXPECT_EQ(b.Caption(), QStringLiteral("Смена"));
    }
}

TEST_F(DspJournalWindow, SettingsDialogShowsTheButtonAndKeepsTransparentWhileHidden) {
    TDspJBtn b(nullptr);
    b.SetPJournalId(2);
    b.SetCaption(QStringLiteral("Ремонты"));
    b.SetShowHint(false);
    b.SetHint(QStringLiteral("подсказка"));
    b.SetTransparent(true);
    b.SetPBaseFontSize(10);
    // From here the base size and the shown size differ: 10 * 1.5 = 15. The dialog must edit the
    // 10, and applying it must show 15 again.
    b.ScaleChanged(1.5);
    TfrmDspJBtnCfg d(b);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Кнопка доступа к оперативному журналу диспетчера"));
    QStringList listed;
    for (int i = 0; i < d.ElTrJrnls->topLevelItemCount(); ++i)
        listed << d.ElTrJrnls->topLevelItem(i)->text(0);
    EXPECT_EQ(listed, (QStringList{"Смена", "Скрытый", "Ремонты"})) << "every journal, in their order";
    ASSERT_NE(d.ElTrJrnls->currentItem(), nullptr);
    EXPECT_EQ(d.ElTrJrnls->currentItem()->text(0), QStringLiteral("Ремонты"));
    EXPECT_EQ(d.EdText->text(), QStringLiteral("Ремонты"));
    // Follows from ShowHint being off; ticking the box further down enables the field.
    EXPECT_FALSE(d.EdHint->isEnabled());
    EXPECT_EQ(d.WorkFont.Size, 10) << "the base size, not the scaled one";
    EXPECT_TRUE(d.ChBoxTransparent->isVisible());
    EXPECT_TRUE(freeForOtherThread(*p.hostLock()));
    // Lets pending layout and paint work finish before the picture is taken.
    QApplication::processEvents();
    testing_support::grabToPng(&d, "DspJBtnCfg");

    QTest::mouseClick(d.ChBoxHint, Qt::LeftButton);
    EXPECT_TRUE(d.EdHint->isEnabled());
    // The button starts flat, so this click turns it off. The transparency box goes away with it
    // but keeps its tick.
    QTest::mouseClick(d.ChBoxFlat, Qt::LeftButton);
    EXPECT_FALSE(d.ChBoxTransparent->isVisible());
    EXPECT_TRUE(d.ChBoxTransparent->isChecked());
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    // 1 is QDialog::Accepted.
    EXPECT_EQ(d.result(), 1);
    EXPECT_TRUE(d.Changed);
    EXPECT_FALSE(b.Flat());
    EXPECT_TRUE(b.Transparent()) << "kept while hidden and applied";
    EXPECT_TRUE(b.ShowHint());
    EXPECT_EQ(b.PBaseFontSize(), 10);
    EXPECT_EQ(b.Font().Size, 15);

    // A button whose journal is not listed: nothing selected, "ОК" disabled.
    TDspJBtn none(nullptr);
    // The new button holds journal id 0, which matches no journal in the list.
    TfrmDspJBtnCfg d2(none);
    d2.show();
    EXPECT_EQ(d2.ElTrJrnls->currentItem(), nullptr);
    EXPECT_FALSE(d2.BtnOk->isEnabled());
    // Choosing a journal by hand must enable the button at once, without reopening the dialog.
    d2.ElTrJrnls->setCurrentItem(d2.ElTrJrnls->topLevelItem(0));
    EXPECT_TRUE(d2.BtnOk->isEnabled());
}

} // namespace
