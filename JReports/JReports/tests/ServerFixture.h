#pragma once
// What the tests of the server face share with its clients' tests: a program folder holding the
// test host as JReports beside the real libraries, and a report file of the common-information
// class.
#include "Platform/Guid.h"
#include "TempProject.h"

#include <QJsonObject>
#include <QString>
#include <string>

namespace jreports_test {

// A program folder: the test host as JReports with its action table and the real libraries.
class ServerFolder {
  public:
    ServerFolder();
    QString program() const;
    testing_support::TempFolder dir;
};

// The report file of a report whose worksheet holds its name (A1), "Пользователь" (A2) and the
// user who formed it (B2), asking for its interval when affirm is set.
std::string reportFile(const platform::Guid &guid, const char *name, bool affirm);

// The cells of the first worksheet of an .xlsx file read by python3-openpyxl: coordinate -> text.
QJsonObject xlsxCells(const QString &path);

} // namespace jreports_test
