#pragma once
// The main window's small dialogs: the kind of a new archive database and the scope of a
// deletion.
#include <QDialog>

class QRadioButton;

class TfrmTypeNewDB : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmTypeNewDB(QWidget *parent = nullptr);
    // The kind of the checked button (4 when none of the first four is checked).
    int Kind() const;
    QRadioButton *rb[5];
};

class TfrmDelDBDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDelDBDlg(QWidget *parent = nullptr);
    QRadioButton *rbConfigOnly;
    QRadioButton *rbWithFiles;
};

// The modal result; kind set when it is "OK".
int SelectNewDBKind(int &kind, QWidget *parent = nullptr);
// The modal result; deleteFiles set when it is "OK".
int ConfirmDeleteDB(bool &deleteFiles, QWidget *parent = nullptr);
