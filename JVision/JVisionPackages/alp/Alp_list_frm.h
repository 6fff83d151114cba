#pragma once
// The alarm table: a tree view over the alarms of one alarm list object, with its tool bar
// (acknowledge the selection, acknowledge all, server information) and its status bar. It reads
// everything from the object and owns no alarm.
#include "Alp_view.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <functional>

class QAction;
class QStatusBar;
class QToolBar;
class QTreeView;
class QMenu;

class TAlarmTableModel : public QAbstractTableModel {
    Q_OBJECT
    friend class TFrame1;

  public:
    explicit TAlarmTableModel(QObject *parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    TAlp *Object = nullptr;
    std::vector<TAlpAlarm *> Rows;
    std::vector<uint8_t> Tags; // the content of each shown column
    std::vector<QString> Titles;
    int SortColumn = -1;
    bool Descending = true;

    QString CellText(const TAlpAlarm *a, int column) const;
    void Sort();
    void Reset();
};

class TFrame1 : public QFrame {
    Q_OBJECT
  public:
    TFrame1(QWidget *parent, TAlpColumns *columns, TAlp *object);

    void Attach(TAlp *object);
    void Rebuild();
    void AddAlarmNode(TAlpAlarm *alarm);
    void DeleteAlarmNode(TAlpAlarm *alarm);
    void RepaintAlarmNode(TAlpAlarm *alarm);
    void DeleteStationNodes(int32_t station);
    void ClearNodes();
    void UpdateCountPanel();
    void UpdateServerPanels(TAlp *object);
    void ApplyFont(const TFont &font, double scale);
    // Preview of the property dialog: all nine columns, no bars, widths reported back.
    void SetDesignMode(std::function<void()> changed);
    void ApplyColumn(int index);
    void ShowColumn(int index);
    void ApplyColumns();
    // The header click of the tree on the shown column.
    void HeaderClick(int column);
    void SetWorkPopup();

    void actFixExecute();
    void actFixAllExecute();
    void actShowInfoExecute();

    QTreeView *VT = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QAction *actFix = nullptr;
    QAction *actFixAll = nullptr;
    QAction *actShowInfo = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TAlarmTableModel *Model = nullptr;

    int NodeCount() const { return static_cast<int>(Model->Rows.size()); }
    // Panels 0..3 of the status bar.
    QString PanelText(int i) const;
    bool DesignMode() const { return design_; }
    int NodeHeight() const { return nodeHeight_; }

  private:
    void UpdateActions();
    void SetPanel(int i, const QString &text);
    TAlpColumns *columns_;
    TAlp *object_;
    bool design_ = false;
    std::function<void()> changed_;
    int nodeHeight_ = 18;
    bool resizing_ = false;
    class QLabel *panels_[4] = {};
};
