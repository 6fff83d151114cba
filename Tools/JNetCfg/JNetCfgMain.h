/*
 * Holds a project's station list in Model, shows one entry at a time and writes the list back on
 * save. The constructor does the whole start-up, so a caller has to look at Aborted before calling
 * show(). The tree picks the entry, and the two pages are shared: one serves the local settings,
 * the other whichever station is current, with ShownId_ telling whose values the controls hold.
 * Controls and model are public, so tests can type into the real fields and compare the result
 * with Model.
 */
#pragma once
// TfrmJNetCfgMain: the editor of a project's station list, the local server's settings and the
// stations' reserving files.
#include "NetResolver.h"

#include "CommonUnits/ZolvarStations.h"
#include "Platform/MessageBox.h"

#include <QMainWindow>
#include <QRecursiveMutex>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class TZuzudaz;

namespace jnetcfg {

inline constexpr const char *kAppName = "JNetCfg";
inline constexpr const char *kAppTitle = "Настройка сетевого взаимодействия";
inline constexpr int kHelpContextMain = 3900;
inline constexpr int kHelpContextStation = 4200;

class TfrmJNetCfgMain : public QMainWindow {
    Q_OBJECT
  public:
    // args: the command line, entry 0 the program. Aborted is set when the program is to end
    // without showing the window (no project, rights refused).
    explicit TfrmJNetCfgMain(const QStringList &args, std::shared_ptr<TAddressResolver> resolver = {},
                             QWidget *parent = nullptr);
    // Defined out of line because Rights_ is a unique_ptr to a type that is incomplete in this
    // header; a destructor defaulted here would not compile.
    ~TfrmJNetCfgMain() override;

    bool Aborted = false;
    std::string ProjectFile;
    std::string ProjectFolder; // with the trailing '/'
    QString ProjectTitle;
    QString UserName;
    TStationsFile Model;

    // Commands, callable as the menu calls them.
    void AddStation();
    // Asks before it deletes the current entry. Deleting the local settings entry makes the next
    // save write IgnoreLocalSettings=1 and drop the local keys. A deleted station's folder stays
    // on disk.
    void DeleteStation();
    // An empty or repeated station name, or a port outside 1 to 65535, stops the save before the
    // list or its backup is touched, and the window stays modified.
    bool SaveStationList();
    void ShowNetInfo();
    void ShowHelp();
    void SetDebugMode(bool on);
    // The address test of the text: the report text shown in the box.
    QString TestAddress(const QString &text);

    bool Modified() const;
    void UpdateCaption();
    void UserChanged(const QString &name);

    // Controls (object names as the form's).
    QAction *actAdd = nullptr, *actDelete = nullptr, *actSave = nullptr, *actInfo = nullptr, *actExit = nullptr,
            *actDebug = nullptr, *actHelp = nullptr;
    QTreeWidget *tvStations = nullptr;
    // Decides LocalStationID in the saved list: the ID of the chosen station, or no such key when
    // the local settings are chosen. With chkAutoDetect on, this box is disabled and -1 is
    // written.
    QComboBox *cbCurrentStation = nullptr;
    QCheckBox *chkAutoDetect = nullptr;
    QLabel *pnlDebug = nullptr;
    QStackedWidget *pcPages = nullptr;
    QWidget *tsLocal = nullptr, *tsStation = nullptr, *tsEmpty = nullptr;

    // Local page.
    QLineEdit *edMyName = nullptr, *edMyPort = nullptr, *edMyAddress = nullptr, *edMyAddress2 = nullptr,
              *edMyProxy = nullptr;
    QCheckBox *chkMyLocal = nullptr, *chkMyReserv = nullptr, *chkMyIsMain = nullptr, *chkMyUseProxy = nullptr,
              *chkMyFreeRead = nullptr, *chkMyFreeWrite = nullptr;
    QSpinBox *seMyTimeOut = nullptr;
    QToolButton *btnMyTest1 = nullptr, *btnMyTest2 = nullptr, *btnMyTestProxy = nullptr, *btnMySwap = nullptr;
    QComboBox *cbProxyLocal = nullptr;

    // Station page.
    QLineEdit *edID = nullptr, *edName = nullptr, *edComments = nullptr, *edPort = nullptr, *edAddr1 = nullptr,
              *edAddr2 = nullptr, *edClnt1 = nullptr, *edClnt2 = nullptr, *edProxy = nullptr;
    QCheckBox *chkAllowWrite = nullptr, *chkUseReserv = nullptr, *chkUseProxy = nullptr, *chkFreeRead = nullptr,
              *chkFreeWrite = nullptr;
    QSpinBox *seTimeOut = nullptr;
    QLabel *lblAddr1 = nullptr, *lblAddr2 = nullptr;
    QToolButton *btnTestAddr1 = nullptr, *btnTestAddr2 = nullptr, *btnSwapAddr = nullptr, *btnTestClnt1 = nullptr,
                *btnTestClnt2 = nullptr, *btnSwapClnt = nullptr, *btnTestProxy = nullptr;

  protected:
    // With unsaved changes it asks first: Yes saves and closes, No drops the changes, Cancel
    // ignores the event and keeps the window open.
    void closeEvent(QCloseEvent *event) override;

  private:
    void BuildForm();
    QWidget *BuildLocalPage();
    QWidget *BuildStationPage();
    QToolButton *TestButton(QLineEdit *edit, const char *name);
    QToolButton *SwapButton(QLineEdit *a, QLineEdit *b, const char *name, const QString &hint);
    void WatchEdits(QWidget *page);
    void StartUp(const QStringList &args);
    bool BindRights();
    void Prepare();

    void FillTree();
    QTreeWidgetItem *ItemOf(int id) const;
    // Station 2 named "Вторая" appears in the tree as "02 - Вторая".
    static QString ItemText(const TZolvarStation &s);
    void FillCurrentStationList();
    void FillProxyChooser();
    void OnCurrentItemChanged(QTreeWidgetItem *current);
    void StoreShown();
    void ShowLocalSettings();
    void StoreLocalSettings();
    void ShowStation(const TZolvarStation &s);
    void StoreStation(TZolvarStation &s);
    void UpdateLocalPageState();
    void UpdateStationPageState();
    void MarkChanged();
    void SetModified(bool on);
    // Covers the local server's port as well as the stations', and an empty field counts as a
    // wrong port.
    bool CheckPorts();
    void SavePlacement();
    void RestorePlacement();
    // "JNetCfg - " + title.
    platform::MessageAnswer Box(const QString &text, const QString &title, platform::MessageIcon icon,
                                platform::MessageButtons buttons = platform::MessageButtons::Ok);

    std::shared_ptr<TAddressResolver> Resolver_;
    std::unique_ptr<TZuzudaz> Rights_;
    // Recursive, so a thread that already holds it can lock it again without blocking itself.
    QRecursiveMutex DBLock_;
    int ShownId_ = -2; // page shown: 0 local, a station ID, -2 none
    bool Filling_ = false;
    QString StoredMyProxy_, StoredProxy_, StoredMyAddress_, StoredMyAddress2_;
};

} // namespace jnetcfg
