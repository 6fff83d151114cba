#pragma once
// The device view's live windows: the tag history chart, the write dialog, the multi-access
// window and the history tables; and the input box they share.
#include "Globalvars_new.h"

#include <QString>

class QWidget;

// A modal input box (caption, prompt, the text to edit); false when cancelled. The box's object
// name lets tests answer it.
bool InputQuery(QWidget *parent, const char *objectName, const QString &caption, const QString &prompt, QString &value,
                bool masked = false);

#include "Platform/Chart/Chart.h"
#include "Platform/FileTime.h"

#include <QDateEdit>
#include <QDialog>
#include <QTimeEdit>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;
class TfrmDeviceView;

// Date and time pickers of one moment: the time picker holds the full date and time.
struct TDateTimePickers {
    QDateEdit *Date = nullptr;
    QTimeEdit *Time = nullptr;
    QDateTime Value() const { return QDateTime(Date->date(), Time->time()); }
    void Set(const QDateTime &dt);
};

// Local QDateTime and days since 1899-12-30.
platform::TDateTime LocalDays(const QDateTime &dt);
QDateTime LocalDateTimeOfDays(platform::TDateTime days);

// The history of the view's focused tag as a line chart, asked step by step (READHISTORYTAG).
class TfrmTagHistory : public QDialog {
  public:
    explicit TfrmTagHistory(TfrmDeviceView *view);
    ~TfrmTagHistory() override;

    // The value of a gap point as drivers of old wrote it; here a null point of the chart.
    static constexpr double GapValue = 5.29736128E-14;
    enum Navigation { navNow, navEarlier, navLater, navZoomInLeft, navZoomInRight, navZoomOutLeft, navZoomOutRight };

    // The period, local days since 1899-12-30.
    platform::TDateTime Start = 0, End = 0;
    void PickersUpdate();
    // Asks the steps of the period that no shown point covers; false for a wrong period.
    bool SetChartBounds();
    void Navigate(Navigation how, bool slow);

    TfrmDeviceView *View;
    int32_t DeviceHandle = -1;
    int TagIndex = -1;
    TTagValue Request{};
    platform::chart::Chart *Chart1;
    platform::chart::ChartSeries *Series1;
    TDateTimePickers From, To;
    QPushButton *btnApply, *btnNow, *btnEarlier, *btnLater, *btnZoomInLeft, *btnZoomInRight, *btnZoomOutLeft,
        *btnZoomOutRight;
    QSpinBox *seFill;
    QLabel *lblRequested;
    QCheckBox *cbPoints;
    QStatusBar *StatusBar1;
    int Requested = 0;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void pickerChanged();
    bool pushed_ = false;
};

// The current value of the view's focused tag once a second, and writing a new one (WRITETAG).
class TfrmWriteTag : public QDialog {
  public:
    explicit TfrmWriteTag(TfrmDeviceView *view);
    void TimerTick();
    // "Запись"; false when nothing was written.
    bool Write();

    TfrmDeviceView *View;
    int32_t DeviceHandle = -1;
    int32_t TagHandle = -1;
    uint8_t TagType = MDD_TAG_ANALOG;
    TTagValue Record{};
    QLabel *lblValue, *lblQuality, *lblResult;
    QLineEdit *edtValue;
    TDateTimePickers Time;
    QPushButton *btnWrite, *btnExit;
    QTimer *Timer1;
};

// The write dialog for the view's focused tag, modal, on the owner-window stack while open.
void ShowWriteTagDialog(TfrmDeviceView *view);

#include <QAbstractTableModel>
#include <vector>

class QAction;
class QTableView;
class QToolBar;

// The period box of the history tables: date pickers d1, d2 and time pickers t1, t2.
class THistoryTableBase : public QDialog {
  public:
    THistoryTableBase(QWidget *parent, const QString &caption, const QStringList &columns);
    ~THistoryTableBase() override;
    TDateTimePickers From, To;
    QPushButton *btnGet;
    QLineEdit *edtCount;
    QTableView *lvPoints;
    // "Получить".
    void Get();
    // The row as the list shows it (formed when asked; "Ошибка преобразования" in the first column
    // when it cannot be formed).
    QStringList Row(int row) const;
    int RowCount() const { return rowCount_; }
    // Hands the held buffer back to the driver.
    void Release();

  protected:
    // Asks the driver; fills buffer_, release_ and the count. False after a reported error.
    virtual bool request(int64_t start, int64_t end) = 0;
    // Forms the columns of a row in order; throws when it cannot.
    virtual void formRow(int row, QStringList &columns) const = 0;
    void setRowCount(int n);
    void keyPressEvent(QKeyEvent *event) override;
    void *buffer_ = nullptr;
    TMddFreePoints release_ = nullptr;
    QStatusBar *statusBar_ = nullptr;

  private:
    class Model;
    Model *model_;
    int rowCount_ = 0;
};

// The history of the view's focused tag as a table of points (READHISTORYTAG2).
class TfrmHist2 : public THistoryTableBase {
  public:
    explicit TfrmHist2(TfrmDeviceView *view);
    ~TfrmHist2() override;
    MODULE *Module;
    int32_t DeviceHandle = -1;
    int TagIndex = -1;
    int32_t Count = 0;

  protected:
    bool request(int64_t start, int64_t end) override;
    void formRow(int row, QStringList &columns) const override;
};

// The history of the multi-access items (MULTIREADHISTORYTAGS2); the items are not owned.
class TfrmMultiHist2 : public THistoryTableBase {
  public:
    TfrmMultiHist2(MODULE *module, int32_t itemCount, TMDDTag *items, QWidget *parent = nullptr);
    ~TfrmMultiHist2() override;
    MODULE *Module;
    int32_t ItemCount;
    TMDDTag *Items;
    int32_t PointCount = 0;
    QLabel *lblResult;

  protected:
    bool request(int64_t start, int64_t end) override;
    void formRow(int row, QStringList &columns) const override;
};

// The text of the "Время" column: local date, date and time, or time alone.
QString PointTimeText(int64_t utc);
// The "Результат" text of an item: the driver's text of the status word for result 1 (when it
// explains errors), else the text of the result code.
QString ItemResultText(MODULE &module, TMddWindow window, const TMDDTag &item);

// The group entry points of the driver on tags collected from the device view; modeless, on top.
class TfrmMultiAccessTags : public QDialog {
  public:
    explicit TfrmMultiAccessTags(TfrmDeviceView *view);
    ~TfrmMultiAccessTags() override;
    void Add();
    void Delete();
    void SelectAll();
    // Edits the value of the selected row; false when nothing changed.
    bool EditValue();
    enum Access { acReadCache, acReadDevice, acWrite };
    void GroupCall(Access which);
    void ReadHistory();
    QString Text(int row, int column) const;
    std::vector<int> SelectedRows() const;

    TfrmDeviceView *View;
    MODULE *Module;
    std::vector<TMDDTag> Items;
    std::vector<int32_t> TagIndexes;
    QAction *actAdd, *actDelete, *actSelectAll, *actExit, *actReadCache, *actReadDevice, *actReadHistory, *actWrite;
    QTableView *lvTags;
    QLabel *lblResult;

  private:
    class Model;
    void setOnTop(bool on);
    void refresh();
    Model *model_;
};
