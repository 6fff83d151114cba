#pragma once
// The archive-copy dialog: the target, the login and the period of a copy of an archive
// database's samples, made by the archive-copy library on a worker thread.
#include "DBService.h"

#include <QDialog>
#include <atomic>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TTprArchiver;

namespace jlgcfg {

// A station of the project as the dialog lists it.
struct TArchStation {
    std::string Name;
    int32_t ID = 0;
    std::string Address;
};

// The end of a period of the given cyclicity that starts at begin (TDateTime, whole days).
double ArchivePeriodEnd(double begin, int cyclicity);

class TfrmMakeArchCopy : public QDialog {
    Q_OBJECT
  public:
    TfrmMakeArchCopy(TJDB &db, TTprArchiver &library, std::vector<TArchStation> stations, TServiceContext context,
                     QWidget *parent = nullptr);

    // The "ОК" button: true when the copy was made (the dialog is then accepted).
    bool Execute();
    void SetBusy(bool enabled);
    // The target "server:file" of the inputs; empty (and the reason in error) when refused.
    std::string Target(std::string &error, bool &local) const;
    std::string ParametersXml() const;

    QCheckBox *chkFromProject, *chkReadOnly;
    QComboBox *cbStations;
    QLineEdit *edServer, *edFile, *edUser, *edPassword;
    QToolButton *btnFile;
    QDateTimeEdit *dtBegin, *dtEnd;
    QLabel *lblWait;
    QPushButton *btnOk, *btnCancel;
    std::atomic<bool> Cancel{false};
    bool Busy = false;

  protected:
    void reject() override;

  private:
    void updateControls();
    TJDB &DB_;
    TTprArchiver &Lib_;
    std::vector<TArchStation> Stations_;
    TServiceContext Ctx_;
};

// Loads the library (from folder, default its place below the program folder), shows the dialog
// and frees both; a missing library is reported with the binding's text.
void ShowMakeArchCopy(TJDB &db, const std::vector<TArchStation> &stations, const TServiceContext &context,
                      QWidget *parent, const std::string &libraryFolder = {});

} // namespace jlgcfg
