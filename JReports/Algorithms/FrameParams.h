#pragma once
// The parameter binding frame of the archive algorithms' dialogs: inheritance of the binding,
// passports or archive ids, the database, and the ordered parameters with their limits. It works on
// copies: LoadFromAlgorithm fills it, SaveToAlgorithm writes it back.
#include "Talgoritm.h"

#include <QTreeWidget>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QToolBar;

namespace jreports {

class TFrameSelDB;

// A list whose selected rows move by dragging within it (the rule of the binding frames).
class TReorderList : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TReorderList(QWidget *parent = nullptr);
    // The rows selected, in row order.
    QList<QTreeWidgetItem *> SelectedRows() const;
    // The move of a drop on row T: the selected rows to T + k when T is above the first of them,
    // each to T otherwise.
    void MoveSelectedTo(int target);
    // The line hint of a cell, empty for none (the frame sets it).
    std::function<QString(QTreeWidgetItem *, int column)> lineHint;

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;

  private:
    bool acceptable(QDropEvent *event) const;
};

// A row of the parameter list: it owns its parameter's copy.
class TParamRow : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    TAlgParam Param;
};

class TfrmParams : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmParams(QWidget *parent = nullptr);

    TAlgoritm *Algorithm = nullptr;
    uint8_t ValueKindFilter = 0;
    bool Editing = false;

    QCheckBox *ChBoxInheritLink, *ChBoxLinkToPsp;
    TFrameSelDB *FrameSelDB;
    QLabel *LblParams;
    QToolBar *TlBar;
    TReorderList *ElTrParams;
    QAction *actAddParams, *actDelParams, *actInfo, *actSelectAll;

    using ChangeCallback = std::function<void(QObject *owner, QObject *sender)>;
    void SetOnChange(ChangeCallback callback, QObject *owner);
    void DoChange(QObject *sender);

    void LoadFromAlgorithm();
    void SaveToAlgorithm(TAlgoritm &algorithm) const;
    void ShowParamRow(TParamRow *row);
    void ApplyDBAlias();
    void UpdateActions();
    // Passport binding, or an alias chosen.
    bool BindingComplete() const;
    int RowCount() const { return ElTrParams->topLevelItemCount(); }
    TParamRow *Row(int index) const;

    void ChBoxInheritLinkClick();
    void ChBoxLinkToPspClick();
    void actAddParamsExecute();
    void actDelParamsExecute();
    void actInfoExecute();
    // The in-place editor of a limit cell: started, and the text to accept (false refuses it).
    void ElTrParamsTryEdit();
    bool ElTrParamsValidateInplaceEdit(TParamRow *row, int column, QString &text);

  private:
    void addByPassports(QTreeWidgetItem *anchor);
    void addByArchive(QTreeWidgetItem *anchor);
    TParamRow *insertRow(QTreeWidgetItem *&anchor, const TAlgParam &p);
    ChangeCallback onChange_;
    QObject *onChangeOwner_ = nullptr;
};

// The first "." of the text becomes ",".
QString DotToComma(const QString &text);
// The four limits as the list shows them: 7 significant digits, an exponent of four digits at least.
QString LimitText(float value);

} // namespace jreports
