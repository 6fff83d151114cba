#pragma once
// The script object: a button on a mimic that runs user scripts on its events.
#include "ScriptTypes.h"

#include "Platform/Script/Value.h"

#include <QPointer>

#include <memory>

class QTimer;
class TTovScript;

namespace platform::script {
class Interpreter;
}

// What a running script works on: the object's configuration and its interpreter. A run holds
// it, so an object destroyed meanwhile only marks it dying; the run then unwinds and touches
// nothing of the object.
struct TScriptState {
    QPointer<TTovScript> Object;
    bool Dying = false;
    bool EditorCopy = false; // the editor's working copy: test runs with the editor's dispatcher

    TScriptButtonStyle ButtonStyle = sbsFlat;
    bool WorkMode = false;
    int Period = 1;
    QString Caption = QStringLiteral("Скрипт");
    QString Hint = QStringLiteral("Скрипт");
    TFont Font;
    bool StartPending = false;
    TScriptVarArray Vars;
    TScripts Scripts;
    TScriptEvents Events;
    std::unique_ptr<platform::script::Interpreter> Interpreter;
    std::vector<QString> LoggedFor; // scripts whose error went to the log since their compile
    QString ObjectName;             // for log lines, kept past the object's end

    ~TScriptState();
};

class TTovScript : public TControl,
                   public IMOMnemoShowHide,
                   public IMOPassp,
                   public IMOXMLSaveRestore,
                   public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOMnemoShowHide IMOPassp IMOXMLSaveRestore IMOAdjust)
    // what scripts reach as a speed button (the button's own text, not the configured caption)
    Q_PROPERTY(QString Caption READ ButtonText WRITE SetButtonText)
    Q_PROPERTY(QString Hint READ ButtonHint WRITE SetButtonHint)
    Q_PROPERTY(bool ShowHint READ ShowHintFlag WRITE SetShowHintFlag)
    Q_PROPERTY(bool Flat READ IsFlat WRITE SetFlat)
  public:
    Q_INVOKABLE explicit TTovScript(QWidget *owner);
    ~TTovScript() override;

    // IMOMnemoShowHide
    void MnemoShow(bool shown) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    void SwitchWorkMode(bool on);
    void SetButtonStyle(TScriptButtonStyle style);
    void SetTimerPeriod(int seconds);
    void SetScriptCaption(const QString &text);
    void SetScriptHint(const QString &text);
    void SetScriptFont(const TFont &font);
    int ScriptsCount() const;
    int VarsCount() const;
    int GetScriptIndex(const QString &name) const;
    int GetEventByScriptName(const QString &name) const;
    bool VarsHasPassports() const;
    static void InitScript(TSingleScript &script);
    static void FreeScript(TSingleScript &script);
    bool CompileScriptToStream(TSingleScript &script);
    // Dest becomes a copy of this object's configuration (Code streams empty, carets at 1, 1).
    void CopyTo(TTovScript *dest) const;
    // The routines of the script object and the property MainForm.
    platform::script::Value CallMethod(QObject *instance, const QString &className, const QString &name,
                                       std::vector<platform::script::Value> &params);
    platform::script::Value GetProp(QObject *instance, const QString &className, const QString &propName);

    TScriptState &State() { return *st_; }
    const TScriptState &State() const { return *st_; }
    const std::shared_ptr<TScriptState> &SharedState() const { return st_; }
    TScriptConfig Config() const;
    void ApplyConfig(const TScriptConfig &cfg);
    bool HasTimer() const { return timer_ != nullptr; }

    // Prepares the state's interpreter for the language (clear, the class, its routines, the
    // objects), as every compile and run does.
    static void Prepare(const std::shared_ptr<TScriptState> &state, const QString &language);

    QString ButtonText() const { return text_; }
    void SetButtonText(const QString &t);
    QString ButtonHint() const { return hint_; }
    void SetButtonHint(const QString &h);
    bool ShowHintFlag() const { return showHint_; }
    void SetShowHintFlag(bool b);
    bool IsFlat() const { return flat_; }
    void SetFlat(bool f);

  protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

  private:
    std::shared_ptr<TScriptState> st_;
    QTimer *timer_ = nullptr;
    QString text_;
    QString hint_;
    bool showHint_ = true;
    bool flat_ = true;
    bool pressed_ = false;
    bool hover_ = false;
    void applyFont();
    void queueEvent(int event);
};

// Runs the script of the event by the running rule (used by the object, its timer and the host).
void RunScriptEvent(const std::shared_ptr<TScriptState> &state, int event);

// FormatToStr: the value with Digits optional decimals, in the exponent form outside
// 0.1 < |x| < 9999999999.
QString FormatToStr(double value, int digits);
