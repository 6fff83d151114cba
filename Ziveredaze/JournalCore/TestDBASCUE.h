#pragma once
// What the archive database of a metering point's controller holds for the point: the value kinds
// chosen, over whole local days, newest first.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class TPRACCESS;
struct TParamDataRecord;

class TFormTestDBASCUE : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTestDBASCUE(TPRACCESS *archive, QWidget *parent = nullptr);

    // Set by the opener before FormShow.
    int32_t PointId = 0;
    std::string UspdName, TuName, DbRef;

    // The labels and the default range (the last seven days).
    void FormShow();
    // "Получить данные из БД АСКУЭ".
    void GetData();

    // One value-kind box: its codes and labels.
    struct Kind {
        QCheckBox *box;
        std::vector<std::pair<int16_t, std::string>> codes;
    };
    std::vector<Kind> Kinds;
    QCheckBox *kindBox(const QString &objectName) const;

    QLabel *LabelUSPD;
    QLabel *LabelTU;
    QLabel *LabelDB;
    QDateEdit *DateBegin;
    QDateEdit *DateEnd;
    QTreeWidget *ListView1;
    QPushButton *GetDataButton;
    QPushButton *CloseButton;

    // The request's parameters and their labels (filled for one request only).
    std::vector<int32_t> ParamIds;
    std::vector<std::string> ParamLabels;

  private:
    static uint8_t OnData(void *user, const TParamDataRecord *record);
    void addSample(const TParamDataRecord &r);
    TPRACCESS *archive_;
};

namespace journalcore {
// The archive-data test of a point, modal (the opener's checks already made).
void ShowTestDBASCUE(int32_t pointRecordId, const std::string &uspdName, const std::string &tuName,
                     const std::string &dbRef, QWidget *parent = nullptr);
} // namespace journalcore
