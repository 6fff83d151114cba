/*
 * Edits the global parameter variables in a modal dialog and writes them to the settings file. The
 * constructor copies the globals into the controls; BtnOkClick copies them back and then calls
 * WriteJRpsParams, which reads the globals and not the dialog. The globals must therefore hold the
 * new values before the write starts. Cancel touches neither the globals nor the file.
 */
#include "Jrpsparams.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"

#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace jreports {

TfrmJRpsParams::TfrmJRpsParams(QWidget *parent) : QDialog(parent) {
    setObjectName("frmJRpsParams");
    setWindowTitle(QStringLiteral("Параметры"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setProperty("helpContext", kHelpContext);
    auto *lay = new QVBoxLayout(this);
    auto line = [&](QLabel *&label, QLineEdit *&edit, const char *lblName, const char *edName, const QString &text,
                    const QString &value) {
        label = new QLabel(text, this);
        label->setObjectName(lblName);
        edit = new QLineEdit(this);
        edit->setObjectName(edName);
        edit->setText(value);
        label->setBuddy(edit);
        lay->addWidget(label);
        lay->addWidget(edit);
    };
    line(LblEmptyDataSymb, EdEmptyDataSymb, "LblEmptyDataSymb", "EdEmptyDataSymb",
         QStringLiteral("Символ в случае отсутствия данных"), EmptyDataSymb);
    line(LblExpTxtDevider, EdExpTxtDevider, "LblExpTxtDevider", "EdExpTxtDevider",
         QStringLiteral("Разделитель для экспорта в текстовый файл"), ExpTxtDevider);
    ChBoxAffirmDelAlg = new QCheckBox(QStringLiteral("Подтверждение удаления алгоритмов"), this);
    ChBoxAffirmDelAlg->setObjectName("ChBoxAffirmDelAlg");
    ChBoxAffirmDelAlg->setChecked(AffirmDelAlg);
    lay->addWidget(ChBoxAffirmDelAlg);
    ChBoxOneCopy = new QCheckBox(QStringLiteral("Запрещать запуск второй копии приложения"), this);
    ChBoxOneCopy->setObjectName("ChBoxOneCopy");
    ChBoxOneCopy->setToolTip(QStringLiteral("Запрещать запуск второй копии приложения с одним и тем же проектом"));
    ChBoxOneCopy->setChecked(OneCopy);
    lay->addWidget(ChBoxOneCopy);
    // With false the OK button does not accept by itself: BtnOkClick does its work first and then
    // calls accept. The names are set again below because OkCancelButtons calls the second button
    // BtnCancel.
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl, false));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmJRpsParams::BtnOkClick);
    // At least 360 wide: a hint of 300 gives 360, one of 420 stays 420.
    setFixedSize(std::max(360, sizeHint().width()), sizeHint().height());
}

void TfrmJRpsParams::BtnOkClick() {
    // The texts exactly as typed: a TAB stays a TAB, nothing is unescaped.
    EmptyDataSymb = EdEmptyDataSymb->text();
    ExpTxtDevider = EdExpTxtDevider->text();
    AffirmDelAlg = ChBoxAffirmDelAlg->isChecked();
    OneCopy = ChBoxOneCopy->isChecked();
    QString error;
    if (!WriteJRpsParams(&error)) {
        // The values stay in force for this run; the user learns they will not survive a restart.
        const QString text = QStringLiteral("Ошибка при сохранении параметров в файл '") + SettingsFile() + "':\n" + error;
        platform::log::warning("JReports: " + text.toStdString());
        ReportMessageBox(text, QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
    }
    accept();
}

bool WriteJRpsParams(QString *error) {
    const QString path = SettingsFile();
    platform::IniFile ini(path.toStdString());
    // Loaded before the writes, so the keys are changed on top of the file's present content.
    ini.load();
    // The single quotes mark where the text begins and ends: a lone TAB is written as quote, TAB,
    // quote, and an empty text as two quotes.
    ini.writeString("JRpsParams", "EmptyDataSymb", ("'" + EmptyDataSymb + "'").toStdString());
    ini.writeString("JRpsParams", "ExpTxtDevider", ("'" + ExpTxtDevider + "'").toStdString());
    ini.writeBool("JRpsParams", "AffirmDelAlg", AffirmDelAlg);
    ini.writeBool("JRpsParams", "OneCopy", OneCopy);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // ends the write here.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("не удалось создать папку ") + QFileInfo(path).absolutePath();
        return false;
    }
    std::string err;
    if (!ini.save(&err)) {
        if (error)
            *error = QString::fromStdString(err);
        return false;
    }
    return true;
}

void RunJRpsParams(QWidget *parent) {
    TfrmJRpsParams dlg(parent);
    // Centres the dialog on the parent: a parent at x = 100 and 1000 wide has its centre at 599, a
    // 360 wide dialog at 179, so the dialog's left edge goes to 420.
    if (parent)
        dlg.move(parent->geometry().center() - dlg.rect().center());
    dlg.exec();
}

} // namespace jreports
