#pragma once
// Building the profile algorithm of a new chart on a worker thread behind a modal waiting window
// with a cancel button. While the worker runs, the record's GetKT, GetDefaultNameTU and
// GetRecFieldValue are redirected to trampolines that run them on the main thread.
#include <QDialog>
#include <QThread>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ASCUEaddonUnit.h"
#include "Period.h"
#include "Profile.h"

class QLabel;
class QPushButton;
class QTimer;
struct TAscueNode;

using TNodeList = std::vector<TAscueNode *>;
using TValueCodes = std::vector<typeValuesTU>;

// The building procedures (the chart-building unit's makers).
using TMakingAlgPrd = std::function<void(TProfilsAlg *&pa, const TArcPrd &prd, TEnergyKind ek, const TNodeList &Nodes,
                                         const std::string &capt, long double Kunits)>;
using TMakingAlgNoPrd =
    std::function<void(TProfilsAlg *&pa, const TValueCodes &params, const TNodeList &Nodes, const std::string &capt,
                       bool NeedKi, bool NeedKu, long double Kunits, uint8_t MaxLevel, uint8_t Last)>;

class TCancelThread : public QThread {
    Q_OBJECT
  public:
    TCancelThread();
    ~TCancelThread() override;

    TMakingAlgPrd FMakingAlgPrd;
    TMakingAlgNoPrd FMakingAlgNoPrd;
    TProfilsAlg **Fpa = nullptr;
    TValueCodes Fparams;
    bool Fneedki = false, Fneedku = false;
    TArcPrd Fprd = apUndefined;
    TEnergyKind Fek = ekActive;
    TNodeList Fnodes;
    std::string Fcapt;
    std::string Ferrmsg;
    long double Fkunits = 1;
    int32_t Frecid = 0, Fktt = 0, Fktn = 0, Ffldid = 0;
    std::string Fname;
    uint8_t FMaxLevel = 0;
    TAscueGetKTFn FGetKT = nullptr;
    TAscueRecordTextFn FGetDefaultNameTU = nullptr;
    TAscueGetRecFieldValueFn FGetRecFieldValue = nullptr;

    void Cancel() { m_cancelled.store(true); }
    bool Cancelled() const { return m_cancelled.load(); }

  signals:
    void requestClose();

  protected:
    void run() override;

  private:
    std::atomic<bool> m_cancelled{false};
};

class TFrmCancelWaiting : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmCancelWaiting(QWidget *owner = nullptr);
    QLabel *Lbl = nullptr;
    QLabel *LblEclipse = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *Btn = nullptr;
    QTimer *Timer = nullptr;
    // The worker asked to close: the next close ends the modal wait.
    bool CloseAllowed = false;
    void BtnClick();

  protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;
};

extern TCancelThread *CancelThread;
// The waiting window (created on first use, freed at exit).
TFrmCancelWaiting *FrmCancelWaiting();

void StartMakingAlg(const TMakingAlgPrd &MakingAlg, TASCUEAddonInit &API, TProfilsAlg *&pa, const TArcPrd &prd,
                    TEnergyKind ek, const TNodeList &Nodes, const std::string &capt, long double Kunits);
void StartMakingAlg(const TMakingAlgNoPrd &MakingAlg, TASCUEAddonInit &API, TProfilsAlg *&pa, const TValueCodes &params,
                    const TNodeList &Nodes, const std::string &capt, bool NeedKi, bool NeedKu, long double Kunits,
                    uint8_t MaxLevel);
void FinishMakingAlg();

// For the makers: raises a silent abort when the running request was cancelled.
void CheckMakingAlgCancelled();
bool MakingAlgCancelled();

extern "C" {
uint8_t SyncGetKT(int32_t RecID, int32_t *KTT, int32_t *KTN);
const char *SyncGetDefaultNameTU(int32_t RecID);
const char *SyncGetRecFieldValue(int32_t RecID, int32_t FieldID);
}
