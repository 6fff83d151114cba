#pragma once
// A journal database with a fixture journal of every field type, a reference book and a designed
// layout written by hand, as the record editors' tests use it.
#include "JournalDbFixture.h"

#include "DataModule.h"
#include "Platform/Firebird/Firebird.h"

#include <QWidget>
#include <mutex>
#include <string>
#include <vector>

namespace editors_test {

// Statements run as SYSDBA in WIN1251 (texts given in UTF-8).
void exec(const std::string &file, const std::vector<std::string> &statements);
void execParams(const std::string &file, const std::string &sql, const fb::Params &params);

// Journal 1 "Журнал смены":
//   1 Номер (8, required), 2 Нагрузка (10), 3 Дата (12), 4 Время (13), 5 Начало (35),
//   6 Дежурный (37, reference book 7 field 71, linked 7 and 8), 7 Заметка (38), 8 Знак (100, book 7
//   field 72), 9 Подстанция (102 -> field 21), 10 Файлы (111), 11 Цвет (130, book 7 field 73),
//   12 Секрет (37, hidden), 13 Только чтение (37, view only), 14 Примечание (37, book 7 field 71,
//   linked from 6 too).
// Journal 2 "Подстанции": 21 Название (37); records 201 "ПС Северная", 202 "ПС Южная", 203 "ПС Западная".
// Reference book folder 7 "Персонал" (child folder 8 "Резерв"): fields 71 Имя (37), 72 Значок (100),
// 73 Цвет (130); records 701 "Петров" / green, 702 "Иванов" / red, 703 "Петров" again (folder 7),
// 801 "Сидоров" (folder 8).
// Record 100: stored values of every field and a foreign attribute X9 and child <EXTRA/>.
// User "Иванов" sees 1-11 with edit access, 13 with view access; 12 has access 0.
struct Fixture {
    Fixture();
    ~Fixture();
    jdb_test::JournalProject project;
    std::string storedXml;
    // FORM_EDIT of journal 1 (null when empty).
    void setLayout(const std::string &layoutXml);
};

// A DsnControl element: class, the component text of Data (empty: none), the field id (0: none),
// the tab order (-1: none) and extra attributes as written.
std::string control(const std::string &className, const std::string &data, int idField = 0, int tabOrder = -1,
                    const std::string &extra = {});
std::string layout(int width, int height, const std::vector<std::string> &controls);
// A component text object with its properties (one per line, as the class library writes them).
std::string component(const std::string &className, const std::string &name, const std::vector<std::string> &props);

// Whether another thread can take the lock now.
bool freeForAnotherThread(std::recursive_mutex &lock);

// Types the text into the widget key by key, as a person would (also letters outside ASCII).
void typeText(QWidget *w, const QString &text);

// The value list's row of a field name, -1 when it is not listed.
int rowOf(QWidget *valueList, const std::string &fieldName);

// An attribute or a child's attribute of a record XML.
std::string attr(const std::string &xml, const std::string &name);
std::string childAttr(const std::string &xml, const std::string &child, const std::string &name);

} // namespace editors_test
