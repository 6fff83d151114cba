#pragma once
// ReportsList.xml, the list of a project's reports in the folder "JReports/Templates": branches
// and reports in tree order under the root "ReportsList". Written in UTF-8 with its declaration
// through a temporary file, the previous list kept as ReportsList.~xml; read with the encoding its
// declaration names, without one as UTF-8 when the bytes are valid UTF-8, else as windows-1251.
// The report builder and the HMI's report button both read it through this unit.
#include "Platform/Guid.h"

#include <QString>
#include <vector>

namespace jreports {

inline const QString kReportsListFile = QStringLiteral("ReportsList.xml");
inline const QString kReportsListBackup = QStringLiteral("ReportsList.~xml");

struct ReportsListNode {
    bool branch = false;
    QString name;
    platform::Guid id;        // reports
    QString idText;           // reports: the ID attribute as written
    QString comments;         // reports
    std::vector<ReportsListNode> children; // branches
};

struct ReportsList {
    QString projectName; // written; never read back into the tree
    std::vector<ReportsListNode> items;
};

// The templates folder of a project file and the list's path in it.
QString templatesFolder(const QString &projectFile);
QString reportsListPath(const QString &projectFile);

// Reads the list. Elements other than "Branch" and "Report" are skipped, missing attributes read
// as empty texts. A report whose ID is no GUID ends the reading with an error; what was read before
// it stays in list.
bool readReportsList(const QString &path, ReportsList &list, QString *error = nullptr);
bool parseReportsList(const QByteArray &bytes, ReportsList &list, QString *error = nullptr);
QByteArray reportsListBytes(const ReportsList &list);
bool writeReportsList(const QString &path, const ReportsList &list, QString *error = nullptr);

// Every report of the list in tree order with its full name (branch names and its own joined by "\").
struct ReportsListEntry {
    const ReportsListNode *report;
    QString fullName;
};
std::vector<ReportsListEntry> reportsInOrder(const ReportsList &list);

} // namespace jreports
