// The metering settings dialog, ASCUE.ini and the poll module's registration in MODS.ini.
#include "ConfigASCUE.h"
#include "TreeASCUE.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include "CommonUnits/StationServerFiles.h"
#include "Platform/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace ascuecfg {

// One row per reading check box: object name, bit in MaskTypSignal, caption. Row order is the
// order on the page. Each bit needs to be unique across this table and kHalfHours: if two rows
// shared one, ticking either would show both ticked at the next load.
const MaskBit kReadings[15] = {
    {"POWERCheckBox", 0x1, "Мощность (12 параметров)"},
    {"VOLTAGECheckBox", 0x2, "Фазное напряжение (3 параметра)"},
    {"CURRENTCheckBox", 0x4, "Ток (3 параметра)"},
    {"COSCheckBox", 0x8, "Фактор мощности (4 параметра)"},
    {"FREQCheckBox", 0x10, "Частота (1 параметр)"},
    {"E_TOTAL_DIRECTCheckBox", 0x800, "Энергия со сброса прямая (2 параметра на тариф)"},
    {"E_TOTAL_BACKCheckBox", 0x1000, "Энергия со сброса обратная (2 параметра на тариф)"},
    {"E_MONTH_DIRECTCheckBox", 0x8000, "Энергия за месяц прямая (2 параметра на тариф)"},
    {"E_MONTH_BACKCheckBox", 0x10000, "Энергия за месяц обратная (2 параметра на тариф)"},
    {"E_YEAR_DIRECTCheckBox", 0x20000, "Энергия за год прямая (2 параметра на тариф)"},
    {"E_YEAR_BACKCheckBox", 0x40000, "Энергия за год обратная (2 параметра на тариф)"},
    {"E_BEGIN_DAY_DIRECTCheckBox", 0x80000, "Энергия на начало суток прямая (2 параметра на тариф)"},
    {"E_BEGIN_DAY_BACKCheckBox", 0x100000, "Энергия на начало суток обратная (2 параметра на тариф)"},
    {"E_BEGIN_MONTH_DIRECTCheckBox", 0x200000, "Энергия на начало месяца прямая (2 параметра на тариф)"},
    {"E_BEGIN_MONTH_BACKCheckBox", 0x400000, "Энергия на начало месяца обратная (2 параметра на тариф)"},
};
// These bits have to stay within 0x20 to 0x100, because halfHourClicked finds the half-hour boxes
// by that range and not by this table. A reading given a bit inside the range would start to
// control the depth field as well.
const MaskBit kHalfHours[4] = {
    {"A_DIRECTCheckBox", 0x20, "Активная прямая (A+)"},
    {"A_BACKCheckBox", 0x40, "Активная обратная (A-)"},
    {"R_DIRECTCheckBox", 0x80, "Реактивная прямая (R+)"},
    {"R_BACKCheckBox", 0x100, "Реактивная обратная (R-)"},
};

namespace {
constexpr char kModuleFile[] = "DutyAscue.dll";

// The module is recognised by its file name, whatever its section is called, and letter case does
// not matter: "dutyascue.DLL" matches too. Reading and rewriting MODS.ini both use this test, so
// they agree on which sections belong to the module.
bool namesModule(const platform::IniFile &ini, const std::string &section) {
    return platform::IniFile::equalNoCase(ini.readString(section, "FileName"), kModuleFile);
}
} // namespace

// Loads the existing file before writing, so that keys not listed here survive the save. The
// outcome of the load is not checked; only a failed save gives false, with its reason in error.
bool writeAscueIni(const std::string &path, const journaldb::AscueSettings &s, std::string *error) {
    platform::IniFile ini(path);
    ini.load();
    const auto i32 = [&](const char *section, const char *key, int64_t v) { ini.writeInteger(section, key, v); };
    i32("Main", "IDJrnlUSPD", s.IDJrnlUSPD);
    i32("Main", "IDFieldUSPD", s.IDFieldUSPD);
    i32("Main", "IDJrnlTU", s.IDJrnlTU);
    i32("Main", "IDFieldTU", s.IDFieldTU);
    i32("Main", "IDFieldRefUSPD", s.IDFieldRefUSPD);
    i32("Main", "IDFieldRefPotr", s.IDFieldRefPotr);
    i32("Main", "IDFieldKTT", s.IDFieldKTT);
    i32("Main", "IDFieldKTN", s.IDFieldKTN);
    i32("Main", "IDFieldWNumber", s.IDFieldWNumber);
    i32("Main", "IDJrnlPotr", s.IDJrnlPotr);
    i32("Main", "IDFieldPotrName", s.IDFieldPotrName);
    i32("Main", "IDFieldPotrDogovor", s.IDFieldPotrDogovor);
    i32("Main", "IDFieldPotrINN", s.IDFieldPotrINN);
    // The masks as signed 32-bit numbers; readers take them back as unsigned halves.
    i32("MOD", "MaskTypSignal", static_cast<int32_t>(s.MaskTypSignal));
    // The 48 half-hour bits do not fit into one 32-bit number, so they are split at bit 32: bits 0
    // to 31 (00:00 to 15:30) go to AMScheduleMask, bits 32 to 47 (16:00 to 23:30) to
    // PMScheduleMask. With only 16:00 ticked the mask is 0x100000000, which is stored as 0 and 1.
    i32("MOD", "AMScheduleMask", static_cast<int32_t>(static_cast<uint32_t>(s.ScheduleMask)));
    i32("MOD", "PMScheduleMask", static_cast<int32_t>(static_cast<uint32_t>(s.ScheduleMask >> 32)));
    i32("MOD", "HistoryDepth", s.HistoryDepth);
    i32("Main", "EMULATE_GET_DATA", s.EmulateGetData ? 1 : 0);
    i32("Main", "COMPort", s.COMPort);
    i32("Main", "QuanTarif", s.QuanTarif);
    i32("MOD", "Mode", s.Mode);
    return ini.save(error);
}

int readPollMode(const std::string &modsPath, const std::string &ascueIniPath) {
    platform::IniFile mods(modsPath);
    if (!mods.load())
        return PollOff;
    bool registered = false;
    for (const std::string &section : mods.sections())
        registered = registered || namesModule(mods, section);
    if (!registered)
        return PollOff;
    platform::IniFile ascue(ascueIniPath);
    ascue.load();
    // An absent key reads as 0. A number outside 0 to 2, such as 7, becomes PollAuto, because the
    // dialog uses the result as an index into a list of three entries.
    const int64_t mode = ascue.readInteger("MOD", "Mode", 0);
    return mode >= 0 && mode <= 2 ? static_cast<int>(mode) : PollAuto;
}

// Leaves at most one section for the module: PollOff removes them all, the other modes keep the
// first and drop the rest.
bool writeModsIni(const std::string &modsPath, int mode, std::string *error) {
    platform::IniFile mods(modsPath);
    mods.load();
    // The names are gathered first, so nothing is erased while the section list is being walked.
    std::vector<std::string> named;
    for (const std::string &section : mods.sections())
        if (namesModule(mods, section))
            named.push_back(section);
    if (mode == PollOff) {
        // With nothing registered there is nothing to remove, so the file is not rewritten.
        if (named.empty())
            return true;
        for (const std::string &section : named)
            mods.eraseSection(section);
        return mods.save(error);
    }
    const std::string description = mode == PollAuto ? "Диспетчер-АСКУЭ (авто)" : "Диспетчер-АСКУЭ (по запросу)";
    // An existing section keeps its name and its other keys. If sections "A" and "B" both name the
    // module, "A" is updated and "B" is erased below; "DutyAscue" is used only when no section was
    // found.
    const std::string target = named.empty() ? std::string("DutyAscue") : named.front();
    for (size_t i = 1; i < named.size(); ++i)
        mods.eraseSection(named[i]);
    mods.writeString(target, "FileName", kModuleFile);
    mods.writeString(target, "Description", description);
    return mods.save(error);
}

std::string ascueIniPath() { return journaldb::ascueIniPathOf(journaldb::dspIniPathOf(journaldb::projectFile())); }

std::string modsIniPath() { return TStationServerFiles(journaldb::projectFile(), 0).modsPath(); }

} // namespace ascuecfg

namespace {

// Places a caption with its list underneath, in the parent's coordinates. The pair takes 41 pixels
// in height (16 for the caption, 1 between, 24 for the list), so callers that stack pairs step y
// by 46: 20, 66, 112. The parent owns both widgets.
QComboBox *combo(QWidget *parent, const char *name, const QString &caption, int y, int x = 8, int width = 330) {
    auto *l = new QLabel(caption, parent);
    l->setGeometry(x, y, width, 16);
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(x, y + 17, width, 24);
    return c;
}

QGroupBox *group(QWidget *parent, const QString &title, const QRect &r) {
    auto *g = new QGroupBox(title, parent);
    g->setGeometry(r);
    return g;
}

using ascuecfg::kFixedBits;
using ascuecfg::kHalfHours;
using ascuecfg::kReadings;
using ascuecfg::MaskBit;

} // namespace

// Builds and connects the widgets at fixed positions but loads no stored settings; FormShow does
// that. The widgets belong to their Qt parents, so the pointers kept in the form are never deleted
// by hand. Two tables filled here drive loading and saving: MaskBoxes pairs check boxes with mask
// bits, and choices_ pairs lists with settings fields.
TFormConfigASCUE::TFormConfigASCUE(bool setupMode, QWidget *parent) : QDialog(parent), setupMode_(setupMode) {
    setObjectName("FormConfigASCUE");
    setWindowTitle(QStringLiteral("Настройки АСКУЭ"));
    setFixedSize(720, 560);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(6, 6, 708, 506);

    // Created without a parent; addTab hands the page over to the tab widget.
    auto *page1 = new QWidget;
    PageControl1->addTab(page1, QStringLiteral("Диспетчер"));
    QGroupBox *g1 = group(page1, QStringLiteral(" Настройка полей для справочника УСПД "), QRect(6, 6, 346, 120));
    cbJrnlUSPD = combo(g1, "cbJrnlUSPD", QStringLiteral("Справочник для описания УСПД:"), 20);
    cbFieldUSPD = combo(g1, "cbFieldUSPD", QStringLiteral("Поле для именования УСПД в сообщениях:"), 66);
    QGroupBox *g2 =
        group(page1, QStringLiteral(" Настройка полей для справочника точек учета "), QRect(6, 130, 346, 340));
    cbJrnlTU = combo(g2, "cbJrnlTU", QStringLiteral("Справочник с описанием точек учета:"), 20);
    cbFieldTU = combo(g2, "cbFieldTU", QStringLiteral("Поле для именования точки учета:"), 66);
    cbFieldRefUSPD = combo(g2, "cbFieldRefUSPD", QStringLiteral("Поле ссылка на описание УСПД:"), 112);
    cbbFieldRefPotreb = combo(g2, "cbbFieldRefPotreb", QStringLiteral("Поле ссылка на описание потребителя:"), 158);
    cbFieldKTT = combo(g2, "cbFieldKTT", QStringLiteral("Поле для КТТ:"), 204, 8, 160);
    cbFieldKTN = combo(g2, "cbFieldKTN", QStringLiteral("Поле для КТН:"), 204, 178, 160);
    cbbFieldWNumber = combo(g2, "cbbFieldWNumber", QStringLiteral("Поле для номера счетчика:"), 250);
    QGroupBox *g3 =
        group(page1, QStringLiteral(" Настройка полей для справочника потребителей "), QRect(356, 6, 346, 212));
    cbbJrnlPotr = combo(g3, "cbbJrnlPotr", QStringLiteral("Справочник с описанием потребителей:"), 20);
    cbbFieldPotrName = combo(g3, "cbbFieldPotrName", QStringLiteral("Поле с названием потребителя:"), 66);
    cbbFieldPotrDogovor = combo(g3, "cbbFieldPotrDogovor", QStringLiteral("Поле с номером договора:"), 112);
    cbbFieldPotrINN = combo(g3, "cbbFieldPotrINN", QStringLiteral("Поле с номером ИНН:"), 158);

    auto *page2 = new QWidget;
    PageControl1->addTab(page2, QStringLiteral("Сбор показаний"));
    QGroupBox *readings = group(page2, QStringLiteral(" Показания "), QRect(6, 6, 420, 440));
    int y = 20;
    for (const MaskBit &b : kReadings) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), readings);
        box->setObjectName(b.name);
        box->setGeometry(8, y, 404, 20);
        y += 23;
        MaskBoxes.emplace_back(box, b.bit);
    }
    // The loop has left y at 20 + 15 * 23 = 365, so the tariff row moves down by itself when a
    // reading is added.
    auto *tariffLabel = new QLabel(QStringLiteral("Тарифы:"), readings);
    tariffLabel->setGeometry(8, y + 6, 60, 20);
    ComboBoxTarif = new QComboBox(readings);
    ComboBoxTarif->setObjectName("ComboBoxTarif");
    ComboBoxTarif->setGeometry(70, y + 4, 200, 24);
    // The index is what gets stored, not the number of tariffs: QuanTarif 0 means one tariff, 3
    // means four.
    ComboBoxTarif->addItems({QStringLiteral("Один тариф (общий)"), QStringLiteral("Два тарифа"),
                             QStringLiteral("Три тарифа"), QStringLiteral("Четыре тарифа")});
    QGroupBox *hh = group(page2, QStringLiteral(" Получасовые срезы мощности "), QRect(432, 6, 268, 170));
    y = 20;
    for (const MaskBit &b : kHalfHours) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), hh);
        box->setObjectName(b.name);
        box->setGeometry(8, y, 250, 20);
        y += 23;
        MaskBoxes.emplace_back(box, b.bit);
        // setChecked does not emit clicked, which is why FormShow calls halfHourClicked itself
        // after setting the boxes.
        connect(box, &QCheckBox::clicked, this, [this] { halfHourClicked(); });
    }
    DepthLabel = new QLabel(QStringLiteral("Глубина вычитки, суток"), hh);
    DepthLabel->setObjectName("DepthLabel");
    DepthLabel->setGeometry(8, y + 8, 160, 20);
    DepthRxSpinEdit = new QSpinBox(hh);
    DepthRxSpinEdit->setObjectName("DepthRxSpinEdit");
    DepthRxSpinEdit->setGeometry(170, y + 6, 80, 24);
    // The spin box clamps to its range: a stored depth of 0 is shown as 1 and saved as 1 on OK.
    // The range has to be set before the value is loaded, since the default upper limit of 99
    // would cut 365 down to 99.
    DepthRxSpinEdit->setRange(1, 999);
    ScheduleLabel = new QLabel(QStringLiteral("Расписание:"), page2);
    ScheduleLabel->setObjectName("ScheduleLabel");
    ScheduleLabel->hide();
    ScheduleCheckListBox = new QListWidget(page2);
    ScheduleCheckListBox->setObjectName("ScheduleCheckListBox");
    // Item i stands for bit i of ScheduleMask: i / 2 is the hour and i % 2 * 30 the minutes, so
    // item 17 is 08:30. The list stays hidden but still carries the schedule from FormShow to
    // ButtonOkClick, and both address exactly 48 items by index.
    for (int i = 0; i < 48; ++i) {
        auto *item = new QListWidgetItem(QString::asprintf("%02d:%02d", i / 2, i % 2 * 30), ScheduleCheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ScheduleCheckListBox->hide();
    QGroupBox *opts = group(page2, QStringLiteral(" Настройки "), QRect(432, 180, 268, 150));
    auto *portLabel = new QLabel(QStringLiteral("Номер COM-порта"), opts);
    portLabel->setGeometry(8, 24, 140, 20);
    ComPortRxSpinEdit = new QSpinBox(opts);
    ComPortRxSpinEdit->setObjectName("ComPortRxSpinEdit");
    ComPortRxSpinEdit->setGeometry(170, 22, 80, 24);
    ComPortRxSpinEdit->setRange(1, 32);
    CheckBoxEMULATE = new QCheckBox(QStringLiteral("Эмулировать получение данных"), opts);
    CheckBoxEMULATE->setObjectName("CheckBoxEMULATE");
    CheckBoxEMULATE->setGeometry(8, 52, 250, 20);
    // Though hidden and disabled, the box holds the stored flag, so OK writes back the value that
    // was loaded.
    CheckBoxEMULATE->hide();
    CheckBoxEMULATE->setEnabled(false);
    DutyAscueComboBox = new QComboBox(opts);
    DutyAscueComboBox->setObjectName("DutyAscueComboBox");
    DutyAscueComboBox->setGeometry(8, 84, 250, 24);
    // The order of the entries is part of the file format: the index is saved as Mode and compared
    // with PollAuto and PollOff in writeModsIni.
    DutyAscueComboBox->addItems({QStringLiteral("Автоматический сбор данных сервером"),
                                 QStringLiteral("Сбор данных сервером по запросу"),
                                 QStringLiteral("Сбор данных отключен")});
    DutyAscueComboBox->setCurrentIndex(ascuecfg::PollOff);

    ButtonBuildASCUE = new QPushButton(QStringLiteral("Проверка"), this);
    ButtonBuildASCUE->setObjectName("ButtonBuildASCUE");
    ButtonBuildASCUE->setGeometry(6, 522, 90, 28);
    ButtonOk = new QPushButton(QStringLiteral("ОК"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setGeometry(538, 522, 84, 28);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setGeometry(630, 522, 84, 28);
    // Opens the check with the ids chosen in the lists at this moment, saved or not; an empty
    // choice is passed as -1. exec returns only when that window is closed, so it can live on the
    // stack.
    connect(ButtonBuildASCUE, &QPushButton::clicked, this, [this] {
        const auto id = [](QComboBox *c) { return c->currentIndex() < 0 ? -1 : c->currentData().toInt(); };
        TFormTreeASCUE tree(this);
        tree.UspdJournal = id(cbJrnlUSPD);
        tree.UspdNameField = id(cbFieldUSPD);
        tree.TuJournal = id(cbJrnlTU);
        tree.TuNameField = id(cbFieldTU);
        tree.RefField = id(cbFieldRefUSPD);
        tree.exec();
    });

    using S = journaldb::AscueSettings;
    // Ties each list to the settings field that holds its id. It copies the pointers, so it has to
    // come after all the lists are created. A list missing from this table would appear on the
    // form, but its stored id would be neither selected nor saved.
    choices_ = {{cbJrnlUSPD, &S::IDJrnlUSPD},         {cbFieldUSPD, &S::IDFieldUSPD},
                {cbJrnlTU, &S::IDJrnlTU},             {cbFieldTU, &S::IDFieldTU},
                {cbFieldRefUSPD, &S::IDFieldRefUSPD}, {cbbFieldRefPotreb, &S::IDFieldRefPotr},
                {cbFieldKTT, &S::IDFieldKTT},         {cbFieldKTN, &S::IDFieldKTN},
                {cbbFieldWNumber, &S::IDFieldWNumber}, {cbbJrnlPotr, &S::IDJrnlPotr},
                {cbbFieldPotrName, &S::IDFieldPotrName}, {cbbFieldPotrDogovor, &S::IDFieldPotrDogovor},
                {cbbFieldPotrINN, &S::IDFieldPotrINN}};
    // activated follows a choice by the user and not setCurrentIndex, so FormShow has to call
    // journalChanged itself for the stored journals.
    for (QComboBox *j : {cbJrnlUSPD, cbJrnlTU, cbbJrnlPotr})
        connect(j, qOverload<int>(&QComboBox::activated), this, [this, j] { journalChanged(j); });
    // Closes with 1 only after everything was written; otherwise the dialog stays open and the
    // user can try again or cancel.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        if (ButtonOkClick())
            done(1);
    });
    // Cancel gives 2, while Escape gives QDialog::Rejected, which is 0. A caller that wants to
    // know whether settings were saved has to test for 1, not for non-zero.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    PageControl1->setCurrentIndex(0);
}

// The depth applies only while at least one half-hour box is ticked. Outside setup mode the field
// stays disabled regardless, but its label still follows the boxes.
void TFormConfigASCUE::halfHourClicked() {
    bool any = false;
    for (const auto &[box, bit] : MaskBoxes)
        if (bit >= 0x20 && bit <= 0x100 && box->isChecked())
            any = true;
    DepthRxSpinEdit->setEnabled(any && setupMode_);
    DepthLabel->setEnabled(any);
}

// Refills the lists that depend on one journal. Field ids belong to a single journal type, so the
// previous field choices are dropped and the new lists start with nothing selected. A journal list
// other than the first two is handled as cbbJrnlPotr.
void TFormConfigASCUE::journalChanged(QComboBox *journal) {
    const int32_t id = journal->currentIndex() < 0 ? -1 : journal->currentData().toInt();
    std::vector<QComboBox *> fields;
    if (journal == cbJrnlUSPD)
        fields = {cbFieldUSPD};
    else if (journal == cbJrnlTU)
        fields = {cbFieldTU, cbFieldRefUSPD, cbFieldKTT, cbFieldKTN, cbbFieldWNumber, cbbFieldRefPotreb};
    else
        fields = {cbbFieldPotrName, cbbFieldPotrDogovor, cbbFieldPotrINN};
    for (QComboBox *f : fields) {
        // SetFieldList reports its outcome through the "loaded" property; it is copied into
        // choices_, where ButtonOkClick looks to decide whether the list may overwrite the stored
        // id.
        SetFieldList(id, f);
        for (Choice &c : choices_)
            if (c.combo == f)
                c.loaded = f->property("loaded").toBool();
    }
}

// Fills a list with the fields of one journal, keeping the field id as item data. "loaded" turns
// true only after the rows are read and committed, so no connection or an exception leaves it
// false.
void TFormConfigASCUE::SetFieldList(int32_t journalId, QComboBox *combo) {
    combo->clear();
    combo->setProperty("loaded", false);
    if (!DM || !DM->CheckConnected(false))
        return;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows =
            w.query("SELECT ID, NAME FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", {int64_t(journalId)});
        for (const fb::Row &r : rows)
            combo->addItem(QString::fromStdString(journaldb::textOf(r[1])), QVariant(int(fb::asInt(r[0]))));
        w.commit();
        combo->setProperty("loaded", true);
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при чтении полей журнала из БД:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
    }
    // QComboBox selects the first item by itself when an empty list is filled. Clearing that keeps
    // a field nobody chose from being saved.
    combo->setCurrentIndex(-1);
}

// Loads in order of dependence: values that need no database, then the journals, then the fields
// of the selected journals, and finally the lock for view-only use. A database failure therefore
// still leaves the masks, the schedule and the poll mode on display.
void TFormConfigASCUE::FormShow() {
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    for (const auto &[box, bit] : MaskBoxes) {
        // Boxes covered by kFixedBits show their stored state but cannot be changed. Disabling
        // does not affect isChecked, so their bits are still saved.
        box->setChecked((s.MaskTypSignal & bit) != 0);
        if (bit & kFixedBits)
            box->setEnabled(false);
    }
    halfHourClicked();
    CheckBoxEMULATE->setChecked(s.EmulateGetData);
    ComPortRxSpinEdit->setValue(s.COMPort);
    // A value outside 0 to 3 leaves the list blank.
    ComboBoxTarif->setCurrentIndex(s.QuanTarif >= 0 && s.QuanTarif < 4 ? s.QuanTarif : -1);
    for (int i = 0; i < 48; ++i)
        ScheduleCheckListBox->item(i)->setCheckState((s.ScheduleMask >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    DepthRxSpinEdit->setValue(s.HistoryDepth);

    // The poll mode needs no database.
    DutyAscueComboBox->setCurrentIndex(ascuecfg::readPollMode(ascuecfg::modsIniPath(), ascuecfg::ascueIniPath()));

    journalsLoaded_ = false;
    if (DM && DM->CheckConnected(true)) {
        try {
            journaldb::BusyCursor busy;
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER");
            for (QComboBox *j : {cbJrnlUSPD, cbJrnlTU, cbbJrnlPotr})
                for (const fb::Row &r : rows)
                    j->addItem(QString::fromStdString(journaldb::textOf(r[1])), QVariant(int(fb::asInt(r[0]))));
            w.commit();
            journalsLoaded_ = true;
        } catch (const std::exception &e) {
            const std::string text = std::string("Ошибка при чтении списка журналов:\n") + e.what();
            journaldb::debugEvent(text);
            journaldb::showMessage(text, "Ошибка!", journaldb::MbError);
        }
    }
    // Only the three journal lists are marked here; the field lists get their flag in
    // journalChanged.
    for (Choice &c : choices_)
        if (c.combo == cbJrnlUSPD || c.combo == cbJrnlTU || c.combo == cbbJrnlPotr)
            c.loaded = journalsLoaded_;
    if (journalsLoaded_) {
        // The journal has to be selected before journalChanged runs, because that reads the
        // current id to know which fields to fetch.
        for (QComboBox *j : {cbJrnlUSPD, cbJrnlTU, cbbJrnlPotr}) {
            for (const Choice &c : choices_)
                if (c.combo == j)
                    j->setCurrentIndex(j->findData(QVariant(int(s.*c.member))));
            journalChanged(j);
        }
        // Fields can be selected only now, since journalChanged has just cleared and refilled
        // their lists. findData gives -1 for an id that is not in the list, which leaves the list
        // blank.
        for (const Choice &c : choices_)
            if (c.combo != cbJrnlUSPD && c.combo != cbJrnlTU && c.combo != cbbJrnlPotr)
                c.combo->setCurrentIndex(c.combo->findData(QVariant(int(s.*c.member))));
    }

    // View only: findChildren searches recursively, so inputs inside the group boxes are locked
    // too. ButtonBuildASCUE lies outside the tabs and stays usable.
    if (!setupMode_) {
        for (QWidget *w : PageControl1->findChildren<QWidget *>())
            if (qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QSpinBox *>(w) ||
                qobject_cast<QListWidget *>(w))
                w->setEnabled(false);
        ButtonOk->hide();
    }
}

// Gathers the form into a copy of the current settings, publishes it and writes both files. True
// means that both writes succeeded; outside setup mode nothing is changed.
bool TFormConfigASCUE::ButtonOkClick() {
    if (!setupMode_)
        return false;
    journaldb::AscueSettings s = journaldb::ascueSettings();
    // A list that could not be loaded keeps its stored id.
    for (const Choice &c : choices_)
        if (c.loaded)
            s.*c.member = c.combo->currentIndex() < 0 ? -1 : c.combo->currentData().toInt();
    s.EmulateGetData = CheckBoxEMULATE->isChecked();
    s.QuanTarif = ComboBoxTarif->currentIndex();
    // Bit 31 belongs to no check box and is set on every save; the other bits come from the boxes
    // alone. With just 0x1 ticked the mask is 0x80000001, which writeAscueIni stores as
    // -2147483647.
    uint32_t mask = 0x80000000u;
    for (const auto &[box, bit] : MaskBoxes)
        if (box->isChecked())
            mask |= bit;
    s.MaskTypSignal = mask;
    // The 1 is widened to 64 bits before shifting, because shifting a 32-bit value by 32 or more
    // is undefined and the items from 16:00 onwards need that.
    uint64_t schedule = 0;
    for (int i = 0; i < 48; ++i)
        if (ScheduleCheckListBox->item(i)->checkState() == Qt::Checked)
            schedule |= uint64_t(1) << i;
    s.ScheduleMask = schedule;
    s.HistoryDepth = DepthRxSpinEdit->value();
    s.COMPort = ComPortRxSpinEdit->value();
    s.Mode = DutyAscueComboBox->currentIndex();
    journaldb::ascueSettings() = s;
    journaldb::setEmulateGetData(s.EmulateGetData);
    std::string error;
    if (!ascuecfg::writeAscueIni(ascuecfg::ascueIniPath(), s, &error)) {
        journaldb::showMessage("Ошибка при записи файла настроек АСКУЭ:\n" + error, "Ошибка!", journaldb::MbError);
        return false;
    }
    // MODS.ini is touched only after Mode is stored in ASCUE.ini, since readPollMode combines the
    // two. If this write fails, ASCUE.ini is already updated, and pressing OK again repeats both.
    if (!ascuecfg::writeModsIni(ascuecfg::modsIniPath(), s.Mode, &error)) {
        journaldb::showMessage("Ошибка при записи списка модулей сервера:\n" + error, "Ошибка!", journaldb::MbError);
        return false;
    }
    return true;
}
