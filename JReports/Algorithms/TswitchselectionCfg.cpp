/*
 * Runs the settings dialog for a switch selection, adding per-parameter texts, colours and fonts,
 * and the marked columns, to the base algorithm dialog. Each parameter row carries an index into a
 * pool of settings entries; selecting a row loads its entry into the controls, and edits are
 * written back to that entry as they happen. The showing_ flag holds back those writes while code,
 * not the user, is changing the controls. OK gathers the entries in row order and hands them to
 * the algorithm, which binds them to its parameters by position.
 */
#include "TswitchselectionCfg.h"

#include "FrameParams.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"

#include "Platform/Color.h"
#include "Platform/MessageBox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jreports {

namespace col = platform::color;

namespace {
// Item data role under which a parameter row keeps the index of its settings entry in pool_.
constexpr int kSettingsRole = Qt::UserRole + 20;

// The sixteen standard colours as colour values.
const int32_t kStandardColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                     0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Draws a 16 by 16 icon: a black frame filled with the colour, or for kNoColor an empty frame
// crossed by a diagonal, so that no colour can't be mistaken for white.
QIcon swatch(int32_t color) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (color == kNoColor)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(col::toQColor(color));
    // A one-pixel outline of width 15 covers pixels 0 to 15, so the frame just fits the pixmap.
    p.drawRect(0, 0, 15, 15);
    if (color == kNoColor)
        p.drawLine(0, 15, 15, 0);
    return QIcon(pm);
}

// The marker's colour isn't carried over, since a QFont has none; UpdateExample puts it into the
// palette. Qt wants a point size above zero, so a size of 0 or less becomes 10.
QFont qFontOf(const TRowFontMarker &f) {
    QFont q(f.FontName);
    q.setPointSize(f.Size > 0 ? f.Size : 10);
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    q.setStrikeOut(f.StrikeOut);
    return q;
}
} // namespace

// Builds the drop-down palette: the standard colours, a picker for others and a "no colour" entry.
// The button has no click action of its own, as InstantPopup opens the menu at once. Menu picks go
// through Choose and so are announced, while the initial kNoColor is set silently.
TColorToolButton::TColorToolButton(QWidget *parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    for (int32_t c : kStandardColors)
        menu->addAction(swatch(c), QString(), this, [this, c] { Choose(c); })->setData(c);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Другой..."), this, &TColorToolButton::chooseOther);
    menu->addAction(swatch(kNoColor), QStringLiteral("Прозрачный"), this, [this] { Choose(kNoColor); });
    setMenu(menu);
    SetSelectedColor(kNoColor);
}

// Changes the colour and icon without emitting ColorSelected, which lets ShowParamSettings load a
// row's colour without it counting as a user's choice.
void TColorToolButton::SetSelectedColor(int32_t color) {
    color_ = color;
    setIcon(swatch(color));
}

// The colour is set before the signal goes out, because the dialog's handler stores the settings
// by reading the colour back from this button.
void TColorToolButton::Choose(int32_t color) {
    SetSelectedColor(color);
    emit ColorSelected(color);
}

// The picker starts from white when no colour is set. Cancelling it returns an invalid QColor, and
// then the current colour stays and no signal is sent.
void TColorToolButton::chooseOther() {
    const QColor start = color_ == kNoColor ? QColor(Qt::white) : col::toQColor(color_);
    const QColor c = QColorDialog::getColor(start, this, QStringLiteral("Цвет"));
    if (c.isValid())
        Choose(col::fromQColor(c));
}

// Builds the controls first and connects the handlers last, so the initial setChecked calls
// trigger none of them. The algorithm's values aren't loaded here; FormShow does that and has to
// run before the dialog is executed.
TfrmSwitchSelectionCfg::TfrmSwitchSelectionCfg(TSwitchSelection &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::Params, parent), Alg(algorithm) {
    setObjectName("frmSwitchSelectionCfg");
    HelpContext = 88;
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(425, 507);
    BtnTest->hide();
    BtnCancel->setObjectName("BtnCncl");
    frameParams->ValueKindFilter = 2;
    frameParams->ElTrParams->setSelectionMode(QAbstractItemView::SingleSelection);

    // The settings panel under the parameter list.
    GrpBoxParamCfg = new QGroupBox(QStringLiteral(" Настройки параметра "), TabParams);
    GrpBoxParamCfg->setObjectName("GrpBoxParamCfg");
    auto *pl = new QVBoxLayout(GrpBoxParamCfg);
    ChBoxIgnoreErrors = new QCheckBox(QStringLiteral("Игнорировать недостоверные значения параметра"), GrpBoxParamCfg);
    ChBoxIgnoreErrors->setObjectName("ChBoxIgnoreErrors");
    ChBoxIgnoreErrors->setChecked(true);
    pl->addWidget(ChBoxIgnoreErrors);
    GrpBoxText = new QGroupBox(QStringLiteral(" Выводить текст "), GrpBoxParamCfg);
    GrpBoxText->setObjectName("GrpBoxText");
    auto *tl = new QGridLayout(GrpBoxText);
    // Adds one check box and text field pair to the grid. The box and edit arguments are
    // references to the member pointers, so the call also fills in the members that the handlers
    // use later.
    auto textRow = [&](int row, const QString &caption, const char *boxName, const char *editName, QCheckBox *&box,
                       QLineEdit *&edit, bool on) {
        box = new QCheckBox(caption, GrpBoxText);
        box->setObjectName(boxName);
        box->setChecked(on);
        edit = new QLineEdit(GrpBoxText);
        edit->setObjectName(editName);
        edit->setMaxLength(200);
        tl->addWidget(box, row, 0);
        tl->addWidget(edit, row, 1);
    };
    textRow(0, QStringLiteral("При переднем фронте"), "ChBoxOutOnLeadingEdge", "EdTxtLeadingEdge", ChBoxOutOnLeadingEdge,
            EdTxtLeadingEdge, true);
    textRow(1, QStringLiteral("При заднем фронте"), "ChBoxOutOnFallingEdge", "EdTxtFallingEdge", ChBoxOutOnFallingEdge,
            EdTxtFallingEdge, true);
    textRow(2, QStringLiteral("При переходе из ошибки"), "ChBoxOutOnFromError", "EdTxtFromError", ChBoxOutOnFromError,
            EdTxtFromError, false);
    textRow(3, QStringLiteral("При переходе в ошибку"), "ChBoxOutOnToError", "EdTxtToError", ChBoxOutOnToError,
            EdTxtToError, false);
    pl->addWidget(GrpBoxText);
    auto *ml = new QGridLayout;
    ChBoxMarkColor = new QCheckBox(QStringLiteral("Цвет"), GrpBoxParamCfg);
    ChBoxMarkColor->setObjectName("ChBoxMarkColor");
    ChBoxMarkColor->setToolTip(QStringLiteral("Выделять строку с сообщением указанным цветом"));
    vgrColorBtn = new TColorToolButton(GrpBoxParamCfg);
    vgrColorBtn->setObjectName("vgrColorBtn");
    vgrColorBtn->hide();
    ChBoxMarkFont = new QCheckBox(QStringLiteral("Шрифт"), GrpBoxParamCfg);
    ChBoxMarkFont->setObjectName("ChBoxMarkFont");
    ChBoxMarkFont->setToolTip(QStringLiteral("Выводить строку с сообщением указанным шритом"));
    BtnFont = new QPushButton(QStringLiteral("..."), GrpBoxParamCfg);
    BtnFont->setObjectName("BtnFont");
    BtnFont->hide();
    StTxtExample = new QLabel(QStringLiteral("Пример текста"), GrpBoxParamCfg);
    StTxtExample->setObjectName("StTxtExample");
    StTxtExample->setFont(QFont(QStringLiteral("Arial"), 10));
    StTxtExample->setAutoFillBackground(true);
    StTxtExample->setAlignment(Qt::AlignCenter);
    StTxtExample->setFrameShape(QFrame::StyledPanel);
    StTxtExample->setMinimumHeight(36);
    ml->addWidget(ChBoxMarkColor, 0, 0);
    ml->addWidget(vgrColorBtn, 0, 1);
    ml->addWidget(ChBoxMarkFont, 1, 0);
    ml->addWidget(BtnFont, 1, 1);
    // The example label spans both rows of column 2, beside the colour and font controls, and
    // takes the spare width.
    ml->addWidget(StTxtExample, 0, 2, 2, 1);
    ml->setColumnStretch(2, 1);
    pl->addLayout(ml);
    auto *gl = new QHBoxLayout;
    LblGrpText = new QLabel(QStringLiteral("Текст группы"), GrpBoxParamCfg);
    EdGrpText = new QLineEdit(GrpBoxParamCfg);
    EdGrpText->setObjectName("EdGrpText");
    EdGrpText->setMaxLength(100);
    gl->addWidget(LblGrpText);
    gl->addWidget(EdGrpText, 1);
    pl->addLayout(gl);
    TabParams->layout()->addWidget(GrpBoxParamCfg);
    GrpBoxParamCfg->hide();

    // The marking columns on the outputs page.
    GrpBoxMarkRowsCfg = new QGroupBox(QStringLiteral(" Выделять цветом и шрифтом "), TabOuts);
    GrpBoxMarkRowsCfg->setObjectName("GrpBoxMarkRowsCfg");
    auto *rl = new QHBoxLayout(GrpBoxMarkRowsCfg);
    RdBtnMarkAllRows = new QRadioButton(QStringLiteral("Строки целиком"), GrpBoxMarkRowsCfg);
    RdBtnMarkAllRows->setObjectName("RdBtnMarkAllRows");
    RdBtnMarkAllRows->setChecked(true);
    RdBtnMarkPartRows = new QRadioButton(QStringLiteral("В позициях"), GrpBoxMarkRowsCfg);
    RdBtnMarkPartRows->setObjectName("RdBtnMarkPartRows");
    LblBegPos = new QLabel(QStringLiteral("с"), GrpBoxMarkRowsCfg);
    LblEndPos = new QLabel(QStringLiteral("по"), GrpBoxMarkRowsCfg);
    RxSpEdBegPos = new QSpinBox(GrpBoxMarkRowsCfg);
    RxSpEdBegPos->setObjectName("RxSpEdBegPos");
    RxSpEdEndPos = new QSpinBox(GrpBoxMarkRowsCfg);
    RxSpEdEndPos->setObjectName("RxSpEdEndPos");
    for (QSpinBox *s : {RxSpEdBegPos, RxSpEdEndPos})
        s->setRange(1, 32767);
    // Disabled by hand to match the preselected whole-row option; toggled fires on a change only,
    // so the handler below won't have run for the initial state.
    for (QWidget *w : {static_cast<QWidget *>(LblBegPos), static_cast<QWidget *>(RxSpEdBegPos),
                       static_cast<QWidget *>(LblEndPos), static_cast<QWidget *>(RxSpEdEndPos)})
        w->setEnabled(false);
    rl->addWidget(RdBtnMarkAllRows);
    rl->addWidget(RdBtnMarkPartRows);
    rl->addWidget(LblBegPos);
    rl->addWidget(RxSpEdBegPos);
    rl->addWidget(LblEndPos);
    rl->addWidget(RxSpEdEndPos);
    rl->addStretch();
    TabOuts->layout()->addWidget(GrpBoxMarkRowsCfg);

    // Handlers.
    for (QCheckBox *b : {ChBoxIgnoreErrors, ChBoxOutOnLeadingEdge, ChBoxOutOnFallingEdge, ChBoxOutOnFromError,
                         ChBoxOutOnToError})
        connect(b, &QCheckBox::toggled, this, [this] {
            // Runs before storing, because it may clear the two error boxes, and the entry must
            // receive their cleared state.
            ChBoxIgnoreErrorsClick();
            storeSelected();
        });
    // textEdited fires for typing but not for setText, so loading a row into these fields doesn't
    // come back here.
    for (QLineEdit *e : {EdTxtLeadingEdge, EdTxtFallingEdge, EdTxtFromError, EdTxtToError, EdGrpText})
        connect(e, &QLineEdit::textEdited, this, [this] { storeSelected(); });
    // Stores first, since UpdateExample reads MarkColor from the entry and would otherwise paint
    // the previous state.
    connect(ChBoxMarkColor, &QCheckBox::toggled, this, [this](bool on) {
        vgrColorBtn->setVisible(on);
        storeSelected();
        if (TSSCfgParam *s = SelectedSettings())
            UpdateExample(*s);
    });
    connect(vgrColorBtn, &TColorToolButton::ColorSelected, this, [this](int32_t c) {
        QPalette pal = StTxtExample->palette();
        pal.setColor(QPalette::Window, c == kNoColor ? palette().color(QPalette::Base) : col::toQColor(c));
        StTxtExample->setPalette(pal);
        storeSelected();
    });
    connect(ChBoxMarkFont, &QCheckBox::toggled, this, [this](bool on) {
        BtnFont->setVisible(on);
        storeSelected();
        if (TSSCfgParam *s = SelectedSettings())
            UpdateExample(*s);
    });
    connect(BtnFont, &QPushButton::clicked, this, &TfrmSwitchSelectionCfg::BtnFontClick);
    connect(RdBtnMarkPartRows, &QRadioButton::toggled, this, [this](bool part) {
        for (QWidget *w : {static_cast<QWidget *>(LblBegPos), static_cast<QWidget *>(RxSpEdBegPos),
                           static_cast<QWidget *>(LblEndPos), static_cast<QWidget *>(RxSpEdEndPos)})
            w->setEnabled(part);
    });
    connect(frameParams->ElTrParams, &QTreeWidget::currentItemChanged, this,
            &TfrmSwitchSelectionCfg::currentRowChanged);
    // With no row selected there is no entry to edit, so the settings panel is hidden.
    connect(frameParams->ElTrParams, &QTreeWidget::itemSelectionChanged, this, [this] {
        GrpBoxParamCfg->setVisible(!frameParams->ElTrParams->selectedItems().isEmpty());
    });
    // Rows added in the dialog (the frame's Add, a drop) start with the defaults.
    connect(frameParams->ElTrParams->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // During FormShow the rows must wait for the algorithm's own settings, attached after
        // ShowAlgorithm returns; defaults given here would be needless entries.
        if (showing_)
            return;
        // Scans all rows instead of using the inserted range; rows that already have an entry keep
        // it, so their edits survive an insertion.
        for (int i = 0; i < frameParams->RowCount(); ++i)
            if (!RowSettings(frameParams->Row(i)))
                attachSettings(frameParams->Row(i), nullptr);
        if (TSSCfgParam *s = SelectedSettings())
            ShowParamSettings(*s);
    });
    // Drops every handler already connected to the OK button's click, leaving BtnOkClick as the
    // one that checks, saves and closes.
    disconnect(BtnOk, &QPushButton::clicked, nullptr, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmSwitchSelectionCfg::BtnOkClick);
    // Font choice sits behind a replaceable function that takes the starting font and returns
    // nothing on cancel.
    FontDlg = [this](const TRowFontMarker &start) -> std::optional<TRowFontMarker> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, qFontOf(start), this);
        if (!ok)
            return std::nullopt;
        // Starting from a copy keeps the marker's colour, which the font dialog doesn't return. A
        // font sized in pixels reports a point size of -1, and then the old size is kept.
        TRowFontMarker m = start;
        m.FontName = f.family();
        m.Size = f.pointSize() > 0 ? f.pointSize() : start.Size;
        m.Bold = f.bold();
        m.Italic = f.italic();
        m.Underline = f.underline();
        m.StrikeOut = f.strikeOut();
        return m;
    };
    PgCtrl->setCurrentWidget(TabRange);
    resize(600, 720);
}

// Returns null for a null row, a row with no index yet, or an index outside the pool, so callers
// must test the result.
TSSCfgParam *TfrmSwitchSelectionCfg::RowSettings(QTreeWidgetItem *row) const {
    if (!row)
        return nullptr;
    const QVariant v = row->data(0, kSettingsRole);
    if (!v.isValid())
        return nullptr;
    const qsizetype i = v.toLongLong();
    return i >= 0 && i < static_cast<qsizetype>(pool_.size()) ? pool_[static_cast<size_t>(i)].get() : nullptr;
}

// Selection is limited to one row, so the first selected item is the whole selection; null means
// nothing is selected or the row has no entry yet.
TSSCfgParam *TfrmSwitchSelectionCfg::SelectedSettings() const {
    const auto sel = frameParams->ElTrParams->selectedItems();
    return sel.isEmpty() ? nullptr : RowSettings(sel.first());
}

// Appends an entry to the pool and ties the row to it; with from null it keeps the TSSCfgParam
// defaults. The row stores an index, and since entries are added at the end, earlier rows' indexes
// stay right. Calling it again for a row points that row at a new entry and leaves the old one in
// the pool.
void TfrmSwitchSelectionCfg::attachSettings(QTreeWidgetItem *row, const TSSCfgParam *from) {
    auto s = std::make_unique<TSSCfgParam>();
    if (from)
        s->CopySettings(*from);
    // Points into the row object itself, so this pointer is valid only while the row exists.
    // CopySettings leaves it behind, and it never reaches the algorithm.
    if (auto *pr = dynamic_cast<TParamRow *>(row))
        s->Param = &pr->Param;
    pool_.push_back(std::move(s));
    row->setData(0, kSettingsRole, static_cast<qlonglong>(pool_.size() - 1));
}

// Loads the algorithm into the controls. Settings are matched to rows by position: with three rows
// and two saved entries, rows 0 and 1 get theirs and row 2 gets the defaults.
void TfrmSwitchSelectionCfg::FormShow() {
    showing_ = true;
    ShowAlgorithm();
    for (int i = 0; i < frameParams->RowCount(); ++i)
        attachSettings(frameParams->Row(i),
                       static_cast<size_t>(i) < Alg.SSCfgParams.size() ? &Alg.SSCfgParams[static_cast<size_t>(i)] : nullptr);
    // Cleared before a row is selected below, so the later steps run with storing enabled and
    // ShowParamSettings handles its own guarding.
    showing_ = false;
    BtnTest->hide();
    if (frameParams->RowCount() > 0 && frameParams->ElTrParams->selectedItems().isEmpty()) {
        frameParams->ElTrParams->setCurrentItem(frameParams->Row(0));
        frameParams->Row(0)->setSelected(true);
    }
    // Called explicitly because a row that was already current gives no change signal, and its
    // entry was attached only just now.
    if (TSSCfgParam *s = SelectedSettings())
        ShowParamSettings(*s);
    GrpBoxParamCfg->setVisible(SelectedSettings() != nullptr);
    // If the saved mode is by positions, this change also enables the position fields through the
    // toggled handler.
    RdBtnMarkPartRows->setChecked(!Alg.MarkAllRows);
    RdBtnMarkAllRows->setChecked(Alg.MarkAllRows);
    RxSpEdBegPos->setValue(Alg.BegMarkPos);
    RxSpEdEndPos->setValue(Alg.EndMarkPos);
}

void TfrmSwitchSelectionCfg::currentRowChanged(QTreeWidgetItem *current, QTreeWidgetItem *) {
    // The previous row's edits are stored as they are made; the new row's are shown.
    if (TSSCfgParam *s = RowSettings(current))
        ShowParamSettings(*s);
}

// Writes the controls into the selected row's entry. It does nothing while showing_ is set, as the
// controls may then hold a mix of two rows' values.
void TfrmSwitchSelectionCfg::storeSelected() {
    if (showing_)
        return;
    if (TSSCfgParam *s = SelectedSettings())
        StoreParamSettings(*s);
}

void TfrmSwitchSelectionCfg::ShowParamSettings(const TSSCfgParam &s) {
    const TSSCfgParam copy = s; // the controls' handlers store into s as they change
    showing_ = true;
    ChBoxIgnoreErrors->setChecked(copy.IgnoreErrors);
    ChBoxOutOnLeadingEdge->setChecked(copy.OutOnLeadingEdge);
    ChBoxOutOnFallingEdge->setChecked(copy.OutOnFallingEdge);
    ChBoxOutOnFromError->setChecked(copy.OutOnFromError);
    ChBoxOutOnToError->setChecked(copy.OutOnToError);
    ChBoxMarkColor->setChecked(copy.MarkColor);
    ChBoxMarkFont->setChecked(copy.MarkFont);
    EdTxtLeadingEdge->setText(copy.TxtLeadingEdge);
    EdTxtFallingEdge->setText(copy.TxtFallingEdge);
    EdTxtFromError->setText(copy.TxtFromError);
    EdTxtToError->setText(copy.TxtToError);
    EdGrpText->setText(copy.GrpText);
    vgrColorBtn->SetSelectedColor(copy.RowColor);
    vgrColorBtn->setVisible(copy.MarkColor);
    BtnFont->setVisible(copy.MarkFont);
    // Called even though the check boxes may have triggered it, because a box whose state didn't
    // change emits nothing and the fields' enabled state could be left from the previous row.
    ChBoxIgnoreErrorsClick();
    showing_ = false;
    // Comes last, since the toggled handlers may have repainted the example from the selected row
    // on the way.
    UpdateExample(copy);
}

// Copies every control's value into the entry. The font is absent because no control holds it;
// BtnFontClick writes it straight into the entry.
void TfrmSwitchSelectionCfg::StoreParamSettings(TSSCfgParam &s) {
    s.IgnoreErrors = ChBoxIgnoreErrors->isChecked();
    s.OutOnLeadingEdge = ChBoxOutOnLeadingEdge->isChecked();
    s.OutOnFallingEdge = ChBoxOutOnFallingEdge->isChecked();
    s.OutOnFromError = ChBoxOutOnFromError->isChecked();
    s.OutOnToError = ChBoxOutOnToError->isChecked();
    s.MarkColor = ChBoxMarkColor->isChecked();
    s.MarkFont = ChBoxMarkFont->isChecked();
    s.TxtLeadingEdge = EdTxtLeadingEdge->text();
    s.TxtFallingEdge = EdTxtFallingEdge->text();
    s.TxtFromError = EdTxtFromError->text();
    s.TxtToError = EdTxtToError->text();
    s.GrpText = EdGrpText->text();
    s.RowColor = vgrColorBtn->SelectedColor();
}

// Previews how a marked row will look. A colour or font whose marking is off is replaced by the
// dialog's base background or the default Arial 10, though the entry still remembers the chosen
// one.
void TfrmSwitchSelectionCfg::UpdateExample(const TSSCfgParam &s) {
    QPalette pal = StTxtExample->palette();
    pal.setColor(QPalette::Window, s.MarkColor && s.RowColor != kNoColor ? col::toQColor(s.RowColor)
                                                                        : palette().color(QPalette::Base));
    const TRowFontMarker font = s.MarkFont ? s.Font : TSSCfgParam().Font;
    pal.setColor(QPalette::WindowText, col::toQColor(font.Color));
    StTxtExample->setPalette(pal);
    StTxtExample->setFont(qFontOf(font));
}

// Brings the controls in line with the check boxes. Ignoring unreliable values rules out the texts
// for changes to and from error, so both boxes are cleared and disabled along with their fields.
void TfrmSwitchSelectionCfg::ChBoxIgnoreErrorsClick() {
    EdTxtLeadingEdge->setEnabled(ChBoxOutOnLeadingEdge->isChecked());
    EdTxtFallingEdge->setEnabled(ChBoxOutOnFallingEdge->isChecked());
    const bool ignore = ChBoxIgnoreErrors->isChecked();
    if (ignore) {
        // Without the blockers each setChecked(false) would emit toggled and re-enter this method
        // through the handler, storing a half-updated state on the way.
        const QSignalBlocker a(ChBoxOutOnFromError), b(ChBoxOutOnToError);
        ChBoxOutOnFromError->setChecked(false);
        ChBoxOutOnToError->setChecked(false);
    }
    ChBoxOutOnFromError->setEnabled(!ignore);
    ChBoxOutOnToError->setEnabled(!ignore);
    EdTxtFromError->setEnabled(!ignore && ChBoxOutOnFromError->isChecked());
    EdTxtToError->setEnabled(!ignore && ChBoxOutOnToError->isChecked());
}

// Writes the chosen font directly into the selected row's entry; cancelling leaves the entry and
// the example untouched.
void TfrmSwitchSelectionCfg::BtnFontClick() {
    TSSCfgParam *s = SelectedSettings();
    if (!s || !FontDlg)
        return;
    if (const auto f = FontDlg(s->Font)) {
        s->Font = *f;
        UpdateExample(*s);
    }
}

void TfrmSwitchSelectionCfg::BtnOkClick() {
    if (!BtnOk->isEnabled())
        return;
    // Positions matter only in the partial mode. From 5 to 3 is refused and the dialog stays open
    // with nothing applied, while 4 to 4 passes and marks a single position.
    if (RdBtnMarkPartRows->isChecked() && RxSpEdEndPos->value() < RxSpEdBegPos->value()) {
        PgCtrl->setCurrentWidget(TabOuts);
        RxSpEdBegPos->setFocus();
        ReportMessageBox(QStringLiteral("Некорректно заданы позиции для выделения строк!"), QStringLiteral("Ошибка!"),
                         platform::MB_ICONERROR);
        return;
    }
    storeSelected();
    // Collects settings in the current row order, not pool order, as the pool may hold entries in
    // a different order or ones no row uses. A row without an entry contributes defaults, which
    // keeps the positions aligned.
    std::vector<TSSCfgParam> rows;
    for (int i = 0; i < frameParams->RowCount(); ++i) {
        TSSCfgParam s;
        if (const TSSCfgParam *r = RowSettings(frameParams->Row(i)))
            s.CopySettings(*r);
        rows.push_back(s);
    }
    Apply(Alg);
    Alg.SSCfgParams = std::move(rows);
    // The collected entries have a null Param, so this step is what binds entry i to DBParams[i].
    // It comes after both Apply and the assignment, working from the new settings and the
    // parameter list as it then stands.
    Alg.ResizeSSCfgParams(Alg.DBParams.size());
    Alg.MarkAllRows = RdBtnMarkAllRows->isChecked();
    // With whole rows chosen, the algorithm's earlier positions are left as they were.
    if (!Alg.MarkAllRows) {
        Alg.BegMarkPos = RxSpEdBegPos->value();
        Alg.EndMarkPos = RxSpEdEndPos->value();
    }
    Alg.ShowInTree();
    done(mrOk);
}

// Runs the dialog modally over the active window and returns its result; FormShow is called here
// by hand, before exec, because the constructor loads no values.
int ConfigureSwitchSelection(TSwitchSelection &algorithm, bool adding) {
    TfrmSwitchSelectionCfg dialog(algorithm, adding, QApplication::activeWindow());
    dialog.FormShow();
    return dialog.exec();
}

} // namespace jreports
