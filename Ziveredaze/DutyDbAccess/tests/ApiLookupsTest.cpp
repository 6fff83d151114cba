// The metering look-ups and the controller test called through the API record the package fills:
// windows-1251 texts owned by the package, the list structures, and the messages of the test.
#include "ApiFixture.h"

#include "ModalWindow.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

using duty_test::DutyProject;
using duty_test::utf8;

namespace {

// Receives the package's lists. Each structure carries the address of a vector in the same object,
// so a copied Lists would still write into the original. Texts are converted and copied as they
// arrive, so none depends on the package's buffers afterwards.
struct Lists {
    std::vector<std::string> names, values;
    std::vector<int32_t> ids;
    TAscueTextList namesList{&names, [](void *c) { static_cast<std::vector<std::string> *>(c)->clear(); },
                             [](void *c, const char *t) { static_cast<std::vector<std::string> *>(c)->push_back(utf8(t)); }};
    TAscueTextList valuesList{&values, [](void *c) { static_cast<std::vector<std::string> *>(c)->clear(); },
                              [](void *c, const char *t) { static_cast<std::vector<std::string> *>(c)->push_back(utf8(t)); }};
    TAscueIntList idsList{&ids, [](void *c) { static_cast<std::vector<int32_t> *>(c)->clear(); },
                          [](void *c, int32_t v) { static_cast<std::vector<int32_t> *>(c)->push_back(v); }};
};

} // namespace

TEST(DutyDbAccessLookups, AnswerThroughTheRecord) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);

    // Texts stay valid until the next call of the same look-up.
    const char *name = api.GetDefaultNameTU(2001);
    const char *value = api.GetRecFieldValue(3001, 122);
    // Point 2001 has no DB_TP of its own; the value comes from controller 1002, which its F112
    // names.
    const char *guid = api.GetDBTPGUID(2001);
    EXPECT_EQ(utf8(name), "Ввод 1");
    EXPECT_EQ(utf8(value), "Д-7");
    EXPECT_STREQ(guid, "{6F1C}");
    // A missing record gives a message text, not null. This repeats the look-up behind name, so
    // name had to be compared first.
    EXPECT_EQ(utf8(api.GetDefaultNameTU(9999)), "Ошибка: запись не найдена, ID=9999");

    Lists l;
    // The stale entry shows that the look-up clears the list before filling it.
    l.names.push_back("left over");
    ASSERT_EQ(api.GetRecordFields(3001, &l.namesList, &l.valuesList, &l.idsList), 0);
    EXPECT_EQ(l.names, (std::vector<std::string>{"Наименование", "Договор", "ИНН"}));
    EXPECT_EQ(l.values, (std::vector<std::string>{"ООО Свет", "Д-7", "7701000001"}));
    EXPECT_EQ(l.ids, (std::vector<int32_t>{121, 122, 123}));

    Lists points;
    ASSERT_EQ(api.GetListTUfromUSPD(1002, &points.idsList), 0);
    EXPECT_EQ(points.ids, (std::vector<int32_t>{2001, 2002}));

    int32_t ktt = 0, ktn = 0;
    // Success is 1 here, not 0 as for the list calls. The stored ratio "100/5" comes back as 100 /
    // 5 = 20, and the plain "2" as 2.
    EXPECT_EQ(api.GetKT(2001, &ktt, &ktn), 1);
    EXPECT_EQ(ktt, 20);
    EXPECT_EQ(ktn, 2);
    EXPECT_EQ(api.GetKT(9999, &ktt, &ktn), 0);
    EXPECT_EQ(api.GetIdUSPDbyIdTU(2001), 1002);
    EXPECT_EQ(api.GetIdPotrByIdTU(2001), 3001);
    // Point 2002 has no F119, so there is no consumer to return.
    EXPECT_EQ(api.GetIdPotrByIdTU(2002), -1);
    // Edit access to the journals' fields.
    EXPECT_EQ(api.UserCanAddUSPDorTU(1, "ADMIN"), 1);
    // The settings rows hold the names in capitals, while these calls pass mixed case. Level 2 on
    // the fields gives 1, Guest's level 1 gives 0.
    EXPECT_EQ(api.UserCanAddUSPDorTU(0, "Operator"), 1);
    EXPECT_EQ(api.UserCanAddUSPDorTU(1, "Guest"), 0);
}

TEST(DutyDbAccessLookups, ControllerTestMessagesAndDialog) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    // Created after the start, so only lines from the calls below are collected.
    duty_test::LogLines log;

    EXPECT_EQ(api.TestUSPD(9999), -1);
    EXPECT_TRUE(log.contains("Ошибка!: Запись с идентификатором 9999 не найдена!"));
    // A record without a controller descriptor, and one without a record type at all.
    EXPECT_EQ(api.TestUSPD(1003), -1);
    EXPECT_EQ(api.TestUSPD(3001), -1);
    // Counts matching lines, one each for 1003 and 3001. The line for 9999 has another text and
    // adds nothing.
    int untyped = 0;
    for (const std::string &line : log.lines())
        untyped += line.find("Ошибка!: Ошибка при чтении настроек УСПД! Возможно не настроен тип УСПД.") !=
                   std::string::npos;
    EXPECT_EQ(untyped, 2);

    std::string shown;
    // Has to be set up before TestUSPD, which does not return until the modal dialog is closed;
    // the reject() here closes it.
    testing_support::WhenModal answer([&](QWidget *w) {
        shown = w->metaObject()->className();
        auto *d = qobject_cast<QDialog *>(w);
        ASSERT_NE(d, nullptr);
        d->reject();
    });
    // Record 1001 has a descriptor with TypeUSPD 1, so the dialog opens, and the result is 0 even
    // though it is rejected.
    EXPECT_EQ(api.TestUSPD(1001), 0);
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(shown, "TFormTestUSPD");
}
