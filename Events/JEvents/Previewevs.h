#pragma once
// The print preview of the events report held in the main window's workbook: the shared preview
// window with the exports to .xlsx, .htm and .txt.
#include "Platform/Report/PreviewWindow.h"

#include <functional>

namespace platform::report {
class Workbook;
} // namespace platform::report

namespace jev {

class TfrmJEvsMain;

class TfrmPreviewEvs : public platform::report::PreviewWindow {
    Q_OBJECT
  public:
    explicit TfrmPreviewEvs(TfrmJEvsMain &main, QWidget *parent = nullptr);

    enum class ExportKind { Xls, Html, Txt };
    // The save dialog of an export (tests replace it): the chosen path or empty.
    std::function<QString(ExportKind)> ChooseFile;

    void Export(ExportKind kind);
    // The text export of the workbook (merges undone while it writes, then the workbook reloaded).
    static bool SaveWorkbookAsText(platform::report::Workbook &wb, const QString &file, QString *error);

  protected:
    void printFailed(const QString &error) override;

  private:
    TfrmJEvsMain &main_;
};

// Shows the preview of the main window's workbook modally.
int ShowEventsPreview(TfrmJEvsMain &main, const std::function<void(TfrmPreviewEvs &)> &prepare = {});

} // namespace jev
