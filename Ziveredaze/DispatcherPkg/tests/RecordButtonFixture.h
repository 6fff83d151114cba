#pragma once
// The journal database, the fake host and the mimic of the record button's and the information
// object's tests.
#include "DspFixture.h"

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsp_objects_test {

// Journal 1 "Журнал смены": fields 1 Номер (8), 7 Заметка (38), 9 Подстанция (102 -> 21),
// 15 Ссылки (103), 16 Прочее (a type without a field class), 17 Пусто (37, never filled).
// Journal 2 "Подстанции": field 21 Название (37); records 201 "ПС Северная", 202 "ПС Южная".
// Records of journal 1: 100 (F1 7, F7 two lines, F9 201), 101 (no values document),
// 102 (a damaged values document), 103 (F7 one line).
// Every field is visible to the user with edit access. The package is started with the fake
// host (its lock is the data module's lock) and the mimic is shown.
struct ObjectsFixture {
    ObjectsFixture();
    ~ObjectsFixture();
    void exec(const std::vector<std::string> &statements);
    std::recursive_mutex &lock();
    // The host's answer to the package's edit right.
    void grantEditRight(bool granted);

    dsp_test::PkgProject pkg;
    testing_support::FakeHost &host;
    std::vector<std::string> &messages;
    std::unique_ptr<QWidget> mimic;
};

using dsp_test::freeForOtherThread;

// Types the text into the widget key by key, as a person would (also letters outside ASCII).
void typeText(QWidget *w, const QString &text);

// The first push button of the window with that text.
QPushButton *buttonWithText(QWidget *window, const QString &text);

} // namespace dsp_objects_test
