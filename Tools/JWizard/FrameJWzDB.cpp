/*
 * Builds the panel where the user says where one database lies, and copies the answers into a
 * TDMJWzDB. The constructor makes the widgets, wires their signals and installs the replaceable
 * file dialog; Prepare then loads the station name and file, and Fill reads the fields back. In
 * between, the check box and the server name field drive UpdateBrowse, which decides whether the
 * browse button works. No database is opened here, and the file text is passed on unresolved,
 * since TDMJWzDB works out the full path itself.
 */
#include "FrameJWzDB.h"

#include "JWzDB.h"

#include "Platform/InstallSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace jwizard {

namespace {
QString q(const std::string &s) { return QString::fromStdString(s); }
} // namespace

TfrmJWzDB::TfrmJWzDB(Kind kind, QWidget *parent) : QFrame(parent), FrameKind(kind) {
    setObjectName(kind == Kind::Users ? "FrameDBUsers" : kind == Kind::Events ? "FrameDBEvs" : "FrameDbDsp");
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    ChBoxServerIsStation = new QCheckBox(QStringLiteral("Из проекта"), this);
    ChBoxServerIsStation->setObjectName("ChBoxServerIsStation");
    ChBoxServerIsStation->setChecked(true);
    CmbBoxStations = new QComboBox(this);
    CmbBoxStations->setObjectName("CmbBoxStations");
    // Starts hidden because the box above starts checked: the station list and this field are
    // alternatives, and one of them shows at a time.
    EdNameS = new QLineEdit(this);
    EdNameS->setObjectName("EdNameS");
    EdNameS->hide();
    EdFileBD = new QLineEdit(this);
    EdFileBD->setObjectName("EdFileBD");
    EdNameU = new QLineEdit(QStringLiteral("sysdba"), this);
    EdNameU->setObjectName("EdNameU");
    EdPsw = new QLineEdit(this);
    EdPsw->setObjectName("EdPsw");
    EdPsw->setEchoMode(QLineEdit::Password);
    // The server's administrator password is the installation's setting, never a constant here.
    if (install::available())
        EdPsw->setText(q(install::adminPassword()));
    BtnLoadFile = new QToolButton(this);
    BtnLoadFile->setObjectName("BtnLoadFile");
    BtnLoadFile->setText("...");
    BtnLoadFile->setEnabled(false);
    const char *hint = kind == Kind::Users    ? "Выбрать файл БД пользователей"
                       : kind == Kind::Events ? "Выбрать файл БД событий"
                                              : "Выбрать файл БД";
    BtnLoadFile->setToolTip(QString::fromUtf8(hint));

    g->addWidget(new QLabel(QStringLiteral("Сервер"), this), 0, 0);
    g->addWidget(CmbBoxStations, 0, 1);
    // Shares cell (0, 1) with the station list on purpose. Both must never be visible together, or
    // they would be drawn over each other.
    g->addWidget(EdNameS, 0, 1);
    g->addWidget(ChBoxServerIsStation, 0, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Файл БД на сервере"), this), 1, 0);
    g->addWidget(EdFileBD, 1, 1, 1, 2);
    g->addWidget(BtnLoadFile, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Имя пользователя"), this), 2, 0);
    g->addWidget(EdNameU, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Пароль"), this), 3, 0);
    g->addWidget(EdPsw, 3, 1);
    g->setColumnStretch(1, 1);

    // setChecked does not emit clicked, so the handler below would not run for this change even if
    // it were already connected. The swap of the two server widgets is therefore done by hand
    // here.
    if (kind == Kind::Dispatcher) {
        // A server name only.
        ChBoxServerIsStation->setChecked(false);
        ChBoxServerIsStation->hide();
        CmbBoxStations->hide();
        EdNameS->show();
    }
    // clicked reports user actions only. Code that changes the box itself has to switch the
    // widgets and call UpdateBrowse on its own.
    connect(ChBoxServerIsStation, &QCheckBox::clicked, this, [this](bool on) {
        CmbBoxStations->setVisible(on);
        EdNameS->setVisible(!on);
        UpdateBrowse();
    });
    connect(EdNameS, &QLineEdit::textChanged, this, [this] { UpdateBrowse(); });
    connect(BtnLoadFile, &QToolButton::clicked, this, [this] { LoadFile(); });
    ChooseFile = [this](const QString &initial) {
        const char *title = FrameKind == Kind::Users    ? "Выберите файл БД пользователей"
                            : FrameKind == Kind::Events ? "Выберите файл БД событий"
                                                        : "Выберите файл БД";
        QFileDialog dialog(this, QString::fromUtf8(title));
        dialog.setNameFilter(QStringLiteral("Файлы БД (*.fdb *.gdb)"));
        dialog.setDefaultSuffix("fdb");
        if (!initial.isEmpty())
            dialog.selectFile(initial);
        else if (FrameKind != Kind::Dispatcher)
            dialog.selectFile(FrameKind == Kind::Users ? "Users.fdb" : "Events.fdb");
        // Cancel and an empty selection both come back as an empty string, which LoadFile takes as
        // "keep the present file".
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
}

void TfrmJWzDB::Prepare(const QString &stationName, const QString &file, bool stationIsLocal) {
    // Cleared first so that showing the page again does not pile up stations. The single item is
    // for display: Fill does not read it, and the address comes from Context.
    CmbBoxStations->clear();
    CmbBoxStations->addItem(stationName);
    CmbBoxStations->setCurrentIndex(0);
    EdFileBD->setText(file);
    BtnLoadFile->setEnabled(stationIsLocal);
}

// The dialog browses this computer's disks, so the button works only when the server is taken to
// be this computer: a station that Context marks as local, or an empty server name, which
// GetServerName turns into "LocalHost".
void TfrmJWzDB::UpdateBrowse() {
    const bool station = ChBoxServerIsStation->isChecked();
    BtnLoadFile->setEnabled((station && Context().StationIsLocal) || (!station && EdNameS->text().isEmpty()));
}

void TfrmJWzDB::LoadFile() {
    QString initial = EdFileBD->text();
    if (!initial.isEmpty() && !initial.contains(":\\") && !initial.startsWith("\\\\") && !initial.startsWith('/'))
        initial = q(Context().ProjectFolder) + QString(initial).replace('\\', '/');
    const QString chosen = ChooseFile(initial);
    if (!chosen.isEmpty())
        EdFileBD->setText(chosen);
}

void TfrmJWzDB::Fill(TDMJWzDB &db) const {
    // With the station chosen, ServerName keeps its earlier value; that does no harm because
    // GetServerName ignores it while ServerIsStation is true.
    db.ServerIsStation = ChBoxServerIsStation->isChecked();
    if (!db.ServerIsStation)
        db.ServerName = EdNameS->text().toStdString();
    db.DBFile = EdFileBD->text().toStdString();
    db.UserName = EdNameU->text().toStdString();
    db.Password = EdPsw->text().toStdString();
}

} // namespace jwizard
