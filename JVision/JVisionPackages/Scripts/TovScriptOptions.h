#pragma once
// The script editor TTovScriptOptionsForm ("Скрипт"): the button's look, the timer, the script
// variables, the events and the scripts, with highlighting, completion, parameter hints and a
// debugger working on a copy of the object.
#include "ScriptTypes.h"

#include <Qsci/qsciscintilla.h>

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TScriptVarsPanel;
class TTovScript;

namespace platform::script::ui {
class ScriptLexer;
}

// Opens the editor on the object; true when the user applied changes.
bool LaunchScriptOptions(TTovScript *object);

// The routine whose parameter hint belongs at the caret (a row of the routine table, or -1), and
// the argument the caret stands in (0 = the first). caretColumn counts from 1.
int FindHintRoutine(const QString &line, int caretColumn, int &argument);
// The items of a routine's parameter hint, each in double quotes.
QStringList ParameterHintItems(int row);

// The completion list: the routine table's rows, the kind and then the name in bold with the
// parameter and result texts.
class TCompletionPopup : public QFrame {
    Q_OBJECT
  public:
    explicit TCompletionPopup(QWidget *parent);
    QLabel *Title;
    QTreeWidget *List;
    void Filter(const QString &prefix);
    QString CurrentName() const;
  signals:
    void chosen(const QString &name);

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

class TScriptEditor : public QsciScintilla {
    Q_OBJECT
  public:
    explicit TScriptEditor(QWidget *parent);
  signals:
    void focusEntered();
    void focusLeft();
    void contextMenuAsked(const QPoint &globalPos);
    void keyTyped(const QString &text);
    void completionAsked();
    void hintAsked();

  protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

class TTovScriptOptionsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TTovScriptOptionsForm(TTovScript *edited, QWidget *parent = nullptr);
    ~TTovScriptOptionsForm() override;

    TTovScript *Edited;
    std::unique_ptr<TTovScript> Copy; // the working copy, without owner
    bool Applied = false;

    // form state
    bool ScriptChanged = false;
    bool ScriptCompiled = false;
    bool Filling = false;
    bool Running = false;
    bool Paused = false;
    bool StepMode = false;
    int DebugLine = -1;
    std::vector<int> Breakpoints;
    bool FullScreen = false;
    int ActiveScript = -1;

    // controls
    QTabWidget *Pages;
    QWidget *ViewPage;
    QWidget *ScriptsPage;
    QWidget *TopPart; // variables, events and timer above the script group
    QRadioButton *StyleRadio[3];
    QPlainTextEdit *CaptionMemo;
    QPlainTextEdit *HintMemo;
    QPushButton *FontButton;
    TScriptVarsPanel *VarsPanel;
    QTreeWidget *EventsList;
    QSpinBox *PeriodSpin;
    QGroupBox *ScriptGroup;
    QTabBar *ScriptTabs;
    QToolBar *ToolBar;
    QComboBox *LanguageList;
    TScriptEditor *Editor;
    QTreeWidget *LocalsList;
    QPlainTextEdit *MessageMemo;
    QPushButton *CompileButton;
    QPushButton *RunButton;
    QPushButton *OkButton;
    QPushButton *CancelButton;
    TCompletionPopup *Completion;

    // actions
    QAction *CompileA, *RunA, *StepOverA, *StepIntoA, *ProgramResetA, *ToggleBreakPointA, *SearchA, *ThemeEditorA,
        *FullScreenA, *InserGUIDA, *AddScriptA, *UnBindScriptA, *DeleteScriptA, *UserGroupsA, *ChangeValueA, *ApplyA;

    void CheckScripts();
    void SetActiveScript(int index);
    void ApplyLanguage(const QString &language);
    bool Compile();
    void DoCompileA();
    void DoRunA();
    void DoStepOverA();
    void DoProgramResetA();
    void ToggleBreakpoint(int line);
    void SetRunMode(bool on);
    void FillLocals();
    void RefreshLocals();
    void ChangeValue();
    void EventChecked(int event, bool on);
    void BindEvent(int event, int script);
    void EventDoubleClicked(int event);
    void InsertActionName(int action);
    void InsertMnemoGuid();
    void ShowThemeEditor();
    void ToggleFullScreen();
    void ShowParameterHint();
    void ShowCompletion();
    void StoreActiveScript();
    void UpdateMarkers();
    // the pop-up menus, built when they open
    void FillEventsMenu(class QMenu &menu);
    void FillEditorMenu(class QMenu &menu);

    // Cancel: asks first when a script that an event names was changed.
    void reject() override;

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    std::vector<platform::script::ui::ScriptLexer *> lexers_;
    QPointer<QEventLoop> pauseLoop_;
    int shownHintRow_ = -1;
    QRect groupPlace_;
    void lineHook(const QString &position);
    void startRun(bool step);
    void fillEvents();
    void addScriptTab(const QString &name);
    void applyThemes();
    int caretLine() const;
    bool leavingTab_ = false;
};
