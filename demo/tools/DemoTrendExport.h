#pragma once
#include <QString>

class THistoryTrendFrame;
namespace testing_support {
class FakeHost;
}

// Exports the frame's active panel through the export dialog into the project's History/Exported/
// folder and prints the file and its sheets; 0 when a file was written.
int demoTrendExport(testing_support::FakeHost &host, THistoryTrendFrame *frame, const QString &projectFile);
