#include "GridMain.h"

#include "Platform/Log.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"

#include <QApplication>
#include <QFile>
#include <QIODevice>
#include <cmath>

using platform::report::CellValue;
using platform::report::Rect;

namespace hxgrid {

IJVOpenDialog *JVOpenDialog = nullptr;
IJVProjectInfo *JVProjectInfo = nullptr;
IJVMnemoLoadErrors *JVMnemoLoadErrors = nullptr;
IJVTransparency *JVTransparency = nullptr;
IJVParamPicker *JVParamPicker = nullptr;
IJVColorDialog *JVColorDialog = nullptr;
IJVFontDialog *JVFontDialog = nullptr;
IJVExtensionsSettings *JVExtensionsSettings = nullptr;
IJVWritePas *JVWritePas = nullptr;
IJVPasspErrors *JVPasspErrors = nullptr;

bool RegisterHxGridClass(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (host) {
            // In order; the first one missing ends the registration (those taken stay held).
            auto take = [host](auto *&ref) {
                using I = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
                ref = host->GetInterface<I>();
                return ref != nullptr;
            };
            if (!(take(JVOpenDialog) && take(JVProjectInfo) && take(JVMnemoLoadErrors) && take(JVTransparency) &&
                  take(JVParamPicker) && take(JVColorDialog) && take(JVFontDialog) && take(JVExtensionsSettings) &&
                  take(JVWritePas) && take(JVPasspErrors)))
                return false;
        }
        if (!registerProc)
            return false;
        QIcon icon;
        if (QFile::exists(QStringLiteral(":/HxGrid/icons/HXGRIDICON.xpm")))
            icon.addFile(QStringLiteral(":/HxGrid/icons/HXGRIDICON.xpm"), QSize(16, 16));
        return registerProc(TGUID::parse("{3136F339-E195-4424-BBF2-968BA6314F82}"), &THxGrid::staticMetaObject,
                            QStringLiteral("Таблица параметров"), QStringLiteral("На базе vtk Tools GridReport"), &icon,
                            QStringLiteral("Стандартные"));
    } catch (...) {
        return false;
    }
}

void ReleaseHxGridHost() {
    JVOpenDialog = nullptr;
    JVProjectInfo = nullptr;
    JVMnemoLoadErrors = nullptr;
    JVTransparency = nullptr;
    JVParamPicker = nullptr;
    JVColorDialog = nullptr;
    JVFontDialog = nullptr;
    JVExtensionsSettings = nullptr;
    JVWritePas = nullptr;
    JVPasspErrors = nullptr;
}

} // namespace hxgrid

using namespace hxgrid;

namespace {

// The term letters: Cyrillic capitals, compared by code point.
const QChar kS(0x0421), kT(0x0422), kG(0x0413), kI(0x0418), kZ(0x0417), kSh(0x0428), kN(0x041D), kE(0x0415),
    kV(0x0412), kD(0x0414), kF(0x0424);

QString colorText(int32_t c) {
    return platform::color::colorToString(c);
}

std::optional<int32_t> colorOf(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return platform::color::stringToColor(text);
}

// A decimal field of a passport text within 0 .. max; nothing when it does not read.
std::optional<int> field(const QString &text, int max) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || text.isEmpty() || v < 0 || v > max || text.startsWith('+') || text.startsWith('-'))
        return std::nullopt;
    return static_cast<int>(v);
}

int roundEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

QString hexText(double v, int digits) {
    if (!std::isfinite(v))
        return QStringLiteral("Err");
    const double r = std::nearbyint(v);
    if (r < INT32_MIN || r > UINT32_MAX)
        return QStringLiteral("Err");
    const uint32_t u = r < 0 ? static_cast<uint32_t>(static_cast<int32_t>(r)) : static_cast<uint32_t>(r);
    return QString::number(u, 16).toUpper().rightJustified(std::clamp(digits, 0, 32), QLatin1Char('0'));
}

TColor alarmColor(uint8_t zone) {
    if (!JVProjectInfo)
        return TColor(0xFFFFFF);
    try {
        return JVProjectInfo->GetAlarmColor(zone);
    } catch (...) {
        return TColor(0xFFFFFF);
    }
}

} // namespace

void THxPassp::Assign(const THxPassp &o) {
    Worksheet = o.Worksheet;
    Left = o.Left;
    Top = o.Top;
    Right = o.Right;
    Bottom = o.Bottom;
    Head = o.Head;
    Kind = o.Kind;
    Analog = o.Analog;
    AlarmBk = o.AlarmBk;
    AlarmFont = o.AlarmFont;
    HistogType = o.HistogType;
    HistogColor = o.HistogColor;
    ZeroBkColor = o.ZeroBkColor;
    ZeroFontColor = o.ZeroFontColor;
    ZeroText = o.ZeroText;
    OneBkColor = o.OneBkColor;
    OneFontColor = o.OneFontColor;
    OneText = o.OneText;
    State = o.State;
    Hex = o.Hex;
    HexDigits = o.HexDigits;
}

// ---------------------------------------------------------------------------------------------

THxGrid::THxGrid(QWidget *owner) : THxGridFrame(owner) {
    ColsFont.assignQFont(WorkbookGrid->columnHeaderFont());
    RowsFont.assignQFont(WorkbookGrid->rowHeaderFont());
    WorkbookGrid->setColumnHeaderGridColor(platform::color::clBtnShadow);
    WorkbookGrid->setRowHeaderGridColor(platform::color::clBtnShadow);
    blinkTimer_.setInterval(250);
    connect(&blinkTimer_, &QTimer::timeout, this, &THxGrid::blinkTick);
    resize(200, 100);
}

THxGrid::~THxGrid() = default;

void THxGrid::SetBorder(bool on) {
    border_ = on;
    BkPanel->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
}

// ---------------------------------------------------------------------------------------------
// Terms.

QString THxGrid::PasspHeadToStr(const TPasspHead &h) {
    return QString(kS) + QString::number(h.StationID) + kT + QString::number(h.PasspType) + kG +
           QString::number(h.GroupID) + kI + QString::number(h.PasspID);
}

void THxGrid::SetDefaulHxPasspValues(THxPassp &e) const {
    e.Worksheet = -1;
    e.Left = e.Top = e.Right = e.Bottom = -1;
    e.Head = {0, 0, 0, 0};
    e.Kind = THxPassp::vtValue;
    e.Analog = true;
    e.OwnSettings = false;
    e.AlarmBk = AlarmMode == amBackground;
    e.AlarmFont = AlarmMode == amFont;
    e.HistogType = static_cast<uint8_t>(HistogType);
    e.HistogColor = HistogColor.Value;
    e.ZeroBkColor = D0BkColor.Value;
    e.ZeroFontColor = D0FontColor.Value;
    e.ZeroText = D0Text;
    e.OneBkColor = D1BkColor.Value;
    e.OneFontColor = D1FontColor.Value;
    e.OneText = D1Text;
    e.State = nullptr;
    e.HasRecord = false;
}

void THxGrid::EncodeTerm(QString &text, const THxPassp *e) const {
    if (!e) {
        text.clear();
        return;
    }
    static const QChar kinds[5] = {kZ, kSh, kN, kE, kV};
    text = QStringLiteral("[") + PasspHeadToStr(e->Head) + "." + kinds[std::min<int>(e->Kind, 4)];
    if (e->OwnSettings) {
        if (e->Analog) {
            text += QStringLiteral(".") + (e->AlarmFont ? kSh : e->AlarmBk ? kF : kN);
            if (e->HistogType == THxPassp::htHoriz || e->HistogType == THxPassp::htVert) {
                text += QStringLiteral(".") + (e->HistogType == THxPassp::htHoriz ? kG : kV);
                if (!e->AlarmFont)
                    text += "." + colorText(e->HistogColor);
            } else if (e->Hex) {
                text += QStringLiteral(".") + kSh + "." + QString::number(e->HexDigits);
            }
        } else {
            text += QStringLiteral(".") + kD + "." + colorText(e->ZeroBkColor) + "." + colorText(e->ZeroFontColor) + "." +
                    e->ZeroText + "." + colorText(e->OneBkColor) + "." + colorText(e->OneFontColor) + "." + e->OneText;
        }
    }
    text += "]";
}

bool THxGrid::DecodeTerm(const QString &text, THxPassp &e) const {
    if (text.size() < 10 || text.at(0) != kS)
        return false;
    QString rest = text.mid(1);
    auto upTo = [&rest](QChar delimiter, int max) -> std::optional<int> {
        const int p = rest.indexOf(delimiter);
        if (p < 0)
            return std::nullopt;
        const std::optional<int> v = field(rest.left(p), max);
        rest = rest.mid(p + 1);
        return v;
    };
    const auto station = upTo(kT, 255);
    if (!station)
        return false;
    const auto type = upTo(kG, 255);
    if (!type)
        return false;
    const auto group = upTo(kI, 255);
    if (!group)
        return false;
    const auto number = upTo(QChar('.'), 65535);
    if (!number || rest.isEmpty())
        return false;
    TPasspHead head{static_cast<uint8_t>(*station), static_cast<uint8_t>(*type), static_cast<uint8_t>(*group),
                    static_cast<uint16_t>(*number)};
    const QChar letter = rest.at(0);
    uint8_t kind;
    if (letter == kV)
        kind = THxPassp::vtTimeStamp;
    else if (letter == kE)
        kind = THxPassp::vtMeasure;
    else if (letter == kZ)
        kind = THxPassp::vtValue;
    else if (letter == kN)
        kind = THxPassp::vtName;
    else if (letter == kSh)
        kind = THxPassp::vtCipher;
    else
        return false;

    const int32_t keepWorksheet = e.Worksheet;
    SetDefaulHxPasspValues(e);
    e.Worksheet = keepWorksheet;
    e.Head = head;
    e.Kind = kind;
    uint8_t valueType = 0;
    try {
        if (JVParamPicker)
            valueType = JVParamPicker->GetPasspValueType(&e.Head);
    } catch (...) {
        valueType = 0;
    }
    e.Analog = valueType == 1;
    e.Hex = Hex;
    e.HexDigits = HexDigits;
    if (rest.size() == 1)
        return true;

    e.OwnSettings = true;
    e.Hex = false;
    if (rest.size() < 3 || rest.at(1) != '.')
        return false;
    const QChar option = rest.at(2);
    if (option == kD) {
        if (rest.size() < 4 || rest.at(3) != '.')
            return false;
        QString fields = rest.mid(4);
        QStringList parts;
        for (int i = 0; i < 5; ++i) {
            const int p = fields.indexOf('.');
            if (p < 0)
                return false;
            parts << fields.left(p);
            fields = fields.mid(p + 1);
        }
        const auto zeroBk = colorOf(parts[0]), zeroFont = colorOf(parts[1]);
        const auto oneBk = colorOf(parts[3]), oneFont = colorOf(parts[4]);
        if (!zeroBk || !zeroFont || !oneBk || !oneFont)
            return false;
        e.ZeroBkColor = *zeroBk;
        e.ZeroFontColor = *zeroFont;
        e.ZeroText = parts[2];
        e.OneBkColor = *oneBk;
        e.OneFontColor = *oneFont;
        e.OneText = fields;
        return true;
    }
    if (option == kN) {
        e.AlarmBk = e.AlarmFont = false;
    } else if (option == kF) {
        e.AlarmBk = true;
        e.AlarmFont = false;
    } else if (option == kSh) {
        e.AlarmBk = false;
        e.AlarmFont = true;
    } else {
        return false;
    }
    rest = rest.mid(3);
    if (rest.isEmpty())
        return true;
    if (rest.size() < 2 || rest.at(0) != '.')
        return false;
    const QChar suffix = rest.at(1);
    if (suffix == kSh) {
        if (rest.size() < 3 || rest.at(2) != '.')
            return false;
        bool ok = false;
        const int digits = rest.mid(3).toInt(&ok);
        if (!ok)
            return false;
        e.Hex = true;
        e.HexDigits = digits;
        return true;
    }
    if (suffix == kG || suffix == kV) {
        e.HistogType = suffix == kG ? THxPassp::htHoriz : THxPassp::htVert;
        const QString colour = rest.size() >= 3 && rest.at(2) == '.' ? rest.mid(3) : QString();
        const auto c = colorOf(colour);
        if (c && rest.size() >= 3) {
            e.HistogColor = *c;
            return true;
        }
        // Without a colour the bar takes the zone colour: only with the zone colours on the text.
        return e.AlarmFont && rest.size() == 2;
    }
    return false;
}

bool THxGrid::ParseExpression(const QString &expression, TPasspHead &head, int &index, uint8_t &kind) {
    index = -1;
    if (!DecodeTerm(expression, scratch_))
        return false;
    head = scratch_.Head;
    kind = scratch_.Kind;
    if (kind == THxPassp::vtValue || kind == THxPassp::vtTimeStamp) {
        auto entry = std::make_unique<THxPassp>();
        entry->Assign(scratch_);
        entry->OwnSettings = scratch_.OwnSettings;
        entry->State = nullptr;
        passps_.push_back(std::move(entry));
        index = static_cast<int>(passps_.size()) - 1;
    }
    return true;
}

void THxGrid::ReportTemplateScriptErrorInExpression(const QString &expression, CellValue &result) {
    if (expression.isEmpty())
        return;
    if (expression.at(0) != kS) {
        result = CellValue::string(QStringLiteral("Ошибка - Неизвестный терм!"));
        return;
    }
    TPasspHead head{};
    int index = -1;
    uint8_t kind = 0;
    if (!ParseExpression(expression, head, index, kind)) {
        result = CellValue::string(QStringLiteral("Ошибка - Неверный терм!"));
        return;
    }
    if (kind == THxPassp::vtValue || kind == THxPassp::vtTimeStamp)
        result = CellValue::string(index >= 0 ? QStringLiteral("[") + QString::number(index)
                                              : QStringLiteral("Ошибка при работе с паспортом"));
    if (kind == THxPassp::vtTimeStamp)
        return;
    TPasspInfo info;
    bool known = false;
    try {
        known = JVParamPicker && JVParamPicker->GetPasspInfo(&head, &info);
    } catch (...) {
        known = false;
    }
    auto shown = [](const QString &t) { return t.startsWith('[') ? QStringLiteral(" ") + t : t; };
    switch (kind) {
    case THxPassp::vtValue:
        if (index >= 0) {
            passps_[index]->Upper = known ? info.UpMeasuringBorder : 100;
            passps_[index]->Lower = known ? info.DownMeasuringBorder : 0;
        }
        if (!known)
            result = CellValue::string(QStringLiteral("Параметр неизвестен"));
        break;
    case THxPassp::vtCipher:
        result = CellValue::string(known ? shown(info.Cipher) : QStringLiteral("Шифр параметра неизвестен"));
        break;
    case THxPassp::vtName:
        result = CellValue::string(known ? shown(info.ParamName) : QStringLiteral("Наименование параметра неизвестно"));
        break;
    case THxPassp::vtMeasure:
        result = CellValue::string(known ? shown(info.Units) : QStringLiteral("Единицы измерения параметра неизвестны"));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Generation and filling.

void THxGrid::GenerateHxReportTemplate() {
    if (generated_) {
        SetPasspValues();
        return;
    }
    bool ok = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        passps_.clear();
        platform::report::GenerateRequest request;
        request.templ = &ReportTemplate;
        request.target = &Workbook;
        // The template's script runs only through a script host, which the table gives only with
        // UseScript; so with it off no procedure runs and the script text stays as it is.
        request.hook = [this](const QString &expression, CellValue &result) {
            ReportTemplateScriptErrorInExpression(expression, result);
        };
        const platform::report::GenerateResult r = platform::report::generate(request);
        if (!r.ok()) {
            ok = false;
            platform::log::warning("HxGrid: the table cannot be formed: " + r.message.toStdString());
        }
        // The markers: "[" and an entry's index bind the entry to its cell.
        for (int w = 0; w < Workbook.worksheetCount(); ++w) {
            platform::report::Worksheet &sheet = Workbook.worksheet(w);
            for (int i = 0; i < sheet.rangeCount(); ++i) {
                const platform::report::Range &range = sheet.range(i);
                if (range.value.kind() != CellValue::Kind::String)
                    continue;
                const QString text = range.value.toStringRef();
                if (!text.startsWith('['))
                    continue;
                bool isNumber = false;
                const int index = text.mid(1).toInt(&isNumber);
                if (!isNumber) {
                    sheet.setValue(i, CellValue::string(QStringLiteral("Ошибка - Некорректный терм!")));
                    continue;
                }
                if (index < 0 || index >= static_cast<int>(passps_.size()))
                    continue;
                THxPassp &e = *passps_[index];
                e.Worksheet = w;
                e.Left = range.rect.left;
                e.Top = range.rect.top;
                e.Right = range.rect.right;
                e.Bottom = range.rect.bottom;
                sheet.setValue(i, CellValue::string(QStringLiteral("#")));
            }
        }
        if (Workbook.worksheetCount() > 0 && Workbook.activeWorksheet() < 0)
            Workbook.setActiveWorksheet(0);
        WorkbookGrid->setWorkbook(&Workbook);
        WorkbookGrid->clearSelection();
    } catch (const std::exception &e) {
        ok = false;
        platform::log::warning(std::string("HxGrid: the table cannot be formed: ") + e.what());
    } catch (...) {
        ok = false;
        platform::log::warning("HxGrid: the table cannot be formed");
    }
    generated_ = true;
    QApplication::restoreOverrideCursor();
    if (ok)
        SetPasspValues();
}

void THxGrid::fillEntry(THxPassp &e, platform::report::Worksheet &sheet, int ri,
                        const platform::report::Style *templStyle) {
    using platform::report::CellValue;
    platform::report::Style style = sheet.style(ri);
    const int32_t templBack = templStyle && templStyle->fill.backColor != platform::color::clNone
                                  ? templStyle->fill.backColor
                                  : 0xFFFFFF;
    const int32_t templFont = templStyle ? templStyle->font.color : 0;
    if (templStyle)
        style.fill.pattern = templStyle->fill.pattern;

    if (adjust_) {
        CellValue v;
        if (e.Kind == THxPassp::vtTimeStamp)
            v = CellValue::dateTime(platform::dateTimeFromQDateTime(QDateTime::currentDateTime()));
        else if (!e.Analog)
            v = CellValue::string(e.ZeroText);
        else if (e.HistogType != THxPassp::htNone && e.Kind == THxPassp::vtValue)
            v = CellValue::string(QString());
        else if (e.Hex)
            v = CellValue::string(hexText(0, e.HexDigits));
        else
            v = CellValue::integer(0);
        sheet.setValue(ri, v);
        if (templStyle) {
            style.fill.backColor = templStyle->fill.backColor;
            style.font.color = templStyle->font.color;
        }
        sheet.setStyle(ri, style);
        return;
    }
    if (!e.State || !e.HasRecord) {
        sheet.setValue(ri, CellValue::string(QStringLiteral("Ошибка - Паспорт не добавлен в группу опроса!")));
        return;
    }
    const TPassp &r = e.Record;
    const uint8_t s = r.State;
    if (s > 4) {
        const QString text = s == 43 ? Err43Text : s == 77 ? QStringLiteral("?") : s == 254 ? QStringLiteral("#")
                                                                                             : QStringLiteral("ОШ");
        sheet.setValue(ri, CellValue::string(text));
        style.fill.pattern = platform::report::FillSolid;
        style.fill.backColor = 0xFFFFFF;
        style.font.color = 255;
        sheet.setStyle(ri, style);
        return;
    }
    int32_t back = templBack, fore = templFont;
    const bool blinkOn = e.Alarming && blinkPhase_;
    if (e.Kind == THxPassp::vtTimeStamp) {
        style.fill.backColor = back;
        style.font.color = fore;
        sheet.setValue(ri, CellValue::dateTime(JVMOI::FileTimeToDateTime(platform::toFileTime(r.Time))));
    } else if (e.Analog) {
        if (blinkOn)
            (UseBkColor ? back : fore) = AlarmingColor.Value;
        style.fill.backColor = e.AlarmBk ? alarmColor(s).Value : back;
        style.font.color = e.AlarmFont ? alarmColor(s).Value : fore;
        if (e.HistogType != THxPassp::htNone && e.Kind == THxPassp::vtValue)
            sheet.setValue(ri, CellValue::string(QString()));
        else if (e.Hex)
            sheet.setValue(ri, CellValue::string(hexText(r.Value.AsFloat, e.HexDigits)));
        else
            sheet.setValue(ri, CellValue::number(r.Value.AsFloat));
    } else {
        const bool one = r.Value.Bytes[0] != 0;
        back = one ? e.OneBkColor : e.ZeroBkColor;
        fore = one ? e.OneFontColor : e.ZeroFontColor;
        if (blinkOn)
            (UseBkColor ? back : fore) = AlarmingColor.Value;
        style.fill.backColor = back;
        style.font.color = fore;
        sheet.setValue(ri, CellValue::string(one ? e.OneText : e.ZeroText));
    }
    sheet.setStyle(ri, style);
}

void THxGrid::SetPasspValues() {
    if (!generated_)
        return;
    const int active = Workbook.activeWorksheet();
    if (active < 0 || active >= Workbook.worksheetCount())
        return;
    try {
        platform::report::Workbook::UpdateGuard update(Workbook);
        platform::report::Worksheet &sheet = Workbook.worksheet(active);
        const platform::report::Worksheet *templ =
            active < ReportTemplate.worksheetCount() ? &ReportTemplate.worksheet(active) : nullptr;
        for (const auto &p : passps_) {
            THxPassp &e = *p;
            if (e.Worksheet != active)
                continue;
            const Rect rect{e.Left, e.Top, e.Right, e.Bottom};
            const int ri = sheet.findRange(rect);
            if (ri < 0)
                continue;
            const int ti = templ ? templ->findRange(rect) : -1;
            fillEntry(e, sheet, ri, ti >= 0 ? &templ->style(ti) : nullptr);
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the table cannot be filled: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Host calls.

void THxGrid::AlarmsChanged(TGetAlarmFunc getAlarm) {
    bool any = false;
    for (const auto &p : passps_) {
        TAlarm alarm{0, 0};
        bool answered = false;
        try {
            answered = getAlarm && getAlarm(p->Head, alarm);
        } catch (...) {
            answered = false;
        }
        p->Alarming = ShowAlarm && answered && alarm.Active && !alarm.Acknowledged;
        any = any || p->Alarming;
    }
    if (any)
        blinkTimer_.start();
    else
        blinkTimer_.stop();
}

void THxGrid::blinkTick() {
    blinkPhase_ = !blinkPhase_;
    if (!adjust_)
        SetPasspValues();
}

void THxGrid::MnemoShow(bool shown) {
    shown_ = shown;
    if (shown) {
        if (adjust_)
            SetAdjustMode();
        else
            SetWorkMode();
    }
}

void THxGrid::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    GenerateHxReportTemplate();
    for (const auto &p : passps_) {
        p->State = addProc ? addProc(p->Head, pgNormal) : nullptr;
        p->HasRecord = p->State != nullptr;
        p->Record = TPassp{};
        p->Record.Head = p->Head;
        p->Record.State = 254; // not polled yet
    }
    if (!adjust_)
        SetPasspValues();
}

void THxGrid::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    if (group != pgNormal)
        return;
    // Each entry keeps the copy of its record; the fills read only that copy.
    if (getState)
        for (const auto &p : passps_)
            if (p->State) {
                TPassp copy{};
                if (getState(p->State, copy)) {
                    p->Record = copy;
                    p->HasRecord = true;
                }
            }
    SetPasspValues();
}

void THxGrid::BaseSizeChanged(int32_t, int32_t) {}

void THxGrid::ScaleChanged(double scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    try {
        platform::report::Workbook::UpdateGuard update(Workbook);
        for (int w = 0; w < Workbook.worksheetCount(); ++w) {
            platform::report::Worksheet &sheet = Workbook.worksheet(w);
            if (w >= ReportTemplate.worksheetCount())
                break;
            const platform::report::Worksheet &t = ReportTemplate.worksheet(w);
            // Sizes always from the template: repeated changes do not drift.
            for (int c = 0; c <= std::max(sheet.lastColumn(), t.columnRecordCount() - 1); ++c)
                sheet.setColumnWidth(c, roundEven(scale * t.columnWidth(c)));
            for (int r = 0; r <= std::max(sheet.lastRow(), t.rowRecordCount() - 1); ++r)
                sheet.setRowHeight(r, roundEven(scale * t.rowHeight(r)));
            for (int i = 0; i < sheet.rangeCount(); ++i) {
                platform::report::Style style = sheet.style(i);
                const int ti = t.findRange(sheet.range(i).rect);
                const double base = ti >= 0 ? t.style(ti).font.size : platform::report::Style{}.font.size;
                style.font.size = roundEven(scale * base);
                sheet.setStyle(i, style);
            }
        }
        QFont cols = ColsFont.toQFont(), rows = RowsFont.toQFont();
        cols.setPointSize(std::max(1, roundEven(scale * ColsFont.Size)));
        rows.setPointSize(std::max(1, roundEven(scale * RowsFont.Size)));
        WorkbookGrid->setColumnHeaderFont(cols);
        WorkbookGrid->setRowHeaderFont(rows);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the table cannot be scaled: ") + e.what());
    }
    if (!adjust_)
        SetPasspValues();
}

TPasspHead *THxGrid::GetPassp() {
    return nullptr;
}

bool THxGrid::SetPassp(const TPasspHead *, uint8_t) {
    // Changing the table's passports from the host's actions is not available.
    return false;
}

void THxGrid::GetControlData(QIODevice &stream) {
    try {
        stream.write(keptData_.isEmpty() ? platform::report::saveDocument(ReportTemplate) : keptData_);
    } catch (...) {
    }
}

void THxGrid::SetControlData(QIODevice &stream) {
    const QByteArray bytes = stream.readAll();
    if (bytes.isEmpty())
        return;
    QString why;
    platform::report::Template loaded;
    if (platform::report::loadDocument(bytes, loaded, &why)) {
        ReportTemplate = loaded;
        keptData_.clear();
        return;
    }
    // A template this build cannot read: the default one is shown and the stored bytes are kept
    // and written back unchanged.
    keptData_ = bytes;
    platform::log::warning("HxGrid: stored template refused: " + why.toStdString());
    try {
        if (JVMnemoLoadErrors)
            JVMnemoLoadErrors->AddMnemoLoadError(this, QStringLiteral("Неподдерживаемый формат шаблона"));
    } catch (...) {
    }
}

void THxGrid::GetPublishedMOPropList(TMOPropList &list) {
    const char *names[][2] = {{"BkColor", "Цвет фона"},
                              {"GridColor", "Цвет сетки"},
                              {"ColsVisible", "Верхняя панель"},
                              {"ColsBkColor", "Цвет фона верхней панели"},
                              {"ColsGridColor", "Цвет сетки верхней панели"},
                              {"ColsFont", "Шрифт верхней панели"},
                              {"RowsVisible", "Левая панель"},
                              {"RowsBkColor", "Цвет фона левой панели"},
                              {"RowsGridColor", "Цвет сетки левой панели"},
                              {"RowsFont", "Шрифт левой панели"},
                              {"AlarmMode", "Режим сигнализирующих цветов"},
                              {"HistogType", "Гистограмма"},
                              {"HistogColor", "Цвет гистограммы"},
                              {"D0BkColor", "Цвет фона при 0"},
                              {"D0FontColor", "Цвет шрифта при 0"},
                              {"D0Text", "Текст при 0"},
                              {"D1BkColor", "Цвет фона при 1"},
                              {"D1FontColor", "Цвет шрифта при 1"},
                              {"D1Text", "Текст при 1"},
                              {"Err43Text", "Текст при ОШ43"},
                              {"Hex", "Шестнадцатеричный вид"},
                              {"HexDigits", "Мин. знаков"},
                              {"Menu", "Меню"},
                              {"ParamInfo", "Информация о параметре"},
                              {"WriteParam", "Запись значения"},
                              {"ExportPrint", "Печать"},
                              {"ExportExcel", "Экспорт в Excel"},
                              {"Exporthtml", "Экспорт в HTML"},
                              {"Border", "Бордюр"},
                              {"ScrollBox", "Полосы прокрутки"},
                              {"UseScript", "Скрипт"}};
    for (const auto &n : names)
        list.AddProp(QString::fromLatin1(n[0]), QString::fromUtf8(n[1]));
}

void THxGrid::GetStoredMOPropList(TMOPropList &list) {
    TMOPropList published;
    GetPublishedMOPropList(published);
    for (int i = 0; i < published.Count(); ++i) {
        const TMOProp *p = published.GetItem(i);
        if (p->Name == QLatin1String("UseScript")) {
            list.AddProp("ShowAlarm", QStringLiteral("Показывать сигнализацию"));
            list.AddProp("AlarmingColor", QStringLiteral("Цвет сигнализации"));
            list.AddProp("UseBkColor", QStringLiteral("Использование фона"));
        }
        list.AddProp(p->Name, p->Text);
    }
}

void THxGrid::AfterRestoreProperties(bool) {
    WorkbookGrid->setColumnHeaderFont(ColsFont.toQFont());
    WorkbookGrid->setRowHeaderFont(RowsFont.toQFont());
    for (int w = 0; w < ReportTemplate.worksheetCount(); ++w) {
        platform::report::Worksheet &t = ReportTemplate.worksheet(w);
        t.setAfterGenerate(UseScript ? t.name() + QStringLiteral("_AfterGenerate") : QString());
    }
    generated_ = false;
    GenerateHxReportTemplate();
    const double kept = scale_;
    scale_ = -777.0;
    ScaleChanged(kept);
}

void THxGrid::SetAdjustMode() {
    adjust_ = true;
    if (!shown_)
        return;
    GenerateHxReportTemplate();
    if (Workbook.worksheetCount() > 0)
        Workbook.setActiveWorksheet(0);
    SetPasspValues();
}

bool THxGrid::ShowEditWindow(bool, int32_t, int32_t) {
    platform::log::warning("HxGrid: the table's property window is not available in this build");
    return false;
}

void THxGrid::SetWorkMode() {
    adjust_ = false;
    if (!shown_)
        return;
    GenerateHxReportTemplate();
    if (Workbook.worksheetCount() > 0)
        Workbook.setActiveWorksheet(0);
    SetPasspValues();
}
