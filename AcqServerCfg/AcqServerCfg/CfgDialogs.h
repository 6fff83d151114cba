#pragma once
// The configurator's small dialogs: adding and renaming a configuration, and the device, group,
// tag and tag-information windows of the device view. The callers fill the edits and read them
// after OK; the dialogs call only the driver's own windows.
#include "Globalvars_new.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

// A new configuration: its name and the driver library.
class TfrmAddCFG : public QDialog {
  public:
    // Rows (library name, file relative to the program folder) in the order of the driver list.
    TfrmAddCFG(const std::vector<MDDInfo> &drivers, QWidget *parent = nullptr);
    ~TfrmAddCFG() override;

    QLineEdit *edName;
    QTreeWidget *lvModules;
    QPushButton *btnOk, *btnCancel, *btnAbout;

    // Position of the selected driver row, -1 for none.
    int SelectedDriver() const;
    // "О модуле": the driver's about box through the library object.
    void ShowAbout();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    std::vector<MDDInfo> drivers_;
    bool pushed_ = false;
};

class TfrmCFGCFG : public QDialog {
  public:
    explicit TfrmCFGCFG(QWidget *parent = nullptr);
    ~TfrmCFGCFG() override;
    QLineEdit *edName;
    QPushButton *btnOk, *btnCancel;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    bool pushed_ = false;
};

class TfrmCfgDevice : public QDialog {
  public:
    // The driver button calls CONFIGDEVICE for the device handle.
    TfrmCfgDevice(MODULE *module, int32_t deviceHandle, QWidget *parent = nullptr);
    QLineEdit *edName, *edDescription;
    QPushButton *btnOk, *btnCancel, *btnConfig;

  private:
    MODULE *module_;
    int32_t device_;
};

class TfrmCfgGroup : public QDialog {
  public:
    explicit TfrmCfgGroup(QWidget *parent = nullptr);
    QLineEdit *edName, *edDescription;
    QPushButton *btnOk, *btnCancel;
};

class TfrmCfgTag : public QDialog {
  public:
    // typeWord: "аналогового" or "дискретного".
    TfrmCfgTag(MODULE *module, int32_t deviceHandle, int32_t tagHandle, const QString &typeWord,
               QWidget *parent = nullptr);
    QLineEdit *edName, *edSource, *edDescription;
    QPushButton *btnOk, *btnCancel, *btnConfig;
    // "Конфигурировать тег": CONFIGTAG, then the source again when it answered 0.
    void ConfigureTag();

  private:
    MODULE *module_;
    int32_t device_, tag_;
};

// GETINFOTAG of a tag in a tool window; any key closes it.
class TfrmTagInfo : public QDialog {
  public:
    TfrmTagInfo(MODULE *module, int32_t deviceHandle, int32_t tagHandle, const QString &tagName,
                QWidget *parent = nullptr);
    ~TfrmTagInfo() override;
    QPlainTextEdit *Memo;
    static QString InfoText(const TTagInfo &info);

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool pushed_ = false;
};
