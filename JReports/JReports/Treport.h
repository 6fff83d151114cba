#pragma once
// A report of the reports tree: its identity, binding, interval and flags, its algorithms while it
// is current, its last formed workbook, and its template file ("JReports/Templates/<GUID>.xml",
// UTF-8 XML: the root "Report" with "Interval", "Algoritms" and "Template", the report layer's
// document of the workbook template). At most one report is current.
#include "Tinttmp.h"

#include "Platform/Guid.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QTreeWidgetItem;

namespace platform::report {
class Workbook;
}

namespace jreports {

class TAlgoritm;

class TReport {
  public:
    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    platform::Guid GUID;
    QString Name;
    QString Comments;
    bool LinkToPsp = true;
    QString DBAlias;
    TIntTmp Interval;
    bool NeedAffirmInt = false;
    QTreeWidgetItem *TreeItem = nullptr; // in the reports tree
    QString TemplateFile;
    std::vector<TAlgoritm *> Algoritms; // not owned: each belongs to its tree item
    bool TemplateModified = false;
    bool FormedUnsaved = false;
    std::unique_ptr<platform::report::Workbook> FormedReport;

    // TemplateFile from the project and the GUID: the file of that name in the templates folder
    // whatever the letter case of its name, else the name with upper-case digits.
    void TemplatePath();
    bool LoadReport();
    void UnloadReport();
    bool LoadTemplate();
    // Branches and algorithms of a node's children below a tree item (insertIndex -1 appends).
    void LoadAlgorithms(const pugi::xml_node &node, QTreeWidgetItem *parent, bool paste, int insertIndex);
    // False when the user cancelled the question or the file could not be written. The file before
    // is kept as ".~xml" (SaveMainInfo likewise).
    bool SaveTemplate(bool ask);
    static void SaveAlgTreeItem(QTreeWidgetItem *item, pugi::xml_node parent);
    bool SaveMainInfo();
    void ReadMainInfo();
    void DeleteTemplate();
    QString GetFullName() const;
    double GetFormedDate() const;
    bool SaveFormedAs();
    // The report properties dialog; 1 when saved.
    int EditProperties(bool isNew);

    // The template file's document of the current report as SaveTemplate writes it.
    QByteArray TemplateDocument() const;
    void RemoveAlgorithm(TAlgoritm *algorithm);

  private:
    void writeMainAttributes(pugi::xml_node root) const;
    void readMainAttributes(const pugi::xml_node &root, bool comments);
};

// The GUID's file name: the text form without its braces.
QString GuidFileName(const platform::Guid &guid);
// The GUID a template file name gives (any letter case, ".xml" in any case); none otherwise.
std::optional<platform::Guid> GuidOfFileName(const QString &fileName);
// The default name of a saved formed report: name + "_" + the date as "dd_mm_yy".
QString FormedFileName(const QString &name, double formedDate);
// The message shown for a template the report layer refuses.
inline const QString kUnsupportedTemplate = QStringLiteral("Неподдерживаемый формат шаблона");

} // namespace jreports
