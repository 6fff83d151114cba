/*
 * Builds a database with two small journals, starts the package on it through a fake host and
 * shows a plain widget that stands for the mimic. The constructor does this in a fixed order, so a
 * test begins with a running package, a visible mimic and the edit right refused. Statements, the
 * lock and the edit right are passed on to the package project and its host. Two free helpers type
 * into widgets and find buttons.
 */
#include "RecordButtonFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <stdexcept>

namespace dsp_objects_test {

ObjectsFixture::ObjectsFixture() : host(pkg.host), messages(pkg.messages) {
    // Fields the database adds itself (the answering field of a reference) take ids past these.
    exec({"ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000"});
    pkg.addJournal(1, "Журнал смены", 1);
    pkg.addJournal(2, "Подстанции", 2);
    pkg.addField(2, 21, "Название", 37, 2);
    pkg.addField(1, 1, "Номер", 8, 2);
    pkg.addField(1, 7, "Заметка", 38, 2);
    pkg.addField(1, 9, "Подстанция", 102, 2);
    pkg.addField(1, 15, "Ссылки", 103, 2);
    pkg.addField(1, 16, "Прочее", 999, 2);
    pkg.addField(1, 17, "Пусто", 37, 2);
    // addField takes no reference target, so field 9 is pointed at field 21 afterwards. The XML of
    // record 102 lacks its closing "/>" on purpose.
    exec({
        "UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 21 WHERE ID = 9",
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
    host.answer("ZuzudazIsActionRegistered", true);
    grantEditRight(false);
    // The fatal gtest assertions cannot be used in a constructor, so a refused start is thrown.
    if (!pkg.start())
        throw std::runtime_error("the package refused the host");
    mimic = std::make_unique<QWidget>();
    mimic->setGeometry(40, 40, 400, 300);
    mimic->show();
}

ObjectsFixture::~ObjectsFixture() {
    // The mimic and its remaining child widgets go while the package project and the host still
    // exist.
    mimic.reset();
}

void ObjectsFixture::exec(const std::vector<std::string> &statements) {
    pkg.exec(statements);
}

std::recursive_mutex &ObjectsFixture::lock() {
    return *pkg.hostLock();
}

void ObjectsFixture::grantEditRight(bool granted) {
    host.answer("ZuzudazCheckAction", granted);
}

void typeText(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        // The character travels as the event's text, so Cyrillic letters need no key code.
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
