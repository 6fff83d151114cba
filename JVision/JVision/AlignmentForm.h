#pragma once
// The alignment dialog: a horizontal and a vertical choice for the selected objects.
#include <QDialog>

class QButtonGroup;
class QPushButton;

class TAlignmentForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAlignmentForm(QWidget *parent = nullptr);
    ~TAlignmentForm() override;

    struct Result {
        bool Accepted = false;
        uint8_t Horizontal = 0; // 0 none, 1 left sides, 2 right sides, 3 centres, 4 equal distances
        uint8_t Vertical = 0;   // 0 none, 1 top edges, 2 bottom edges, 3 centres, 4 equal distances
    };
    // The dialog made for one use; accepted only with "ОК" and a choice other than none.
    static Result Run(QWidget *parent = nullptr);
    Result Choice() const;

    QButtonGroup *HorizontalGroup = nullptr;
    QButtonGroup *VerticalGroup = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

  private:
    void updateOk();
};
