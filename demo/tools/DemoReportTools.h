#pragma once
// What the report builder's demo tools share: a report's template file and its place in the
// branch "Демонстрация" of the reports list, the builder's windows on the project without a
// display, and forming the current report with its text export printed.
#include "Platform/Guid.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>

namespace jreports {
class TfrmRpMain;
class TfrmReportsTree;
} // namespace jreports

namespace demo_reports {

// A report document with its XML declaration and its "Report" element (ID, Name, Comments).
pugi::xml_node newReportDocument(pugi::xml_document &doc, const platform::Guid &id, const char *name,
                                 const char *comments);

// Writes the document as the report's template file in the project's templates folder.
bool writeTemplateFile(const QString &projectFile, const platform::Guid &id, const pugi::xml_document &doc);

// Lists the report in the branch "Демонстрация" (made when missing), once. A list that exists but
// cannot be read is left as it is and the answer is false.
bool listInDemoBranch(const QString &projectFile, const platform::Guid &id, const QString &name,
                      const QString &comments);

// The main window and the reports tree on the project, shown, out of setup mode, with the report
// of 'path' ("Демонстрация\\...") opened; null main window when the builder did not start.
struct Builder {
    std::unique_ptr<jreports::TfrmRpMain> main;
    std::unique_ptr<jreports::TfrmReportsTree> tree;
    bool opened = false;
    Builder();
    Builder(Builder &&) noexcept;
    ~Builder(); // closes the main window
};
Builder startBuilder(const QString &projectFile, const QString &path, int width = 0, int height = 0);

// Forms the current report silently, exports it as text into 'file' and prints the heading, then
// each line of the export; false (and a line saying why) when it was not formed or not exported.
bool formAndPrintText(jreports::TfrmRpMain &main, const QString &file, const QString &heading);

} // namespace demo_reports
