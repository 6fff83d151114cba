#pragma once
// The print preview of the journal printouts: the workbook the caller's main window formed (its
// print template filled), shown page by page, printed, and exported to .xlsx, HTML or a
// semicolon-separated text. The settings go under the caller's key, sub-key "PreviewForm".
#include "Platform/Report/PreviewWindow.h"

#include <functional>

namespace platform::report {
class PrintEngine;
class Workbook;
} // namespace platform::report

class TfrmPreview : public platform::report::PreviewWindow {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 6;
    // Where the settings are kept: the journals program or the HMI package.
    enum class Store { Journals, Hmi };
    static QString SettingsKey(Store store);

    TfrmPreview(platform::report::Workbook &workbook, platform::report::PrintEngine &engine, Store store,
                QWidget *parent = nullptr);

    enum class ExportKind { Xls, Html, Txt };
    // The save dialog of an export (tests replace it): the chosen path, or empty when cancelled.
    std::function<QString(ExportKind)> ChooseFile;
    void Export(ExportKind kind);

  protected:
    void printFailed(const QString &error) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    platform::report::PrintEngine &engine_;
};

// Shows the preview of the workbook modally; what closing gave.
int ShowPreview(platform::report::Workbook &workbook, platform::report::PrintEngine &engine, TfrmPreview::Store store,
                QWidget *parent = nullptr);
