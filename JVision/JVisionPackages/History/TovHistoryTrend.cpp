/*
 * Holds the settings of a trend control placed on a mimic, shows them as an embedded chart frame
 * or as a button that opens a separate trend window, and loads and saves them as XML. The fields
 * and FPanels are the master copy: SetTrendViewMode creates the display for a mode, and
 * ApplySettings hands the control over to a frame. Names, borders and archive details of the
 * series come from the host's interfaces, looked up from a passport or from an archive parameter.
 * When a load fails, the source XML stays in FKeptXML and is written back as it was until
 * SettingsChanged or another load drops it. New_Passport and Remove_Passport take the frame out of
 * work mode, change the panels, apply the settings and switch work mode on again.
 */
#include "TovHistoryTrend.h"

#include "History_Main.h"
#include "Historyform.h"
#include "Historytrend.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Properties.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

using namespace trendxml;

// While this is null, ShowEditWindow returns false and changes nothing.
TTovHistoryTrend::TEditWindowHook TTovHistoryTrend::EditWindowHook = nullptr;

TTovHistoryTrend::TTovHistoryTrend(QWidget *owner) : TControl(owner) {
    FTrendEnd = THistoryTrendFrame::NowUTC();
    // Times are counted in days, so 10.0 / 1440 is ten minutes.
    FTrendBegin = FTrendEnd - 10.0 / 1440;
    FButtonFont.Size = 14;
    resize(FFrameWidth, FFrameHeight);
}

TTovHistoryTrend::~TTovHistoryTrend() {
    ClearAllPanels();
    // Both displays are deleted by hand. In work mode SetWorkMode may have given the button to the
    // control's parent, so Qt wouldn't delete it as a child of this control.
    delete FFrame;
    FFrame = nullptr;
    delete FHistoryButton;
    FHistoryButton = nullptr;
}

void TTovHistoryTrend::paintEvent(QPaintEvent *) {
    // A plain outline marks the control's place while it has no display of its own.
    if (FViewMode == 255 || (!FFrame && !FHistoryButton)) {
        QPainter p(this);
        p.setPen(Qt::darkGray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TTovHistoryTrend::resizeEvent(QResizeEvent *) {
    if (FFrame)
        FFrame->setGeometry(rect());
    // When the button has been moved to the parent widget, rect() would be read in the parent's
    // coordinates and put it in the parent's top left corner, so only a child button is resized
    // here.
    if (FHistoryButton && FHistoryButton->parentWidget() == this)
        FHistoryButton->setGeometry(rect());
}

int TTovHistoryTrend::PanelsCount() const { return static_cast<int>(FPanels.size()); }

int TTovHistoryTrend::SeriesCount(int panel) const {
    if (panel < 0 || panel >= PanelsCount())
        return 0;
    return static_cast<int>(FPanels[static_cast<size_t>(panel)].Series.size());
}

// Counts the series whose ValueKind is 1; kind 2 is the one that SetDiscretAxis and shiftDiscrete
// work on. A panel index out of range counts as empty.
int TTovHistoryTrend::AnalogSeriesCount(int panel) const {
    if (panel < 0 || panel >= PanelsCount())
        return 0;
    int n = 0;
    for (const SeriesPoints &s : FPanels[static_cast<size_t>(panel)].Series)
        if (s.ValueKind() == 1)
            ++n;
    return n;
}

int TTovHistoryTrend::AddPanel(const QString &name, const QString &comment) {
    FPanels.emplace_back();
    const int i = PanelsCount() - 1;
    // InitializePanel replaces the whole element, so the name and the comment can be set only
    // after it.
    InitializePanel(i);
    FPanels.back().PanelName = name;
    FPanels.back().Comment = comment;
    return i;
}

void TTovHistoryTrend::InitializePanel(int panel) {
    if (panel < 0 || panel >= PanelsCount())
        return;
    TSeriesPanel &p = FPanels[static_cast<size_t>(panel)];
    // The objects hanging on the series are deleted by hand, so this has to come before the
    // assignment that throws the old series away.
    for (SeriesPoints &s : p.Series)
        freeSeriesObjects(s);
    p = TSeriesPanel();
    InitSeriesAxis(p.LeftAxisCommon);
    // The cursor width belongs to the control and not to the panel, so preparing any panel, also
    // through AddPanel or a load, puts it back to 1.
    CursorWidth = 1;
}

void TTovHistoryTrend::InitSeriesAxis(TSerieLeftAxis &axis) { axis = TSerieLeftAxis(); }

void TTovHistoryTrend::freeSeriesObjects(SeriesPoints &s) {
    delete s.PropertyObject;
    // The pointers are nulled so that a second call for the same series deletes nothing.
    s.PropertyObject = nullptr;
    delete s.PasspObject;
    s.PasspObject = nullptr;
}

void TTovHistoryTrend::ClearAllPanels() {
    for (TSeriesPanel &p : FPanels)
        for (SeriesPoints &s : p.Series)
            freeSeriesObjects(s);
    FPanels.clear();
}

// Modes 1 and 2 show the button, 2 with a transparent background, and 0 shows the frame. The new
// display is created and filled before the old one is deleted. A call with the current mode
// returns at once and refreshes nothing; UpdateTrend does that.
void TTovHistoryTrend::SetTrendViewMode(uint8_t mode) {
    if (mode == FViewMode)
        return;
    // Set before UpdateTrend below, which chooses the display to fill by FViewMode.
    FViewMode = mode;
    if (mode == 1 || mode == 2) {
        if (!FHistoryButton) {
            FHistoryButton = new QToolButton(this);
            FHistoryButton->setCursor(Qt::PointingHandCursor);
            FHistoryButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
            connect(FHistoryButton, &QToolButton::clicked, this, [this] { OnHistoryButtonClick(); });
        }
        FHistoryButton->setGeometry(rect());
        FHistoryButton->setAutoRaise(mode == 2);
        FHistoryButton->setAttribute(Qt::WA_TranslucentBackground, mode == 2);
        FHistoryButton->setStyleSheet(mode == 2 ? QStringLiteral("QToolButton { background: transparent; }")
                                                : QString());
        FHistoryButton->show();
    } else {
        if (!FFrame) {
            FFrame = new THistoryTrendFrame(this);
            FFrame->setGeometry(rect());
            FFrame->Initialize();
            // Column 0 of the list isn't touched: FColumnWidths[0] goes to column 1 and
            // FColumnWidths[4] to column 5, as far as the list has that many columns.
            for (int i = 0; i < 5 && i + 1 < FFrame->lvValues->columnCount(); ++i)
                FFrame->lvValues->setColumnWidth(i + 1, FColumnWidths[i]);
        }
        FFrame->show();
    }
    UpdateTrend();
    if (mode == 0) {
        // The pointers are cleared along with the objects, since the other methods take a non-null
        // FFrame or FHistoryButton as a sign that the display exists.
        delete FHistoryButton;
        FHistoryButton = nullptr;
    } else {
        delete FFrame;
        FFrame = nullptr;
    }
    update();
}

// Pushes the stored settings into the display that fits the current mode; without such a display
// it does nothing.
void TTovHistoryTrend::UpdateTrend() {
    if (FHistoryButton && (FViewMode == 1 || FViewMode == 2)) {
        FHistoryButton->setText(FButtonCaption);
        FHistoryButton->setToolTip(FButtonHint);
        FHistoryButton->setFont(FButtonFont.toQFont());
    } else if (FFrame && FViewMode == 0) {
        FFrame->ApplySettings(this);
    }
}

void TTovHistoryTrend::SetBeginDateTime(TDateTime v) {
    // A begin after the current end is ignored without notice, so the order of calls matters. To
    // go from 10..20 to 30..40 the end must be set first: a begin of 30 would be dropped because
    // the end is still 20.
    if (v > FTrendEnd)
        return;
    FTrendBegin = v;
    if (FFrame)
        FFrame->Chart->bottomAxis()->setMinimum(v);
}

void TTovHistoryTrend::SetEndDateTime(TDateTime v) {
    // The opposite case of SetBeginDateTime: to go back from 10..20 to 1..5 the begin must be set
    // first, as an end of 5 lies before 10 and would be dropped.
    if (v < FTrendBegin)
        return;
    FTrendEnd = v;
    if (FFrame)
        FFrame->Chart->bottomAxis()->setMaximum(v);
}

// Moves both ends in one step, so the order that the single setters need doesn't matter here. It
// works only with a frame; without one the stored interval stays as it was.
bool TTovHistoryTrend::SetStartEndTime(TDateTime &begin, TDateTime &end) {
    if (!FFrame)
        return false;
    FTrendBegin = begin;
    FTrendEnd = end;
    // The fields keep the times as they were given, while the frame gets them through ToLocal.
    FFrame->SetInterval(FFrame->ToLocal(begin), FFrame->ToLocal(end));
    return true;
}

bool TTovHistoryTrend::PutCBChartChanged(TCBChartChanged callback) {
    // The copy for the field has to be made first, because the call below moves the callback away.
    // The result tells whether a frame was there to take it.
    FChartChanged = callback;
    if (FFrame)
        FFrame->SetCBChartChanged(std::move(callback));
    return FFrame != nullptr;
}

void TTovHistoryTrend::AfterRestoreProperties(bool) {
    if (FFrame) {
        // The range on the chart's axis wins over the fields, and only then are the settings
        // pushed back to the frame. This is why readSettings puts a loaded interval on the axis
        // too.
        FTrendBegin = FFrame->Chart->bottomAxis()->minimum();
        FTrendEnd = FFrame->Chart->bottomAxis()->maximum();
    }
    UpdateTrend();
}

void TTovHistoryTrend::MnemoShow(bool shown) {
    // Only an embedded frame follows the visibility of the mimic; when it is hidden, the request
    // in progress is stopped.
    if (!FFrame || FViewMode != 0)
        return;
    FFrame->FMnemoVisible = shown;
    if (!shown)
        FFrame->StopRequest();
}

bool TTovHistoryTrend::Init_New_Chart() {
    // The frame has to exist before SetWorkMode, which switches only a frame that is already
    // there.
    SetTrendViewMode(0);
    SetWorkMode();
    return true;
}

// Goes from running to editing. A button mode closes the separate trend window opened for this
// object and takes a moved button back; the embedded frame is switched out of work mode.
void TTovHistoryTrend::SetAdjustMode() {
    FWorkMode = false;
    if (FViewMode == 1 || FViewMode == 2) {
        if (IJVMnemoObjectInformation *info = HistoryHost().JVMnemoObjectInformation) {
            TGUID id;
            info->GetMnemoObjectGUID(this, id);
            if (THistoryTrendForm *f = GetListForm(id)) {
                // The index is looked up and the record removed while the form still exists, so
                // the list isn't left with a pointer to a deleted form.
                const int i = GetListFormIndex(f);
                DeleteFormRecord(i);
                delete f;
            }
        }
        if (FViewMode == 2 && FHistoryButton) {
            // Undoes the move made by SetWorkMode. Qt hides a widget when its parent changes, so
            // the button has to be shown again, and so does the control itself.
            FHistoryButton->setParent(this);
            FHistoryButton->setGeometry(rect());
            FHistoryButton->show();
            show();
        }
    } else if (FFrame) {
        // A zero at either end means that no interval is set, and the last ten minutes are taken
        // instead.
        if (FTrendBegin == 0 || FTrendEnd == 0) {
            FTrendEnd = THistoryTrendFrame::NowUTC();
            FTrendBegin = FTrendEnd - 10.0 / 1440;
        }
        FFrame->SwitchWorkMode(false);
    }
    update();
}

void TTovHistoryTrend::SetWorkMode() {
    FWorkMode = true;
    if (FViewMode == 0 && FFrame)
        FFrame->SwitchWorkMode(true);
    if (FViewMode == 2 && FHistoryButton && parentWidget()) {
        // The transparent button moves to the control's parent so that the control can be hidden
        // and what lies behind it shows through; as a child it would be hidden along with the
        // control. geometry() is already in the parent's coordinates, and raise keeps the siblings
        // from covering the button.
        FHistoryButton->setParent(parentWidget());
        FHistoryButton->setGeometry(geometry());
        FHistoryButton->show();
        FHistoryButton->raise();
        hide();
    }
    update();
}

bool TTovHistoryTrend::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    if (!EditWindowHook)
        return false;
    const bool ok = EditWindowHook(this, adding, x, y);
    // A confirmed edit makes the XML kept from a failed load out of date; if it stayed, the next
    // save would write it and lose the edit.
    if (ok)
        SettingsChanged();
    return ok;
}

void TTovHistoryTrend::OnHistoryButtonClick() {
    TGUID id;
    if (IJVMnemoObjectInformation *info = HistoryHost().JVMnemoObjectInformation)
        info->GetMnemoObjectGUID(this, id);
    // Windows are found by the object's GUID, so a second click brings the open window to the
    // front and doesn't create another. Position and settings are given only when the window is
    // created.
    THistoryTrendForm *form = GetListForm(id);
    if (!form) {
        form = AddFormToList(id, FHistoryButton);
        form->setWindowTitle(FButtonCaption.isEmpty() ? QStringLiteral("Исторический тренд") : FButtonCaption);
        form->setToolTip(FButtonHint);
        int left = 0, top = 0, w = form->width(), h = form->height();
        if (GetTrendFormSettings(GetListFormIndex(form), left, top, w, h)) {
            form->resize(w, h);
        } else {
            // Without saved settings the window opens at the mouse cursor in its own size.
            const QPoint c = QCursor::pos();
            left = c.x();
            top = c.y();
            w = form->width();
            h = form->height();
        }
        // Used when no primary screen is reported.
        QRect screen(0, 0, 1024, 768);
        if (QScreen *s = QGuiApplication::primaryScreen())
            screen = s->geometry();
        // Keeps the window 5 pixels inside the right and bottom edges. On a screen 1024 wide, a
        // window 600 wide at 700 would end at 1300, beyond 1019, so it moves left to 419.
        if (left + w > screen.width() - 5)
            left = screen.width() - w - 5;
        if (top + h > screen.height() - 5)
            top = screen.height() - h - 5;
        form->move(left, top);
        // The frame is initialized first, then takes the settings of this control, and only then
        // starts in work mode.
        form->HistoryTrendFrame1->Initialize();
        form->HistoryTrendFrame1->ApplySettings(this);
        form->HistoryTrendFrame1->SwitchWorkMode(true);
    }
    form->show();
    form->raise();
}

void TTovHistoryTrend::AlphaBlendChanged(bool on, uint8_t value) {
    // Goes through the windows in the shared list, not just the one of this control. A value of
    // 128 gives an opacity of about 0.5, and switching the blending off gives 1.
    for (TTrendFormRecord &r : TrendFormList()) {
        // The try stands inside the loop so that a form that throws doesn't keep the rest from
        // being changed.
        try {
            if (r.Form)
                r.Form->setWindowOpacity(on ? value / 255.0 : 1.0);
        } catch (...) {
        }
    }
}

// To be called whenever settings are changed on purpose. After a failed load GetXMLControlData
// writes FKeptXML in place of the fields, so without this call the change would be missing from
// the saved mimic.
void TTovHistoryTrend::SettingsChanged() { FKeptXML.reset(); }

// ---------------------------------------------------------------------------------------------
// Property lists.

namespace {
// One row gives a property's name and its two Russian texts, one for the published list and one
// for the stored list; the texts may differ.
struct PropText {
    const char *name, *published, *stored;
};
// Both lists are made from this table in this order, so a property added here turns up in both.
// Names are read as Latin-1 and the texts as UTF-8.
const PropText kProps[] = {
    {"TransparentBackground", "Фон прозрачный", "Флаг прозрачности фона"},
    {"ValueListHeight", "Высота списка", "Высота списка"},
    {"ValueListAutoSize", "Автовыбор высоты списка", "Флаг автоматического выставления высоты списка"},
    {"ValueListColor", "Цвет списка", "Цвет списка"},
    {"ValueListTransparent", "Прозрачный список", "Прозрачный список"},
    {"BackWallColor", "Цвет фона", "Цвет фона"},
    {"CursorColor", "Цвет визира", "Цвет визира"},
    {"CursorWidth", "Ширина визира", "Ширина визира"},
    {"PaintDiscretBackground", "Подрисовывать фон под дискретными графиками",
     "Флаг подрисовки фона под дискретными графиками"},
    {"DiscretBackgroundColor", "Цвет подрисовки фона под дискретными графиками",
     "Цвет подрисовки фона под дискретными графиками"},
    {"ShowPoints", "Показывать точки", "Флаг показа точек"},
    {"ShowBorder", "Рамка вокруг фрейма", "Флаг показа рамки вокруг фрейма"},
    {"ShowTopPanel", "Верхняя панель", "Флаг показа верхней панели"},
    {"ShowRightPanel", "Правая панель", "Флаг показа правой панели"},
    {"ShowValuesPanel", "Панель значений", "Флаг показа панели значений"},
    {"ShowTimePanel", "Панель времени", "Флаг показа панели времени"},
    {"ShowWatchModeButton", "Выход из следящего режима", "Флаг показа кнопки следящего режима"},
    {"TransparentPanelButton", "Прозрачные кнопки групп", "Флаг прозрачности кнопок групп"},
    {"TransparentToolButton", "Прозрачные кнопки управления", "Флаг прозрачности кнопок управления"},
    {"WatchMode", "Следящий режим", "Флаг следящего режима"},
    {"WatchModePeriod", "Интервал обновления в следящем режиме (в мсек)",
     "Частота обновления в следящем режиме (в мсек)"},
    {"GridColor", "Цвет сетки", "Цвет сетки"},
    {"ShowDetailedHint", "Показывать подробный хинт", "Флаг показа подробного хинта"},
    {"FixedListHeight", "Фиксировать высоту списка", "Флаг фиксированной высоты списка"},
    {"ChangeAxisStyleBoxVisible", "Разрешать изменение стиля осей", "Флаг разрешения изменения стиля осей"},
    {"EnableScaleTrackBar", "Разрешать показ ползунка масштаба", "Флаг разрешения показа ползунка"},
    {"ClipPoints", "Обрезать точки", "Флаг обрезки точек"},
    {"XLSExportEnable", "Разрешать экспорт в Excel", "Флаг разрешения экспорта в Excel"},
    {"PrintingEnable", "Разрешать печать", "Флаг разрешения печати"},
    {"SeparateDiscretAxis", "Разделять дискретные и аналоговые графики",
     "Флаг разделения дискретных и аналоговых осей"},
    {"AddFalsePoints", "Добавлять фальшивые точки на график", "Флаг добавления фальшивых точек на график"},
    {"FixInterval", "Фиксировать интервал отображения", "Фиксировать интервал отображения"},
    {"FixDateTimeMask", "Фиксировать маску даты и времени", "Фиксировать маску даты и времени"},
    {"DateTimeMask", "Маска даты и времени", "Маска даты и времени"},
    {"BeginDateTime", "Начальное время", "Начальное время"},
    {"EndDateTime", "Конечное время", "Конечное время"},
};
} // namespace

void TTovHistoryTrend::GetPublishedMOPropList(TMOPropList &list) {
    for (const PropText &p : kProps)
        list.AddProp(QString::fromLatin1(p.name), QString::fromUtf8(p.published));
}

void TTovHistoryTrend::GetStoredMOPropList(TMOPropList &list) {
    for (const PropText &p : kProps)
        list.AddProp(QString::fromLatin1(p.name), QString::fromUtf8(p.stored));
}

// ---------------------------------------------------------------------------------------------
// Series and passports.

namespace {
void fillFromInfo(SeriesPoints &s, const TPasspInfo &info) {
    // A name typed by the user survives; only a series that takes its name from the parameter gets
    // the cipher. The measuring limits become the value borders, the warning limits the precrash
    // borders and the alarm limits the crash borders.
    if (s.UseParameterIDAsSeriesName)
        s.Name = info.Cipher;
    s.FullName = info.ParamName;
    s.UpValueBorder = info.UpMeasuringBorder;
    s.DownValueBorder = info.DownMeasuringBorder;
    s.UpPrecrashBorder = info.UpWarningBorder;
    s.DownPrecrashBorder = info.DownWarningBorder;
    s.UpCrashBorder = info.UpAlarmBorder;
    s.DownCrashBorder = info.DownAlarmBorder;
    s.MeasureUnits = info.Units;
}

bool archiveParamOf(const TPasspHead &head, QString &alias, int32_t &id) {
    // alias and id are written only on success, so after false the caller still has its old values
    // and decides whether to keep or clear them. A missing host interface counts as a failure.
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    TDBParamRef ref{};
    if (a && a->GetDBParamByPasspEx(&head, ref) == 0) {
        alias = ArchiveText(ref.DBName);
        id = ref.ParamID;
        return true;
    }
    return false;
}
} // namespace

// Fills a series starting from its passport: texts and borders from the picker, then the archive
// parameter found by the passport head. True means only that no exception stopped the work; a
// passport that wasn't found also gives true, with placeholder texts or a cleared archive link.
bool TTovHistoryTrend::GetPassportSettings(SeriesPoints &s) {
    try {
        // The inner try keeps an exception from the picker from skipping the archive lookup below.
        try {
            TPasspInfo info;
            IJVParamPicker *picker = HistoryHost().JVParamPicker;
            if (picker && picker->GetPasspInfo(&s.Passport.Head, &info)) {
                fillFromInfo(s, info);
            } else {
                // The borders aren't touched here, so a series read from XML keeps its stored ones
                // when the picker knows nothing of the passport.
                if (s.UseParameterIDAsSeriesName)
                    s.Name = QStringLiteral("-нет данных-");
                s.FullName = QStringLiteral("-нет данных-");
                s.MeasureUnits = QStringLiteral("-нет данных-");
            }
        } catch (...) {
        }
        if (archiveParamOf(s.Passport.Head, s.DBAlias, s.DBParamID)) {
            FillDBInformation(s.DBAlias, s.DBSavePeriod, s.DBName, s.DBFileName);
        } else {
            // An empty alias together with the id -1 marks a series without an archive parameter.
            s.DBAlias.clear();
            s.DBParamID = -1;
        }
        if (s.UseSecondDB) {
            if (archiveParamOf(s.Passport2.Head, s.DB2Alias, s.DB2ParamID)) {
                FillDBInformation(s.DB2Alias, s.DB2SavePeriod, s.DB2Name, s.DB2FileName);
            } else {
                s.DB2Alias.clear();
                s.DB2ParamID = -1;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Works the other way round from GetPassportSettings: the archive alias and parameter id are
// given, and the passport head is taken from the archive's record. If the record can't be read, it
// returns false before anything in the series has changed.
bool TTovHistoryTrend::GetDBParamSettings(SeriesPoints &s) {
    try {
        IJVTPR_access4 *a = HistoryHost().JVTPR_access;
        if (!a)
            return false;
        TDBParamInfoRec p{};
        if (a->GetDBParamInfo(s.DBAlias, s.DBParamID, p) != 0)
            return false;
        // The values are listed in the order of the members of TPasspHead, so reordering those
        // members would mix them up here.
        s.Passport.Head = {p.StationID, p.PasspType, p.GroupID, p.PasspID};
        s.Passport.ValueType = p.ValueType;
        // The record may carry an alias of its own; if that is empty, the one in the series is
        // used. It serves only the lookup below, and s.DBAlias isn't changed.
        const QString dbAlias = ArchiveText(p.Alias).isEmpty() ? s.DBAlias : ArchiveText(p.Alias);
        const QString cipher = ArchiveText(p.Cipher), full = ArchiveText(p.FullName), unit = ArchiveText(p.Unit);
        // Upper and lower limits alternate: 0 and 1 are the value borders, 2 and 3 the precrash
        // borders, 4 and 5 the crash borders.
        const double limits[6] = {p.UpMeasuringBorder, p.DownMeasuringBorder, p.PMA, p.PMI, p.AMA, p.AMI};
        try {
            TPasspInfo info;
            IJVParamPicker *picker = HistoryHost().JVParamPicker;
            // The picker's data is preferred, and the archive's own texts and limits are used only
            // when it has none. If the picker throws, the series keeps the texts and borders it
            // had, and the archive details are still filled in.
            if (picker && picker->GetPasspInfo(&s.Passport.Head, &info)) {
                fillFromInfo(s, info);
            } else {
                if (s.UseParameterIDAsSeriesName)
                    s.Name = cipher;
                s.FullName = full;
                s.UpValueBorder = limits[0];
                s.DownValueBorder = limits[1];
                s.UpPrecrashBorder = limits[2];
                s.DownPrecrashBorder = limits[3];
                s.UpCrashBorder = limits[4];
                s.DownCrashBorder = limits[5];
                s.MeasureUnits = unit;
            }
        } catch (...) {
        }
        FillDBInformation(dbAlias, s.DBSavePeriod, s.DBName, s.DBFileName);
        if (s.UseSecondDB)
            FillDBInformation(s.DB2Alias, s.DB2SavePeriod, s.DB2Name, s.DB2FileName);
        return true;
    } catch (...) {
        return false;
    }
}

void TTovHistoryTrend::RequestDBInformation(bool on) {
    FDBInfoRequested = on;
    if (!on)
        return;
    for (TSeriesPanel &p : FPanels)
        for (SeriesPoints &s : p.Series) {
            // A bound series follows its passport, so its archive parameter is looked up again
            // first. If that fails, the alias and id already stored are used for the call below.
            if (s.BindToPassport) {
                QString alias;
                int32_t id = -1;
                if (archiveParamOf(s.Passport.Head, alias, id)) {
                    s.DBAlias = alias;
                    s.DBParamID = id;
                }
            }
            GetDBParamSettings(s);
        }
}

int TTovHistoryTrend::GetLeftAxisesCount() const {
    if (FActivePanelIndex < 0 || FActivePanelIndex >= PanelsCount())
        return 0;
    return static_cast<int>(FPanels[static_cast<size_t>(FActivePanelIndex)].CustomAxises.size());
}

// Sets the number of custom axes of the active panel. Axes that remain keep their settings and
// only the added ones are initialized; growing from 2 to 5 initializes axes 2, 3 and 4. An
// inactive panel index or a count outside 0..65536 is ignored.
void TTovHistoryTrend::SetLeftAxisesCount(int n) {
    if (FActivePanelIndex < 0 || FActivePanelIndex >= PanelsCount() || n < 0 || n > 65536)
        return;
    TSerieLeftAxises &a = FPanels[static_cast<size_t>(FActivePanelIndex)].CustomAxises;
    const size_t old = a.size();
    a.resize(static_cast<size_t>(n));
    for (size_t i = old; i < a.size(); ++i)
        InitSeriesAxis(a[i]);
}

// Adds one series for each passport to the frame's active panel. It needs a frame, and a count of
// 0 adds nothing but still applies the settings again.
bool TTovHistoryTrend::New_Passport(const TPassp *passports, int count, bool) {
    if (!FFrame || !passports || count < 0 || count > 65536)
        return false;
    int panel = FFrame->GetActivePanel();
    if (panel < 0) {
        // With panels present but none active there is no clear target, so the call fails; a panel
        // is created only when the frame has none at all.
        if (FFrame->PanelsCount() > 0)
            return false;
        AddPanel(QStringLiteral("Группа"), QString());
        panel = 0;
        FActivePanelIndex = 0;
    }
    if (panel >= PanelsCount())
        return false;
    SettingsChanged();
    // The frame leaves work mode before the arrays it was set up from are changed, and returns to
    // it after the settings have been applied.
    FFrame->SwitchWorkMode(false);
    TSeriesPanel &p = FPanels[static_cast<size_t>(panel)];
    for (int i = 0; i < count; ++i) {
        // An axis is added along with each series, so that the axis at index i belongs to the
        // series at index i. Remove_Passport and the XML reader count on this pairing.
        TSerieLeftAxis axis;
        InitSeriesAxis(axis);
        p.CustomAxises.push_back(axis);
        SeriesPoints s;
        // The series isn't in the array yet, so its colour is chosen against those already there,
        // including the ones added by earlier passes of this loop.
        InitializeSerie(s, p.Series);
        s.Visible = true;
        s.Passport = passports[i];
        s.SeriesType = 1;
        s.BindToPassport = true;
        TPasspInfo info;
        IJVParamPicker *picker = HistoryHost().JVParamPicker;
        if (picker && picker->GetPasspInfo(&s.Passport.Head, &info)) {
            // The name is taken from the picker whatever UseParameterIDAsSeriesName says, as a new
            // series has no name from the user to protect.
            s.Name = info.Cipher;
            s.FullName = info.ParamName;
        } else {
            s.Name.clear();
            s.FullName.clear();
        }
        if (archiveParamOf(s.Passport.Head, s.DBAlias, s.DBParamID)) {
            FillDBInformation(s.DBAlias, s.DBSavePeriod, s.DBName, s.DBFileName);
            s.DB2Alias.clear();
            s.DB2ParamID = -1;
            s.UseSecondDB = false;
        }
        p.Series.push_back(s);
    }
    FActivePanelIndex = panel;
    FFrame->ApplySettings(this);
    FFrame->SwitchWorkMode(true);
    return true;
}

// Removes a series of the active panel by its index together with its axis and its property
// objects. A wrong index or a missing frame gives false before anything has changed.
bool TTovHistoryTrend::Remove_Passport(int index) {
    try {
        if (!FFrame)
            return false;
        const int panel = FFrame->GetActivePanel();
        if (panel < 0 || panel >= PanelsCount())
            return false;
        TSeriesPanel &p = FPanels[static_cast<size_t>(panel)];
        if (index < 0 || index >= static_cast<int>(p.Series.size()))
            return false;
        SettingsChanged();
        FFrame->SwitchWorkMode(false);
        // Takes out the axis with the same index so that the later axes still match their series.
        // The list may be shorter than the series, hence the check.
        if (index < static_cast<int>(p.CustomAxises.size()))
            p.CustomAxises.erase(p.CustomAxises.begin() + index);
        // Has to come before the erase, after which the pointers are gone.
        freeSeriesObjects(p.Series[static_cast<size_t>(index)]);
        p.Series.erase(p.Series.begin() + index);
        // The later series move down by one, but their property objects hold an index into the
        // array. After removing index 1 of 4, the former series 2 and 3 are told that they are now
        // 1 and 2.
        for (size_t i = static_cast<size_t>(index); i < p.Series.size(); ++i)
            if (p.Series[i].PropertyObject)
                p.Series[i].PropertyObject->SetSeriesPoint(&p.Series, static_cast<int>(i));
        FActivePanelIndex = panel;
        FFrame->ApplySettings(this);
        FFrame->SwitchWorkMode(true);
        return true;
    } catch (...) {
        return false;
    }
}

// Returns the head of the first bound series in panel order, which SetPassp uses as its reference,
// or null if no series is bound. The pointer leads into the series itself, so it holds only until
// the panels or series are rearranged.
TPasspHead *TTovHistoryTrend::GetPassp() {
    for (TSeriesPanel &p : FPanels)
        for (SeriesPoints &s : p.Series)
            if (s.BindToPassport)
                return &s.Passport.Head;
    return nullptr;
}

// Moves the bound series of all panels to another object and keeps the distances between their
// passport numbers. If the reference is 100 and the new head 105, a series at 120 goes to 125.
// Series that aren't bound stay as they are.
bool TTovHistoryTrend::SetPassp(const TPasspHead *head, uint8_t) {
    TPasspHead *bound = GetPassp();
    if (!head || !bound)
        return false;
    SettingsChanged();
    // A copy is needed, because the loop changes the very head that bound points to.
    const TPasspHead ref = *bound;
    const int delta = static_cast<int>(head->PasspID) - static_cast<int>(ref.PasspID);
    // Station and group are replaced only if they differ from the reference, and then in each
    // bound series; if they are the same, a series with another station or group keeps its own.
    const bool station = head->StationID != ref.StationID;
    const bool group = head->GroupID != ref.GroupID;
    for (TSeriesPanel &p : FPanels)
        for (SeriesPoints &s : p.Series) {
            if (!s.BindToPassport)
                continue;
            // The second passport moves by the same distance, whether or not the second archive is
            // in use.
            for (TPassp *pp : {&s.Passport, &s.Passport2}) {
                if (station)
                    pp->Head.StationID = head->StationID;
                if (group)
                    pp->Head.GroupID = head->GroupID;
                pp->Head.PasspID = static_cast<uint16_t>(pp->Head.PasspID + delta);
            }
            QString alias;
            int32_t id = -1;
            if (archiveParamOf(s.Passport.Head, alias, id)) {
                s.DBAlias = alias;
                s.DBParamID = id;
            }
            if (s.UseSecondDB && archiveParamOf(s.Passport2.Head, alias, id)) {
                s.DB2Alias = alias;
                s.DB2ParamID = id;
            }
            // Called after both heads have been changed, since it looks up names, borders and
            // archive details by them.
            GetPassportSettings(s);
        }
    if (FFrame)
        FFrame->ApplySettings(this);
    return true;
}

// Hands the passports behind the zone bounds to the host and keeps the handles it returns.
// PasspsChanged asks for values by these handles, so this has to run first.
void TTovHistoryTrend::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    for (TSeriesPanel &p : FPanels) {
        // Panels with their value zones switched off or empty register nothing, and PasspsChanged
        // skips them by the same test.
        if (!p.UseValueZones || p.ValueZones->GetCount() == 0)
            continue;
        for (int i = 0; i < p.ValueZones->GetCount(); ++i) {
            TValueZone *z = p.ValueZones->GetItem(i);
            for (TExtAValue *b : {&z->TopBound, &z->BottomBound})
                if (b->ByPassport)
                    b->PasspHandle = addProc(b->Passport.Head, pgNormal);
        }
    }
}

void TTovHistoryTrend::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    if (!getState)
        return;
    bool changed = false;
    for (TSeriesPanel &p : FPanels) {
        if (!p.UseValueZones || p.ValueZones->GetCount() == 0)
            continue;
        for (int i = 0; i < p.ValueZones->GetCount(); ++i) {
            TValueZone *z = p.ValueZones->GetItem(i);
            for (TExtAValue *b : {&z->TopBound, &z->BottomBound}) {
                if (!b->ByPassport)
                    continue;
                const double before = b->GetValue();
                // getState works on a copy, which is taken over only when it returns true; a
                // failed query leaves the last known state in the bound.
                TPassp state = b->Passport;
                if (getState(b->PasspHandle, state))
                    b->Passport = state;
                // The values before and after are compared so that the chart is repainted once at
                // the end, and only if some bound has really moved.
                if (b->GetValue() != before)
                    changed = true;
            }
        }
    }
    if (changed && FFrame)
        FFrame->Chart->scheduleRepaint();
}

// Scales the right axis so that the discrete series of the panel fit one above another. A panel
// without any leaves the axis alone.
void TTovHistoryTrend::SetDiscretAxis(int panel) {
    if (!FFrame || panel < 0 || panel >= PanelsCount())
        return;
    int j = 0;
    for (const SeriesPoints &s : FPanels[static_cast<size_t>(panel)].Series)
        if (s.ValueKind() == 2)
            ++j;
    if (j <= 0)
        return;
    platform::chart::ChartAxis *a = FFrame->Chart->rightAxis();
    a->setAutomatic(false);
    // The bands start DiscretBandStep apart and the top one is 1 high. With three series the axis
    // runs from about -0.17 to 2 * DiscretBandStep + 1.17; the margin of 0.5 / j gets smaller as
    // series are added.
    a->setMinMax(-0.5 / j, (j - 1) * DiscretBandStep + 1 + 0.5 / j);
}

namespace {
void shiftDiscrete(TTovHistoryTrend *t, int panel, int index, double by) {
    THistoryTrendFrame *f = t->Frame();
    if (!f || panel < 0 || panel >= t->PanelsCount())
        return;
    const TArrayOfSeries &series = t->FPanels[static_cast<size_t>(panel)].Series;
    // Nothing follows the last series, so its index is refused too. The size is made an int before
    // 1 is taken off, so an empty array gives -1 and not a huge number.
    if (index < 0 || index >= static_cast<int>(series.size()) - 1)
        return;
    // Series in the chart are matched to those of the panel by index, so this holds only while the
    // frame shows this panel in the same order. The second limit covers a chart with fewer series
    // than the panel.
    for (int i = index + 1; i < static_cast<int>(series.size()) && i < f->Chart->seriesCount(); ++i) {
        if (series[static_cast<size_t>(i)].ValueKind() != 2)
            continue;
        platform::chart::ChartSeries *cs = f->Chart->series(i);
        for (int k = 0; k < cs->count(); ++k)
            cs->setY(k, cs->data().y(k) + by);
    }
}
} // namespace

// Moves the discrete series after index down by one band, which closes the gap under them;
// DisplaceDiscretSeries moves them up by one and opens it again.
void TTovHistoryTrend::SqueezeDiscretSeries(int panel, int index) { shiftDiscrete(this, panel, index, -DiscretBandStep); }
void TTovHistoryTrend::DisplaceDiscretSeries(int panel, int index) { shiftDiscrete(this, panel, index, DiscretBandStep); }

// Gives out the property objects and names of the series of the first panel, matched by position.
// The objects are made on the first call and used again later; they belong to the series and are
// deleted by freeSeriesObjects, so the caller mustn't delete them.
bool TTovHistoryTrend::GetGroupObjects(QList<QObject *> &objects, QStringList &names) {
    if (!FFrame || FFrame->PanelsCount() == 0 || FPanels.empty())
        return false;
    TArrayOfSeries &series = FPanels[0].Series;
    for (size_t i = 0; i < series.size(); ++i) {
        SeriesPoints &s = series[i];
        if (!s.PropertyObject)
            s.PropertyObject = new SeriesProperty(nullptr);
        if (!s.PasspObject)
            s.PasspObject = new TPasspHeadObject;
        // Refreshed on each call, since the head and the index may have changed after the objects
        // were made.
        s.PasspObject->PasspHead = s.Passport.Head;
        s.PropertyObject->SetSeriesPoint(&series, static_cast<int>(i));
        objects.append(s.PropertyObject);
        names.append(s.Name);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ControlXML.

namespace {

void writeAxis(pugi::xml_node n, const TSerieLeftAxis &a) {
    addBool(n, "Automatic", a.Automatic);
    addReal(n, "Minimum", a.Minimum);
    addReal(n, "Maximum", a.Maximum);
    addReal(n, "Increment", a.Increment);
    addBool(n, "Logarithmic", a.Logarithmic);
    addBool(n, "Inverted", a.Inverted);
    writeFont(n, a.Font);
    addInt(n, "DigitsAfterPoint", a.DigitsAfterPoint);
}

void readAxis(pugi::xml_node n, TSerieLeftAxis &a, TFont &scratch, bool digits) {
    a.Automatic = readBool(n, "Automatic");
    a.Minimum = readReal(n, "Minimum");
    a.Maximum = readReal(n, "Maximum");
    // The sign of a stored step is dropped, so -5 is read as 5.
    a.Increment = std::fabs(readReal(n, "Increment"));
    a.Logarithmic = readBool(n, "Logarithmic");
    a.Inverted = readBool(n, "Inverted");
    readFont(n, scratch, a.Font);
    // Read only on request; if digits is false, the element may be missing and the axis keeps its
    // value. The number is held within 0..15.
    if (digits)
        a.DigitsAfterPoint = static_cast<int32_t>(std::clamp<long long>(readInt(n, "DigitsAfterPoint"), 0, 15));
}

void writeTitle(pugi::xml_node n, const TTitleGroup &t) {
    addBool(n, "Visible", t.Visible);
    addInt(n, "Alignment", t.Alignment);
    addInt(n, "Color", static_cast<int32_t>(t.Color));
    addBool(n, "TransparentBackGround", t.TransparentBackGround);
    addBool(n, "FrameVisible", t.FrameVisible);
    addInt(n, "FrameColor", static_cast<int32_t>(t.FrameColor));
    writeFont(n, t.Font);
    addInt(n, "TitleTextStyle", t.TitleTextStyle);
    // The count tells the reader how many lines to ask for: with 3 it reads Line_0, Line_1 and
    // Line_2.
    addInt(n, "LinesCount", t.Lines.size());
    for (int i = 0; i < t.Lines.size(); ++i)
        add(n, ("Line_" + std::to_string(i)).c_str(), t.Lines[i]);
}

void readTitle(pugi::xml_node n, TTitleGroup &t, TFont &scratch, uint8_t defaultStyle) {
    t.Visible = readBool(n, "Visible");
    t.Alignment = static_cast<uint8_t>(std::clamp<long long>(readInt(n, "Alignment"), 0, 2));
    t.Color = static_cast<int32_t>(readInt(n, "Color"));
    t.TransparentBackGround = readBool(n, "TransparentBackGround");
    t.FrameVisible = readBool(n, "FrameVisible");
    t.FrameColor = static_cast<int32_t>(readInt(n, "FrameColor"));
    readFont(n, scratch, t.Font);
    // The style may be missing, and the default depends on the caller: 0 for a title and 2 for a
    // foot.
    t.TitleTextStyle = n.child("TitleTextStyle")
                           ? static_cast<uint8_t>(std::clamp<long long>(readInt(n, "TitleTextStyle"), 0, 2))
                           : defaultStyle;
    // The limit of 1000 keeps a wrong count from running a very long loop.
    const long long lines = std::clamp<long long>(readInt(n, "LinesCount"), 0, 1000);
    t.Lines.clear();
    for (long long i = 0; i < lines; ++i)
        t.Lines.append(text(n, ("Line_" + std::to_string(i)).c_str()));
}

void writePassport(pugi::xml_node parent, const char *name, const TPassp &p, const QString *fullName) {
    pugi::xml_node n = parent.append_child(name);
    addInt(n, "StationID", p.Head.StationID);
    addInt(n, "PassportType", p.Head.PasspType);
    addInt(n, "ValueType", p.ValueType);
    addInt(n, "PassportID", p.Head.PasspID);
    addInt(n, "GroupID", p.Head.GroupID);
    // Only the first passport of a series carries the full name. readPassport doesn't read it; the
    // series loop takes it from the same element.
    if (fullName)
        add(n, "FullName", *fullName);
}

void readPassport(pugi::xml_node n, TPassp &p) {
    // The values are read into a copy that is assigned at the end, so an element missing halfway
    // leaves p as it was.
    TPassp q = p;
    q.Head.StationID = static_cast<uint8_t>(readInt(n, "StationID"));
    q.Head.PasspType = static_cast<uint8_t>(readInt(n, "PassportType"));
    q.ValueType = static_cast<uint8_t>(readInt(n, "ValueType"));
    q.Head.PasspID = static_cast<uint16_t>(readInt(n, "PassportID"));
    q.Head.GroupID = static_cast<uint8_t>(readInt(n, "GroupID"));
    p = q;
}

uint8_t readByte(pugi::xml_node n, const char *name) {
    // Limited before it is narrowed: 300 becomes 255, while a bare cast would turn it into 44.
    return static_cast<uint8_t>(std::clamp<long long>(readInt(n, name), 0, 255));
}
int readInt32(pugi::xml_node n, const char *name) {
    // In the same way 3000000000 becomes 2147483647 and doesn't wrap to a negative number.
    return static_cast<int>(std::clamp<long long>(readInt(n, name), INT32_MIN, INT32_MAX));
}

// Runs a group of reads; the first missing element skips the rest and applies the defaults.
template <class Read, class Defaults> void group(Read read, Defaults defaults) {
    // Values read before the missing element have already been stored, so the defaults should set
    // the whole group again, or the reads should go through local variables. Only runtime_error is
    // caught; anything else ends the load.
    try {
        read();
    } catch (const std::runtime_error &) {
        defaults();
    }
}

} // namespace

void TTovHistoryTrend::GetXMLControlData(pugi::xml_node node) {
    if (FKeptXML) {
        // The kept document has the TovHistoryTrend element as its only child, so the copy looks
        // just like a normal save.
        node.append_copy(FKeptXML->first_child());
        return;
    }
    writeSettings(node.append_child("TovHistoryTrend"));
}

// The counterpart of readSettings. An element name changed here must be changed there as well, or
// the reader falls back to defaults or breaks off the load.
void TTovHistoryTrend::writeSettings(pugi::xml_node root) const {
    pugi::xml_node g = root.append_child("General");
    addInt(g, "ActivePanelIndex", FActivePanelIndex);
    addBool(g, "UseLocalTime", FUseLocalTime);
    addInt(g, "BackWallColor", static_cast<int32_t>(BackWallColor));
    addInt(g, "CursorColor", static_cast<int32_t>(CursorColor));
    addInt(g, "BordersMargins", FBordersMargins);
    addBool(g, "PaintDiscretBackground", PaintDiscretBackground);
    addInt(g, "DiscretBackgroundColor", static_cast<int32_t>(DiscretBackgroundColor));
    addBool(g, "ShowPoints", ShowPoints);
    // A mode of 255 means that none has been set yet and is saved as 0, the embedded frame.
    addInt(g, "ViewMode", FViewMode == 255 ? 0 : FViewMode);
    addBool(g, "AddFalsePoints", AddFalsePoints);
    addBool(g, "FixInterval", FixInterval);
    addBool(g, "FixDateTimeMask", FixDateTimeMask);
    add(g, "DateTimeMask", DateTimeMask);
    addInt(g, "MarginLeft", FMarginLeft);
    addInt(g, "MarginRight", FMarginRight);
    addInt(g, "MarginTop", FMarginTop);
    addInt(g, "MarginBottom", FMarginBottom);
    addBool(g, "ShowBorder", ShowBorder);
    addBool(g, "ShowTopPanel", ShowTopPanel);
    addBool(g, "ShowRightPanel", ShowRightPanel);
    addBool(g, "ShowValuesPanel", ShowValuesPanel);
    addBool(g, "ShowTimePanel", ShowTimePanel);
    addBool(g, "ShowWatchModeButton", ShowWatchModeButton);
    addBool(g, "TransparentToolButton", TransparentToolButton);
    addInt(g, "ButtonHeight", FButtonHeight);
    addInt(g, "ButtonWidth", FButtonWidth);
    addInt(g, "FrameHeight", FFrameHeight);
    addInt(g, "FrameWidth", FFrameWidth);
    addBool(g, "TransparentBackground", TransparentBackground);
    // The attribute repeats the time in readable form. The reader takes only the number in the
    // element, so editing the attribute has no effect.
    const auto timeAttr = [](pugi::xml_node n, const char *attr, double v) {
        n.append_attribute(attr).set_value(
            QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", v)).toStdString().c_str());
    };
    timeAttr(addReal(g, "TrendBegin", FTrendBegin), "Time", FTrendBegin);
    timeAttr(addReal(g, "TrendEnd", FTrendEnd), "Time", FTrendEnd);
    add(g, "ButtonCaption", FButtonCaption);
    add(g, "ButtonHint", FButtonHint);
    writeFont(g, FButtonFont);
    addBool(g, "WatchMode", WatchMode);
    addInt(g, "WatchModePeriod", WatchModePeriod);
    addInt(g, "GridColor", static_cast<int32_t>(GridColor));
    addInt(g, "DiscretAreaTop", FDiscretAreaTop);
    addBool(g, "SeparateDiscretAxis", SeparateDiscretAxis);
    pugi::xml_node pb = g.append_child("PanelButtons");
    addBool(pb, "Transparent", TransparentPanelButton);
    addInt(pb, "ButtonsHeight", FButtonsHeight);
    addBool(pb, "ButtonsAutoHeight", FButtonsAutoHeight);
    addInt(pb, "ButtonsWidth", FButtonsWidth);
    addBool(pb, "ButtonsAutoWidth", FButtonsAutoWidth);
    addBool(pb, "Wrapable", FWrapable);
    addInt(pb, "GroupPanelPosition", FGroupPanelPosition);
    writeFont(pb, FGroupButtonsFont);
    pugi::xml_node vl = g.append_child("ValueList");
    addInt(vl, "ListHeight", ValueListHeight);
    addBool(vl, "ValueListAutoSize", ValueListAutoSize);
    addInt(vl, "ListPanelPosition", FListPanelPosition);
    addBool(vl, "ClipPoints", ClipPoints);
    for (int i = 0; i < 5; ++i)
        addInt(vl, ("Column_" + std::to_string(i)).c_str(), FColumnWidths[i]);
    addInt(vl, "ValueListColor", static_cast<int32_t>(ValueListColor));
    addBool(vl, "ValueListTransparent", ValueListTransparent);
    addBool(vl, "ShowDetailedHint", ShowDetailedHint);
    addBool(vl, "FixedListHeight", FixedListHeight);
    addBool(vl, "ChangeAxisStyleBoxVisible", ChangeAxisStyleBoxVisible);
    addBool(vl, "EnableScaleTrackBar", EnableScaleTrackBar);
    addBool(vl, "AxisOnRight", FAxisOnRight);
    addBool(vl, "XLSExportEnable", XLSExportEnable);
    addBool(vl, "PrintingEnable", PrintingEnable);

    pugi::xml_node panels = root.append_child("Panels");
    for (const TSeriesPanel &p : FPanels) {
        pugi::xml_node pn = panels.append_child("SeriesPanel");
        pn.append_attribute("PanelName").set_value(p.PanelName.toStdString().c_str());
        add(pn, "Comment", p.Comment);
        addBool(pn, "AxisVisible", p.AxisVisible);
        addBool(pn, "NormalizeSeries", p.NormalizeSeries);
        addBool(pn, "ColorizeSingleAlarm", p.ColorizeSingleAlarm);
        addInt(pn, "MaxVertScale", p.MaxVertScale);
        pugi::xml_node ba = pn.append_child("BottomAxis");
        addBool(ba, "AxisVisible", p.BottomAxis.AxisVisible);
        addInt(ba, "LabelsAngle", p.BottomAxis.LabelsAngle);
        addInt(ba, "LabelsSize", p.BottomAxis.LabelsSize);
        writeFont(ba, p.BottomAxis.Font);
        writeAxis(pn.append_child("LeftAxisCommon"), p.LeftAxisCommon);
        pugi::xml_node ca = pn.append_child("CustomAxises");
        // One element for each custom axis. The reader accepts this list only if there are as many
        // axes as series.
        for (const TSerieLeftAxis &a : p.CustomAxises)
            writeAxis(ca.append_child("LeftAxis"), a);
        writeTitle(pn.append_child("Title"), p.Title);
        writeTitle(pn.append_child("Foot"), p.Foot);
        pugi::xml_node lg = pn.append_child("Legend");
        const TLegendGroup &l = p.Legend;
        addBool(lg, "Visible", l.Visible);
        writeFont(lg, l.Font);
        addInt(lg, "TopPos", l.TopPos);
        addInt(lg, "ColorWidth", l.ColorWidth);
        addInt(lg, "Alignment", l.Alignment);
        addBool(lg, "ResizeChart", l.ResizeChart);
        addBool(lg, "Inverted", l.Inverted);
        addInt(lg, "HorizMargin", l.HorizMargin);
        addInt(lg, "VertMargin", l.VertMargin);
        addInt(lg, "LegendColor", static_cast<int32_t>(l.LegendColor));
        addBool(lg, "Transparent", l.Transparent);
        addBool(lg, "FrameVisible", l.FrameVisible);
        addInt(lg, "FrameColor", static_cast<int32_t>(l.FrameColor));
        addInt(lg, "ShadowColor", static_cast<int32_t>(l.ShadowColor));
        addInt(lg, "ShadowSize", l.ShadowSize);
        addInt(lg, "WhatShowInLegend", l.WhatShowInLegend);
        addBool(pn, "UseTimeZones", p.UseTimeZones);
        addBool(pn, "UseValueZones", p.UseValueZones);
        addBool(pn, "UseCrashZones", p.UseCrashZones);
        pugi::xml_node tz = pn.append_child("TimeZones");
        for (int i = 0; i < p.TimeZones->GetCount(); ++i)
            p.TimeZones->GetItem(i)->SaveToXML(tz.append_child("TimeZone"));
        pugi::xml_node vz = pn.append_child("ValueZones");
        for (int i = 0; i < p.ValueZones->GetCount(); ++i)
            p.ValueZones->GetItem(i)->SaveToXML(vz.append_child("ValueZone"));
        writePassport(pn, "CrashZonePassport", p.CrashZonePassport, nullptr);
        pugi::xml_node se = pn.append_child("Series");
        for (const SeriesPoints &s : p.Series) {
            pugi::xml_node sn = se.append_child("Serie");
            sn.append_attribute("Name").set_value(s.Name.toStdString().c_str());
            writePassport(sn, "Passport", s.Passport, &s.FullName);
            writePassport(sn, "Passport2", s.Passport2, nullptr);
            add(sn, "DBAlias", s.DBAlias);
            addInt(sn, "DBParamID", s.DBParamID);
            addReal(sn, "UpValueBorder", s.UpValueBorder);
            addReal(sn, "DownValueBorder", s.DownValueBorder);
            addReal(sn, "UpPrecrashBorder", s.UpPrecrashBorder);
            addReal(sn, "DownPrecrashBorder", s.DownPrecrashBorder);
            addReal(sn, "UpCrashBorder", s.UpCrashBorder);
            addReal(sn, "DownCrashBorder", s.DownCrashBorder);
            addInt(sn, "DBSavePeriod", s.DBSavePeriod);
            add(sn, "DB2Alias", s.DB2Alias);
            addInt(sn, "DB2ParamID", s.DB2ParamID);
            addBool(sn, "UseSecondDB", s.UseSecondDB);
            addInt(sn, "SeriesType", s.SeriesType);
            addInt(sn, "SeriesColor", static_cast<int32_t>(s.SeriesColor));
            addBool(sn, "UseParameterIDAsSeriesName", s.UseParameterIDAsSeriesName);
            addBool(sn, "BindToPassport", s.BindToPassport);
            addInt(sn, "LineWidth", s.LineWidth);
            addBool(sn, "Approximate", s.Approximate);
            addBool(sn, "InvertStairs", s.InvertStairs);
            add(sn, "MeasureUnits", s.MeasureUnits);
            addBool(sn, "ForePaint", s.ForePaint);
            // Interval is a readable copy of the number, like Time above, and isn't read back.
            pugi::xml_node ft = addReal(sn, "ForeTime", s.ForeTime);
            ft.append_attribute("Interval").set_value(
                platform::format::formatDateTime("hh:nn:ss", s.ForeTime).c_str());
            addInt(sn, "PointSize", s.PointSize);
            addInt(sn, "PointStyle", s.PointStyle);
        }
        addInt(pn, "LeftAxisesStyle", p.LeftAxisesStyle);
    }
}

// Loads the settings and lets no exception out of readSettings. After a failure the fields read up
// to that point stay in force, while the source XML is kept for the next save.
void TTovHistoryTrend::SetXMLControlData(pugi::xml_node node) {
    pugi::xml_node root = node.child("TovHistoryTrend");
    // Dropped before reading; otherwise XML left from an earlier failed load would be saved in
    // place of the settings loaded now.
    FKeptXML.reset();
    uint8_t view = 0;
    try {
        readSettings(root);
        view = FViewMode; // readSettings leaves the view read in FViewMode's place below
    } catch (const std::exception &e) {
        // The load ended early: keep what was given, so that saving the mimic loses nothing.
        if (root) {
            // A copy of its own is needed, since the caller's document may be gone by the time of
            // the next save.
            FKeptXML = std::make_unique<pugi::xml_document>();
            FKeptXML->append_copy(root);
        }
        platform::log::warning(std::string("TovHistoryTrend: ") + e.what());
    } catch (...) {
        if (root) {
            FKeptXML = std::make_unique<pugi::xml_document>();
            FKeptXML->append_copy(root);
        }
    }
    (void)view;
}

// Reads what writeSettings wrote. Elements tested with child() first or read inside group may be
// missing; any other missing element throws and ends the load, and SetXMLControlData then keeps
// the XML.
void TTovHistoryTrend::readSettings(pugi::xml_node root) {
    TFont scratch;
    uint8_t viewRead = 0;
    // The destructor switches the view on each way out, also when a read throws, and so after the
    // settings that the new display needs. It refers to viewRead, which is declared earlier and
    // therefore still alive. An exception mustn't leave a destructor, so the switch has to deal
    // with its own. If the mode is unchanged the switch does nothing, and the new fields reach the
    // display through AfterRestoreProperties.
    struct ViewSwitch {
        TTovHistoryTrend *t;
        uint8_t *view;
        ~ViewSwitch() { t->SetTrendViewMode(*view); }
    } viewSwitch{this, &viewRead};
    // viewRead is still 0 here, so a missing root also leads to the embedded frame.
    if (!root)
        throw std::runtime_error("element \"TovHistoryTrend\" is missing");
    pugi::xml_node g = child(root, "General");
    FActivePanelIndex = readInt32(g, "ActivePanelIndex");
    FUseLocalTime = readBool(g, "UseLocalTime");
    BackWallColor = readInt32(g, "BackWallColor");
    CursorColor = g.child("CursorColor") ? readInt32(g, "CursorColor") : 0;
    FBordersMargins = readByte(g, "BordersMargins");
    PaintDiscretBackground = readBool(g, "PaintDiscretBackground");
    DiscretBackgroundColor = readInt32(g, "DiscretBackgroundColor");
    ShowPoints = readBool(g, "ShowPoints");
    viewRead = g.child("ViewMode") ? readByte(g, "ViewMode") : 0;
    // Only 0, 1 and 2 are accepted from the XML; a mode such as 7 becomes 0.
    if (viewRead > 2)
        viewRead = 0;
    AddFalsePoints = g.child("AddFalsePoints") ? readBool(g, "AddFalsePoints") : true;
    FixInterval = g.child("FixInterval") ? readBool(g, "FixInterval") : false;
    group(
        [&] {
            FixDateTimeMask = readBool(g, "FixDateTimeMask");
            DateTimeMask = text(g, "DateTimeMask");
        },
        [&] { DateTimeMask = QStringLiteral("dd mmm yyyy hh:nn:ss::zz"); });
    FMarginLeft = readInt32(g, "MarginLeft");
    FMarginRight = readInt32(g, "MarginRight");
    FMarginTop = readInt32(g, "MarginTop");
    FMarginBottom = readInt32(g, "MarginBottom");
    ShowBorder = readBool(g, "ShowBorder");
    // The three flags stand or fall together: if ShowRightPanel is missing, all three become true,
    // even when ShowTopPanel has just been read as false.
    group(
        [&] {
            ShowTopPanel = readBool(g, "ShowTopPanel");
            ShowRightPanel = readBool(g, "ShowRightPanel");
            ShowValuesPanel = readBool(g, "ShowValuesPanel");
        },
        [&] { ShowTopPanel = ShowRightPanel = ShowValuesPanel = true; });
    group(
        [&] {
            ShowTimePanel = readBool(g, "ShowTimePanel");
            ShowWatchModeButton = readBool(g, "ShowWatchModeButton");
        },
        [&] { ShowTimePanel = ShowWatchModeButton = true; });
    TransparentToolButton = g.child("TransparentToolButton") ? readBool(g, "TransparentToolButton") : true;
    FButtonHeight = readInt32(g, "ButtonHeight");
    FButtonWidth = readInt32(g, "ButtonWidth");
    FFrameHeight = readInt32(g, "FrameHeight");
    FFrameWidth = readInt32(g, "FrameWidth");
    TransparentBackground = readBool(g, "TransparentBackground");
    // Both ends go through local variables, so the interval comes wholly from the XML or is wholly
    // the last ten minutes.
    group(
        [&] {
            const double b = readReal(g, "TrendBegin");
            const double e = readReal(g, "TrendEnd");
            FTrendBegin = b;
            FTrendEnd = e;
        },
        [&] {
            FTrendEnd = THistoryTrendFrame::NowUTC();
            FTrendBegin = FTrendEnd - 10.0 / 1440;
        });
    // The axis has to get the loaded interval at once, because AfterRestoreProperties copies the
    // axis range back into the fields and would otherwise bring back the old one.
    if (FFrame)
        FFrame->Chart->bottomAxis()->setMinMax(FTrendBegin, FTrendEnd);
    FButtonCaption = g.child("ButtonCaption") ? nodeText(g.child("ButtonCaption")) : QString();
    FButtonHint = g.child("ButtonHint") ? nodeText(g.child("ButtonHint")) : QString();
    readFont(g, scratch, FButtonFont);
    group(
        [&] {
            WatchMode = readBool(g, "WatchMode");
            // The update period is at least 50 ms: a stored 10 becomes 50.
            WatchModePeriod = std::max(50, readInt32(g, "WatchModePeriod"));
        },
        [&] {
            WatchMode = false;
            WatchModePeriod = 5000;
        });
    GridColor = g.child("GridColor") ? readInt32(g, "GridColor") : 0x808080;
    group(
        [&] {
            FDiscretAreaTop = std::clamp(readInt32(g, "DiscretAreaTop"), 0, 100);
            SeparateDiscretAxis = readBool(g, "SeparateDiscretAxis");
        },
        [&] {
            FDiscretAreaTop = 70;
            SeparateDiscretAxis = false;
        });
    group(
        [&] {
            pugi::xml_node pb = child(g, "PanelButtons");
            FButtonsHeight = readInt32(pb, "ButtonsHeight");
            FButtonsAutoHeight = readBool(pb, "ButtonsAutoHeight");
            FButtonsWidth = readInt32(pb, "ButtonsWidth");
            FButtonsAutoWidth = readBool(pb, "ButtonsAutoWidth");
            TransparentPanelButton = readBool(pb, "Transparent");
            FWrapable = readBool(pb, "Wrapable");
            FGroupPanelPosition = readByte(pb, "GroupPanelPosition");
            if (FGroupPanelPosition > 3)
                FGroupPanelPosition = 0;
            readFont(pb, scratch, FGroupButtonsFont);
        },
        [&] {
            FButtonsHeight = 17;
            FButtonsAutoHeight = true;
            FButtonsWidth = 100;
            FButtonsAutoWidth = true;
            TransparentPanelButton = true;
            FWrapable = true;
            FGroupPanelPosition = 0;
        });
    // child() gives an empty node when the element is missing, and looking for children in that
    // finds nothing. The optional reads below then take their defaults without a test of their
    // own.
    pugi::xml_node vl = g.child("ValueList");
    group(
        [&] {
            pugi::xml_node v = child(g, "ValueList");
            ValueListHeight = std::max(0, readInt32(v, "ListHeight"));
            ValueListAutoSize = readBool(v, "ValueListAutoSize");
            ValueListColor = readInt32(v, "ValueListColor");
            ValueListTransparent = readBool(v, "ValueListTransparent");
            int w[5];
            for (int i = 0; i < 5; ++i)
                w[i] = std::clamp(readInt32(v, ("Column_" + std::to_string(i)).c_str()), 0, 10000);
            std::copy(w, w + 5, FColumnWidths);
        },
        [&] {
            ValueListHeight = 50;
            ValueListAutoSize = false;
            ValueListColor = 0xFFFFFF;
            ValueListTransparent = true;
            const int w[5] = {30, 100, 200, 100, 200};
            std::copy(w, w + 5, FColumnWidths);
        });
    group(
        [&] {
            FListPanelPosition = readByte(vl, "ListPanelPosition");
            if (FListPanelPosition > 3)
                FListPanelPosition = 0;
            ClipPoints = readBool(vl, "ClipPoints");
        },
        [&] {
            FListPanelPosition = 0;
            ClipPoints = false;
        });
    ShowDetailedHint = vl.child("ShowDetailedHint") ? readBool(vl, "ShowDetailedHint") : true;
    FixedListHeight = vl.child("FixedListHeight") ? readBool(vl, "FixedListHeight") : false;
    ChangeAxisStyleBoxVisible = vl.child("ChangeAxisStyleBoxVisible") ? readBool(vl, "ChangeAxisStyleBoxVisible") : false;
    group(
        [&] {
            EnableScaleTrackBar = readBool(vl, "EnableScaleTrackBar");
            FAxisOnRight = readBool(vl, "AxisOnRight");
        },
        [&] { EnableScaleTrackBar = FAxisOnRight = false; });
    XLSExportEnable = vl.child("XLSExportEnable") ? readBool(vl, "XLSExportEnable") : false;
    PrintingEnable = vl.child("PrintingEnable") ? readBool(vl, "PrintingEnable") : true;

    // This throws if Panels is missing, and it stands before ClearAllPanels so that the present
    // panels survive such a load.
    pugi::xml_node panels = child(root, "Panels");
    ClearAllPanels();
    // Only elements are counted, as text and comments are nodes too. The array then gets its full
    // size before the loop, so the reference p taken for each panel stays valid.
    int panelCount = 0;
    for (pugi::xml_node c = panels.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            ++panelCount;
    if (panelCount > 65536)
        throw std::runtime_error("too many panels");
    FPanels.resize(static_cast<size_t>(panelCount));
    for (int i = 0; i < panelCount; ++i)
        InitializePanel(i);
    int pi = 0;
    for (pugi::xml_node pn = panels.first_child(); pn; pn = pn.next_sibling()) {
        if (pn.type() != pugi::node_element)
            continue;
        // pi moves on under the same element test as the count above, so it can't run past the end
        // of the array.
        TSeriesPanel &p = FPanels[static_cast<size_t>(pi++)];
        p.PanelName = QString::fromUtf8(pn.attribute("PanelName").value());
        p.Comment = pn.child("Comment") ? nodeText(pn.child("Comment")) : QString();
        p.AxisVisible = readBool(pn, "AxisVisible");
        p.NormalizeSeries = readBool(pn, "NormalizeSeries");
        p.ColorizeSingleAlarm = readBool(pn, "ColorizeSingleAlarm");
        p.MaxVertScale = std::clamp(readInt32(pn, "MaxVertScale"), 1, 1000);
        // Title and foot share one group, so a gap in the title leaves the foot unread as well.
        // What was read before the gap stays, and the rest keeps the values of a new panel.
        group(
            [&] {
                readTitle(child(pn, "Title"), p.Title, scratch, 0);
                readTitle(child(pn, "Foot"), p.Foot, scratch, 2);
            },
            [] {});
        group(
            [&] {
                pugi::xml_node lg = child(pn, "Legend");
                TLegendGroup &l = p.Legend;
                l.Visible = readBool(lg, "Visible");
                readFont(lg, scratch, l.Font);
                l.TopPos = readInt32(lg, "TopPos");
                l.ColorWidth = readInt32(lg, "ColorWidth");
                l.Alignment = static_cast<uint8_t>(std::clamp(readInt32(lg, "Alignment"), 0, 3));
                l.ResizeChart = readBool(lg, "ResizeChart");
                l.Inverted = readBool(lg, "Inverted");
                l.HorizMargin = readInt32(lg, "HorizMargin");
                l.VertMargin = readInt32(lg, "VertMargin");
                l.LegendColor = readInt32(lg, "LegendColor");
                l.Transparent = readBool(lg, "Transparent");
                l.FrameVisible = readBool(lg, "FrameVisible");
                l.FrameColor = readInt32(lg, "FrameColor");
                l.ShadowColor = readInt32(lg, "ShadowColor");
                l.ShadowSize = readInt32(lg, "ShadowSize");
                l.WhatShowInLegend = readInt32(lg, "WhatShowInLegend");
            },
            [] {});
        // Zones are added one by one, so a failure can leave some of them behind; the defaults
        // clear the list and switch the zones off, which gives all of them or none.
        group(
            [&] {
                p.UseTimeZones = readBool(pn, "UseTimeZones");
                pugi::xml_node tz = child(pn, "TimeZones");
                for (pugi::xml_node z = tz.first_child(); z; z = z.next_sibling())
                    if (z.type() == pugi::node_element)
                        p.TimeZones->Add()->ReadFromXML(z);
            },
            [&] {
                p.TimeZones->Clear();
                p.UseTimeZones = false;
            });
        group(
            [&] {
                p.UseValueZones = readBool(pn, "UseValueZones");
                pugi::xml_node vz = child(pn, "ValueZones");
                for (pugi::xml_node z = vz.first_child(); z; z = z.next_sibling())
                    if (z.type() == pugi::node_element)
                        p.ValueZones->Add()->ReadFromXML(z);
            },
            [&] {
                p.ValueZones->Clear();
                p.UseValueZones = false;
            });
        group(
            [&] {
                p.UseCrashZones = readBool(pn, "UseCrashZones");
                readPassport(child(pn, "CrashZonePassport"), p.CrashZonePassport);
            },
            [&] { p.UseCrashZones = false; });
        pugi::xml_node series = child(pn, "Series");
        int seriesCount = 0;
        for (pugi::xml_node c = series.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                ++seriesCount;
        if (seriesCount > 65536)
            throw std::runtime_error("too many series");
        for (pugi::xml_node sn = series.first_child(); sn; sn = sn.next_sibling()) {
            if (sn.type() != pugi::node_element)
                continue;
            p.Series.emplace_back();
            SeriesPoints &s = p.Series.back();
            // The values set below differ from those of a new series and stand for whatever the
            // optional reads don't supply. If UpValueBorder is missing, for example, the three
            // upper borders stay 0.
            s = SeriesPoints();
            s.Name.clear();
            s.UseParameterIDAsSeriesName = false;
            s.LineWidth = 0;
            s.Approximate = false;
            s.PointSize = 0;
            s.PointStyle = 0;
            s.DBParamID = 0;
            s.UpValueBorder = s.UpPrecrashBorder = s.UpCrashBorder = 0;
            s.ForePaint = false;
            s.ForeTime = 0;
            s.SeriesType = 0;
            s.Visible = true;
            // A series without a name ends the whole load and isn't merely skipped, since leaving
            // it out would lose it at the next save.
            if (!sn.attribute("Name"))
                throw std::runtime_error("attribute \"Name\" is missing");
            s.Name = QString::fromUtf8(sn.attribute("Name").value());
            s.UseParameterIDAsSeriesName = readBool(sn, "UseParameterIDAsSeriesName");
            s.BindToPassport = sn.child("BindToPassport") ? readBool(sn, "BindToPassport") : false;
            group(
                [&] {
                    s.DBAlias = text(sn, "DBAlias");
                    s.DBParamID = readInt32(sn, "DBParamID");
                },
                [&] {
                    s.DBAlias.clear();
                    s.DBParamID = -1;
                });
            group(
                [&] {
                    s.DB2Alias = text(sn, "DB2Alias");
                    s.DB2ParamID = readInt32(sn, "DB2ParamID");
                    s.UseSecondDB = readBool(sn, "UseSecondDB");
                },
                [&] {
                    s.DB2Alias.clear();
                    s.DB2ParamID = -1;
                    s.UseSecondDB = false;
                });
            pugi::xml_node pp = child(sn, "Passport");
            readPassport(pp, s.Passport);
            s.FullName = pp.child("FullName") ? nodeText(pp.child("FullName")) : QString();
            s.DBSavePeriod = readInt32(sn, "DBSavePeriod");
            // The second passport is optional; without it the series gets an empty one with the
            // value type 1.
            group([&] { readPassport(child(sn, "Passport2"), s.Passport2); },
                  [&] {
                      s.Passport2 = TPassp{};
                      s.Passport2.ValueType = 1;
                  });
            group(
                [&] {
                    s.UpValueBorder = readReal(sn, "UpValueBorder");
                    s.DownValueBorder = readReal(sn, "DownValueBorder");
                    s.UpPrecrashBorder = readReal(sn, "UpPrecrashBorder");
                    s.DownPrecrashBorder = readReal(sn, "DownPrecrashBorder");
                    s.UpCrashBorder = readReal(sn, "UpCrashBorder");
                    s.DownCrashBorder = readReal(sn, "DownCrashBorder");
                },
                [] {});
            s.MeasureUnits = sn.child("MeasureUnits") ? nodeText(sn.child("MeasureUnits")) : QString();
            // Runs after the stored name, texts and borders have been read, so the host's present
            // data replaces them. UseParameterIDAsSeriesName has to be known by now, as it decides
            // whether the name may be replaced. When the archive can't supply an unbound series,
            // the stored values remain. Colour, line and points are read afterwards and don't
            // depend on the host.
            if (s.BindToPassport)
                GetPassportSettings(s);
            else
                GetDBParamSettings(s);
            s.SeriesType = readByte(sn, "SeriesType");
            s.SeriesColor = readInt32(sn, "SeriesColor");
            s.LineWidth = readByte(sn, "LineWidth");
            s.Approximate = readBool(sn, "Approximate");
            s.InvertStairs = sn.child("InvertStairs") ? readBool(sn, "InvertStairs") : false;
            s.PointSize = readByte(sn, "PointSize");
            // Point styles end at 8, and a larger number is read as 8.
            s.PointStyle = std::min<uint8_t>(readByte(sn, "PointStyle"), 8);
            group(
                [&] {
                    s.ForePaint = readBool(sn, "ForePaint");
                    s.ForeTime = readReal(sn, "ForeTime");
                },
                [&] {
                    s.ForePaint = false;
                    s.ForeTime = 0;
                });
        }
        // Axes: the current format first, the old one on any failure.
        bool current = false;
        // This format needs exactly one custom axis for each series. Three series with two
        // LeftAxis elements leave current false, just as a missing element does, and the block
        // below then replaces whatever was read here.
        try {
            readAxis(child(pn, "LeftAxisCommon"), p.LeftAxisCommon, scratch, true);
            pugi::xml_node ca = child(pn, "CustomAxises");
            int n = 0;
            for (pugi::xml_node c = ca.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element)
                    ++n;
            // Sized to the series beforehand, so that the axis read at index i belongs to the
            // series at index i.
            p.CustomAxises.assign(p.Series.size(), TSerieLeftAxis());
            if (n == static_cast<int>(p.Series.size())) {
                int i = 0;
                for (pugi::xml_node c = ca.first_child(); c; c = c.next_sibling())
                    if (c.type() == pugi::node_element)
                        readAxis(c, p.CustomAxises[static_cast<size_t>(i++)], scratch, true);
                current = true;
            }
        } catch (const std::runtime_error &) {
            current = false;
        }
        if (!current) {
            // A single axis describes the whole panel here. If this element is missing too, the
            // exception isn't caught in this function and the load fails.
            pugi::xml_node la = child(pn, "LeftAxis");
            TSerieLeftAxis a;
            a.Automatic = readBool(la, "Automatic");
            a.Minimum = readReal(la, "Minimum");
            a.Maximum = readReal(la, "Maximum");
            a.Increment = std::fabs(readReal(la, "Increment"));
            // In this format the visibility is stored inside the axis, so it replaces the value
            // read from the panel above.
            p.AxisVisible = readBool(la, "AxisVisible");
            a.Logarithmic = readBool(la, "Logarithmic");
            a.Inverted = readBool(la, "Inverted");
            readFont(la, scratch, a.Font);
            // This format gives no number of digits, so 2 is used.
            a.DigitsAfterPoint = 2;
            p.LeftAxisCommon = a;
            // Each series gets its own copy of the one axis, which keeps axes and series equal in
            // number.
            p.CustomAxises.assign(p.Series.size(), a);
        }
        // Both a missing style and one above 3 end up as 3.
        p.LeftAxisesStyle = pn.child("LeftAxisesStyle") ? std::min<uint8_t>(readByte(pn, "LeftAxisesStyle"), 3) : 3;
        pugi::xml_node ba = child(pn, "BottomAxis");
        p.BottomAxis.AxisVisible = readBool(ba, "AxisVisible");
        // The angle is held within 0..360 degrees, so 400 becomes 360 and doesn't wrap to 40.
        p.BottomAxis.LabelsAngle = std::clamp(readInt32(ba, "LabelsAngle"), 0, 360);
        p.BottomAxis.LabelsSize = std::clamp(readInt32(ba, "LabelsSize"), 0, 10000);
        readFont(ba, scratch, p.BottomAxis.Font);
    }
}
