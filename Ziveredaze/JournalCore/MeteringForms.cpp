// The controller dialog, the metering-point dialog and the reading entry dialog.
#include "MeteringForms.h"

#include "Metering.h"
#include "TestDBASCUE.h"
#include "TestUSPD.h"

#include "BuildProfile.h"
#include "SettingsFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace journalcore;

namespace {

QWidget *ownerOr(QWidget *parent) { return parent ? parent : QApplication::activeWindow(); }

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

std::optional<int32_t> intOf(const QString &text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

} // namespace

// ---- controller dialog ----

TFormUSPD::TFormUSPD(QWidget *parent) : QDialog(parent) {
    setObjectName("FormUSPD");
    setWindowTitle(QStringLiteral("Настройки АСКУЭ"));
    setFixedSize(409, 330);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    USPDGroupBox = new QGroupBox(QStringLiteral(" Тип контроллера АСКУЭ "), this);
    USPDGroupBox->setObjectName("USPDGroupBox");
    USPDGroupBox->setGeometry(8, 4, 393, 134);
    cbTypeUSPD = new QComboBox(USPDGroupBox);
    cbTypeUSPD->setObjectName("cbTypeUSPD");
    cbTypeUSPD->setGeometry(10, 20, 373, 24);
    cbTypeUSPD->addItems({QStringLiteral("Нет (ручной сбор показаний)"),
                          QStringLiteral("GSM-модем или счетчик со встроенным модемом"),
                          QStringLiteral("GSM-шлюз Меркурий 228"), QStringLiteral("УСПД ВЕРАН"),
                          QStringLiteral("Устройство мониторинга УМ-31")});
    LabelMercPLC = label(USPDGroupBox, "LabelMercPLC", QStringLiteral("Список адресов концентраторов Меркурий PLC:"),
                         QRect(10, 52, 373, 18));
    EditAddrConcMercPLC = new QLineEdit(USPDGroupBox);
    EditAddrConcMercPLC->setObjectName("EditAddrConcMercPLC");
    EditAddrConcMercPLC->setGeometry(10, 72, 373, 24);
    EditAddrConcMercPLC->setMaxLength(26);
    JLogicLabel = label(USPDGroupBox, "JLogicLabel", QStringLiteral("Контроллер"), QRect(10, 52, 200, 18));
    JLogicEdit = new QLineEdit(USPDGroupBox);
    JLogicEdit->setObjectName("JLogicEdit");
    JLogicEdit->setGeometry(10, 72, 290, 24);
    JLogicEdit->setReadOnly(true);
    JLogicButton = button(USPDGroupBox, "JLogicButton", QStringLiteral("Выбрать"), QRect(306, 71, 77, 26));

    GSMGroupBox = new QGroupBox(QStringLiteral(" Номер телефона GSM "), this);
    GSMGroupBox->setObjectName("GSMGroupBox");
    GSMGroupBox->setGeometry(8, 142, 393, 66);
    EditPhoneGSM = new QLineEdit(GSMGroupBox);
    EditPhoneGSM->setObjectName("EditPhoneGSM");
    EditPhoneGSM->setGeometry(10, 22, 373, 32);
    EditPhoneGSM->setMaxLength(16);
    QFont big = EditPhoneGSM->font();
    big.setPointSize(14);
    big.setBold(true);
    EditPhoneGSM->setFont(big);

    PriorityGroupBox = new QGroupBox(QStringLiteral(" Приоритет "), this);
    PriorityGroupBox->setObjectName("PriorityGroupBox");
    PriorityGroupBox->setGeometry(8, 212, 393, 60);
    PriorityComboBox = new QComboBox(PriorityGroupBox);
    PriorityComboBox->setObjectName("PriorityComboBox");
    PriorityComboBox->setGeometry(10, 22, 200, 24);
    PriorityComboBox->setToolTip(QStringLiteral("Приоритет при сборе показаний"));
    PriorityComboBox->addItems(
        {QStringLiteral("Нормальный"), QStringLiteral("Высокий"), QStringLiteral("Не опрашивать")});

    ButtonTestUSPD = button(this, "ButtonTestUSPD", QStringLiteral("Проверка"), QRect(8, 292, 90, 28));
    ButtonOk = button(this, "ButtonOk", QStringLiteral("ОК"), QRect(226, 292, 84, 28));
    ButtonOk->setDefault(true);
    ButtonCancel = button(this, "ButtonCancel", QStringLiteral("Отмена"), QRect(317, 292, 84, 28));

    connect(cbTypeUSPD, qOverload<int>(&QComboBox::activated), this, [this] { TypeChanged(true); });
    connect(JLogicButton, &QPushButton::clicked, this, [this] { ChooseController(); });
    connect(PriorityComboBox, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        Priority = i == 2 ? -2 : i;
    });
    connect(ButtonTestUSPD, &QPushButton::clicked, this, [this] {
        JLOGIC_USPD u{};
        u.TypeUSPD = TypeUSPD;
        u.JLStID = JLStID;
        u.JLAddr = JLAddr;
        setDescriptorText(u.PhoneGSM, sizeof u.PhoneGSM, EditPhoneGSM->text().toStdString());
        setDescriptorText(u.AddrConcPLC, sizeof u.AddrConcPLC, EditAddrConcMercPLC->text().toStdString());
        if (meteringDialogs().pollTest)
            meteringDialogs().pollTest(RecordId, u);
        else
            TestUSPDDialog(RecordId, u, this);
    });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

int TFormUSPD::Show() {
    cbTypeUSPD->setCurrentIndex(TypeUSPD >= 0 && TypeUSPD < cbTypeUSPD->count() ? TypeUSPD : -1);
    TypeChanged(false);
    if (ReadOnly) {
        setWindowTitle(QStringLiteral("Свойства контроллера АСКУЭ"));
        ButtonOk->hide();
        ButtonCancel->setText(QStringLiteral("Закрыть"));
        ButtonCancel->setDefault(true);
        cbTypeUSPD->setEnabled(false);
        JLogicButton->setEnabled(false);
        PriorityComboBox->setEnabled(false);
        EditPhoneGSM->setReadOnly(true);
        EditAddrConcMercPLC->setReadOnly(true);
    }
    return exec();
}

void TFormUSPD::TypeChanged(bool byUser) {
    TypeUSPD = cbTypeUSPD->currentIndex();
    PriorityGroupBox->show();
    const bool gsm = TypeUSPD == 1 || TypeUSPD == 2 || TypeUSPD == 4;
    GSMGroupBox->setVisible(gsm);
    EditAddrConcMercPLC->setVisible(gsm);
    LabelMercPLC->setVisible(gsm);
    const bool jlogic = TypeUSPD == 3;
    JLogicLabel->setVisible(jlogic);
    JLogicEdit->setVisible(jlogic);
    JLogicButton->setVisible(jlogic);
    if (jlogic) {
        if (JLStID < 0 || JLAddr < 0) {
            JLogicEdit->setText(QStringLiteral("Контроллер не выбран"));
            if (byUser)
                ChooseController();
        } else if (meteringLibraries().jlogicName) {
            JLogicEdit->setText(QString::fromStdString(meteringLibraries().jlogicName(
                static_cast<uint8_t>(JLStID), static_cast<uint8_t>(JLAddr))));
        } else {
            JLogicEdit->setText(QStringLiteral("Ид. станции: %1; адрес контр.: %2").arg(JLStID).arg(JLAddr));
        }
    }
    if (TypeUSPD == 0)
        PriorityGroupBox->hide();
    PriorityComboBox->setCurrentIndex(Priority == 1 ? 1 : Priority == -2 ? 2 : 0);
    if (TypeUSPD == 1 || TypeUSPD == 2) {
        EditAddrConcMercPLC->setToolTip(
            QStringLiteral("Список адресов концентраторов Меркурий PLC на объекте,\nв шестнадцатиричном виде (!), через "
                           "запятую.\nПустое поле - нет концентраторов."));
        LabelMercPLC->setText(QStringLiteral("Список адресов концентраторов Меркурий PLC:"));
        EditPhoneGSM->setToolTip(
            QStringLiteral("Номер телефона можно вводить с любыми символами-разделителями.\nПри наборе номера все "
                           "символы, кроме цифр и знака '+' удалются."));
    } else if (TypeUSPD == 4) {
        EditAddrConcMercPLC->setToolTip(QStringLiteral("Если пароль по умолчанию - оставить поле пустым."));
        LabelMercPLC->setText(QStringLiteral("Пароль доступа к устройству УМ-31:"));
        EditPhoneGSM->setToolTip(
            QStringLiteral("Номер телефона можно вводить с любыми символами-разделителями.\nПри наборе номера все "
                           "символы, кроме цифр и знака '+' удаляются."));
    }
    // The UM-31 password is never shown.
    EditAddrConcMercPLC->setEchoMode(TypeUSPD == 4 ? QLineEdit::Password : QLineEdit::Normal);
}

void TFormUSPD::ChooseController() {
    const MeteringLibraries &l = meteringLibraries();
    if (!l.selectJlogic)
        return;
    uint8_t st = static_cast<uint8_t>(JLStID), c = static_cast<uint8_t>(JLAddr);
    if (!l.selectJlogic(st, c))
        return;
    JLStID = st;
    JLAddr = c;
    if (l.jlogicName)
        JLogicEdit->setText(QString::fromStdString(l.jlogicName(st, c)));
}

int journalcore::EditUspdDialog(int32_t recordId, bool readOnly, JLOGIC_USPD &uspd) {
    TFormUSPD dlg(ownerOr(nullptr));
    dlg.RecordId = recordId;
    dlg.ReadOnly = readOnly;
    dlg.TypeUSPD = uspd.TypeUSPD;
    dlg.JLStID = uspd.JLStID;
    dlg.JLAddr = uspd.JLAddr;
    dlg.Priority = uspd.Priority;
    dlg.EditPhoneGSM->setText(QString::fromStdString(descriptorText(uspd.PhoneGSM, sizeof uspd.PhoneGSM)));
    dlg.EditAddrConcMercPLC->setText(
        QString::fromStdString(descriptorText(uspd.AddrConcPLC, sizeof uspd.AddrConcPLC)));
    const int r = dlg.Show();
    if (r == 1) {
        uspd.TypeUSPD = dlg.TypeUSPD;
        uspd.JLStID = dlg.JLStID;
        uspd.JLAddr = dlg.JLAddr;
        uspd.Priority = dlg.Priority;
        setDescriptorText(uspd.PhoneGSM, sizeof uspd.PhoneGSM, dlg.EditPhoneGSM->text().toStdString());
        setDescriptorText(uspd.AddrConcPLC, sizeof uspd.AddrConcPLC, dlg.EditAddrConcMercPLC->text().toStdString());
    }
    return r;
}

// ---- metering-point dialog ----

TFormTU::TFormTU(QWidget *parent) : QDialog(parent) {
    setObjectName("FormTU");
    setWindowTitle(QStringLiteral("Редактирование свойств точки учета АСКУЭ"));
    setFixedSize(433, 300);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    TUGroupBox = new QGroupBox(QStringLiteral(" Тип точки учета АСКУЭ "), this);
    TUGroupBox->setObjectName("TUGroupBox");
    TUGroupBox->setGeometry(8, 4, 417, 56);
    cbTypeTU = new QComboBox(TUGroupBox);
    cbTypeTU->setObjectName("cbTypeTU");
    cbTypeTU->setGeometry(10, 20, 397, 24);

    GroupBoxMERC230 = new QGroupBox(QStringLiteral(" Параметры "), this);
    GroupBoxMERC230->setObjectName("GroupBoxMERC230");
    GroupBoxMERC230->setGeometry(8, 64, 417, 120);
    AddrLabel = label(GroupBoxMERC230, "AddrLabel", QStringLiteral("Адрес:"), QRect(10, 24, 150, 20));
    EditMerc230addr = new QLineEdit(GroupBoxMERC230);
    EditMerc230addr->setObjectName("EditMerc230addr");
    EditMerc230addr->setGeometry(170, 22, 120, 24);
    EditMerc230addr->setToolTip(QStringLiteral("Адрес счетчика в сети RS485/CAN или в концентраторе PLC."));
    PswLabel = label(GroupBoxMERC230, "PswLabel", QStringLiteral("Пароль:"), QRect(10, 54, 150, 20));
    EditMerc230Passw = new QLineEdit(GroupBoxMERC230);
    EditMerc230Passw->setObjectName("EditMerc230Passw");
    EditMerc230Passw->setGeometry(170, 52, 120, 24);
    EditMerc230Passw->setEchoMode(QLineEdit::Password);
    EditMerc230Passw->setToolTip(
        QStringLiteral("Пароль доступа.\r\nНеобходимо задавать в случае если используется пароль не по умолчанию.\r\n"
                       "При стандартном пароле данное поле можно оставить пустым."));
    ConstLabel = label(GroupBoxMERC230, "ConstLabel", QStringLiteral("Постоянная счетчика:"), QRect(10, 84, 150, 20));
    ComboBoxMerc230Const = new QComboBox(GroupBoxMERC230);
    ComboBoxMerc230Const->setObjectName("ComboBoxMerc230Const");
    ComboBoxMerc230Const->setGeometry(170, 82, 120, 24);
    ComboBoxMerc230Const->addItems({"250", "500", "1000", "1250", "5000", "6250", "25000"});
    ComboBoxMerc230Const->setToolTip(
        QStringLiteral("Необходимо задавать в случае если используется значение не по умолчанию.\r\n"
                       "При стандартном значении данное поле можно оставить пустым."));
    JLogicTUEdit = new QLineEdit(QStringLiteral("Точка учёта не выбрана"), GroupBoxMERC230);
    JLogicTUEdit->setObjectName("JLogicTUEdit");
    JLogicTUEdit->setGeometry(10, 24, 314, 24);
    JLogicTUEdit->setReadOnly(true);
    JLogicTUButton = button(GroupBoxMERC230, "JLogicTUButton", QStringLiteral("Выбрать"), QRect(330, 23, 77, 26));

    lblUM_31hint = label(this, "lblUM_31hint",
                         QStringLiteral("Внимание! Для получения данных от точки учета УМ-31 используется\r\nсерийный "
                                        "номер счетчика. Проверьте правильность его ввода в основной\r\nформе описания "
                                        "точки учета."),
                         QRect(8, 190, 417, 56));
    QFont bold = lblUM_31hint->font();
    bold.setBold(true);
    lblUM_31hint->setFont(bold);
    lblUM_31hint->setStyleSheet("color: #800000");
    lblUM_31hint->setWordWrap(true);
    lblUM_31hint->hide();

    TestDBASCUEButton = button(this, "TestDBASCUEButton", QStringLiteral("История из БД АСКУЭ"), QRect(8, 262, 150, 28));
    ButtonOk = button(this, "ButtonOk", QStringLiteral("ОК"), QRect(250, 262, 84, 28));
    ButtonOk->setDefault(true);
    ButtonCancel = button(this, "ButtonCancel", QStringLiteral("Отмена"), QRect(341, 262, 84, 28));

    connect(cbTypeTU, qOverload<int>(&QComboBox::activated), this, [this] { TypeChanged(); });
    connect(JLogicTUButton, &QPushButton::clicked, this, [this] { ChoosePoint(); });
    connect(TestDBASCUEButton, &QPushButton::clicked, this, [this] { TestArchive(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

int TFormTU::Show() {
    cbTypeTU->clear();
    cbTypeTU->addItems({QStringLiteral("Не определен"), QStringLiteral("Счетчик Меркурий 230"),
                        QStringLiteral("Счетчик Меркурий PLC"), QStringLiteral("Счетчик СЭТ4-ТМ")});
    if (Uspd.TypeUSPD == 3 || Uspd.TypeUSPD == 4)
        cbTypeTU->addItems({QStringLiteral("Точка учета УСПД ВЕРАН"), QStringLiteral("Точка учета УМ-31")});
    if (Uspd.TypeUSPD == 3) {
        TypeTU = 4;
        cbTypeTU->setEnabled(false);
        GroupBoxMERC230->setTitle(QStringLiteral("Точка учёта"));
    } else if (Uspd.TypeUSPD == 4) {
        TypeTU = 5;
        cbTypeTU->setEnabled(false);
    }
    cbTypeTU->setCurrentIndex(TypeTU >= 0 && TypeTU < cbTypeTU->count() ? TypeTU : -1);
    TypeChanged();
    if (ReadOnly) {
        setWindowTitle(QStringLiteral("Свойства точки учета АСКУЭ"));
        ButtonOk->hide();
        ButtonCancel->setText(QStringLiteral("Закрыть"));
        ButtonCancel->setDefault(true);
        cbTypeTU->setEnabled(false);
        GroupBoxMERC230->setEnabled(false);
        JLogicTUButton->setEnabled(false);
    }
    return exec();
}

void TFormTU::TypeChanged() {
    TypeTU = cbTypeTU->currentIndex();
    const bool meter = TypeTU >= 1 && TypeTU <= 3;
    const bool point = TypeTU == 4;
    JLogicTUEdit->setVisible(point);
    JLogicTUButton->setVisible(point);
    JLogicTUEdit->setEnabled(point);
    JLogicTUButton->setEnabled(point && !ReadOnly);
    GroupBoxMERC230->setVisible(meter || point);
    for (QWidget *w : std::initializer_list<QWidget *>{AddrLabel, EditMerc230addr, PswLabel, EditMerc230Passw,
                                                       ConstLabel, ComboBoxMerc230Const})
        w->setVisible(meter);
    lblUM_31hint->setVisible(TypeTU == 5);
    if (point) {
        const auto address = intOf(EditMerc230addr->text());
        if (!address || *address < 0)
            JLogicTUEdit->setText(QStringLiteral("Точка учёта не выбрана"));
        else if (meteringLibraries().jlogicTuName)
            JLogicTUEdit->setText(QString::fromStdString(
                meteringLibraries().jlogicTuName(static_cast<uint8_t>(Uspd.JLStID), static_cast<uint8_t>(Uspd.JLAddr),
                                                 static_cast<uint16_t>(*address), 0)));
        else
            JLogicTUEdit->setText(QStringLiteral("Адрес точки учёта: ") + EditMerc230addr->text());
    }
}

void TFormTU::ChoosePoint() {
    const MeteringLibraries &l = meteringLibraries();
    uint16_t address = static_cast<uint16_t>(intOf(EditMerc230addr->text()).value_or(0));
    if (!l.selectJlogicTu)
        return;
    const auto st = static_cast<uint8_t>(Uspd.JLStID), c = static_cast<uint8_t>(Uspd.JLAddr);
    if (!l.selectJlogicTu(st, c, address))
        return;
    if (l.jlogicTuName)
        JLogicTUEdit->setText(QString::fromStdString(l.jlogicTuName(st, c, address, 0)));
    EditMerc230addr->setText(QString::number(address));
}

void TFormTU::TestArchive() {
    const int32_t uspd = GetIdUSPDbyIdTU(RecordId);
    if (uspd < 0) {
        journaldb::showMessage("Данная точка учёта не привязана к УСПД", " Ошибка!", journaldb::MbError);
        return;
    }
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    const std::string uspdName = GetRecFieldValue(uspd, s.IDFieldUSPD);
    const std::string tuName = GetRecFieldValue(RecordId, s.IDFieldTU);
    const std::string dbRef = GetRecordDBTP(uspd);
    if (dbRef.empty()) {
        journaldb::showMessage("УСПД '" + uspdName + "' не привязано к БД АСКУЭ", " Ошибка!", journaldb::MbError);
        return;
    }
    if (!meteringLibraries().dbName) {
        journaldb::showMessage("Не инициализирована библиотека TPR_access.dll", " Ошибка!", journaldb::MbError);
        return;
    }
    if (meteringDialogs().testArchive)
        meteringDialogs().testArchive(RecordId, 0, uspdName, tuName, dbRef);
    else
        ShowTestDBASCUE(RecordId, uspdName, tuName, dbRef, this);
}

void TFormTU::accept() {
    // The address is taken with the type: it must be a whole number where the type uses one.
    if (TypeTU >= 1 && TypeTU <= 4 && !intOf(EditMerc230addr->text())) {
        journaldb::showMessage("Адрес должен быть целым числом", "Внимание", journaldb::MbError);
        if (EditMerc230addr->isVisible())
            EditMerc230addr->setFocus();
        return;
    }
    done(1);
}

int journalcore::EditTuDialog(int32_t recordId, const JLOGIC_USPD &uspd, bool readOnly, int32_t &typeTu,
                              std::string &address, std::string &password, int32_t &constant) {
    TFormTU dlg(ownerOr(nullptr));
    dlg.RecordId = recordId;
    dlg.ReadOnly = readOnly;
    dlg.Uspd = uspd;
    dlg.TypeTU = typeTu;
    dlg.EditMerc230addr->setText(QString::fromStdString(address));
    dlg.EditMerc230Passw->setText(QString::fromStdString(password));
    dlg.ComboBoxMerc230Const->setCurrentIndex(dlg.ComboBoxMerc230Const->findText(QString::number(constant)));
    const int r = dlg.Show();
    if (r == 1) {
        typeTu = dlg.TypeTU;
        address = dlg.EditMerc230addr->text().trimmed().toStdString();
        password = dlg.EditMerc230Passw->text().toStdString();
        constant = dlg.ComboBoxMerc230Const->currentIndex() < 0 ? -1 : dlg.ComboBoxMerc230Const->currentText().toInt();
    }
    return r;
}

// ---- reading entry ----

namespace {

// A comma typed into the reading becomes a full stop.
class CommaToPoint : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->text() != ",")
            return false;
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, k->modifiers(), ".");
        QApplication::sendEvent(o, &point);
        return true;
    }
};

} // namespace

TFormAddEditInd::TFormAddEditInd(QWidget *parent) : QDialog(parent) {
    setObjectName("FormAddEditInd");
    setWindowTitle(QStringLiteral("Добавление показания"));
    setFixedSize(330, 170);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *picture = label(this, "Image1", {}, QRect(10, 12, 48, 48));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    label(this, "Label1", QStringLiteral("Дата"), QRect(70, 10, 120, 16));
    DateInd = new QDateEdit(this);
    DateInd->setObjectName("DateInd");
    DateInd->setGeometry(70, 28, 250, 24);
    DateInd->setCalendarPopup(true);
    DateInd->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    DateInd->setDisplayFormat(QStringLiteral("d MMMM yyyy г."));
    label(this, "Label2", QStringLiteral("Показание счетчика"), QRect(70, 58, 140, 16));
    ValueInd = new QLineEdit(QStringLiteral("0"), this);
    ValueInd->setObjectName("ValueInd");
    ValueInd->setGeometry(70, 76, 140, 24);
    ValueInd->installEventFilter(new CommaToPoint(ValueInd));
    label(this, "Label3", QStringLiteral("Тариф"), QRect(220, 58, 100, 16));
    ComboBoxTarif = new QComboBox(this);
    ComboBoxTarif->setObjectName("ComboBoxTarif");
    ComboBoxTarif->setGeometry(220, 76, 100, 24);
    ComboBoxTarif->addItems({QStringLiteral("Суммарный"), QStringLiteral("Первый"), QStringLiteral("Второй"),
                             QStringLiteral("Третий"), QStringLiteral("Четвертый")});
    ButtonOk = button(this, "ButtonOk", QStringLiteral("Добавить"), QRect(150, 134, 84, 28));
    ButtonOk->setDefault(true);
    ButtonCancel = button(this, "ButtonCancel", QStringLiteral("Отмена"), QRect(240, 134, 80, 28));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { Add(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TFormAddEditInd::Add() {
    // The number is read with "." whatever the process's separator is.
    bool ok = false;
    const QString text = ValueInd->text();
    QLocale::c().toDouble(text, &ok);
    if (!ok || text.trimmed() != text || text.isEmpty()) {
        journaldb::showMessage("Некоррекное число для показаний!", "Внимание", journaldb::MbError);
        return;
    }
    if (DateInd->date().day() != 1 &&
        journaldb::showMessage("Вводятся показания не за первое число! Вы уверены в правильности даты?", "Внимание",
                               journaldb::MbWarning | 1) != journaldb::IdOk)
        return;
    done(1);
}
