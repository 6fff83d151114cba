#pragma once
// TMainForm: the launcher. Recent projects, the default project, the current project's title and
// description, and the tiles that start the system's programs on the current project.
#include "OsControls.h"

#include <QPair>
#include <QStyle>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace integrator {

inline constexpr const char *kCaption = "Интегратор ВЕРАН";
inline constexpr const char *kRecentKey = "Software\\VERAN\\VrCfg";
inline constexpr const char *kRecentValue = "Проекты";

struct TRecentProject {
    QString File;
    QString Title;
};

class TMainForm : public QWidget {
    Q_OBJECT
  public:
    // args: the command line, entry 0 the program; launcherFolder: where the programs and
    // documents are looked up (the program's own folder when empty).
    explicit TMainForm(const QStringList &args, const QString &launcherFolder = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    QString LauncherFolder; // with the trailing '/'
    QString ArgumentProject;
    QString CurrentFile, CurrentTitle;
    QString DefaultFile;
    QVector<TRecentProject> Recent;
    bool FirstActivation = true;
    // The server's control port asked by the running-server check.
    quint16 ControlPort;
    // Opens a document (help, manual); tests replace it.
    std::function<bool(const QUrl &)> OpenDocument;

    void FirstActivate();
    bool OpenProject(const QString &file);
    void EnterNoProjectState();
    void RenameProject(const QString &newTitle);
    void RemoveCurrentFromList();
    void SetDefaultProject(const QString &file);
    bool LaunchModule(const QString &relativeName, const QStringList &arguments);
    bool LaunchServer();
    bool ServerRunning() const;
    void OpenFromDialog();
    void DropPath(const QString &path);
    void SaveRecent() const;
    void LoadRecent();
    void FillLists();
    void ShowProjectMenu(int index, const QPoint &globalPos);
    QString RecentTitle(const QString &file) const;
    // A page of the tab control by its caption ("Проект", "Настройки", "Модули", "Помощь").
    QWidget *Page(const QString &caption) const;
    // The tile of the given label.
    TOsGroupBox *Tile(const QString &label) const;

    // Controls.
    QLabel *lblTitle = nullptr;
    QToolButton *btnAbout = nullptr;
    TOsSpeedButton *btnMinimize = nullptr, *btnClose = nullptr;
    QTabWidget *pcMain = nullptr;
    QComboBox *cbTitle = nullptr, *cbFile = nullptr;
    QPlainTextEdit *memDescription = nullptr;
    QCheckBox *chkDefault = nullptr;
    TRotation *Rotation = nullptr;
    QVector<TOsGroupBox *> Tiles;

    static QString CanonicalPath(const QString &file);
    static const QColor kMemoColor;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;

  private:
    void BuildForm();
    QWidget *BuildTilePage(const QString &caption, const QColor &hot, const QColor &pressed, int blur, int round,
                           const QVector<QPair<QString, std::function<void()>>> &tiles, int columns);
    TOsGroupBox *MakeTile(QWidget *parent, const QString &label, QStyle::StandardPixmap icon, const QColor &hot,
                          const QColor &pressed, int blur, int round, std::function<void()> action);
    void RegisterAtStart();
    void UpdateCaption();
    void LoadDescription();
    bool AskSaveDescription();
    void UpdateDefaultBox();
    void OnDefaultClicked();
    void TitleEdited();
    int IndexOf(const QString &file) const;
    bool Ask(const QString &text);
    void Error(const QString &text);
    QString ProjectArgument() const { return CurrentFile; }

    bool DescriptionChanged_ = false;
    bool Renaming_ = false;
};

} // namespace integrator
