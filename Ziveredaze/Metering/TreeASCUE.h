#pragma once
// The check of the metering settings: every controller of the controller journal with the metering
// points that refer to it, and the points that refer to no known controller.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TFormTreeASCUE : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTreeASCUE(QWidget *parent = nullptr);

    // Set by the opener (-1: nothing chosen).
    int32_t UspdJournal = -1, UspdNameField = -1, TuJournal = -1, TuNameField = -1, RefField = -1;

    struct Uspd {
        int32_t id;
        int32_t type;
        std::string name;
        QTreeWidgetItem *node = nullptr;
    };
    struct Tu {
        int32_t id;
        int32_t uspd;
        int32_t type;
        std::string name;
    };
    std::vector<Uspd> USPD;
    std::vector<Tu> TU;

    // Reads both journals and fills the tree (the timer's one run after showing).
    void Build();

    QTreeWidget *Tree;
    QLabel *StatusLabel;
    QPushButton *ButtonClose;
    QTimer *Timer1;

  private:
    void status(const QString &text);
};
