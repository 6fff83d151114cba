/*
 * Turns a template whose cells hold passport terms into a live table. GenerateHxReportTemplate
 * runs the report engine, whose hook decodes terms into THxPassp entries and leaves an index
 * marker in the cell; a scan then ties entries to cells. After that the host drives it:
 * AddAllPasspsToGroups obtains the states, PasspsChanged copies the records, and SetPasspValues
 * paints the active sheet from those copies. The adjust_ flag chooses between the live view and a
 * still picture of it. Host services sit in shared pointers that registration fills and
 * ReleaseHxGridHost clears.
 */
#include "GridMain.h"

#include "Platform/Log.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "AnUprFrm.h"
#include "DisUprFrm.h"
#include "UprBase.h"
#include "GridProp.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/PreviewWindow.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Writers.h"
#include <QFile>
#include <QIODevice>
#include <cmath>
#include <cstring>

using platform::report::CellValue;
using platform::report::Rect;

namespace hxgrid {

// Host services, null until RegisterHxGridClass takes them and again after ReleaseHxGridHost. The
// methods below test a pointer before calling through it and fall back when it is null, for
// instance to white for a zone colour.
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

// With a null host the service pointers stay as they are and only the class is registered. An
// exception turns into false, so none leaves through the host's call.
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
            // The write dialogs write through the host once they have its services.
            SetUprHost(JVParamPicker, JVWritePas);
        }
        if (!registerProc)
            return false;
        // A missing picture leaves the icon empty and does not stop the registration. The icon is
        // a local passed by address, so it is valid only while registerProc runs.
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

// Only forgets the pointers, nothing is deleted here. The write dialogs are cut off as well,
// because they were given two of the same services at registration.
void ReleaseHxGridHost() {
    SetUprHost(nullptr, nullptr);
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

// Empty text gives nothing without asking the converter. DecodeTerm relies on this to tell a bar
// without a colour from one that has its own.
std::optional<int32_t> colorOf(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return platform::color::stringToColor(text);
}

// A decimal field of a passport text within 0 .. max; nothing when it does not read.
std::optional<int> field(const QString &text, int max) {
    // Read into a wide type first, so a number above max is refused instead of wrapping: 70000
    // against 65535 gives nothing. The conversion itself would accept a sign, hence the separate
    // test for plus and minus.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || text.isEmpty() || v < 0 || v > max || text.startsWith('+') || text.startsWith('-'))
        return std::nullopt;
    return static_cast<int>(v);
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// Shows the rounded value as 32 bits, padded with zeros to at least the given digits: 255 with 4
// digits gives 00FF, and -1 gives FFFFFFFF. A longer number is not cut. What is not finite, or
// does not fit either a signed or an unsigned 32-bit number, gives Err.
QString hexText(double v, int digits) {
    if (!std::isfinite(v))
        return QStringLiteral("Err");
    const double r = std::nearbyint(v);
    if (r < INT32_MIN || r > UINT32_MAX)
        return QStringLiteral("Err");
    // A negative value goes through the signed type, because converting a negative double straight
    // to an unsigned integer is undefined.
    const uint32_t u = r < 0 ? static_cast<uint32_t>(static_cast<int32_t>(r)) : static_cast<uint32_t>(r);
    return QString::number(u, 16).toUpper().rightJustified(std::clamp(digits, 0, 32), QLatin1Char('0'));
}

// White stands in when the project service is absent or throws, so a fill carries on with the
// remaining cells.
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

THxPassp::~THxPassp() {
    // An entry owns its bar, so clearing passps_ also takes the bars off the view. Without a bar
    // the delete does nothing.
    delete Bar.data();
}

// Copies the binding, the look and the state, but not OwnSettings, the record, the alarm flag, the
// limits or the bar. Callers that need the first two copy them themselves, as ParseExpression and
// PointAt do. The bar must stay out: two entries owning one widget would both delete it.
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
    // The font properties start from what the view already uses, so an unchanged property leaves
    // the headers as they are.
    ColsFont.assignQFont(WorkbookGrid->columnHeaderFont());
    RowsFont.assignQFont(WorkbookGrid->rowHeaderFont());
    WorkbookGrid->setColumnHeaderGridColor(platform::color::clBtnShadow);
    WorkbookGrid->setRowHeaderGridColor(platform::color::clBtnShadow);
    // The phase flips at each tick, so a full on and off cycle takes half a second. The timer is
    // started in AlarmsChanged, not here.
    blinkTimer_.setInterval(250);
    connect(&blinkTimer_, &QTimer::timeout, this, &THxGrid::blinkTick);

    // A window of its own, never shown: the view painted there does not depend on the mimic's
    // window, which the host keeps from updating while it switches modes.
    AntiGluckPanel = new QWidget(nullptr);
    AntiGluckPanel->setObjectName("AntiGluckPanel");
    AntiGluckPanel->setAttribute(Qt::WA_DontShowOnScreen);

    WorksheetsPanel = new QWidget(BkPanel);
    WorksheetsPanel->setObjectName("WorksheetsPanel");
    WorksheetsPanel->setFixedHeight(17);
    WorksheetsPanel->hide();
    // The cast relies on the frame's constructor having given BkPanel a QVBoxLayout. The sheet
    // buttons land below the scroll box.
    static_cast<QVBoxLayout *>(BkPanel->layout())->addWidget(WorksheetsPanel);

    HxMenu = new QMenu(this);
    HxMenu->setObjectName("HxMenu");
    auto action = [this](const char *name, const QString &caption, const QString &hint, const char *picture) {
        auto *a = new QAction(QIcon(QStringLiteral(":/HxGrid/icons/%1.xpm").arg(QLatin1String(picture))), caption,
                              this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    WriteAction = action("WriteAction", QStringLiteral("Запись значения"), QStringLiteral("Запись значения в паспорт"),
                         "WRITE");
    InfoAction = action("InfoAction", QStringLiteral("Информация о параметре"),
                        QStringLiteral("Информация о параметре"), "INFO");
    PrintAction = action("PrintAction", QStringLiteral("Печать"), QStringLiteral("Печать листа"), "PRINT");
    ExcelAction = action("ExcelAction", QStringLiteral("Экспорт в Excel"), QStringLiteral("Экспорт листа в Excel"),
                         "EXCEL");
    HtmlAction = action("HtmlAction", QStringLiteral("Экспорт в HTML"), QStringLiteral("Экспорт листа в HTML"), "HTML");
    HxMenu->addAction(WriteAction);
    HxMenu->addAction(InfoAction);
    Separator = HxMenu->addSeparator();
    HxMenu->addAction(PrintAction);
    HxMenu->addAction(ExcelAction);
    HxMenu->addAction(HtmlAction);
    connect(WriteAction, &QAction::triggered, this, &THxGrid::WriteActionExecute);
    connect(InfoAction, &QAction::triggered, this, &THxGrid::InfoActionExecute);
    connect(PrintAction, &QAction::triggered, this, &THxGrid::PrintActionExecute);
    connect(ExcelAction, &QAction::triggered, this, &THxGrid::ExcelActionExecute);
    connect(HtmlAction, &QAction::triggered, this, &THxGrid::HtmlActionExecute);
    // Visibility is worked out when the menu opens, from the pointed entry and the current
    // properties, so a property change needs no rebuilding of the menu.
    connect(HxMenu, &QMenu::aboutToShow, this, &THxGrid::PopulateMenu);

    // The frame had this on. It must be off here, since sizeViewToActiveSheet gives the view its
    // size and a resizable widget would be stretched to the box instead.
    WBGScrollBox->setWidgetResizable(false);
    // The view is disabled, so mouse events arrive at the scroll box's viewport and are taken
    // there by eventFilter. Tracking makes moves arrive with no button pressed, which the cursor
    // and the hint need.
    WBGScrollBox->viewport()->installEventFilter(this);
    WBGScrollBox->viewport()->setMouseTracking(true);
    WBGScrollBox->setMouseTracking(true);
    // Held as a function object, so the question can be replaced. It returns the chosen path, or
    // an empty string on cancel, which exportTo takes as a reason to stop.
    AskSaveFile = [this](const QString &title, const QString &filter, const QString &proposed, const QString &ext) {
        QString qtFilter;
        const QStringList parts = filter.split('|');
        // The filter comes as caption and mask pairs split by a bar, and only the captions are
        // kept, since they already carry the mask in brackets: "A (*.htm)|*.htm|B (*.*)|*.*"
        // becomes "A (*.htm);;B (*.*)".
        for (int i = 0; i + 1 < parts.size(); i += 2)
            qtFilter += (qtFilter.isEmpty() ? QString() : QStringLiteral(";;")) + parts[i];
        QFileDialog dialog(this, title, proposed, qtFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(ext);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                     : QString();
    };
    resize(200, 100);
}

THxGrid::~THxGrid() {
    // The view goes back to the frame, which unbinds it, before its waiting panel goes.
    if (WorkbookGrid->parentWidget() == AntiGluckPanel)
        WorkbookGrid->setParent(BkPanel);
    delete Snapshot;
    // The panel has no parent, so Qt would not delete it. Had the view still been its child, it
    // would die here and the frame's destructor would then use a dead pointer.
    delete AntiGluckPanel;
}

void THxGrid::SetScrollBox(bool on) {
    ScrollBox = on;
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    WBGScrollBox->setHorizontalScrollBarPolicy(policy);
    WBGScrollBox->setVerticalScrollBarPolicy(policy);
}

void THxGrid::SetBorder(bool on) {
    border_ = on;
    BkPanel->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
}

// ---------------------------------------------------------------------------------------------
// Terms.

QString THxGrid::PasspHeadToStr(const TPasspHead &h) {
    // The head {1, 1, 0, 11} gives С1Т1Г0И11, the same order of fields that DecodeTerm reads back.
    return QString(kS) + QString::number(h.StationID) + kT + QString::number(h.PasspType) + kG +
           QString::number(h.GroupID) + kI + QString::number(h.PasspID);
}

// Resets an entry to the table-wide properties. A worksheet of -1 means that the entry is bound to
// no cell, and the fill and the bar placement skip such an entry. Hex and HexDigits are not
// touched; DecodeTerm sets them itself.
void THxGrid::SetDefaulHxPasspValues(THxPassp &e) const {
    e.Worksheet = -1;
    e.Left = e.Top = e.Right = e.Bottom = -1;
    e.Head = {0, 0, 0, 0};
    e.Kind = THxPassp::vtValue;
    e.Analog = true;
    e.OwnSettings = false;
    // The one AlarmMode property becomes two flags of which at most one is set: zone colours on
    // the background or on the text.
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

// The counterpart of DecodeTerm, with the square brackets of a template cell added; DecodeTerm
// expects the text without them. Passport С1Т1Г0И11 shown as a value gives [С1Т1Г0И11.З], and with
// its own settings, no zone colours and 4 hex digits it gives [С1Т1Г0И11.З.Н.Ш.4].
void THxGrid::EncodeTerm(QString &text, const THxPassp *e) const {
    if (!e) {
        text.clear();
        return;
    }
    // Indexed by Kind, so the order of the letters must follow the numeric values of the kinds. A
    // kind above 4 is written as the last letter.
    static const QChar kinds[5] = {kZ, kSh, kN, kE, kV};
    text = QStringLiteral("[") + PasspHeadToStr(e->Head) + "." + kinds[std::min<int>(e->Kind, 4)];
    // An entry without its own settings is written in the short form, so later changes of the
    // table's properties still reach its cell.
    if (e->OwnSettings) {
        if (e->Analog) {
            text += QStringLiteral(".") + (e->AlarmFont ? kSh : e->AlarmBk ? kF : kN);
            if (e->HistogType == THxPassp::htHoriz || e->HistogType == THxPassp::htVert) {
                text += QStringLiteral(".") + (e->HistogType == THxPassp::htHoriz ? kG : kV);
                // With the zone colours on the text the bar is painted in the zone colour, so no
                // colour is written. DecodeTerm accepts a bar without a colour in just that case.
                if (!e->AlarmFont)
                    text += "." + colorText(e->HistogColor);
            } else if (e->Hex) {
                text += QStringLiteral(".") + kSh + "." + QString::number(e->HexDigits);
            }
        } else {
            // OneText goes last because the reader takes everything after the fifth separator as
            // this text, dots included.
            text += QStringLiteral(".") + kD + "." + colorText(e->ZeroBkColor) + "." + colorText(e->ZeroFontColor) + "." +
                    e->ZeroText + "." + colorText(e->OneBkColor) + "." + colorText(e->OneFontColor) + "." + e->OneText;
        }
    }
    text += "]";
}

// Cuts the term from the left, field by field. A refusal before the kind letter is recognised
// leaves e untouched; a later one may leave it partly set, so e counts only when the result is
// true.
bool THxGrid::DecodeTerm(const QString &text, THxPassp &e) const {
    // Ten characters is the shortest possible term: four letters with one digit each, the dot and
    // the kind letter, as in С1Т1Г0И1.З.
    if (text.size() < 10 || text.at(0) != kS)
        return false;
    QString rest = text.mid(1);
    // Returns the number before the delimiter and drops both from rest. From "1Т1Г0И11.З" the
    // first call returns 1 and leaves "1Г0И11.З".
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
    // The limits of 255 and 65535 match the byte and 16-bit fields of the head, so the casts below
    // lose nothing.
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

    // The worksheet belongs to the caller's binding, not to the term, so it is carried over the
    // reset.
    const int32_t keepWorksheet = e.Worksheet;
    SetDefaulHxPasspValues(e);
    e.Worksheet = keepWorksheet;
    e.Head = head;
    e.Kind = kind;
    // Only type 1 counts as analog. Without a picker, or when it throws, the type stays 0 and the
    // entry is handled as discrete.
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
    // A term that ends at the kind letter keeps the table-wide settings, hex view included.
    if (rest.size() == 1)
        return true;

    // Whatever follows the kind letter makes the settings the entry's own. The hex view of the
    // table is then switched off and comes back only if the term asks for it.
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
        // Five fields are split off at the dots: background, font and text for 0, then background
        // and font for 1. The remainder is the text for 1 as it stands, so a tail "Да.1" is kept
        // whole.
        for (int i = 0; i < 5; ++i) {
            const int p = fields.indexOf('.');
            if (p < 0)
                return false;
            parts << fields.left(p);
            fields = fields.mid(p + 1);
        }
        const auto zeroBk = colorOf(parts[0]), zeroFont = colorOf(parts[1]);
        const auto oneBk = colorOf(parts[3]), oneFont = colorOf(parts[4]);
        // Colours are checked before the first assignment below, so a bad one does not leave a
        // mixture of old and new.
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
    // Drops the kind letter, the dot and the option letter: "З.Ш.Г" becomes ".Г".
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
        // The number of digits is not limited here; hexText brings it into 0 to 32 when it builds
        // the text.
        const int digits = rest.mid(3).toInt(&ok);
        if (!ok)
            return false;
        e.Hex = true;
        e.HexDigits = digits;
        return true;
    }
    if (suffix == kG || suffix == kV) {
        e.HistogType = suffix == kG ? THxPassp::htHoriz : THxPassp::htVert;
        // For "З.Ш.Г" the suffix is the whole remainder, so colour is empty and colorOf gives
        // nothing. The zone colours are on the text there, and the term is accepted.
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

// Decodes into scratch_ and adds an entry to passps_ only for values and time stamps, the kinds
// that change while the table runs. For a name, a cipher or a unit the result is true with index
// -1, as their text is written once when the table is formed.
bool THxGrid::ParseExpression(const QString &expression, TPasspHead &head, int &index, uint8_t &kind) {
    index = -1;
    if (!DecodeTerm(expression, scratch_))
        return false;
    head = scratch_.Head;
    kind = scratch_.Kind;
    if (kind == THxPassp::vtValue || kind == THxPassp::vtTimeStamp) {
        auto entry = std::make_unique<THxPassp>();
        entry->Assign(scratch_);
        // Assign leaves this flag out. EncodeTerm needs it, or SetPassp would write the term back
        // without its settings.
        entry->OwnSettings = scratch_.OwnSettings;
        entry->State = nullptr;
        if (entry->Analog && kind == THxPassp::vtValue && entry->HistogType != THxPassp::htNone) {
            // A child of the view's viewport, so the bar moves with the sheet when it scrolls. It
            // stays hidden until a value gives it a length.
            auto *bar = new QWidget(WorkbookGrid->viewport());
            bar->setAutoFillBackground(true);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, platform::color::toQColor(entry->HistogColor));
            bar->setPalette(palette);
            bar->hide();
            entry->Bar = bar;
        }
        passps_.push_back(std::move(entry));
        // The index goes into the cell as a marker, so passps_ must not be reordered or shortened
        // before GenerateHxReportTemplate has read the markers.
        index = static_cast<int>(passps_.size()) - 1;
    }
    return true;
}

void THxGrid::ReportTemplateScriptErrorInExpression(const QString &expression, CellValue &result) {
    // An empty expression leaves the result as the engine passed it in.
    if (expression.isEmpty())
        return;
    // The first letter tells a passport term from other text, so the cell can say whether the term
    // is unknown or merely malformed.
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
    // A value or a time stamp gets a marker instead of text: the fourth entry leaves "[3" in its
    // cell. The scan after the generation turns it into a binding.
    if (kind == THxPassp::vtValue || kind == THxPassp::vtTimeStamp)
        result = CellValue::string(index >= 0 ? QStringLiteral("[") + QString::number(index)
                                              : QStringLiteral("Ошибка при работе с паспортом"));
    // A time stamp shows nothing of the passport's description, so the picker is not asked.
    if (kind == THxPassp::vtTimeStamp)
        return;
    TPasspInfo info;
    bool known = false;
    try {
        known = JVParamPicker && JVParamPicker->GetPasspInfo(&head, &info);
    } catch (...) {
        known = false;
    }
    // A leading "[" in a host text would be read as a marker by the later scan, so a blank is put
    // before it.
    auto shown = [](const QString &t) { return t.startsWith('[') ? QStringLiteral(" ") + t : t; };
    switch (kind) {
    case THxPassp::vtValue:
        if (index >= 0) {
            // These limits set the scale of the bar; 0 to 100 is used when the passport is not
            // known.
            passps_[index]->Upper = known ? info.UpMeasuringBorder : 100;
            passps_[index]->Lower = known ? info.DownMeasuringBorder : 0;
        }
        // This overwrites the marker, so the entry is never bound to the cell: its Worksheet stays
        // -1 and the fills leave the message standing.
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
    // The table is formed once; later calls only fill it again. Code that changes the template has
    // to clear generated_ first, as SetPassp and AfterRestoreProperties do.
    if (generated_) {
        SetPasspValues();
        return;
    }
    bool ok = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The old entries take their bars with them, and the indexes handed out by the hook start
        // again from 0.
        passps_.clear();
        platform::report::GenerateRequest request;
        request.templ = &ReportTemplate;
        request.target = &Workbook;
        // The template's script runs only through a script host, which the table gives only with
        // UseScript; so with it off no procedure runs and the script text stays as it is.
        request.hook = [this](const QString &expression, CellValue &result) {
            ReportTemplateScriptErrorInExpression(expression, result);
        };
        if (UseScript && !ReportTemplate.scriptText().trimmed().isEmpty()) {
            if (!script_)
                script_ = std::make_unique<platform::report::TemplateScript>();
            script_->setCallKind(platform::report::TemplateCallKind::Generation);
            request.script = script_.get();
        }
        // Arms the message box again, so a generation can show one script error to the user and
        // log the others.
        scriptErrorFlag_ = true;
        const platform::report::GenerateResult r = platform::report::generate(request);
        // A failed generation is logged, but the marker scan below still runs over whatever was
        // formed.
        if (!r.ok()) {
            ok = false;
            platform::log::warning("HxGrid: the table cannot be formed: " + r.message.toStdString());
            if (request.script)
                ReportScriptError(r.message);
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
                // "[7" binds entry 7. Text after the bracket that is no number becomes an error
                // message, and a number outside passps_ leaves the cell as it is.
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
                // Replaces the marker, so the user does not see an index before the first fill.
                sheet.setValue(i, CellValue::string(QStringLiteral("#")));
            }
        }
        if (Workbook.worksheetCount() > 0 && Workbook.activeWorksheet() < 0)
            Workbook.setActiveWorksheet(0);
        WorkbookGrid->setWorkbook(&Workbook);
        // Needs the cell rectangles found by the scan above, so it cannot come earlier.
        SetHistogsPosSize();
        WorkbookGrid->clearSelection();
    } catch (const std::exception &e) {
        ok = false;
        platform::log::warning(std::string("HxGrid: the table cannot be formed: ") + e.what());
    } catch (...) {
        ok = false;
        platform::log::warning("HxGrid: the table cannot be formed");
    }
    // Set after a failure too, so a broken template is not formed again at each host call. The
    // cursor is restored below the catch blocks, which keeps it paired with the override on the
    // failing paths as well.
    generated_ = true;
    QApplication::restoreOverrideCursor();
    if (ok)
        SetPasspValues();
}

// Logs the error, but shows a box only for the first one since the last generation and only in
// set-up mode. The flag is cleared in work mode as well.
void THxGrid::ReportScriptError(const QString &error) {
    platform::log::warning("HxGrid: script error: " + error.toStdString());
    if (!scriptErrorFlag_)
        return;
    scriptErrorFlag_ = false;
    if (adjust_)
        platform::showMessageBox(QStringLiteral(" Ошибка!"),
                                 QStringLiteral("Ошибка при выполнении скрипта\n\r\n\r") + error,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
}

// Runs the script procedure named after the active template sheet, for example
// TemplateWorksheet1_AfterSetPasspValues, and passes it the formed sheet. It is called after each
// fill and compiles the text anew. A script without that procedure is no error.
void THxGrid::runAfterSetPasspValues() {
    if (!UseScript || ReportTemplate.scriptText().trimmed().isEmpty())
        return;
    // The same index is used for the formed workbook and for the template, so it has to be valid
    // in both.
    const int active = Workbook.activeWorksheet();
    if (active < 0 || active >= ReportTemplate.worksheetCount())
        return;
    if (!script_)
        script_ = std::make_unique<platform::report::TemplateScript>();
    std::vector<platform::report::ScriptDiagnostic> diagnostics;
    platform::report::ScriptStatus st =
        script_->compile(ReportTemplate.scriptLanguage(), ReportTemplate.scriptText(), diagnostics);
    if (!st.ok) {
        ReportScriptError(st.error);
        return;
    }
    const QString procedure = ReportTemplate.worksheet(active).name() + QStringLiteral("_AfterSetPasspValues");
    if (!script_->hasProcedure(procedure))
        return;
    script_->setCallKind(platform::report::TemplateCallKind::PasspValues);
    st = script_->beginExecution();
    if (st.ok) {
        st = script_->call(procedure, {platform::report::ScriptArgument{QStringLiteral("WorkbookWorksheet"), nullptr,
                                                                        &Workbook.worksheet(active)}});
        // Execution is ended even when the call failed, to pair with beginExecution. The call's
        // own error is kept in preference to one from the ending.
        const platform::report::ScriptStatus end = script_->endExecution();
        if (st.ok)
            st = end;
    }
    if (!st.ok)
        ReportScriptError(st.error);
    // The script may have changed sizes.
    sizeViewToActiveSheet();
}

// Writes one entry into range ri of the sheet. The cases are tried in order: sample content in
// set-up mode, no record, an error state, then a live value. A null templStyle means that the
// template has no range there, and plain default colours are used.
void THxGrid::fillEntry(THxPassp &e, platform::report::Worksheet &sheet, int ri,
                        const platform::report::Style *templStyle) {
    using platform::report::CellValue;
    // Starts from the formed style, which keeps the scaled font size, while the colours come from
    // the template, since the last fill may have left zone or alarm colours in the cell.
    platform::report::Style style = sheet.style(ri);
    const int32_t templBack = templStyle && templStyle->fill.backColor != platform::color::clNone
                                  ? templStyle->fill.backColor
                                  : 0xFFFFFF;
    const int32_t templFont = templStyle ? templStyle->font.color : 0;
    if (templStyle)
        style.fill.pattern = templStyle->fill.pattern;

    // Set-up mode shows samples and reads no record: the current time, the text for 0, an empty
    // cell for a bar, a hex zero or a plain 0.
    if (adjust_) {
        CellValue v;
        if (e.Kind == THxPassp::vtTimeStamp)
            v = CellValue::dateTime(platform::dateTimeFromQDateTime(QDateTime::currentDateTime()));
        else if (!e.Analog)
            v = CellValue::string(e.ZeroText);
        else if (e.HistogType != THxPassp::htNone && e.Kind == THxPassp::vtValue) {
            v = CellValue::string(QString());
            if (e.Bar)
                e.Bar->hide();
        }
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
    // No state means that the host gave no handle in AddAllPasspsToGroups. The text tells the user
    // so, and the style stays as it was.
    if (!e.State || !e.HasRecord) {
        sheet.setValue(ri, CellValue::string(QStringLiteral("Ошибка - Паспорт не добавлен в группу опроса!")));
        return;
    }
    const TPassp &r = e.Record;
    const uint8_t s = r.State;
    // States 0 to 4 come with a value, anything higher is shown as a short text instead. 254 is
    // what AddAllPasspsToGroups sets before the first record arrives, so a fresh table shows "#".
    // The bar is hidden so that it does not keep showing the previous value.
    if (s > 4) {
        const QString text = s == 43 ? Err43Text : s == 77 ? QStringLiteral("?") : s == 254 ? QStringLiteral("#")
                                                                                             : QStringLiteral("ОШ");
        sheet.setValue(ri, CellValue::string(text));
        if (e.Bar)
            e.Bar->hide();
        style.fill.pattern = platform::report::FillSolid;
        style.fill.backColor = 0xFFFFFF;
        style.font.color = 255;
        sheet.setStyle(ri, style);
        return;
    }
    int32_t back = templBack, fore = templFont;
    // Both conditions are needed: the phase is shared by the whole table, while Alarming belongs
    // to the entry.
    const bool blinkOn = e.Alarming && blinkPhase_;
    if (e.Kind == THxPassp::vtTimeStamp) {
        style.fill.backColor = back;
        style.font.color = fore;
        sheet.setValue(ri, CellValue::dateTime(JVMOI::FileTimeToDateTime(platform::toFileTime(r.Time))));
    } else if (e.Analog) {
        // The conditional picks the variable to assign, the background or the text colour. A zone
        // colour set just below takes precedence on the part it covers.
        if (blinkOn)
            (UseBkColor ? back : fore) = AlarmingColor.Value;
        style.fill.backColor = e.AlarmBk ? alarmColor(s).Value : back;
        style.font.color = e.AlarmFont ? alarmColor(s).Value : fore;
        if (e.HistogType != THxPassp::htNone && e.Kind == THxPassp::vtValue) {
            // The bar stands for the number, so the cell's text is emptied.
            sheet.setValue(ri, CellValue::string(QString()));
            SetHistogPosSize(e, r.Value.AsFloat);
            if (e.Bar && e.AlarmFont) {
                QPalette palette = e.Bar->palette();
                palette.setColor(QPalette::Window, platform::color::toQColor(alarmColor(s).Value));
                e.Bar->setPalette(palette);
            }
        } else if (e.Hex)
            sheet.setValue(ri, CellValue::string(hexText(r.Value.AsFloat, e.HexDigits)));
        else
            sheet.setValue(ri, CellValue::number(r.Value.AsFloat));
    } else {
        // A discrete value is 1 when its first byte is not zero. The zone colours do not apply
        // here; the entry's colours for 0 and 1 are used.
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

// Fills only the active sheet from the record copies; another sheet is filled when it becomes
// active. Before the table is formed it does nothing.
void THxGrid::SetPasspValues() {
    if (!generated_)
        return;
    const int active = Workbook.activeWorksheet();
    if (active < 0 || active >= Workbook.worksheetCount())
        return;
    try {
        // Spans the whole loop, so the cell changes are made as one update. It ends with the try
        // block, before the script runs and the picture is taken.
        platform::report::Workbook::UpdateGuard update(Workbook);
        platform::report::Worksheet &sheet = Workbook.worksheet(active);
        const platform::report::Worksheet *templ =
            active < ReportTemplate.worksheetCount() ? &ReportTemplate.worksheet(active) : nullptr;
        for (const auto &p : passps_) {
            THxPassp &e = *p;
            if (e.Worksheet != active)
                continue;
            const Rect rect{e.Left, e.Top, e.Right, e.Bottom};
            // The cell is looked up by its rectangle, not by a remembered index, and the same
            // rectangle finds its style in the template.
            const int ri = sheet.findRange(rect);
            if (ri < 0)
                continue;
            const int ti = templ ? templ->findRange(rect) : -1;
            fillEntry(e, sheet, ri, ti >= 0 ? &templ->style(ti) : nullptr);
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the table cannot be filled: ") + e.what());
    }
    // The script comes after the fill so that it sees the new values and can override them. The
    // picture of set-up mode comes last, or it would miss what the script changed.
    runAfterSetPasspValues();
    CorrectAdjustModeView();
}

// ---------------------------------------------------------------------------------------------
// Host calls.

void THxGrid::AlarmsChanged(TGetAlarmFunc getAlarm) {
    // An entry blinks while its alarm is active and not acknowledged, and only with ShowAlarm on.
    // No answer, or an exception, counts as no alarm.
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
    // The timer runs only while at least one entry blinks. The phase may stay on after the stop,
    // which does not matter because fillEntry also asks for Alarming.
    if (any)
        blinkTimer_.start();
    else
        blinkTimer_.stop();
}

// The phase goes on flipping in set-up mode, but the samples shown there do not depend on it, so
// nothing is filled.
void THxGrid::blinkTick() {
    blinkPhase_ = !blinkPhase_;
    if (!adjust_)
        SetPasspValues();
}

// The mode calls only store their flag while the mimic is hidden; showing it repeats the call for
// the stored mode, which then does the real work.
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
    // The entries exist only once the table is formed, so this has to come before the loop.
    GenerateHxReportTemplate();
    for (const auto &p : passps_) {
        p->State = addProc ? addProc(p->Head, pgNormal) : nullptr;
        // A granted state counts as a record at once, so the cell shows the "#" of state 254 and
        // not the message about a missing poll group. Without addProc the states are null and that
        // message appears.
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
                // Read into a local first: when getState refuses, the entry keeps its last good
                // record.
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
    // An unchanged scale costs nothing. AfterRestoreProperties gets past this test by storing an
    // impossible scale beforehand.
    if (scale == scale_)
        return;
    scale_ = scale;
    try {
        platform::report::Workbook::UpdateGuard update(Workbook);
        for (int w = 0; w < Workbook.worksheetCount(); ++w) {
            platform::report::Worksheet &sheet = Workbook.worksheet(w);
            // A sheet with no counterpart in the template has no base sizes to scale from.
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
                // The base font size also comes from the template, or from a default style when
                // the template has no range there.
                const double base = ti >= 0 ? t.style(ti).font.size : platform::report::Style{}.font.size;
                style.font.size = roundEven(scale * base);
                sheet.setStyle(i, style);
            }
        }
        QFont cols = ColsFont.toQFont(), rows = RowsFont.toQFont();
        // Qt does not accept a point size of zero or less, which a small scale would otherwise
        // produce by rounding.
        cols.setPointSize(std::max(1, roundEven(scale * ColsFont.Size)));
        rows.setPointSize(std::max(1, roundEven(scale * RowsFont.Size)));
        WorkbookGrid->setColumnHeaderFont(cols);
        WorkbookGrid->setRowHeaderFont(rows);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the table cannot be scaled: ") + e.what());
    }
    WorkbookGridActiveWorksheetChanged();
    if (!adjust_) {
        // Placing the bars hides them and sets their length to zero, so the fill has to follow to
        // give them a length again.
        SetHistogsPosSize();
        SetPasspValues();
    } else {
        CorrectAdjustModeView();
    }
}

TPasspHead *THxGrid::GetPassp() {
    // Points into the first entry, so it holds only until the table is formed again; null when the
    // table has no entries.
    return passps_.empty() ? nullptr : &passps_.front()->Head;
}

// Moves the whole table to another passport, keeping the distances between numbers: with first
// number 11, entries 11, 12 and 15 and a new head of 20, they become 20, 21 and 24. Station and
// group are replaced in the entries when they differ from the first entry's; the passport type
// stays.
bool THxGrid::SetPassp(const TPasspHead *head, uint8_t) {
    if (!head || passps_.empty())
        return false;
    // A copy, because the loop changes the front entry in its first pass and the later entries
    // still need the old head.
    const TPasspHead first = passps_.front()->Head;
    bool changed = false;
    for (const auto &p : passps_) {
        THxPassp &e = *p;
        const TPasspHead before = e.Head;
        if (head->StationID != first.StationID)
            e.Head.StationID = head->StationID;
        if (head->GroupID != first.GroupID)
            e.Head.GroupID = head->GroupID;
        e.Head.PasspID = static_cast<uint16_t>(e.Head.PasspID + (head->PasspID - first.PasspID));
        // An entry bound to no cell has no template text to rewrite.
        if (e.Worksheet < 0 || e.Worksheet >= ReportTemplate.worksheetCount())
            continue;
        platform::report::Worksheet &t = ReportTemplate.worksheet(e.Worksheet);
        const int ri = t.ensureRange(Rect{e.Left, e.Top, e.Right, e.Bottom});
        if (ri < 0)
            break;
        QString term;
        EncodeTerm(term, &e);
        // The template is the source of the table, so the new term goes there; the entries
        // themselves are thrown away when the table is formed again.
        t.setValue(ri, CellValue::string(term));
        changed = changed || std::memcmp(&before, &e.Head, sizeof(TPasspHead)) != 0;
    }
    if (!changed)
        return false;
    // The template changed: it is stored from now on, and the table is formed again.
    keptData_.clear();
    // Without this the call below would only refill the old table. The new entries have no State
    // until AddAllPasspsToGroups runs.
    generated_ = false;
    GenerateHxReportTemplate();
    return true;
}

void THxGrid::GetControlData(QIODevice &stream) {
    try {
        // Kept bytes take precedence: they are there only while a stored template could not be
        // read, and saving the default one would overwrite it.
        stream.write(keptData_.isEmpty() ? platform::report::saveDocument(ReportTemplate) : keptData_);
    } catch (...) {
    }
}

// Only takes in the template; the table is formed later, in AfterRestoreProperties. An empty
// stream leaves the current template in place.
void THxGrid::SetControlData(QIODevice &stream) {
    const QByteArray bytes = stream.readAll();
    if (bytes.isEmpty())
        return;
    QString why;
    // Loaded into a local, so a refused document does not damage the template in use.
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
    // The captions go through UTF-8 because they are Cyrillic, while the names are plain Latin.
    // The order of the table above is the order in the list.
    for (const auto &n : names)
        list.AddProp(QString::fromLatin1(n[0]), QString::fromUtf8(n[1]));
}

// The stored list is the published one with three alarm properties put right before UseScript.
// They hang on that name: if it left the published list, the three would no longer be stored.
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
        // Names the procedure to run once the sheet is formed, for example
        // TemplateWorksheet1_AfterGenerate. With scripts off the name is emptied.
        t.setAfterGenerate(UseScript ? t.name() + QStringLiteral("_AfterGenerate") : QString());
    }
    generated_ = false;
    GenerateHxReportTemplate();
    const double kept = scale_;
    // The newly formed sheets have the template's sizes, so the scale must be applied even if it
    // has not changed. The odd value makes ScaleChanged see a difference.
    scale_ = -777.0;
    ScaleChanged(kept);
}

// The flag is set even while the mimic is hidden, and the rest waits for MnemoShow.
void THxGrid::SetAdjustMode() {
    adjust_ = true;
    if (!shown_)
        return;
    WBGScrollBox->setContextMenuPolicy(Qt::NoContextMenu);
    WBGScrollBox->viewport()->setToolTip(QString());
    GenerateHxReportTemplate();
    if (Workbook.worksheetCount() > 0)
        Workbook.setActiveWorksheet(0);
    WorkbookGridActiveWorksheetChanged();
    SetWorksheetsPanel();
    SetPasspValues();
    // The scroll box shows a still picture of the view; the view itself waits off screen.
    if (!Snapshot) {
        Snapshot = new QLabel;
        Snapshot->setObjectName("Snapshot");
        Snapshot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (WBGScrollBox->widget() == WorkbookGrid) {
        // QScrollArea deletes its old widget when given a new one, so the view has to be taken out
        // before the picture goes in.
        WBGScrollBox->takeWidget();
        WorkbookGrid->setParent(AntiGluckPanel);
    }
    if (WBGScrollBox->widget() != Snapshot)
        WBGScrollBox->setWidget(Snapshot);
    CorrectAdjustModeView();
}

void THxGrid::CorrectAdjustModeView() {
    // Lets SetPasspValues call this in either mode: in work mode, or before the picture label
    // exists, there is nothing to do.
    if (!adjust_ || !Snapshot)
        return;
    try {
        sizeViewToActiveSheet();
        WorksheetsPanel->hide();
        // The picture starts at the sheet's top left corner, so an earlier scroll offset is
        // dropped.
        WBGScrollBox->horizontalScrollBar()->setValue(0);
        WBGScrollBox->verticalScrollBar()->setValue(0);
        QPixmap picture(WorkbookGrid->size());
        // Fills the pixmap first, since a new QPixmap has undefined content wherever the view
        // paints nothing.
        picture.fill(platform::color::toQColor(WorkbookGrid->backgroundColor()));
        WorkbookGrid->render(&picture);
        Snapshot->setPixmap(picture);
        Snapshot->resize(picture.size());
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the set-up picture failed: ") + e.what());
    } catch (...) {
        platform::log::warning("HxGrid: the set-up picture failed");
    }
}

// Returns true only when the window was accepted; cancel and an exception both give false.
bool THxGrid::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    try {
        THxGridPropForm form;
        form.InitForm(x, y, adding, this);
        // The host's value of 0 to 255 is brought to Qt's 0 to 1, so 51 gives 0.2.
        if (JVTransparency && JVTransparency->GetCurrentAlphaBlend())
            form.setWindowOpacity(JVTransparency->GetCurrentAlphaBlendValue() / 255.0);
        return form.exec() == QDialog::Accepted;
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the property window failed: ") + e.what());
    } catch (...) {
        platform::log::warning("HxGrid: the property window failed");
    }
    return false;
}

void THxGrid::SetWorkMode() {
    adjust_ = false;
    if (!shown_)
        return;
    // The live view back into the scroll box; the still picture goes.
    if (WBGScrollBox->widget() != WorkbookGrid) {
        // The picture is taken out first so that setWidget does not delete it; it is deleted once,
        // below, where the pointer is cleared too. The live view gets its parent back from
        // setWidget.
        if (WBGScrollBox->widget() == Snapshot)
            WBGScrollBox->takeWidget();
        WBGScrollBox->setWidget(WorkbookGrid);
    }
    delete Snapshot;
    // CorrectAdjustModeView tests this pointer and SetAdjustMode creates the label again when it
    // is null.
    Snapshot = nullptr;
    WBGScrollBox->setContextMenuPolicy(Qt::DefaultContextMenu);
    WBGScrollBox->horizontalScrollBar()->setValue(0);
    WBGScrollBox->verticalScrollBar()->setValue(0);
    GenerateHxReportTemplate();
    if (Workbook.worksheetCount() > 0)
        Workbook.setActiveWorksheet(0);
    WorkbookGridActiveWorksheetChanged();
    SetWorksheetsPanel();
    // What was pointed at may belong to entries of an earlier table, so the pointing starts empty.
    pointed_.State = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Worksheets, bars, pointing, menu, print and export.

void THxGrid::sizeViewToActiveSheet() {
    // The view takes the used area of the active worksheet; the scroll box scrolls over it.
    if (Workbook.activeWorksheet() < 0)
        return;
    const QSize used = WorkbookGrid->usedAreaSize();
    const int w = used.width() + (WorkbookGrid->rowHeadersVisible() ? WorkbookGrid->rowHeaderWidth() : 0);
    const int h = used.height() + (WorkbookGrid->columnHeadersVisible() ? WorkbookGrid->columnHeaderHeight() : 0);
    // At least one pixel each way, so an empty sheet still gives the set-up picture a pixmap that
    // can be painted on.
    WorkbookGrid->resize(std::max(1, w), std::max(1, h));
}

// The caller sets the workbook's active sheet first; this brings the view, the bars, the buttons
// and, in work mode, the values in line with it.
void THxGrid::WorkbookGridActiveWorksheetChanged() {
    const int active = Workbook.activeWorksheet();
    WorkbookGrid->setActiveWorksheet(active);
    sizeViewToActiveSheet();
    // Bars of different sheets share one viewport, so those of the other sheets have to be hidden.
    for (const auto &p : passps_)
        if (p->Bar)
            p->Bar->setVisible(active >= 0 && p->Worksheet == active);
    for (QToolButton *b : WorksheetButtons)
        b->setChecked(b->property("worksheet").toInt() == active);
    if (!adjust_)
        SetPasspValues();
}

// Rebuilds the row of sheet buttons from the workbook. The row is shown only in work mode and only
// with more than one sheet.
void THxGrid::SetWorksheetsPanel() {
    for (QToolButton *b : WorksheetButtons)
        delete b;
    WorksheetButtons.clear();
    const int count = Workbook.worksheetCount();
    WorksheetsPanel->setVisible(count > 1 && !adjust_);
    if (count <= 1)
        return;
    // A widget keeps its first layout, so the old one has to go before a new one can be set.
    delete WorksheetsPanel->layout();
    auto *row = new QHBoxLayout(WorksheetsPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        auto *b = new QToolButton(WorksheetsPanel);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setText(Workbook.worksheet(i).title());
        b->setProperty("worksheet", i);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The button keeps its sheet's index by value, which fits as long as the buttons are
        // rebuilt with the sheets. The workbook is switched first because the last call reads the
        // active sheet from it.
        connect(b, &QToolButton::clicked, this, [this, i] {
            Workbook.setActiveWorksheet(i);
            WorkbookGrid->clearSelection();
            WorkbookGridActiveWorksheetChanged();
        });
        row->addWidget(b);
        WorksheetButtons.push_back(b);
    }
    for (QToolButton *b : WorksheetButtons)
        b->setChecked(b->property("worksheet").toInt() == Workbook.activeWorksheet());
}

void THxGrid::SetHistogsPosSize() {
    using platform::report::units::twipsToPixels;
    // Works out the box of each bar from the column widths and row heights. For an entry over
    // columns 2 and 3, left is the sum of columns 0 and 1, and width the sum of 2 and 3. It must
    // run again after a change of scale or of the cells.
    for (const auto &p : passps_) {
        THxPassp &e = *p;
        if (!e.Bar || e.Worksheet < 0 || e.Worksheet >= Workbook.worksheetCount())
            continue;
        const platform::report::Worksheet &sheet = Workbook.worksheet(e.Worksheet);
        int left = 0, top = 0, width = 0, height = 0;
        for (int c = 0; c < e.Left; ++c)
            left += sheet.columnWidth(c);
        for (int r = 0; r < e.Top; ++r)
            top += sheet.rowHeight(r);
        for (int c = e.Left; c <= e.Right; ++c)
            width += sheet.columnWidth(c);
        for (int r = e.Top; r <= e.Bottom; ++r)
            height += sheet.rowHeight(r);
        // The sum is converted once, so the rounding of single columns does not add up across a
        // wide sheet.
        const int x = twipsToPixels(left) + (WorkbookGrid->rowHeadersVisible() ? WorkbookGrid->rowHeaderWidth() : 0);
        const int y = twipsToPixels(top) + (WorkbookGrid->columnHeadersVisible() ? WorkbookGrid->columnHeaderHeight() : 0);
        e.BarMaxWidth = twipsToPixels(width) - 1;
        e.BarMaxHeight = twipsToPixels(height) - 1;
        // Kept apart from the geometry because a vertical bar changes its own top with the value.
        e.BarTop = y;
        e.Bar->setGeometry(x, y, 0, 0);
        e.Bar->hide();
    }
}

// Sets the bar's length for a value, relying on the box that SetHistogsPosSize has worked out
// before.
void THxGrid::SetHistogPosSize(THxPassp &e, float value) {
    if (!e.Bar)
        return;
    // Equal limits would divide by zero, and a value that is not finite has no length.
    if (e.Upper == e.Lower || !std::isfinite(value)) {
        e.Bar->hide();
        return;
    }
    // The value is held within the limits, so the bar never leaves its cell.
    const float x = std::clamp(value, std::min(e.Lower, e.Upper), std::max(e.Lower, e.Upper));
    const QRect g = e.Bar->geometry();
    if (e.HistogType == THxPassp::htVert) {
        // Limits of 0 and 100, a value of 25 and a full height of 40 give 25 * 40 / 100 = 10; the
        // top is set 30 below BarTop, so the bar grows from the bottom of the cell. The formula
        // also holds with the limits reversed.
        const int h = std::clamp(roundEven((x - e.Lower) * e.BarMaxHeight / (e.Upper - e.Lower)), 0, e.BarMaxHeight);
        e.Bar->setGeometry(g.x(), e.BarTop + e.BarMaxHeight - h, e.BarMaxWidth, h);
        e.Bar->setVisible(h > 0 && e.Worksheet == Workbook.activeWorksheet());
    } else {
        const int w = std::clamp(roundEven((x - e.Lower) * e.BarMaxWidth / (e.Upper - e.Lower)), 0, e.BarMaxWidth);
        // A horizontal bar grows to the right: its corner stays and only the width follows the
        // value.
        e.Bar->setGeometry(g.x(), g.y(), w, e.BarMaxHeight);
        e.Bar->setVisible(w > 0 && e.Worksheet == Workbook.activeWorksheet());
    }
}

// Finds the entry under a point of the scroll box's viewport and keeps a copy in pointed_. A null
// State means that nothing is pointed at, which the cursor, the hint, the menu and the actions
// test.
void THxGrid::PointAt(QPoint pos, bool remember) {
    pointed_.State = nullptr;
    const int active = Workbook.activeWorksheet();
    if (active < 0)
        return;
    // Stored before the hit test, in screen coordinates, as the place where the information and
    // write windows open.
    if (remember)
        pressPoint_ = WBGScrollBox->viewport()->mapToGlobal(pos);
    // Mapping down to the view's own viewport takes the scroll offset into account.
    const QPoint at = WorkbookGrid->viewport()->mapFrom(WBGScrollBox->viewport(), pos);
    const platform::report::WorkbookGrid::PointInfo info = WorkbookGrid->pointInfo(at);
    if (info.kind != platform::report::WorkbookGrid::PointKind::Cell)
        return;
    for (const auto &p : passps_)
        if (p->Worksheet == active && p->Left == info.rect.left && p->Top == info.rect.top &&
            p->Right == info.rect.right && p->Bottom == info.rect.bottom) {
            // A copy, not a pointer, so forming the table again cannot leave pointed_ referring to
            // a deleted entry. Assign leaves the record out, hence the two lines after it.
            pointed_.Assign(*p);
            pointed_.Record = p->Record;
            pointed_.HasRecord = p->HasRecord;
            break;
        }
}

// Zero means the normal cursor. A special one promises an action, so it needs the menu on and at
// least one of the two actions allowed; writing takes precedence over information.
int THxGrid::PointedCursor() const {
    if (!pointed_.State || !Menu || (!ParamInfo && !WriteParam))
        return 0;
    if (pointed_.Analog)
        return WriteParam ? JVMOI::crAnUpr : JVMOI::crAn;
    return WriteParam ? JVMOI::crDisUpr : JVMOI::crDis;
}

QString THxGrid::PointedHint() const {
    if (!pointed_.State)
        return QString();
    const TPassp &r = pointed_.Record;
    // The same border as in fillEntry: below 5 the hint is the time with the value in brackets,
    // two decimals for an analog one and 1 or 0 for a discrete one. Above that the host supplies
    // the error text.
    if (r.State < 5) {
        const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(r.Time));
        QString text = QString::fromStdString(platform::format::formatDateTime("c", t));
        if (pointed_.Analog)
            text += QStringLiteral(" (") +
                    QString::fromStdString(platform::format::formatFloat("0.00", r.Value.AsFloat)) + ")";
        else
            text += r.Value.Bytes[0] ? QStringLiteral(" (1)") : QStringLiteral(" (0)");
        return text;
    }
    QString text;
    try {
        if (JVPasspErrors)
            JVPasspErrors->GetPasspErrorString(&r, text);
    } catch (...) {
        text.clear();
    }
    return text;
}

bool THxGrid::eventFilter(QObject *watched, QEvent *event) {
    // In set-up mode nothing is taken from the viewport, so pointing, hints and the menu work only
    // on the live table.
    if (watched != WBGScrollBox->viewport() || adjust_)
        return THxGridFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        PointAt(static_cast<QMouseEvent *>(event)->position().toPoint(), true);
        break;
    case QEvent::MouseMove: {
        PointAt(static_cast<QMouseEvent *>(event)->position().toPoint(), false);
        const int cursor = PointedCursor();
        if (cursor)
            JVMOI::SetControlCursor(WBGScrollBox->viewport(), cursor);
        else
            WBGScrollBox->viewport()->unsetCursor();
        // Renewed at each move, so it follows the entry under the mouse and is empty between
        // entries.
        WBGScrollBox->viewport()->setToolTip(PointedHint());
        break;
    }
    case QEvent::Leave:
        pointed_.State = nullptr;
        WBGScrollBox->viewport()->unsetCursor();
        break;
    case QEvent::MouseButtonDblClick:
        PointAt(static_cast<QMouseEvent *>(event)->position().toPoint(), true);
        if (pointed_.State) {
            // Writing comes before information when both are allowed. The double click is used up
            // even when it hits no entry.
            if (WriteParam)
                WriteActionExecute();
            else if (ParamInfo)
                InfoActionExecute();
        }
        return true;
    case QEvent::ContextMenu:
        if (Menu) {
            const auto *e = static_cast<QContextMenuEvent *>(event);
            // Must come before popup: PopulateMenu runs as the menu opens and reads pointed_.
            PointAt(e->pos(), true);
            HxMenu->popup(e->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return THxGridFrame::eventFilter(watched, event);
}

void THxGrid::PopulateMenu() {
    const bool pointed = pointed_.State != nullptr;
    WriteAction->setVisible(pointed && WriteParam);
    InfoAction->setVisible(pointed && ParamInfo);
    // QAction reports its own visible flag here, not whether the menu is on screen, so the test
    // works before the menu appears. The line is dropped when nothing stands above it.
    Separator->setVisible(WriteAction->isVisible() || InfoAction->isVisible());
    PrintAction->setVisible(ExportPrint);
    ExcelAction->setVisible(ExportExcel);
    HtmlAction->setVisible(ExportHtml);
}

void THxGrid::InfoActionExecute() {
    if (!pointed_.State || !JVParamPicker)
        return;
    try {
        JVParamPicker->ShowPasspInfo(&pointed_.Head, pressPoint_.x(), pressPoint_.y());
    } catch (...) {
    }
}

void THxGrid::WriteActionExecute() {
    // A record is needed as well as a state, because the write dialogs start from it.
    if (!pointed_.State || !pointed_.HasRecord)
        return;
    // Without the service, or when it throws before answering, the dialogs open opaque.
    bool blend = false;
    uint8_t value = 255;
    try {
        if (JVTransparency) {
            blend = JVTransparency->GetCurrentAlphaBlend();
            value = JVTransparency->GetCurrentAlphaBlendValue();
        }
    } catch (...) {
    }
    // The dialogs take a copy of the pointed entry's record.
    const TPassp record = pointed_.Record;
    if (pointed_.Analog)
        AnalogUprav(&record, blend, value, 3, false, pressPoint_.x(), pressPoint_.y());
    else
        DiscrUprav(&record, blend, value, pressPoint_.x(), pressPoint_.y());
}

namespace {
// The layer's preview window with the table's failure message.
class TableSheetPreview : public platform::report::PreviewWindow {
  public:
    using PreviewWindow::PreviewWindow;

  protected:
    // Replaces the layer's own report of a failed print, so the failure is logged and shown under
    // the table's wording.
    void printFailed(const QString &error) override {
        platform::log::warning("HxGrid: printing failed: " + error.toStdString());
        platform::showMessageBox(QStringLiteral(" Ошибка!"), QStringLiteral("Ошибка при печати таблицы\n\r") + error,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    }
};
} // namespace

void THxGrid::PrintActionExecute() {
    if (Workbook.activeWorksheet() < 0)
        return;
    // The preview runs its own event loop, in which the timer and the host may go on filling the
    // table. The copy keeps what is previewed and printed fixed.
    platform::report::Workbook copy = Workbook;
    // A set OnPreview receives the copy in place of the window, and no printing is started here.
    if (OnPreview) {
        OnPreview(copy);
        return;
    }
    platform::report::PrintEngine engine(QStringLiteral("Таблица параметров"));
    TableSheetPreview preview(copy, engine, QStringLiteral("Software\\VERAN\\JVision\\HxGrid\\PreviewForm"),
                                            this);
    preview.setWindowTitle(QStringLiteral(" Печать таблицы параметров"));
    preview.exec();
}

bool THxGrid::ExcelActionExecute() {
    return exportTo(true);
}

bool THxGrid::HtmlActionExecute() {
    return exportTo(false);
}

// Shared by both exports: propose a name, ask, create the folder, write, remember the name. It
// returns true only when the file was written; a cancel gives false without a message.
bool THxGrid::exportTo(bool excel) {
    if (Workbook.activeWorksheet() < 0)
        return false;
    // Taken before the question, so values that arrive while the save dialog is open do not get
    // into the file.
    const platform::report::Workbook copy = Workbook;
    const char *key = excel ? "ExcelFN" : "HtmlFN";
    QString proposed;
    pugi::xml_node settings;
    // Without the settings service the node stays empty: the default name is proposed and nothing
    // is remembered at the end.
    try {
        if (JVExtensionsSettings)
            JVExtensionsSettings->GetSettingsXMLNodeIntf(QStringLiteral("HxGrid"), settings);
        if (settings)
            proposed = QString::fromUtf8(settings.child(key).text().get());
    } catch (...) {
        proposed.clear();
    }
    if (proposed.isEmpty())
        proposed = QStringLiteral("Таблица параметров");
    // A remembered name in the old format is moved to the new one: Отчёт.xls becomes Отчёт.xlsx.
    if (excel && proposed.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        proposed += 'x';
    const QString file =
        excel ? AskSaveFile(QStringLiteral("Экспортировать в файл Microsoft Excel"),
                            QStringLiteral("Файлы Microsoft Excel (*.xlsx)|*.xlsx|Все файлы (*.*)|*.*"), proposed,
                            QStringLiteral("xlsx"))
              : AskSaveFile(QStringLiteral("Экспортировать в файл формата HTML"),
                            QStringLiteral("Web страница (*.htm)|*.htm|Все файлы (*.*)|*.*"), proposed,
                            QStringLiteral("htm"));
    if (file.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The Excel writer gets the address of written and so can report another name than the one
    // asked for; that name is remembered. For HTML it stays the chosen file.
    QString error, written = file;
    bool ok = QDir().mkpath(QFileInfo(file).absolutePath());
    if (!ok)
        error = QStringLiteral("не удалось создать папку ") + QFileInfo(file).absolutePath();
    else if (excel)
        ok = platform::report::exportXlsx(copy, file, &written, &error);
    else
        ok = platform::report::exportHtml(copy, file, &error);
    // Restored before the message box, which would otherwise open under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        platform::log::warning("HxGrid: export to " + file.toStdString() + " failed: " + error.toStdString());
        platform::showMessageBox(QStringLiteral(" Ошибка!"),
                                 (excel ? QStringLiteral("Ошибка при экспорте в файл Microsoft Excel")
                                        : QStringLiteral("Ошибка при экспорте в файл формата HTML")) +
                                     QStringLiteral("\n\r") + error,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
    try {
        // Reached only after a successful export, so a name that failed is not proposed next time.
        // The node is created on first use.
        if (settings) {
            pugi::xml_node child = settings.child(key);
            if (!child)
                child = settings.append_child(key);
            child.text().set(written.toUtf8().constData());
        }
    } catch (...) {
    }
    return true;
}
