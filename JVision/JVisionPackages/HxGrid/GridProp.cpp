#include "GridProp.h"

#include "IntInput.h"
#include "OutputView.h"
#include "TermEdit.h"

#include "Platform/FindDialog/FindDialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/ScriptEdit.h"

#include <QAction>
#include <functional>
#include <QFrame>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

THxGridPropForm::THxGridPropForm(QWidget *parent) : QDialog(parent) {
    setObjectName("HxGridPropForm");
    setWindowTitle(QStringLiteral(" Свойства таблицы параметров"));
    setWindowIcon(QIcon(QStringLiteral(":/HxGrid/icons/HXGRIDICON.xpm")));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(572, 424);
    auto *main = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    auto *term = tools->addAction(QStringLiteral("Вставить/Редактировать терм"));
    term->setObjectName("TermAction");
    term->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    term->setToolTip(QStringLiteral("Вставить/Редактировать терм"));
    connect(term, &QAction::triggered, this, &THxGridPropForm::TermActionExecute);
    auto *multi = tools->addAction(QStringLiteral("Вставить термы"));
    multi->setObjectName("MultiTermAction");
    multi->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    multi->setToolTip(QStringLiteral("Вставить один или несколько термов"));
    connect(multi, &QAction::triggered, this, &THxGridPropForm::MultiTermActionExecute);
    tools->addSeparator();
    auto *rowHeight = tools->addAction(QStringLiteral("Высота строки"));
    rowHeight->setObjectName("RowHeightAction");
    connect(rowHeight, &QAction::triggered, this, &THxGridPropForm::RowHeightActionExecute);
    auto *columnWidth = tools->addAction(QStringLiteral("Ширина столбца"));
    columnWidth->setObjectName("ColumnWidthAction");
    connect(columnWidth, &QAction::triggered, this, &THxGridPropForm::ColumnWidthActionExecute);
    tools->addSeparator();
    auto plain = [this, tools](const char *name, const QString &caption, std::function<void()> run) {
        QAction *a = tools->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    plain("AddRowAction", QStringLiteral("Вставить строку"), [this] {
        TemplateGrid->insertRow();
        changed();
    });
    plain("AddColumnAction", QStringLiteral("Вставить столбец"), [this] {
        TemplateGrid->insertColumn();
        changed();
    });
    plain("DeleteRowsAction", QStringLiteral("Удалить строки"), [this] {
        TemplateGrid->deleteRows();
        changed();
    });
    plain("DeleteColumnsAction", QStringLiteral("Удалить столбцы"), [this] {
        TemplateGrid->deleteColumns();
        changed();
    });
    tools->addSeparator();
    plain("BoldAction", QStringLiteral("Полужирный"), [this] { ToggleFont(0); });
    plain("ItalicAction", QStringLiteral("Курсив"), [this] { ToggleFont(1); });
    plain("UnderlineAction", QStringLiteral("Подчеркнутый"), [this] { ToggleFont(2); });
    plain("LeftAction", QStringLiteral("По левому краю"), [this] { Align(platform::report::HAlignLeft); });
    plain("CenterAction", QStringLiteral("По центру"), [this] { Align(platform::report::HAlignCenter); });
    plain("RightAction", QStringLiteral("По правому краю"), [this] { Align(platform::report::HAlignRight); });
    plain("UnionAction", QStringLiteral("Объединение"), [this] { UnionActionExecute(); });
    tools->addSeparator();
    QAction *find = tools->addAction(QStringLiteral("Найти"));
    find->setObjectName("FindAction");
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    connect(find, &QAction::triggered, this, [this] { FindActionExecute(false); });
    QAction *replace = tools->addAction(QStringLiteral("Заменить"));
    replace->setObjectName("ReplaceAction");
    replace->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    connect(replace, &QAction::triggered, this, [this] { FindActionExecute(true); });
    main->addWidget(tools);
    PageControl = new QTabWidget(this);
    main->addWidget(PageControl, 1);

    // "Шаблон": the template itself, editable.
    TemplateGrid = new platform::report::WorkbookGrid;
    TemplateGrid->setObjectName("TemplateGrid");
    TemplateGrid->setColumnHeadersVisible(true);
    TemplateGrid->setRowHeadersVisible(true);
    TemplateGrid->setFormulaPanelVisible(true);
    TemplateGrid->setScrollBarsVisible(true);
    TemplateGrid->setBorder(true);
    PageControl->addTab(TemplateGrid, QStringLiteral("Шаблон"));

    auto check = [](QWidget *p, const QString &text, const QString &hint = QString()) {
        auto *c = new QCheckBox(text, p);
        c->setToolTip(hint);
        return c;
    };
    // "Настройки".
    auto *options = new QWidget;
    auto *o = new QGridLayout(options);
    ColsVisibleCheckBox = check(options, QStringLiteral("Номера столбцов"),
                                QStringLiteral("В шаблоне номера столбцов отображаются всегда"));
    RowsVisibleCheckBox =
        check(options, QStringLiteral("Номера строк"), QStringLiteral("В шаблоне номера строк отображаются всегда"));
    o->addWidget(ColsVisibleCheckBox, 0, 0);
    o->addWidget(RowsVisibleCheckBox, 1, 0);
    auto *menuBox = new QGroupBox(QStringLiteral("Всплывающее меню"), options);
    menuBox->setToolTip(QStringLiteral("По правой клавише мыши в рабочем режиме"));
    auto *m = new QVBoxLayout(menuBox);
    MenuCheckBox = check(menuBox, QStringLiteral("Всплывающее меню"), QStringLiteral("По правой клавише мыши в рабочем режиме"));
    InfoCheckBox = check(menuBox, QStringLiteral("Информация о парам."));
    WriteCheckBox = check(menuBox, QStringLiteral("Запись значений"));
    PrintCheckBox = check(menuBox, QStringLiteral("Печать"));
    ExcelCheckBox = check(menuBox, QStringLiteral("Экспорт в Excel"));
    HtmlCheckBox = check(menuBox, QStringLiteral("Экспорт в HTML"));
    for (QCheckBox *c : {MenuCheckBox, InfoCheckBox, WriteCheckBox, PrintCheckBox, ExcelCheckBox, HtmlCheckBox})
        m->addWidget(c);
    o->addWidget(menuBox, 0, 1, 4, 1);
    o->addWidget(new QLabel(QStringLiteral("Текст при ОШ43"), options), 2, 0);
    Err43Edit = new QLineEdit(options);
    Err43Edit->setToolTip(QStringLiteral("Текст при недостоверном значении тега"));
    o->addWidget(Err43Edit, 3, 0);
    BorderCheckBox = check(options, QStringLiteral("Бордюр вокруг таблицы"), QStringLiteral("Не влияет на отображение шаблона"));
    NoScrollCheckBox = check(options, QStringLiteral("Не показывать полосы прокрутки"),
                             QStringLiteral("Не влияет на отображение шаблона"));
    UseScriptCheckBox = check(options, QStringLiteral("Использовать скрипт"));
    o->addWidget(BorderCheckBox, 4, 0);
    o->addWidget(NoScrollCheckBox, 5, 0);
    o->addWidget(UseScriptCheckBox, 6, 0);
    o->setRowStretch(7, 1);
    PageControl->addTab(options, QStringLiteral("Настройки"));

    // "Настройки параметров".
    auto *params = new QWidget;
    auto *p = new QGridLayout(params);
    auto *analog = new QGroupBox(QStringLiteral(" Отображение аналоговых параметров "), params);
    auto *a = new QVBoxLayout(analog);
    AlarmBkRadio = new QRadioButton(QStringLiteral("Сигнализирующие цвета фона"), analog);
    AlarmFontRadio = new QRadioButton(QStringLiteral("Сигнализирующие цвета шрифта"), analog);
    NoAlarmRadio = new QRadioButton(QStringLiteral("Не использовать сигнализирующие цвета"), analog);
    HistogCheckBox = check(analog, QStringLiteral("В виде гистограммы"));
    HorizRadio = new QRadioButton(QStringLiteral("Горизонтальной"));
    VertRadio = new QRadioButton(QStringLiteral("Вертикальной"));
    auto *orientation = new QGroupBox(analog);
    auto *ol = new QHBoxLayout(orientation);
    ol->addWidget(HorizRadio);
    ol->addWidget(VertRadio);
    HexCheckBox = check(analog, QStringLiteral("Шестнадцатиричный вид"));
    HexSpin = new QSpinBox(analog);
    HexSpin->setRange(1, 16);
    for (QWidget *w : std::initializer_list<QWidget *>{AlarmBkRadio, AlarmFontRadio, NoAlarmRadio, HistogCheckBox,
                                                        orientation, HexCheckBox, HexSpin})
        a->addWidget(w);
    p->addWidget(analog, 0, 0, 2, 1);
    auto *discrete = new QGroupBox(QStringLiteral(" Отображение дискретных параметров "), params);
    auto *d = new QGridLayout(discrete);
    d->addWidget(new QLabel(QStringLiteral("При нуле"), discrete), 0, 0);
    d->addWidget(new QLabel(QStringLiteral("При единице"), discrete), 0, 1);
    ZeroTextEdit = new QLineEdit(discrete);
    OneTextEdit = new QLineEdit(discrete);
    d->addWidget(ZeroTextEdit, 1, 0);
    d->addWidget(OneTextEdit, 1, 1);
    p->addWidget(discrete, 0, 1);
    ShowAlarmCheckBox = check(params, QStringLiteral("Отображение аварийных ситуаций"));
    auto *blink = new QGroupBox(params);
    auto *bl = new QHBoxLayout(blink);
    BlinkBkRadio = new QRadioButton(QStringLiteral("Фон"), blink);
    BlinkTextRadio = new QRadioButton(QStringLiteral("Текст"), blink);
    bl->addWidget(BlinkBkRadio);
    bl->addWidget(BlinkTextRadio);
    auto *alarmColumn = new QVBoxLayout;
    alarmColumn->addWidget(ShowAlarmCheckBox);
    alarmColumn->addWidget(blink);
    p->addLayout(alarmColumn, 1, 1);
    PageControl->addTab(params, QStringLiteral("Настройки параметров"));

    // The colours, tied to their tags, and the header fonts.
    auto *colours = new QWidget;
    auto *cl = new QGridLayout(colours);
    const std::pair<int, const char *> colourSlots[] = {
        {1, "Цвет фона шаблона"},       {2, "Цвет сетки шаблона"},       {3, "Номера столбцов: цвет фона"},
        {4, "Номера столбцов: цвет сетки"}, {5, "Номера строк: цвет фона"}, {6, "Номера строк: цвет сетки"},
        {7, "При нуле: цвет фона"},      {8, "При нуле: цвет шрифта"},    {9, "При единице: цвет фона"},
        {10, "При единице: цвет шрифта"}, {13, "Цвет гистограммы"},        {14, "Цвет сигнализации"}};
    int row = 0;
    for (const auto &[tag, caption] : colourSlots) {
        auto *button = new QPushButton(QString::fromUtf8(caption), colours);
        auto *panel = new QFrame(colours);
        panel->setFixedSize(40, 18);
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        cl->addWidget(button, row % 6, (row / 6) * 2);
        cl->addWidget(panel, row % 6, (row / 6) * 2 + 1);
        Colors.push_back({tag, button, panel, 0});
        const int t = tag;
        connect(button, &QPushButton::clicked, this, [this, t] { ColorClick(t); });
        ++row;
    }
    ColsFontButton = new QPushButton(QStringLiteral("Шрифт номеров столбцов"), colours);
    RowsFontButton = new QPushButton(QStringLiteral("Шрифт номеров строк"), colours);
    cl->addWidget(ColsFontButton, 6, 0);
    cl->addWidget(RowsFontButton, 6, 2);
    connect(ColsFontButton, &QPushButton::clicked, this, [this] { FontClick(true); });
    connect(RowsFontButton, &QPushButton::clicked, this, [this] { FontClick(false); });
    PageControl->addTab(colours, QStringLiteral("Цвета"));

    // "Скрипт".
    ScriptEditor = new platform::report::ScriptEdit;
    PageControl->addTab(ScriptEditor, QStringLiteral("Скрипт"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBitBtn = new QPushButton(QStringLiteral("ОК"), this);
    OKBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyBitBtn = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyBitBtn->setEnabled(false);
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(CancelBitBtn);
    buttons->addWidget(ApplyBitBtn);
    main->addLayout(buttons);
    connect(ApplyBitBtn, &QPushButton::clicked, this, &THxGridPropForm::Apply);
    connect(OKBitBtn, &QPushButton::clicked, this, [this] {
        if (ApplyBitBtn->isEnabled() || new_)
            Apply();
        done(applied_ ? QDialog::Accepted : QDialog::Rejected);
    });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { done(applied_ ? QDialog::Accepted : QDialog::Rejected); });
    for (QCheckBox *c : findChildren<QCheckBox *>())
        connect(c, &QCheckBox::toggled, this, &THxGridPropForm::changed);
    for (QRadioButton *r : findChildren<QRadioButton *>())
        connect(r, &QRadioButton::toggled, this, &THxGridPropForm::changed);
    for (QLineEdit *e : {Err43Edit, ZeroTextEdit, OneTextEdit})
        connect(e, &QLineEdit::textEdited, this, &THxGridPropForm::changed);
    // "." separates the fields of a term.
    for (QLineEdit *e : {ZeroTextEdit, OneTextEdit})
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            if (t.contains('.')) {
                const int pos = e->cursorPosition();
                e->setText(QString(t).replace('.', '_'));
                e->setCursorPosition(pos);
            }
        });
    connect(HexSpin, &QSpinBox::valueChanged, this, &THxGridPropForm::changed);
    connect(UseScriptCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { PageControl->setTabVisible(PageControl->indexOf(ScriptEditor), on); });
}

THxGridPropForm::~THxGridPropForm() {
    TemplateGrid->setWorkbook(nullptr);
}

namespace {
void paintPanel(QFrame *panel, int32_t color) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, platform::color::toQColor(color));
    panel->setPalette(pal);
}
} // namespace

void THxGridPropForm::ColorClick(int tag) {
    for (ColorSlot &slot : Colors) {
        if (slot.tag != tag)
            continue;
        TColor c(slot.color);
        bool ok = false;
        try {
            ok = hxgrid::JVColorDialog && hxgrid::JVColorDialog->SelectColor(c);
        } catch (...) {
            ok = false;
        }
        if (!ok)
            return;
        slot.color = c.Value;
        paintPanel(slot.panel, slot.color);
        if (tag == 1)
            TemplateGrid->setBackgroundColor(slot.color);
        if (tag == 2)
            TemplateGrid->setGridColor(slot.color);
        changed();
    }
}

void THxGridPropForm::FontClick(bool columns) {
    TFont &font = columns ? ColsFont : RowsFont;
    bool ok = false;
    try {
        ok = hxgrid::JVFontDialog && hxgrid::JVFontDialog->SelectFont(font);
    } catch (...) {
        ok = false;
    }
    if (ok) {
        (columns ? TemplateGrid->setColumnHeaderFont(font.toQFont()) : TemplateGrid->setRowHeaderFont(font.toQFont()));
        changed();
    }
}

void THxGridPropForm::changed() {
    ApplyBitBtn->setEnabled(true);
}

void THxGridPropForm::InitForm(int left, int top, bool isNew, THxGrid *grid) {
    move(left, top);
    JVMOI::BringFormToDisplay(this);
    grid_ = grid;
    new_ = isNew;
    if (isNew)
        setWindowTitle(QStringLiteral(" Новая таблица параметров"));
    Template = grid->ReportTemplate;
    TemplateGrid->setWorkbook(&Template);
    Template.addChangeListener([this] { changed(); });
    TemplateGrid->setBackgroundColor(grid->BkColor().Value);
    TemplateGrid->setGridColor(grid->GridColor().Value);
    BorderCheckBox->setChecked(grid->Border());
    NoScrollCheckBox->setChecked(!grid->ScrollBox);
    ColsVisibleCheckBox->setChecked(grid->ColsVisible());
    RowsVisibleCheckBox->setChecked(grid->RowsVisible());
    MenuCheckBox->setChecked(grid->Menu);
    InfoCheckBox->setChecked(grid->ParamInfo);
    WriteCheckBox->setChecked(grid->WriteParam);
    PrintCheckBox->setChecked(grid->ExportPrint);
    ExcelCheckBox->setChecked(grid->ExportExcel);
    HtmlCheckBox->setChecked(grid->ExportHtml);
    UseScriptCheckBox->setChecked(grid->UseScript);
    PageControl->setTabVisible(PageControl->indexOf(ScriptEditor), grid->UseScript);
    Err43Edit->setText(grid->Err43Text);
    (grid->AlarmMode == THxGrid::amBackground ? AlarmBkRadio
     : grid->AlarmMode == THxGrid::amFont     ? AlarmFontRadio
                                              : NoAlarmRadio)
        ->setChecked(true);
    HistogCheckBox->setChecked(grid->HistogType != THxGrid::htNone);
    (grid->HistogType == THxGrid::htVert ? VertRadio : HorizRadio)->setChecked(true);
    HexCheckBox->setChecked(grid->Hex);
    HexSpin->setValue(std::clamp(grid->HexDigits, 1, 16));
    ZeroTextEdit->setText(grid->D0Text);
    OneTextEdit->setText(grid->D1Text);
    ShowAlarmCheckBox->setChecked(grid->ShowAlarm);
    (grid->UseBkColor ? BlinkBkRadio : BlinkTextRadio)->setChecked(true);
    // The script, or for a template without one a skeleton of its procedures.
    if (!grid->ReportTemplate.scriptText().isEmpty()) {
        ScriptEditor->setText(grid->ReportTemplate.scriptText());
    } else {
        QStringList lines;
        const platform::report::Template &t = grid->ReportTemplate;
        for (int w = 0; w < t.worksheetCount(); ++w)
            lines << QStringLiteral("sub ") + t.worksheet(w).name() +
                         QStringLiteral("_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)")
                  << QString() << QStringLiteral("end sub");
        lines << QString();
        for (int w = 0; w < t.worksheetCount(); ++w)
            lines << QStringLiteral("sub ") + t.worksheet(w).name() +
                         QStringLiteral("_AfterSetPasspValues(ByVal WorkbookWorksheet)")
                  << QString() << QStringLiteral("end sub");
        ScriptEditor->setText(lines.join('\n'));
    }
    ScriptEditor->setCursorPosition(1, 0);
    const int32_t values[] = {grid->BkColor().Value,   grid->GridColor().Value,     grid->ColsBkColor().Value,
                              grid->ColsGridColor().Value, grid->RowsBkColor().Value, grid->RowsGridColor().Value,
                              grid->D0BkColor.Value,   grid->D0FontColor.Value,   grid->D1BkColor.Value,
                              grid->D1FontColor.Value, grid->HistogColor.Value,   grid->AlarmingColor.Value};
    for (size_t i = 0; i < Colors.size(); ++i) {
        Colors[i].color = values[i];
        paintPanel(Colors[i].panel, values[i]);
    }
    ColsFont = grid->ColsFont;
    RowsFont = grid->RowsFont;
    ApplyBitBtn->setEnabled(false);
    PageControl->setCurrentIndex(0);
}

void THxGridPropForm::Apply() {
    if (!grid_)
        return;
    Template.setScriptText(ScriptEditor->text());
    grid_->ReportTemplate = Template;
    // The template is edited: it is stored from now on in this build's form.
    grid_->ForgetKeptControlData();
    grid_->SetBorder(BorderCheckBox->isChecked());
    grid_->SetScrollBox(!NoScrollCheckBox->isChecked());
    grid_->SetColsVisible(ColsVisibleCheckBox->isChecked());
    grid_->SetRowsVisible(RowsVisibleCheckBox->isChecked());
    grid_->Menu = MenuCheckBox->isChecked();
    grid_->ParamInfo = InfoCheckBox->isChecked();
    grid_->WriteParam = WriteCheckBox->isChecked();
    grid_->ExportPrint = PrintCheckBox->isChecked();
    grid_->ExportExcel = ExcelCheckBox->isChecked();
    grid_->ExportHtml = HtmlCheckBox->isChecked();
    grid_->UseScript = UseScriptCheckBox->isChecked();
    grid_->Err43Text = Err43Edit->text();
    grid_->AlarmMode = AlarmBkRadio->isChecked()     ? THxGrid::amBackground
                       : AlarmFontRadio->isChecked() ? THxGrid::amFont
                                                     : THxGrid::amNone;
    grid_->HistogType = !HistogCheckBox->isChecked() ? THxGrid::htNone
                        : VertRadio->isChecked()     ? THxGrid::htVert
                                                     : THxGrid::htHoriz;
    grid_->Hex = HexCheckBox->isChecked();
    grid_->HexDigits = HexSpin->value();
    grid_->D0Text = ZeroTextEdit->text();
    grid_->D1Text = OneTextEdit->text();
    grid_->ShowAlarm = ShowAlarmCheckBox->isChecked();
    grid_->UseBkColor = BlinkBkRadio->isChecked();
    auto colour = [this](int tag) {
        for (const ColorSlot &slot : Colors)
            if (slot.tag == tag)
                return TColor(slot.color);
        return TColor(0);
    };
    grid_->SetBkColor(colour(1));
    grid_->SetGridColor(colour(2));
    grid_->SetColsBkColor(colour(3));
    grid_->SetColsGridColor(colour(4));
    grid_->SetRowsBkColor(colour(5));
    grid_->SetRowsGridColor(colour(6));
    grid_->D0BkColor = colour(7);
    grid_->D0FontColor = colour(8);
    grid_->D1BkColor = colour(9);
    grid_->D1FontColor = colour(10);
    grid_->HistogColor = colour(13);
    grid_->AlarmingColor = colour(14);
    grid_->ColsFont = ColsFont;
    grid_->RowsFont = RowsFont;
    grid_->AfterRestoreProperties(true);
    applied_ = true;
    ApplyBitBtn->setEnabled(false);
}

void THxGridPropForm::TermActionExecute() {
    if (!grid_)
        return;
    const platform::report::Rect r = TemplateGrid->lastSelection();
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !r.isValid())
        return;
    const int index = sheet->ensureRange(r);
    if (index < 0)
        return;
    QString text = sheet->text(index);
    if (EditTerm(grid_, text, this)) {
        sheet->setValue(index, platform::report::CellValue::string(text));
        changed();
    }
}

void THxGridPropForm::MultiTermActionExecute() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!grid_ || !sheet || !hxgrid::JVParamPicker)
        return;
    platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sel.isValid())
        sel = platform::report::Rect::cell(0, 0);
    TPasspHead start = lastHead_;
    try {
        const int ri = sheet->findRange(sel);
        if (ri >= 0) {
            const QString text = sheet->text(ri);
            THxPassp e;
            if (text.size() >= 2 && grid_->DecodeTerm(text.mid(1, text.size() - 2), e))
                start = e.Head;
        }
    } catch (...) {
    }
    std::vector<TPasspHead> chosen;
    try {
        if (TPasspHeadPtrList *list = hxgrid::JVParamPicker->SelectPassp(0, &start, 1, 1))
            for (TPasspHead *h : *list)
                if (h)
                    chosen.push_back(*h);
    } catch (...) {
        chosen.clear();
    }
    TOutputView view;
    if (!SelectOutputView(static_cast<int>(chosen.size()), view, this))
        return;
    const std::pair<bool, QString> items[] = {{view.Cipher, QStringLiteral(".Ш")},
                                              {view.Name, QStringLiteral(".Н")},
                                              {view.Value, QStringLiteral(".З")},
                                              {view.TimeStamp, QStringLiteral(".В")},
                                              {view.Units, QStringLiteral(".Е")}};
    int ticked = 0;
    for (const auto &item : items)
        ticked += item.first;
    bool several = chosen.size() > 1;
    if (chosen.size() == 1) {
        if (ticked == 0)
            return;
        if (ticked > 1)
            several = true;
    }
    // One passport laid out horizontally, or several vertically: a passport per row.
    const bool alongRow = (chosen.size() == 1 && view.Horizontal) || (chosen.size() > 1 && !view.Horizontal);
    int col = sel.left, row = sel.top;
    platform::report::Rect final = platform::report::Rect::cell(col, row);
    {
        platform::report::Workbook::UpdateGuard update(Template);
        for (const TPasspHead &head : chosen) {
            for (const auto &item : items) {
                if (!item.first)
                    continue;
                const QString term = QStringLiteral("[") + THxGrid::PasspHeadToStr(head) + item.second + "]";
                int ri = -1;
                if (!several)
                    ri = sheet->rangeIndexAt(col, row);
                if (ri < 0)
                    ri = sheet->ensureCell(col, row);
                if (ri >= 0)
                    sheet->setValue(ri, platform::report::CellValue::string(term));
                final.right = std::max(final.right, col);
                final.bottom = std::max(final.bottom, row);
                if (alongRow)
                    ++col;
                else
                    ++row;
            }
            if (alongRow) {
                ++row;
                col = sel.left;
            } else {
                ++col;
                row = sel.top;
            }
        }
    }
    TemplateGrid->setSelection(final);
    if (!chosen.empty())
        lastHead_ = chosen.back();
    changed();
}

void THxGridPropForm::RowHeightActionExecute() {
    using platform::report::units::pixelsToTwips;
    using platform::report::units::twipsToPixels;
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    const int twips = TemplateGrid->selectedRowsHeight();
    int pixels = twips > 0 ? twipsToPixels(twips) : twipsToPixels(sheet->rowHeight(sel.top));
    if (!InputInteger(QStringLiteral("Высота строки"), QStringLiteral("Высота строки"), pixels, this))
        return;
    TemplateGrid->setSelectedRowsHeight(pixelsToTwips(pixels));
    changed();
}

void THxGridPropForm::ColumnWidthActionExecute() {
    using platform::report::units::pixelsToTwips;
    using platform::report::units::twipsToPixels;
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    const int twips = TemplateGrid->selectedColumnsWidth();
    int pixels = twips > 0 ? twipsToPixels(twips) : twipsToPixels(sheet->columnWidth(sel.left));
    if (!InputInteger(QStringLiteral("Ширина столбца"), QStringLiteral("Ширина столбца"), pixels, this))
        return;
    TemplateGrid->setSelectedColumnsWidth(pixelsToTwips(pixels));
    changed();
}

void THxGridPropForm::ToggleFont(int which) {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    const platform::report::StyleSummary now = sheet->summarizeStyles({sel});
    const std::optional<bool> &state = which == 0 ? now.bold : which == 1 ? now.italic : now.underline;
    const bool on = !state.value_or(false);
    sheet->modifyStyle(sel, [which, on](platform::report::Style &st) {
        (which == 0 ? st.font.bold : which == 1 ? st.font.italic : st.font.underline) = on;
    });
    changed();
}

void THxGridPropForm::Align(int hAlign) {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    sheet->modifyStyle(sel, [hAlign](platform::report::Style &st) { st.hAlign = hAlign; });
    changed();
}

void THxGridPropForm::UnionActionExecute() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    const int at = sheet->findRange(sel);
    if (at >= 0 && !sel.isCell())
        sheet->unmerge(sel);
    else if (!sel.isCell())
        sheet->merge(sel);
    changed();
}

namespace {
// The 1-based position of the find text in the cell text (0: none); with the whole-word option
// only the whole cell text matches.
int compareText(const QString &cell, const QString &find, bool matchCase, bool wholeWord) {
    if (cell.isEmpty() || find.isEmpty())
        return 0;
    const QString a = matchCase ? cell : cell.toUpper(), b = matchCase ? find : find.toUpper();
    if (wholeWord)
        return a == b ? 1 : 0;
    return static_cast<int>(a.indexOf(b)) + 1;
}
} // namespace

void THxGridPropForm::FindActionExecute(bool replace) {
    delete Finder;
    Finder = new platform::FindDialog(this, replace ? platform::FindDialog::Mode::Replace : platform::FindDialog::Mode::Find);
    Finder->setOptions(platform::FindDialog::Down | platform::FindDialog::HideUpDown);
    connect(Finder, &platform::FindDialog::findNext, this, [this] { FindNext(); });
    connect(Finder, &platform::FindDialog::replace, this, [this] { ReplaceOne(); });
    connect(Finder, &platform::FindDialog::replaceAll, this, [this] { ReplaceAll(); });
    Finder->execute();
}

bool THxGridPropForm::FindNext() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !Finder)
        return false;
    platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sel.isValid())
        sel = platform::report::Rect::cell(0, 0);
    for (int row = sel.top; row <= sheet->lastRow(); ++row)
        for (int col = row == sel.top ? sel.left : 0; col <= sheet->lastColumn(); ++col) {
            const int ri = sheet->rangeIndexAt(col, row);
            if (ri < 0)
                continue;
            const platform::report::Rect r = sheet->range(ri).rect;
            if (r.left != col || r.top != row || r == sel)
                continue;
            if (compareText(sheet->text(ri), Finder->findText(), Finder->matchCase(), Finder->wholeWord()) > 0) {
                TemplateGrid->setSelection(r);
                return true;
            }
        }
    platform::showMessageBox(QStringLiteral(" Внимание!"), QStringLiteral("Поиск завершен"),
                             platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
    return false;
}

void THxGridPropForm::ReplaceOne() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !Finder || !sel.isValid())
        return;
    const int ri = sheet->rangeIndexAt(sel.left, sel.top);
    if (ri < 0)
        return;
    QString text = sheet->text(ri);
    const int at = compareText(text, Finder->findText(), Finder->matchCase(), Finder->wholeWord());
    if (at <= 0)
        return;
    text.replace(at - 1, Finder->wholeWord() ? text.size() : Finder->findText().size(), Finder->replaceText());
    sheet->setValue(ri, platform::report::CellValue::string(text));
    changed();
}

int THxGridPropForm::ReplaceAll() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !Finder)
        return 0;
    int count = 0;
    for (int ri = 0; ri < sheet->rangeCount(); ++ri) {
        QString text = sheet->text(ri);
        const int at = compareText(text, Finder->findText(), Finder->matchCase(), Finder->wholeWord());
        if (at <= 0)
            continue;
        text.replace(at - 1, Finder->wholeWord() ? text.size() : Finder->findText().size(), Finder->replaceText());
        sheet->setValue(ri, platform::report::CellValue::string(text));
        ++count;
    }
    if (count > 0) {
        changed();
        platform::showMessageBox(QStringLiteral(" Внимание!"), QStringLiteral("Произведено замен: ") + QString::number(count),
                                 platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
    }
    return count;
}

void THxGridPropForm::mousePressEvent(QMouseEvent *event) {
    // Dragged by any free point.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}
