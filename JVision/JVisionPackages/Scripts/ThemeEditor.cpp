/*
 * Shows and edits the colour themes of the script editor, and applies a theme to a highlighter.
 * ManageThemes opens a modal window that works on its own copy of the themes, and hands the copy
 * back only on OK. Inside the window the tab selects a theme and the element list a field of it;
 * the colour panels, style boxes and presets write into that copy, then the sample text is
 * coloured again. The flag filling_ separates check box changes made by the code from those made
 * by the user.
 */
#include "ThemeEditor.h"

#include "Platform/Color.h"
#include "Platform/Script/Ui/ScriptLexers.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

using platform::script::ui::ScriptLexer;

namespace {
QColor qcolor(int32_t c) { return platform::color::toQColor(static_cast<platform::color::TColor>(c)); }
} // namespace

void InitializeThemes(TScriptThemes &themes) { BuildDefaultThemes(themes); }

// Leaves each theme without language, fields or sample text; InitializeThemes must run before they
// are used again.
void DeinitializeThemes(TScriptThemes &themes) {
    for (TScriptTheme &t : themes)
        t = TScriptTheme();
}

void ReadThemesXML(TScriptThemes &themes, pugi::xml_node node) { ReadThemesNode(themes, node); }
void SaveThemesXML(const TScriptThemes &themes, pugi::xml_node node) { SaveThemesNode(themes, node); }
void InitPresets(TScriptPresets &presets) { BuildPresets(presets); }
void DeInitPresets(TScriptPresets &presets) { presets.clear(); }

QFont ThemeFont(const TFont &font) {
    QFont f(font.Name);
    f.setStyleHint(QFont::TypeWriter);
    // A point size must be above zero for Qt, and stored sizes may be anything: 0 becomes 4, 200
    // becomes 96.
    f.setPointSize(std::clamp(font.Size, 4, 96));
    f.setBold(font.Style.testFlag(fsBold));
    f.setItalic(font.Style.testFlag(fsItalic));
    f.setUnderline(font.Style.testFlag(fsUnderline));
    f.setStrikeOut(font.Style.testFlag(fsStrikeOut));
    return f;
}

// The pairing is by position, not by field name, so the order of theme.Fields must match
// attributeNames(). If the lists differ in length, the surplus of the longer one is ignored.
void ThemeToHighlight(const TScriptTheme &theme, ScriptLexer &highlighter) {
    QStringList names = highlighter.attributeNames();
    QFont base = ThemeFont(theme.Font);
    for (int i = 0; i < names.size() && i < static_cast<int>(theme.Fields.size()); ++i) {
        int style = highlighter.styleOf(names[i]);
        // An attribute without a style is skipped but still uses up its position, so the later
        // pairs stay aligned.
        if (style < 0)
            continue;
        const THighlightField &f = theme.Fields[static_cast<size_t>(i)];
        QColor fore = qcolor(f.ForeColor), back = qcolor(f.BackColor);
        if (fore.isValid())
            highlighter.setColor(fore, style);
        if (back.isValid())
            highlighter.setPaper(back, style);
        // The family, size and strike-out come from the theme's font, while bold, italic and
        // underline are replaced by the field's bits. A FontStyle of 5 (1 + 4) gives bold and
        // underlined even if the theme's font is italic.
        QFont font = base;
        font.setBold(f.FontStyle & 1);
        font.setItalic(f.FontStyle & 2);
        font.setUnderline(f.FontStyle & 4);
        highlighter.setFont(font, style);
    }
}

// ----- colour panels

TColorPanel::TColorPanel(int32_t color, QWidget *parent) : QFrame(parent), Color(color) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(28, 22);
}

void TColorPanel::SetMark(const QString &mark) {
    mark_ = mark;
    update();
}

void TColorPanel::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    QColor c = qcolor(Color);
    // The fill stays 2 pixels inside the edge, leaving room for the sunken frame drawn last.
    p.fillRect(rect().adjusted(2, 2, -2, -2), c);
    if (!mark_.isEmpty()) {
        // The mark is black on light colours and white on dark ones, to stay readable on its own
        // panel.
        p.setPen(c.lightness() > 128 ? Qt::black : Qt::white);
        p.drawText(rect(), Qt::AlignCenter, mark_);
    }
    // QFrame::paintEvent opens its own painter on this widget, and Qt allows only one active
    // painter per device, so this one has to end first.
    p.end();
    QFrame::paintEvent(e);
}

// Any button is reported; PanelPicked decides what each one means.
void TColorPanel::mousePressEvent(QMouseEvent *e) { emit picked(e->button()); }

// ----- the window

TThemeForm::TThemeForm(const TScriptThemes &themes, int tabIndex, QWidget *parent) : QDialog(parent), Themes(themes) {
    setObjectName(QStringLiteral("ThemeForm"));
    setWindowTitle(QStringLiteral("Цвета скриптов"));
    InitPresets(Presets);

    auto *layout = new QVBoxLayout(this);
    Tabs = new QTabBar(this);
    for (int i = 0; i < kThemeCount; ++i)
        Tabs->addTab(ThemeLanguage(i));
    layout->addWidget(Tabs);

    auto *middle = new QHBoxLayout;
    Sample = new QsciScintilla(this);
    Sample->setObjectName(QStringLiteral("SampleEditor"));
    Sample->setReadOnly(true);
    Sample->setMinimumSize(360, 260);
    middle->addWidget(Sample, 1);

    auto *right = new QVBoxLayout;
    auto *elementsBox = new QGroupBox(QStringLiteral("Элементы"), this);
    auto *eb = new QVBoxLayout(elementsBox);
    Elements = new QListWidget(elementsBox);
    Elements->setObjectName(QStringLiteral("Elements"));
    eb->addWidget(Elements);
    right->addWidget(elementsBox, 1);

    auto *colours = new QGroupBox(QStringLiteral("Цвет"), this);
    auto *grid = new QGridLayout(colours);
    // Panels are stored in the order of StandardColors, so i serves both as the palette index and
    // as the number given to PanelPicked. Panel 6 lands in row 1, column 2.
    for (int i = 0; i < 16; ++i) {
        auto *panel = new TColorPanel(StandardColors[i], colours);
        panel->setObjectName(QStringLiteral("ColorPanel%1").arg(i));
        grid->addWidget(panel, i / 4, i % 4);
        connect(panel, &TColorPanel::picked, this, [this, i](Qt::MouseButton b) { PanelPicked(i, b); });
        Panels.push_back(panel);
    }
    right->addWidget(colours);

    auto *styleBox = new QGroupBox(QStringLiteral("Стиль"), this);
    auto *sb = new QVBoxLayout(styleBox);
    Bold = new QCheckBox(QStringLiteral("Жирный"), styleBox);
    Italic = new QCheckBox(QStringLiteral("Наклонный"), styleBox);
    Underline = new QCheckBox(QStringLiteral("Подчеркнутый"), styleBox);
    for (QCheckBox *c : {Bold, Italic, Underline}) {
        sb->addWidget(c);
        // One handler serves all three boxes, since styleChanged reads them together.
        connect(c, &QCheckBox::toggled, this, [this] { styleChanged(); });
    }
    right->addWidget(styleBox);
    middle->addLayout(right);
    layout->addLayout(middle, 1);

    auto *bottom = new QHBoxLayout;
    auto *presetsBox = new QGroupBox(QStringLiteral("Наборы тем"), this);
    auto *pb = new QVBoxLayout(presetsBox);
    PresetList = new QListWidget(presetsBox);
    PresetList->setObjectName(QStringLiteral("Presets"));
    PresetList->setMaximumHeight(100);
    // Rows are added in the order of Presets, so a list row can be passed to ApplyPreset as the
    // index.
    for (const TScriptPreset &p : Presets)
        PresetList->addItem(p.Name);
    pb->addWidget(PresetList);
    bottom->addWidget(presetsBox, 1);
    auto *buttons = new QVBoxLayout;
    FontButton = new QPushButton(QStringLiteral("Шрифт"), this);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(FontButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    connect(Tabs, &QTabBar::currentChanged, this, [this](int t) { ShowTab(t); });
    connect(Elements, &QListWidget::currentRowChanged, this, [this] { ShowField(); });
    // only the user's choice, with the list focused
    connect(PresetList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (PresetList->hasFocus() && row >= 0)
            ApplyPreset(row);
    });
    // Clicking the row that is already current changes no row, so clicks are handled as well. When
    // both signals arrive the preset is applied twice, with the same result.
    connect(PresetList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { ApplyPreset(PresetList->row(item)); });
    connect(FontButton, &QPushButton::clicked, this, [this] {
        TScriptTheme &t = Themes[static_cast<size_t>(Tab())];
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, t.Font.toQFont(), this, QString(), QFontDialog::MonospacedFonts);
        if (!ok)
            return;
        // Only the current tab's theme gets the font. ShowTab then builds a new lexer with it and
        // selects the first element again.
        t.Font.assignQFont(f);
        ShowTab(Tab());
    });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    Tabs->setCurrentIndex(std::clamp(tabIndex, 0, kThemeCount - 1));
    // Called directly because the first tab is already current once added, so setCurrentIndex(0)
    // emits nothing and the window would stay empty. It also creates lexer_, which the editing
    // handlers use without a null check.
    ShowTab(Tab());
    resize(720, 520);
}

int TThemeForm::Tab() const { return std::clamp(Tabs->currentIndex(), 0, kThemeCount - 1); }

void TThemeForm::ShowTab(int tab) {
    tab = std::clamp(tab, 0, kThemeCount - 1);
    const TScriptTheme &t = Themes[static_cast<size_t>(tab)];
    // Raised while the sample and the list are refilled, so that styleChanged ignores any toggle
    // in between.
    filling_ = true;
    Sample->setText(t.SampleText.join(u'\n'));
    Elements->clear();
    for (const THighlightField &f : t.Fields)
        Elements->addItem(f.FieldName);
    // Each call makes a new lexer, so the previous one goes first; on the first call the pointer
    // is null and delete does nothing.
    delete lexer_;
    // position decides: the theme at this position serves this language's highlighter
    lexer_ = ScriptLexer::forLanguage(ThemeLanguage(tab), Sample);
    QColor paper = tab == 0 ? QColor(0, 0, 128) : QColor(Qt::white);
    lexer_->setDefaultPaper(paper);
    // Sets the paper of all styles at once, so it must come before ThemeToHighlight, which then
    // overrides the styles that have a field. In the reverse order the fields' background colours
    // would be lost.
    lexer_->setPaper(paper);
    lexer_->setDefaultFont(ThemeFont(t.Font));
    ThemeToHighlight(t, *lexer_);
    Sample->setLexer(lexer_);
    Sample->setPaper(paper);
    filling_ = false;
    if (Elements->count() > 0)
        Elements->setCurrentRow(0);
    // Needed for a theme without fields, where no row gets selected and the old panel marks have
    // to be cleared.
    ShowField();
}

// Returns a pointer into the window's copy of the themes, so writing through it edits the theme
// directly. It is null when no row is selected or the row lies outside the fields; callers must
// check.
THighlightField *TThemeForm::currentField() {
    int row = Elements->currentRow();
    TScriptTheme &t = Themes[static_cast<size_t>(Tab())];
    if (row < 0 || row >= static_cast<int>(t.Fields.size()))
        return nullptr;
    return &t.Fields[static_cast<size_t>(row)];
}

void TThemeForm::ShowField() {
    THighlightField *f = currentField();
    // The old marks go before the null check, so nothing stays marked when there is no current
    // field.
    for (TColorPanel *p : Panels)
        p->SetMark(QString());
    if (!f)
        return;
    for (TColorPanel *p : Panels) {
        // The background is tested first: a panel matching both colours shows BG only. A field
        // colour outside the sixteen gets no mark.
        if (p->Color == f->BackColor)
            p->SetMark(QStringLiteral("BG"));
        else if (p->Color == f->ForeColor)
            p->SetMark(QStringLiteral("FG"));
    }
    // Without the flag each setChecked could call styleChanged with the boxes half updated. Going
    // from a bold field to one with style 6, clearing Bold would store 0 in the new field before
    // Italic and Underline were read from it.
    filling_ = true;
    Bold->setChecked(f->FontStyle & 1);
    Italic->setChecked(f->FontStyle & 2);
    Underline->setChecked(f->FontStyle & 4);
    filling_ = false;
}

void TThemeForm::styleChanged() {
    if (filling_)
        return;
    THighlightField *f = currentField();
    if (!f)
        return;
    // Only the three low bits belong to the boxes; higher bits of the stored value are kept.
    uint8_t s = f->FontStyle & ~uint8_t(7);
    s |= (Bold->isChecked() ? 1 : 0) | (Italic->isChecked() ? 2 : 0) | (Underline->isChecked() ? 4 : 0);
    f->FontStyle = s;
    ThemeToHighlight(Themes[static_cast<size_t>(Tab())], *lexer_);
    Sample->recolor();
}

// The left button sets the text colour and any other button the background. The marks are
// refreshed after the write, and the lexer is updated before the sample is recoloured.
void TThemeForm::PanelPicked(int panel, Qt::MouseButton button) {
    THighlightField *f = currentField();
    if (!f || panel < 0 || panel >= static_cast<int>(Panels.size()))
        return;
    if (button == Qt::LeftButton)
        f->ForeColor = Panels[static_cast<size_t>(panel)]->Color;
    else
        f->BackColor = Panels[static_cast<size_t>(panel)]->Color;
    ShowField();
    ThemeToHighlight(Themes[static_cast<size_t>(Tab())], *lexer_);
    Sample->recolor();
}

// Names are matched without regard to case and the first match wins. Fields the preset doesn't
// name keep their values, and the theme's font is untouched.
void TThemeForm::ApplyPreset(int preset) {
    if (preset < 0 || preset >= static_cast<int>(Presets.size()))
        return;
    TScriptTheme &t = Themes[static_cast<size_t>(Tab())];
    for (THighlightField &f : t.Fields)
        for (const THighlightField &p : Presets[static_cast<size_t>(preset)].Fields)
            if (p.FieldName.compare(f.FieldName, Qt::CaseInsensitive) == 0) {
                f.BackColor = p.BackColor;
                f.ForeColor = p.ForeColor;
                f.FontStyle = p.FontStyle;
                break;
            }
    // ShowTab refills the list and selects row 0, so the user's row is remembered here and
    // selected again afterwards.
    int row = Elements->currentRow();
    ShowTab(Tab());
    if (row >= 0 && row < Elements->count())
        Elements->setCurrentRow(row);
}

// Changes on all tabs are taken over together, not just those of the visible one; after Cancel the
// caller's themes are unchanged.
bool ManageThemes(TScriptThemes &themes, int tabIndex) {
    TThemeForm form(themes, tabIndex);
    if (form.exec() != QDialog::Accepted)
        return false;
    themes = form.Themes;
    return true;
}
