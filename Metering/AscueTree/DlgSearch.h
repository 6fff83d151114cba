/*
 * Declares a dialog that its owner configures through public fields and that reports progress
 * through two optional callbacks, while the running search is kept in private state.
 */
#pragma once
// The incremental search over the energy-structure tree.
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVTAscue;
struct TAscueNode;

class TFmSearch : public QDialog {
    Q_OBJECT
  public:
    explicit TFmSearch(QWidget *owner = nullptr);

    QLineEdit *Edt = nullptr;
    QCheckBox *CBxCase = nullptr;
    QPushButton *BtnDo = nullptr;
    QLabel *Lbl = nullptr;
    QLabel *Msg = nullptr;

    // Not owned. It must be set before the dialog is shown, because showEvent() enables the
    // controls by it.
    TVTAscue *Tree = nullptr;
    std::function<void(TVTAscue *, const std::string &)> OnSearchMessage;
    std::function<void(TVTAscue *, TAscueNode *)> OnSearchProgress;

    void EdtChange();
    void BtnDoClick();
    void StartSearching();
    void StopSearching();
    void SetMsg(const QString &first, const QString &second);
    bool Searching() const { return FSearching; }
    TAscueNode *LastFound() const { return FFound; }

  protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

  private:
    // True on a match; false when the nodes ran out. Raises Cancelled when the search was stopped.
    bool DoIterate(TAscueNode *node);
    TAscueNode *nextNode(TAscueNode *n) const;
    QString fold(const QString &s) const;

    bool FSearching = false;
    bool FCancelled = false;
    // True while there is no tree to search; the button then closes the dialog.
    bool FHasModalResult = true;
    TAscueNode *FCurrent = nullptr;
    // Raw pointers into the tree: a node deleted while the dialog holds it would leave them
    // dangling.
    TAscueNode *FFound = nullptr;
    TAscueNode *FFocused = nullptr;
    // The part of the text being sought now; cleared when a search is interrupted.
    QString FPrefix;
    bool FMultiSelect = false;
};
