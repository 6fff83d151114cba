// The API record's callbacks that open and store records: view-only without the edit right and
// nothing written, the store with the fields' after-store work and the controller's poll row, new
// controllers and metering points by copy, and a metering point created for a controller and
// deleted again when its form is cancelled.
#include "ApiFixture.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QPushButton>
#include <functional>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using duty_test::DutyProject;

namespace {

// Answers the record editor: "ОК" when ok, else "Отмена"; tells whether "ОК" was offered.
struct EditorAnswer {
    // The work happens inside the callback while the form is open, so a test creates this object
    // before the call that shows the form and reads its fields afterwards. The order inside
    // matters: whileOpen and the screenshot come before any click, so both see the form still
    // open. A request for "ОК" that isn't offered falls back to cancel, and a form with neither
    // button is closed, so the call under test isn't left waiting.
    explicit EditorAnswer(bool ok, const char *screenshot = nullptr, std::function<void()> whileOpen = {})
        : modal([this, ok, screenshot, whileOpen](QWidget *w) {
              className = w->metaObject()->className();
              if (whileOpen)
                  whileOpen();
              if (screenshot)
                  png = testing_support::grabToPng(w, screenshot);
              auto *okButton = w->findChild<QPushButton *>("BtnOk");
              auto *cancel = w->findChild<QPushButton *>("BtnCncl");
              // Read before the click, because a closed form's button no longer counts as visible.
              okOffered = okButton && okButton->isVisible() && okButton->isEnabled();
              if (ok && okOffered)
                  QTest::mouseClick(okButton, Qt::LeftButton);
              else if (cancel)
                  QTest::mouseClick(cancel, Qt::LeftButton);
              else
                  w->close();
          }) {}
    std::string className, png;
    bool okOffered = false;
    // Declared last, so the fields its callback writes through this are already initialised when
    // it is constructed and still exist when it is destroyed.
    testing_support::WhenModal modal;
};

// The count comes back as text, so tests compare it with "3" rather than 3; an empty string means
// the query returned no row.
std::string count(const DutyProject &p, int journal) {
    const auto r = p.rows("SELECT COUNT(*) FROM DOC_RECORDS WHERE ID_DOC_TYPE = " + std::to_string(journal));
    return r.empty() ? std::string() : r[0];
}

// An empty result means the record has no poll row, which differs from a row holding some
// priority; comparing with a one-element vector also rules out duplicate rows.
std::vector<std::string> pollRow(const DutyProject &p, int32_t id) {
    return p.rows("SELECT POLL_PRIORITY FROM USPDS WHERE ID_DOC_RECORD = " + std::to_string(id));
}

} // namespace

TEST(DutyDbAccessRecords, WithoutTheEditRightARecordOpensForViewingAndNothingIsWritten) {
    DutyProject p("Guest");
    TASCUEAddonInit api{};
    // Stops the test on failure, since api starts zeroed and its callbacks would be null.
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    const auto before = p.rows("SELECT XML_ATTRIBUTES, USER_NAME FROM DOC_RECORDS WHERE ID = 1002");
    {
        // Asks for "ОК" on purpose: as it isn't offered here, the form is cancelled and the call
        // returns 0.
        EditorAnswer answer(true, "DutyDbAccess_ShowDocRecord_view");
        EXPECT_EQ(api.ShowDocRecord(1002), 0);
        EXPECT_TRUE(answer.modal.ran());
        EXPECT_FALSE(answer.png.empty());
        EXPECT_EQ(answer.className, "TfrmJRecEdit");
        EXPECT_FALSE(answer.okOffered);
    }
    EXPECT_EQ(p.rows("SELECT XML_ATTRIBUTES, USER_NAME FROM DOC_RECORDS WHERE ID = 1002"), before);
    EXPECT_TRUE(pollRow(p, 1002).empty());

    // Adding opens no form at all.
    for (auto add : {+[](TASCUEAddonInit &a) { return a.AddUSPD(0); }, +[](TASCUEAddonInit &a) { return a.AddUSPD(1002); },
                     +[](TASCUEAddonInit &a) { return a.AddTU(1002, 0); },
                     +[](TASCUEAddonInit &a) { return a.AddTU(1002, 2001); }}) {
        // Expected not to run; if a form did open, it would be closed and ran() would report it.
        testing_support::WhenModal none([](QWidget *w) { w->close(); });
        EXPECT_EQ(add(api), -1);
        EXPECT_FALSE(none.ran());
    }
    EXPECT_EQ(count(p, 10), "3");
    EXPECT_EQ(count(p, 11), "2");
}

TEST(DutyDbAccessRecords, AStoredControllerRecordWritesItsPollRow) {
    DutyProject p("Operator");
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    {
        // Cancels although "ОК" is offered, which shows that opening a record for editing doesn't
        // by itself write a poll row.
        EditorAnswer answer(false);
        EXPECT_EQ(api.ShowDocRecord(1001), 0);
        EXPECT_TRUE(answer.okOffered);
    }
    EXPECT_TRUE(pollRow(p, 1001).empty());
    // The two records give different priorities, -2 and 1, so a constant written for every
    // controller would fail.
    for (const auto &[id, priority] : {std::pair{1001, "-2"}, std::pair{1002, "1"}}) {
        EditorAnswer answer(true, id == 1002 ? "DutyDbAccess_ShowDocRecord_edit" : nullptr);
        EXPECT_EQ(api.ShowDocRecord(id), 1);
        EXPECT_EQ(pollRow(p, id), std::vector<std::string>{priority}) << id;
    }
    // The record keeps what its fields store.
    const auto xml = p.rows("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = 1002");
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_NE(xml[0].find("УСПД ВЕРАН 2"), std::string::npos);
    EXPECT_NE(xml[0].find("DB_TP=\"{6F1C}\""), std::string::npos);
}

TEST(DutyDbAccessRecords, NewControllersAndPointsAreCopiesOfTheirSource) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    int32_t uspd = -1, tu = -1;
    {
        EditorAnswer answer(true);
        uspd = api.AddUSPD(1002);
    }
    ASSERT_GT(uspd, 0);
    // Columns of a row are joined with "|": journal 10, then the user who made the copy.
    EXPECT_EQ(p.rows("SELECT ID_DOC_TYPE, USER_NAME FROM DOC_RECORDS WHERE ID = " + std::to_string(uspd)),
              std::vector<std::string>{"10|ADMIN"});
    const auto copied = p.rows("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = " + std::to_string(uspd));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0].find("УСПД ВЕРАН 2"), std::string::npos);
    EXPECT_EQ(pollRow(p, uspd), std::vector<std::string>{"1"});
    {
        EditorAnswer answer(true);
        // The controller passed is 1001 while point 2001 refers to 1002, so the check below can
        // tell which of them the copy took.
        tu = api.AddTU(1001, 2001);
    }
    ASSERT_GT(tu, 0);
    EXPECT_EQ(p.rows("SELECT ID_DOC_TYPE FROM DOC_RECORDS WHERE ID = " + std::to_string(tu)),
              std::vector<std::string>{"11"});
    // The copy keeps the source's controller: the controller argument is not used for a copy.
    EXPECT_EQ(api.GetIdUSPDbyIdTU(tu), 1002);
    // A cancelled copy stores nothing.
    {
        EditorAnswer answer(false);
        EXPECT_EQ(api.AddUSPD(1002), -1);
    }
    // Three controllers at the start plus the one stored copy; the cancelled one adds nothing.
    EXPECT_EQ(count(p, 10), "4");
}

TEST(DutyDbAccessRecords, APointForAControllerIsCreatedAndDeletedWhenCancelled) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    {
        // The point exists, referring to the controller, while its form is open.
        std::vector<std::string> during;
        // The query runs from whileOpen, before the cancel click; during is declared before
        // answer, so it outlives the callback that fills it.
        EditorAnswer answer(false, nullptr, [&] {
            // The lower bound on ID leaves out the project's own points, such as 2001, so only the
            // new one is counted.
            during = p.rows("SELECT ID FROM DOC_RECORDS WHERE ID_DOC_TYPE = 11 AND ID >= 8000");
        });
        EXPECT_EQ(api.AddTU(1001, 0), -1);
        EXPECT_TRUE(answer.modal.ran());
        EXPECT_EQ(during.size(), 1u);
    }
    EXPECT_EQ(count(p, 11), "2");
    int32_t tu = -1;
    {
        EditorAnswer answer(true);
        tu = api.AddTU(1001, 0);
    }
    ASSERT_GT(tu, 0);
    EXPECT_EQ(count(p, 11), "3");
    const auto xml = p.rows("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = " + std::to_string(tu));
    ASSERT_EQ(xml.size(), 1u);
    // With 0 as the source, the controller argument is used: its id is stored in the point's
    // reference field, unlike in a copy.
    EXPECT_NE(xml[0].find("F112=\"1001\""), std::string::npos) << xml[0];
}
