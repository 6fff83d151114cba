/*
 * Lets the user type up to four meter readings for the start of a day and writes them to the
 * metering point's archive through the function table in TASCUEAddonInit. save() turns the filled
 * fields into pairs of parameter kind and value, and WriteDayReadings finds or creates a parameter
 * for each pair before it stores the samples in one call. Errors travel back as message text, with
 * an empty string for success. The dialog closes as accepted only after such a success.
 */
#include "InputDialog.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kCaption = QStringLiteral("Ввод показаний счетчиков");

// Keeps only the calendar day; a value that cannot be decoded gives today's date.
QDate qdateOf(double dt) {
    platform::format::DateTimeParts p;
    if (!platform::format::decodeDateTime(dt, p))
        return QDate::currentDate();
    return QDate(p.year, p.month, p.day);
}

// A number in the user's or the C form; false for anything else.
bool readNumber(const QString &text, float &out) {
    const QString t = text.trimmed();
    bool ok = false;
    // The user's locale goes first, then the C form with a comma taken as the decimal point. Under
    // a locale with a decimal comma "12.5" fails the first reading and the second gives 12.5.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(QString(t).replace(',', '.'), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = static_cast<float>(v);
    return true;
}
} // namespace

QString WriteDayReadings(const TASCUEAddonInit &api, int32_t pointId, double day,
                         const std::vector<std::pair<int, float>> &values) {
    // The functions are optional pointers in the table, so the ones used below are tested before
    // the first call.
    if (!api.GetDBTPGUID || !api.GetDBParamID || !api.TPR_AddParam || !api.AddSamplesUTC || !api.LocalTimeToUTC)
        return QStringLiteral("Архив точки учета недоступен.");
    const char *guid = api.GetDBTPGUID(pointId);
    // The name is kept as an own string because several more calls into the table follow; a null
    // pointer counts as no archive.
    const std::string alias = guid ? guid : "";
    if (alias.empty())
        return QStringLiteral("У точки учета нет архива.");
    std::vector<int32_t> ids;
    std::vector<TArchiveSample> samples;
    // The time of day is cut off while the value is still local, so the stamp is local midnight
    // expressed in UTC. A day of 45000.75 becomes 45000.0 before the conversion.
    const double utc = api.LocalTimeToUTC(std::floor(day));
    for (const auto &[kind, value] : values) {
        const TR_PasspAddr addr{0, ASCUE_PASSP_TYPE, static_cast<int16_t>(kind), pointId};
        int32_t id = api.GetDBParamID(alias.c_str(), &addr);
        // A parameter the archive does not have yet is added on first use. If that fails, the
        // function returns before any sample is written, but parameters added in earlier turns
        // stay.
        if (id <= 0)
            id = api.TPR_AddParam(alias.c_str(), 0, &addr);
        if (id <= 0)
            return QStringLiteral("Не удалось создать параметр %1 в архиве (%2).").arg(kind).arg(id);
        TArchiveSample s{};
        s.TimeStamp = platform::fileTimeFromDateTime(utc);
        s.TagQuality = 192;
        s.PasspQuality = 0;
        s.ValueType = 1;
        s.Value.AsFloat = value;
        // ids and samples grow together: entry i of one belongs to entry i of the other in the
        // call below.
        ids.push_back(id);
        samples.push_back(s);
    }
    // An empty list of values counts as success with nothing written; save() stops that case
    // earlier with its own message.
    if (ids.empty())
        return {};
    const int32_t r = api.AddSamplesUTC(alias.c_str(), utc, static_cast<int32_t>(ids.size()), ids.data(),
                                        samples.data());
    if (r != 0)
        return QStringLiteral("Ошибка (%1) при сохранении показаний в архив.").arg(r);
    return {};
}

TInputDialog::TInputDialog(const TASCUEAddonInit &api, int32_t pointId, double date, QWidget *parent)
    : QDialog(parent), api_(api), point_(pointId) {
    setObjectName("InputDialog");
    setWindowTitle(kCaption);
    auto *lay = new QVBoxLayout(this);
    // The name function is optional too: without it, or with a null name, the title stays blank.
    // The text comes in code page 1251 and is converted before QString reads it.
    const char *name = api.GetDefaultNameTU ? api.GetDefaultNameTU(pointId) : nullptr;
    auto *title = new QLabel(QString::fromStdString(platform::fromCp1251(name ? name : "")), this);
    title->setObjectName("LbPoint");
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    lay->addWidget(title);
    auto *form = new QFormLayout;
    EdDate = new QDateEdit(qdateOf(date), this);
    EdDate->setObjectName("EdDate");
    EdDate->setCalendarPopup(true);
    EdDate->setDisplayFormat("dd.MM.yyyy");
    form->addRow(QStringLiteral("Показания на начало суток:"), EdDate);
    auto edit = [&](const char *objName, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(objName);
        form->addRow(label, e);
        return e;
    };
    EdAdirect = edit("EdAdirect", QStringLiteral("A+, кВт·ч:"));
    EdAback = edit("EdAback", QStringLiteral("A-, кВт·ч:"));
    EdRdirect = edit("EdRdirect", QStringLiteral("R+, квар·ч:"));
    EdRback = edit("EdRback", QStringLiteral("R-, квар·ч:"));
    lay->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    BtnOk = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName("BtnOk");
    BtnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BtnCancel->setObjectName("BtnCancel");
    lay->addWidget(buttons);
    // The button leads to save() and not straight to accept(), so a refused value or a failed
    // write leaves the dialog open with the input intact.
    connect(BtnOk, &QPushButton::clicked, this, &TInputDialog::save);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, sizeHint().height());
}

double TInputDialog::Date() const {
    const QDate d = EdDate->date();
    return platform::format::encodeDateTime(d.year(), d.month(), d.day());
}

void TInputDialog::save() {
    const std::pair<QLineEdit *, int> fields[] = {{EdAdirect, tuVal_EAdirectBeginDay},
                                                  {EdAback, tuVal_EAbackBeginDay},
                                                  {EdRdirect, tuVal_ERdirectBeginDay},
                                                  {EdRback, tuVal_ERbackBeginDay}};
    std::vector<std::pair<int, float>> values;
    for (const auto &[edit, kind] : fields) {
        // A blank field means no reading and is skipped, so it is never stored as zero; a typed 0
        // is a valid value.
        if (edit->text().trimmed().isEmpty())
            continue;
        float v = 0;
        if (!readNumber(edit->text(), v) || v < 0) {
            platform::showMessageBox(kCaption, QStringLiteral("Неверное значение показаний: \"%1\".").arg(edit->text()),
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
            // The first bad field ends the whole save. Writing starts only after the loop, so
            // nothing from the earlier fields has reached the archive.
            edit->setFocus();
            return;
        }
        values.emplace_back(kind, v);
    }
    if (values.empty()) {
        platform::showMessageBox(kCaption, QStringLiteral("Не введено ни одного показания."),
                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
        return;
    }
    const QString error = WriteDayReadings(api_, point_, Date(), values);
    if (!error.isEmpty()) {
        platform::showMessageBox(kCaption, error, platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    accept();
}
