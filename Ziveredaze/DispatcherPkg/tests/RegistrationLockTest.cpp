// The host's database lock around the package's windows: free for other threads while a window of
// the package waits for the user.
#include "DspFixture.h"
#include "PkgState.h"
#include "RecordApiBuild.h"

#include "DataModule.h"
#include "DspField.h"
#include "EdExtRef.h"
#include "JournalsFrame.h"
#include "SelJRec.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace {

using dsp_test::freeForOtherThread;
using dsp_test::PkgProject;

// Journal 1 "Объекты" (11 Название, 13 Работы: the external reference over 22) with record 101;
// journal 2 "Работы" (21 Работа, 22 Объект: references to 11) with 201 referring to 101.
TEST(DspLock, ExternalReferencesWindowOfThePackage) {
    PkgProject p;
    p.addJournal(1, "Объекты", 0);
    p.addJournal(2, "Работы", 1);
    p.addField(1, 11, "Название", 37, 2);
    p.addField(1, 13, "Работы", 103, 2);
    p.addField(2, 21, "Работа", 37, 2);
    p.addField(2, 22, "Объект", 102, 2);
    p.exec({"UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 22 WHERE ID = 13",
            "UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 11 WHERE ID = 22",
            "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (101, 1, 1, "
            "'<XML_ATTRIBUTES F11=\"Подстанция\"/>')",
            "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (201, 2, 1, "
            "'<XML_ATTRIBUTES F21=\"Осмотр\" F22=\"101\"/>')"});
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(journalcore::showExternalRefs()) << "the package's start installs the window";
    TDspExtRefField field;
    field.Id = 13;
    field.RefFieldId = 22;
    field.RecordId = 101;
    bool opened = false, lockFree = false;
    int listed = 0;
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *d = qobject_cast<TfrmEdExtRef *>(w);
        opened = d != nullptr;
        if (d)
            listed = int(d->ListedIds().size());
        lockFree = freeForOtherThread(*p.hostLock());
        w->close();
    });
    journalcore::showExternalRefs()(field, true);
    EXPECT_TRUE(opened);
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(lockFree);
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    EXPECT_TRUE(freeForOtherThread(*p.hostLock()));
}

// A record opened through the record access and the record chooser: the lock is free while each
// waits for the user.
TEST(DspLock, RecordWindowAndChooserOfThePackage) {
    PkgProject p;
    p.addJournal(1, "Объекты", 0);
    p.addField(1, 11, "Название", 37, 2);
    p.exec({"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (101, 1, 1, "
            "'<XML_ATTRIBUTES F11=\"Подстанция\"/>')"});
    ASSERT_TRUE(p.start());
    for (bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "the record chooser" : "the record");
        bool opened = false, lockFree = false;
        testing_support::WhenModal answer([&](QWidget *w) {
            opened = true;
            lockFree = freeForOtherThread(*p.hostLock());
            w->close();
        });
        if (chooser) {
            int32_t id = 101;
            SelectRecordDialog(&id);
        } else {
            journalcore::ShowRecordInfo(dsppkg::recordApiBuild(), 101, true);
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(lockFree);
        EXPECT_TRUE(freeForOtherThread(*p.hostLock()));
    }
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
}

} // namespace
