#pragma once
// The find and the replace dialog: the text to find (and the replacement), match case, whole
// word and the direction, each option hideable; the dialog stays open beside its owner and
// signals each request. The owner does the searching.
#include <QDialog>
#include <QFlags>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {

class FindDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Find, Replace };
    enum Option {
        Down = 0x1,      // search towards the end
        MatchCase = 0x2, // letter case counts
        WholeWord = 0x4, // only whole words match
        HideMatchCase = 0x10,
        HideWholeWord = 0x20,
        HideUpDown = 0x40,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit FindDialog(QWidget *parent = nullptr, Mode mode = Mode::Find);

    Mode mode() const { return mode_; }
    QString findText() const;
    void setFindText(const QString &text);
    QString replaceText() const;
    void setReplaceText(const QString &text);

    // The options as the controls stand (Down, MatchCase, WholeWord) and the hidden ones.
    Options options() const;
    void setOptions(Options options);
    bool matchCase() const;
    bool wholeWord() const;
    bool searchDown() const;

    // Shows the dialog (not modal) and gives the find text the focus.
    void execute();

    QLineEdit *EdFind = nullptr;
    QLineEdit *EdReplace = nullptr;
    QCheckBox *ChBoxWholeWord = nullptr;
    QCheckBox *ChBoxMatchCase = nullptr;
    QGroupBox *GrBoxDirection = nullptr;
    QRadioButton *RBtnUp = nullptr;
    QRadioButton *RBtnDown = nullptr;
    QPushButton *BtnFindNext = nullptr;
    QPushButton *BtnReplace = nullptr;
    QPushButton *BtnReplaceAll = nullptr;
    QPushButton *BtnCancel = nullptr;

  signals:
    void findNext();
    void replace();
    void replaceAll();

  private:
    void updateButtons();
    Mode mode_;
    QLabel *lblReplace_ = nullptr;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::FindDialog::Options)
