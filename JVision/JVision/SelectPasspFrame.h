#pragma once
// The passport frame of the group properties and options dialogs: the passport it shows with its
// type, number, code and name, and the buttons "Выбрать" and "Информация", over the host's picker
// services.
#include "JVMOI.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

class TSelectPassp_Frame : public QWidget {
    Q_OBJECT
  public:
    explicit TSelectPassp_Frame(QWidget *parent = nullptr);
    ~TSelectPassp_Frame() override;

    // The kind handed to the picker (0 in the options dialog, 2 in the group dialog).
    uint8_t Kind = 0;
    std::function<void()> OnChange;

    const TPasspHead &Head() const { return head_; }
    // Takes the head, refreshes the labels and calls the change handler.
    void Show(const TPasspHead &head);
    void RefreshLabels();
    // The "Выбрать" button: the picker's choice; the first passport chosen is shown.
    void Choose();
    // The "Информация" button: the picker's window at the frame's top-left corner.
    void ShowInfo();

    QGroupBox *GroupBox = nullptr;
    QLabel *StationLabel = nullptr;
    QLabel *TypeLabel = nullptr;
    QLabel *IdLabel = nullptr;
    QLabel *CipherLabel = nullptr;
    QLabel *NameLabel = nullptr;
    QPushButton *SelectButton = nullptr;
    QPushButton *InfoButton = nullptr;

  private:
    IJVParamPicker *picker() const;
    TPasspHead head_{0, 0, 0, 0};
};
