// The navigation panel's settings dialog driven by clicks: new names, Cancel leaving the window
// as it was, OK without changes, the panel chooser, the target panel gone, the attached switch
// and the preview's delayed destruction.
#include "HxNavPanelOptions.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sstream>

using namespace hxnav;

namespace {

const TGUID kM1 = TGUID::parse("{00000001-0000-0000-0000-000000000001}");

// Builds a real panel window over settings held in memory. The first panel has a button with a
// target mimic, a target panel and Attached False, and a button with no target at all but Attached
// True; the second panel is empty. The tests rely on exactly these combinations.
struct Fixture {
    testing_support::FakeHost host;
    QTemporaryDir home;
    QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    pugi::xml_document doc;
    std::unique_ptr<THxNavPanelForm> window;
    Fixture() {
        // Set before the window is created, so whatever it looks up under the XDG configuration
        // folder lands in the temporary directory and not in the user's own settings.
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        const char *xml = "<HxNavPanel><DockType>0</DockType><Panels>"
                          "<Panel><Name>панель 1</Name><ID>{10000000-0000-0000-0000-000000000001}</ID><Buttons>"
                          "<Button><Caption>кнопка 1</Caption><DestMnemoID>{00000001-0000-0000-0000-000000000001}</DestMnemoID>"
                          "<Attached>False</Attached><DestNavPanID>{20000000-0000-0000-0000-000000000002}</DestNavPanID></Button>"
                          "<Button><Caption>Без цели</Caption><Attached>True</Attached></Button>"
                          "</Buttons></Panel>"
                          "<Panel><Name>Вторая</Name><ID>{20000000-0000-0000-0000-000000000002}</ID></Panel>"
                          "</Panels></HxNavPanel>";
        EXPECT_TRUE(doc.load_string(xml));
        // A pugi node is only a handle into doc, so doc has to outlive every use the window makes
        // of the node.
        host.handle<void(const QString &, pugi::xml_node &)>(
            "GetSettingsXMLNodeIntf", [this](const QString &, pugi::xml_node &n) { n = doc.child("HxNavPanel"); });
        host.handle<void(const TGUID &, QString &)>("GetMnemoName", [](const TGUID &, QString &n) { n = QStringLiteral("Подстанция"); });
        host.handle<void(const TGUID &, QString &)>("GetMnemoComments", [](const TGUID &, QString &c) { c = QStringLiteral("ПС-1"); });
        THxNavHost h;
        EXPECT_TRUE(h.Take(&host));
        window = std::make_unique<THxNavPanelForm>(h, nullptr);
    }
    ~Fixture() {
        // The window goes first, while the host, the document and the redirected folder still
        // exist.
        window.reset();
        qputenv("XDG_CONFIG_HOME", oldHome);
    }
    // Flattens names, ids, captions and target panel ids into one string, in list order, so a
    // before and after comparison catches added, removed, renamed and reordered panels. Target
    // mimics and the attached flag are not part of it.
    std::string panelsText() {
        std::ostringstream out;
        for (int i = 0; i < window->S.Panels.Count(); ++i) {
            const TNavPan *p = window->S.Panels[i];
            out << p->Name.toStdString() << p->ID.toStdString() << ":";
            for (int j = 0; j < p->Buttons.Count(); ++j)
                out << p->Buttons[j]->Caption.toStdString() << "," << p->Buttons[j]->DestNavPanID.toStdString() << ";";
        }
        return out.str();
    }
};

QTreeWidgetItem *item(QTreeWidget *list, int i) { return list->topLevelItem(i); }

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

} // namespace

TEST(NavPanelOptions, NewNamesIgnoreLetterCase) {
    // Numbers are tried upwards from 1: "Панель 1" clashes with "панель 1" and "Панель 2" with
    // "ПАНЕЛЬ 2", so 3 is the first free one.
    EXPECT_EQ(THxNavPanelOptionsForm::NewName(QStringLiteral("Панель "), {QStringLiteral("панель 1"), QStringLiteral("ПАНЕЛЬ 2")}),
              QStringLiteral("Панель 3"));
    // A gap is filled before the numbering goes on: only 2 is taken, so the answer is 1 and not 3.
    EXPECT_EQ(THxNavPanelOptionsForm::NewName(QStringLiteral("Кнопка "), {QStringLiteral("Кнопка 2")}), QStringLiteral("Кнопка 1"));

    Fixture f;
    THxNavPanelOptionsForm form(f.window->Host());
    form.InitForm(f.window.get());
    form.show();
    click(form.NewPanelButton);
    ASSERT_EQ(form.PanelList->topLevelItemCount(), 3);
    // The new panel is appended as the third row, and gets number 2 because the loaded "панель 1"
    // already occupies 1.
    EXPECT_EQ(item(form.PanelList, 2)->text(0), QStringLiteral("Панель 2"));
    EXPECT_TRUE(item(form.PanelList, 2)->isSelected());
    click(form.PanelUpButton);
    EXPECT_EQ(item(form.PanelList, 1)->text(0), QStringLiteral("Панель 2"));
    // The selection travels with the moved row, so repeated clicks on Up keep moving the same
    // panel.
    EXPECT_TRUE(item(form.PanelList, 1)->isSelected());
    // The button list shows the buttons of the current panel, so the first panel is selected to
    // start from its two loaded buttons.
    form.PanelList->setCurrentItem(item(form.PanelList, 0));
    // A new button: the mimic chooser opens at once; cancelled, the new name and no hint stay.
    click(form.NewButtonButton);
    ASSERT_EQ(form.ButtonList->topLevelItemCount(), 3);
    EXPECT_EQ(item(form.ButtonList, 2)->text(0), QStringLiteral("Кнопка 2")); // "кнопка 1" exists
    EXPECT_EQ(f.host.callsOf("SelectMnemo").size(), 1u);
    EXPECT_TRUE(form.HintEdit->text().isEmpty());
}

TEST(NavPanelOptions, CancelLeavesTheWindowAndOkWithoutChangesRebuilds) {
    Fixture f;
    const std::string before = f.panelsText();
    {
        // Has to be armed before AdjMIClick, which returns only once the modal dialog is closed.
        // An ASSERT inside the lambda leaves just the lambda, not the test.
        testing_support::WhenModal answer([](QWidget *dialog) {
            auto *form = qobject_cast<THxNavPanelOptionsForm *>(dialog);
            ASSERT_TRUE(form);
            // Adds, deletes and reorders before cancelling, so a dialog that edited the window's
            // own list instead of a copy would show up in panelsText.
            click(form->NewPanelButton);
            form->PanelList->setCurrentItem(item(form->PanelList, 0));
            click(form->DeletePanelButton);
            click(form->PanelDownButton);
            click(form->CancelButton);
        });
        f.window->AdjMIClick();
        // Without this check the comparison below would also pass if no dialog had ever opened.
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(f.panelsText(), before);
    EXPECT_FALSE(f.window->S.SettingsChanged);

    // These pointers are used again after the rebuild. That works because a rebuild first hides
    // the old buttons and destroys them only at a later clearing.
    const QList<THxRxSpeedButton *> oldButtons = f.window->NavButtons();
    {
        testing_support::WhenModal answer([](QWidget *dialog) {
            auto *form = qobject_cast<THxNavPanelOptionsForm *>(dialog);
            ASSERT_TRUE(form);
            EXPECT_FALSE(testing_support::grabToPng(form, "HxNavPanel_options").empty());
            click(form->OKButton);
        });
        f.window->AdjMIClick();
        EXPECT_TRUE(answer.ran());
    }
    // Confirming counts as a change even when nothing was edited.
    EXPECT_TRUE(f.window->S.SettingsChanged);
    EXPECT_EQ(f.panelsText(), before);
    EXPECT_EQ(f.window->S.DefaultIndex, 0);
    for (THxRxSpeedButton *b : oldButtons)
        EXPECT_TRUE(b->isHidden()); // the panel was rebuilt
    int shown = 0;
    // NavButtons also returns hidden buttons that await destruction, so only visible ones are
    // counted: the two of the first panel.
    for (THxRxSpeedButton *b : f.window->NavButtons())
        shown += b->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 2);
}

TEST(NavPanelOptions, TargetPanelChooserGoneAndAttached) {
    Fixture f;
    THxNavPanelOptionsForm form(f.window->Host());
    form.InitForm(f.window.get());
    form.show();
    form.ButtonList->setCurrentItem(item(form.ButtonList, 0));
    // The text joins the two host answers, the mimic's name followed by its comment in brackets.
    EXPECT_EQ(form.MnemoEdit->text(), QStringLiteral("Подстанция (ПС-1)"));
    EXPECT_EQ(form.DestPanelEdit->text(), QStringLiteral("Вторая"));
    EXPECT_TRUE(form.AttachedCheck->isEnabled());
    EXPECT_FALSE(form.AttachedCheck->isChecked());

    // The chooser offers every other panel, the current target preselected.
    {
        testing_support::WhenModal answer([](QWidget *dialog) {
            auto *sel = qobject_cast<TSelectPanelForm *>(dialog);
            ASSERT_TRUE(sel);
            EXPECT_EQ(sel->windowTitle(), QStringLiteral("Выберите панель"));
            // Two panels minus the one being edited leaves a single row.
            ASSERT_EQ(sel->List->count(), 1);
            EXPECT_EQ(sel->List->currentRow(), 0);
            EXPECT_TRUE(sel->OKButton->isEnabled());
            click(sel->OKButton);
        });
        click(form.DestPanelSelectButton);
        EXPECT_TRUE(answer.ran());
    }
    // The target panel deleted in the dialog: "Панель не найдена", the id kept.
    form.PanelList->setCurrentItem(item(form.PanelList, 1));
    click(form.DeletePanelButton);
    form.PanelList->setCurrentItem(item(form.PanelList, 0));
    // Selecting the panel and then the button again refills the fields, which now look up an id
    // that is no longer in the list.
    form.ButtonList->setCurrentItem(item(form.ButtonList, 0));
    EXPECT_EQ(form.DestPanelEdit->text(), QStringLiteral("Панель не найдена"));
    EXPECT_NE(form.Panels[0]->Buttons[0]->DestNavPanID, NullGUID);
    click(form.DestPanelClearButton);
    // Only the clear button resets the id; losing the target panel by itself does not.
    EXPECT_EQ(form.Panels[0]->Buttons[0]->DestNavPanID, NullGUID);

    // No target mimic: "Привязать к панели" disabled, its value kept.
    form.ButtonList->setCurrentItem(item(form.ButtonList, 1));
    EXPECT_FALSE(form.AttachedCheck->isEnabled());
    EXPECT_TRUE(form.AttachedCheck->isChecked());
    EXPECT_TRUE(form.Panels[0]->Buttons[1]->Attached);

    // Action from the two boxes.
    form.RunCheck->setChecked(true);
    // Each box change is written to the edited button at once: run alone gives actRun, both give
    // actRunClose, close alone gives actClose.
    EXPECT_EQ(form.Panels[0]->Buttons[1]->Action, actRun);
    EXPECT_TRUE(form.ProgNameEdit->isEnabled());
    form.CloseCheck->setChecked(true);
    EXPECT_EQ(form.Panels[0]->Buttons[1]->Action, actRunClose);
    form.RunCheck->setChecked(false);
    EXPECT_EQ(form.Panels[0]->Buttons[1]->Action, actClose);
}

TEST(NavPanelOptions, PreviewButtonsDestroyedAtTheSixthRebuild) {
    Fixture f;
    THxNavPanelOptionsForm form(f.window->Host());
    form.InitForm(f.window.get());
    form.show();
    // A QPointer turns null when its object is destroyed, so the loop below can test for
    // destruction without touching freed memory.
    QList<QPointer<THxRxSpeedButton>> first;
    for (auto *b : form.PreviewButtons())
        if (!b->isHidden())
            first << b;
    ASSERT_EQ(first.size(), 2);
    // Clicking a preview button selects its button in the list.
    click(first[1]);
    EXPECT_TRUE(item(form.ButtonList, 1)->isSelected());
    for (int rebuild = 1; rebuild <= 6; ++rebuild) {
        // The values run 2, 1, 2, 1, 2, 1. A spin box signals only real changes, so setting the
        // same value twice would skip a rebuild and shift the count.
        form.RowsSpin->setValue(rebuild % 2 ? 2 : 1); // each change rebuilds
        for (auto &b : first) {
            // Through rebuilds 1 to 5 the first buttons are merely hidden; the sixth one deletes
            // them.
            if (rebuild < 6) {
                ASSERT_TRUE(b) << rebuild;
                EXPECT_TRUE(b->isHidden());
            } else {
                EXPECT_FALSE(b) << rebuild;
            }
        }
    }
}
