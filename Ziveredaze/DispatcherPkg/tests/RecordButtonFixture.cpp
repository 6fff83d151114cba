#include "RecordButtonFixture.h"

#include "DspJInfo.h"
#include "PkgState.h"

#include "BuildProfile.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <future>

namespace dsp_objects_test {

ObjectsFixture::ObjectsFixture() {
    // Fields the database adds itself (the answering field of a reference) take ids past these.
    exec({"ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000"});
    exec({
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Журнал смены', 1)",
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Подстанции', 2)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (21, 2, 'Название', 1, 37)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (1, 1, 'Номер', 1, 8)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (7, 1, 'Заметка', 2, 38)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) "
        "VALUES (9, 1, 'Подстанция', 3, 102, 21)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (15, 1, 'Ссылки', 4, 103)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (16, 1, 'Прочее', 5, 999)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (17, 1, 'Пусто', 6, 37)",
        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES "
        "(201, 2, 1, '<XML_ATTRIBUTES F21=\"ПС Северная\"/>')",
        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES "
        "(202, 2, 2, '<XML_ATTRIBUTES F21=\"ПС Южная\"/>')",
        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES "
        "(100, 1, 1, '<XML_ATTRIBUTES F1=\"7\" F7=\"Смена принята&#10;без замечаний\" F9=\"201\" F16=\"x\"/>')",
        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER) VALUES (101, 1, 2)",
        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES "
        "(102, 1, 3, '<XML_ATTRIBUTES F1=\"8\"')",
        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES "
        "(103, 1, 4, '<XML_ATTRIBUTES F1=\"9\" F7=\"Одна строка\"/>')",
    });
    std::recursive_mutex *hostLock = host.GetIBCriticalSecton();
    journaldb::buildProfile().databaseLock = hostLock;
    journaldb::buildProfile().captionPrefix = dsppkg::kCaptionPrefix;
    dsppkg::State &s = dsppkg::state();
    s.host = &host;
    s.lock = hostLock;
    s.projectFile = project.project.projectFile();
    s.colorDialog = host.GetInterface<IJVColorDialog>();
    host.answer("ZuzudazIsActionRegistered", true);
    host.handle<void(QString &)>("ZuzudazGetUserName", [](QString &n) { n = QStringLiteral("Петров"); });
    grantEditRight(false);
    mimic = std::make_unique<QWidget>();
    mimic->setGeometry(40, 40, 400, 300);
    mimic->show();
}

ObjectsFixture::~ObjectsFixture() {
    mimic.reset();
    dsppkg::State &s = dsppkg::state();
    delete s.infoWindow.data();
    s.infoWindow = nullptr;
    s.host = nullptr;
    s.lock = nullptr;
    s.colorDialog = nullptr;
    s.projectFile.clear();
}

void ObjectsFixture::exec(const std::vector<std::string> &statements) {
    jdb_test::exec(project.dbFile, statements);
}

std::recursive_mutex &ObjectsFixture::lock() {
    return *host.GetIBCriticalSecton();
}

void ObjectsFixture::grantEditRight(bool granted) {
    host.answer("ZuzudazCheckAction", granted);
}

bool freeForAnotherThread(std::recursive_mutex &lock) {
    return std::async(std::launch::async, [&lock] {
               const bool got = lock.try_lock();
               if (got)
                   lock.unlock();
               return got;
           }).get();
}

void typeText(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

QPushButton *buttonWithText(QWidget *window, const QString &text) {
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace dsp_objects_test
