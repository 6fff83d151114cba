#include "FieldEditors.h"

#include "BuildProfile.h"

#include "Platform/Color.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace journaldialogs {

namespace {

QHBoxLayout *buttonRow(QPushButton *&ok, QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton("ОК");
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    cancel = new QPushButton("Отмена");
    cancel->setObjectName("BtnCancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void readOnlyButtons(QPushButton *ok, QPushButton *cancel) {
    ok->hide();
    ok->setEnabled(false);
    ok->setDefault(false);
    cancel->setText("Закрыть");
    cancel->setDefault(true);
}

int resultOf(QDialog &d) {
    return d.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace

// ---- multi-line text ----

TfrmMemoTxt::TfrmMemoTxt(QWidget *parent, bool readOnly) : QDialog(parent) {
    setObjectName("frmMemoTxt");
    setWindowTitle("Многострочный текст");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(363, 237);
    setMinimumSize(180, 95);
    auto *top = new QVBoxLayout(this);
    Memo = new QPlainTextEdit;
    Memo->setObjectName("Memo");
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    top->addWidget(Memo, 1);
    top->addLayout(buttonRow(BtnOk, BtnCancel));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (readOnly) {
        Memo->setReadOnly(true);
        readOnlyButtons(BtnOk, BtnCancel);
    }
}

int EditMemoText(bool readOnly, std::string &text, QWidget *parent) {
    TfrmMemoTxt dlg(parent, readOnly);
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n");
    if (t.endsWith('\n'))
        t.chop(1);
    dlg.Memo->setPlainText(t);
    const int r = resultOf(dlg);
    if (r == 1) {
        std::string out;
        const QString plain = dlg.Memo->toPlainText();
        if (!plain.isEmpty())
            for (const QString &line : plain.split('\n'))
                out += line.toStdString() + "\r\n";
        text = out;
    }
    return r;
}

// ---- rich-text document ----

TfrmEdDoc::TfrmEdDoc(QWidget *parent, bool readOnly) : QDialog(parent) {
    setObjectName("frmEdDoc");
    setWindowTitle(readOnly ? "Просмотр документа" : "Редактирование документа");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(596, 375);
    setMinimumSize(240, 165);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 6);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    auto act = [this](const char *name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        ToolBar->addAction(a);
        return a;
    };
    actNew = act("actNew", "Новый");
    actOpen = act("actOpen", "Открыть...", QKeySequence("Ctrl+O"));
    actPrint = act("actPrint", "Печать...", QKeySequence("Ctrl+P"));
    ToolBar->addSeparator();
    actUndo = act("actUndo", "Отменить", QKeySequence("Ctrl+Z"));
    actCut = act("actCut", "Вырезать", QKeySequence("Ctrl+X"));
    actCopy = act("actCopy", "Копировать", QKeySequence("Ctrl+C"));
    actPaste = act("actPaste", "Вставить", QKeySequence("Ctrl+V"));
    ToolBar->addSeparator();
    top->addWidget(ToolBar);
    // The formatting tools on a second row.
    FormatBar = new QToolBar(this);
    FormatBar->setObjectName("FormatBar");
    top->addWidget(FormatBar);
    QToolBar *main = ToolBar;
    ToolBar = FormatBar;
    actFont = act("actFont", "Шрифт...");
    FontName = new QComboBox;
    FontName->setObjectName("FontName");
    FontName->setToolTip("Имя шрифта");
    FontName->setMinimumWidth(150);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    for (const QString &f : families) {
        charsets_.push_back(std::make_unique<TCharsetObject>(platform::richtext::charsetOfFamily(f)));
        FontName->addItem(f, QVariant::fromValue<qulonglong>(charsets_.size() - 1));
    }
    ToolBar->addWidget(FontName);
    FontSize = new QComboBox;
    FontSize->setObjectName("FontSize");
    FontSize->setToolTip("Размер шрифта");
    FontSize->setEditable(true);
    FontSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "36", "48", "72"});
    FontSize->setMinimumWidth(56);
    ToolBar->addWidget(FontSize);
    ToolBar->addSeparator();
    actBold = act("actBold", "Полужирный");
    actItalic = act("actItalic", "Курсив");
    actUnderline = act("actUnderline", "Подчёркнутый");
    for (QAction *a : {actBold, actItalic, actUnderline})
        a->setCheckable(true);
    ToolBar->addSeparator();
    actLeft = act("actLeft", "По левому краю");
    actCenter = act("actCenter", "По центру");
    actRight = act("actRight", "По правому краю");
    auto *align = new QActionGroup(this);
    for (QAction *a : {actLeft, actCenter, actRight}) {
        a->setCheckable(true);
        align->addAction(a);
    }
    actBullets = act("actBullets", "Список");
    actBullets->setCheckable(true);
    ToolBar = main;
    const std::pair<QAction *, const char *> shortTexts[] = {{actBold, "Ж"},   {actItalic, "К"}, {actUnderline, "Ч"},
                                                             {actLeft, "≡←"},  {actCenter, "≡"}, {actRight, "→≡"},
                                                             {actBullets, "•"}};
    for (const auto &[a, t] : shortTexts)
        a->setIconText(QString::fromUtf8(t));

    Ruler = new platform::richtext::Ruler(this);
    top->addWidget(Ruler);
    RichEdit1 = new platform::richtext::RichEdit(this);
    top->addWidget(RichEdit1, 1);
    top->addLayout(buttonRow(BtnOk, BtnCancel));

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(actNew, &QAction::triggered, this, [this] {
        RichEdit1->clear();
        RichEdit1->document()->setModified(false);
    });
    connect(actOpen, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, "Открыть файл", {},
                                                          "Текст в формате RTF (*.rtf);;Текстовые файлы (*.txt)");
        if (!file.isEmpty())
            OpenFile(file);
    });
    connect(actPrint, &QAction::triggered, this, [this] {
        QPrinter printer;
        QPrintDialog dlg(&printer, this);
        if (dlg.exec() == QDialog::Accepted)
            PrintTo(printer);
    });
    connect(actUndo, &QAction::triggered, RichEdit1, &QTextEdit::undo);
    connect(actCut, &QAction::triggered, RichEdit1, &QTextEdit::cut);
    connect(actCopy, &QAction::triggered, RichEdit1, &QTextEdit::copy);
    connect(actPaste, &QAction::triggered, RichEdit1, &QTextEdit::paste);
    connect(actFont, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, RichEdit1->currentCharFormat().font(), this);
        if (!ok)
            return;
        QTextCharFormat cf;
        cf.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
        applyCharFormat(cf);
    });
    connect(FontName, &QComboBox::activated, this, [this](int i) { ApplyFontName(i); });
    connect(FontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] { ApplyFontSize(); });
    connect(FontSize, &QComboBox::activated, this, [this] { ApplyFontSize(); });
    connect(actBold, &QAction::triggered, this, [this](bool on) {
        if (updating_)
            return;
        QTextCharFormat cf;
        cf.setFontWeight(on ? QFont::Bold : QFont::Normal);
        applyCharFormat(cf);
    });
    connect(actItalic, &QAction::triggered, this, [this](bool on) {
        if (updating_)
            return;
        QTextCharFormat cf;
        cf.setFontItalic(on);
        applyCharFormat(cf);
    });
    connect(actUnderline, &QAction::triggered, this, [this](bool on) {
        if (updating_)
            return;
        QTextCharFormat cf;
        cf.setFontUnderline(on);
        applyCharFormat(cf);
    });
    connect(actLeft, &QAction::triggered, this, [this] { if (!updating_) RichEdit1->setParagraphAlignment(0); });
    connect(actRight, &QAction::triggered, this, [this] { if (!updating_) RichEdit1->setParagraphAlignment(1); });
    connect(actCenter, &QAction::triggered, this, [this] { if (!updating_) RichEdit1->setParagraphAlignment(2); });
    connect(actBullets, &QAction::triggered, this, [this](bool on) {
        if (!updating_)
            RichEdit1->setBullet(on);
    });
    connect(Ruler, &platform::richtext::Ruler::indentsChanged, this,
            [this](const platform::richtext::ParagraphIndents &i) {
                if (!updating_)
                    RichEdit1->setParagraphIndents(i);
                updateTools();
            });
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { updateTools(); });
    connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, [this] { updateTools(); });

    if (readOnly) {
        for (QAction *a : {actNew, actOpen, actUndo, actCut, actPaste, actFont, actBold, actItalic, actUnderline, actLeft,
                           actCenter, actRight, actBullets})
            a->setEnabled(false);
        FontName->setEnabled(false);
        FontSize->setEnabled(false);
        Ruler->setEnabled(false);
        RichEdit1->setReadOnly(true);
        readOnlyButtons(BtnOk, BtnCancel);
    }
    updateTools();
}

TfrmEdDoc::~TfrmEdDoc() = default;

const TCharsetObject *TfrmEdDoc::CharsetOf(int index) const {
    if (index < 0 || index >= FontName->count())
        return nullptr;
    const qulonglong k = FontName->itemData(index).toULongLong();
    return k < charsets_.size() ? charsets_[k].get() : nullptr;
}

void TfrmEdDoc::applyCharFormat(const QTextCharFormat &f) {
    QTextCursor c = RichEdit1->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    RichEdit1->mergeCurrentCharFormat(f);
}

void TfrmEdDoc::ApplyFontName(int index) {
    if (updating_ || index < 0)
        return;
    QTextCharFormat cf;
    if (const TCharsetObject *cs = CharsetOf(index))
        cf.setProperty(platform::richtext::CharsetProperty, cs->Charset);
    cf.setFontFamilies({FontName->itemText(index)});
    applyCharFormat(cf);
}

void TfrmEdDoc::ApplyFontSize() {
    if (updating_)
        return;
    bool ok = false;
    double v = FontSize->currentText().trimmed().replace(',', '.').toDouble(&ok);
    if (!ok)
        v = RichEdit1->currentCharFormat().fontPointSize();
    int size = int(std::trunc(v));
    size = std::clamp(size, 1, 1638);
    updating_ = true;
    FontSize->setEditText(QString::number(size));
    updating_ = false;
    QTextCharFormat cf;
    cf.setFontPointSize(size);
    applyCharFormat(cf);
}

void TfrmEdDoc::updateTools() {
    updating_ = true;
    const QTextCharFormat f = RichEdit1->currentCharFormat();
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? RichEdit1->document()->defaultFont().family() : families.first();
    const int i = FontName->findText(family);
    if (i >= 0)
        FontName->setCurrentIndex(i);
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : RichEdit1->document()->defaultFont().pointSizeF();
    FontSize->setEditText(QString::number(int(std::trunc(pt))));
    actBold->setChecked(f.fontWeight() >= QFont::DemiBold);
    actItalic->setChecked(f.fontItalic());
    actUnderline->setChecked(f.fontUnderline());
    const int a = RichEdit1->paragraphAlignment();
    (a == 1 ? actRight : a == 2 ? actCenter : actLeft)->setChecked(true);
    actBullets->setChecked(RichEdit1->bullet());
    Ruler->setIndents(RichEdit1->paragraphIndents());
    updating_ = false;
}

bool TfrmEdDoc::OpenFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        journaldb::showError(f.errorString().toStdString());
        return false;
    }
    RichEdit1->loadRtf(f.readAll());
    updateTools();
    return true;
}

void TfrmEdDoc::PrintTo(QPrinter &printer) {
    printer.setDocName("Печать документа Ziveredaze");
    RichEdit1->document()->print(&printer);
}

int EditDocument(bool readOnly, QByteArray &stream, QWidget *parent) {
    TfrmEdDoc dlg(parent, readOnly);
    if (!stream.isEmpty())
        dlg.RichEdit1->loadRtf(stream);
    const int r = resultOf(dlg);
    if (r == 1) {
        stream.clear();
        if (dlg.RichEdit1->hasText())
            stream = dlg.RichEdit1->rtf();
    }
    return r;
}

// ---- icon ----

TfrmEdIcon::TfrmEdIcon(QWidget *parent) : QDialog(parent) {
    setObjectName("frmEdIcon");
    setWindowTitle("Выбор и описание иконки");
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Image1 = new QLabel;
    Image1->setObjectName("Image1");
    Image1->setFixedSize(18, 18); // the 16 x 16 picture in a thin frame
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    row->addWidget(Image1);
    BtnChoose = new QPushButton("Выбрать...");
    BtnChoose->setObjectName("BtnChoose");
    BtnChoose->setToolTip("Выбрать иконку");
    BtnClear = new QPushButton("Очистить");
    BtnClear->setObjectName("BtnClear");
    BtnClear->setToolTip("Очистить иконку");
    row->addWidget(BtnChoose);
    row->addWidget(BtnClear);
    row->addStretch();
    top->addLayout(row);
    auto *form = new QFormLayout;
    EdDescription = new QLineEdit;
    EdDescription->setObjectName("EdDescription");
    EdDescription->setMinimumWidth(260);
    form->addRow("Описание:", EdDescription);
    top->addLayout(form);
    top->addLayout(buttonRow(BtnOk, BtnCancel));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnClear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(BtnChoose, &QPushButton::clicked, this, [this] {
        QFileDialog fd(this, "Выберите файл иконки", {}, "Файлы иконок (*.ico)");
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.setFileMode(QFileDialog::ExistingFile);
        if (fd.exec() == QDialog::Accepted && !fd.selectedFiles().isEmpty())
            LoadIconFile(fd.selectedFiles().first());
    });
}

void TfrmEdIcon::showPicture(const QImage &image) {
    Image1->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TfrmEdIcon::Clear() {
    bytes_.clear();
    showPicture({});
}

bool TfrmEdIcon::LoadStream(const QByteArray &bytes) {
    QImage image;
    if (!image.loadFromData(bytes, "ICO")) {
        Clear();
        journaldb::showError("Ошибка при отображении иконки:\nданные не являются иконкой");
        return false;
    }
    bytes_ = bytes;
    showPicture(image.size() == QSize(16, 16) ? image : image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}

bool TfrmEdIcon::LoadIconFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        journaldb::showError("Ошибка при отображении иконки:\n" + f.errorString().toStdString());
        return false;
    }
    const QByteArray data = f.readAll();
    QImage image;
    if (!image.loadFromData(data, "ICO")) {
        journaldb::showError("Ошибка при отображении иконки:\nфайл не является иконкой: " + path.toStdString());
        return false;
    }
    if (image.size() == QSize(16, 16)) {
        bytes_ = data;
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32)
                    .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        QImageWriter w(&buf, "ico");
        if (!w.write(image)) {
            journaldb::showError("Ошибка при отображении иконки:\n" + w.errorString().toStdString());
            return false;
        }
        bytes_ = out;
    }
    showPicture(image);
    return true;
}

int EditIcon(QByteArray &stream, std::string &description, QWidget *parent) {
    TfrmEdIcon dlg(parent);
    if (!stream.isEmpty())
        dlg.LoadStream(stream);
    dlg.EdDescription->setText(QString::fromStdString(description));
    const int r = resultOf(dlg);
    if (r == 1) {
        stream = dlg.IconBytes();
        description = dlg.EdDescription->text().toStdString();
    }
    return r;
}

// ---- record colour ----

TfrmEdRecColor::TfrmEdRecColor(QWidget *parent, QColorDialog *colorDialog) : QDialog(parent) {
    setObjectName("frmEdRecColor");
    setWindowTitle("Выбор и описание цвета строки");
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdDescription = new QLineEdit;
    EdDescription->setObjectName("EdDescription");
    EdDescription->setMinimumWidth(240);
    form->addRow("Описание:", EdDescription);
    frmClr = new TfrmClr;
    frmClr->setFixedSize(155, 22);
    form->addRow("Цвет:", frmClr);
    top->addLayout(form);
    top->addLayout(buttonRow(BtnOk, BtnCancel));
    frmClr->Init(colorDialog, platform::color::clBlue);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int EditRecColor(std::string &colorText, std::string &description, QWidget *parent, QColorDialog *colorDialog) {
    TfrmEdRecColor dlg(parent, colorDialog);
    dlg.EdDescription->setText(QString::fromStdString(description));
    platform::color::TColor c = platform::color::clWindow;
    if (!colorText.empty())
        if (auto parsed = platform::color::stringToColor(QString::fromStdString(colorText)))
            c = *parsed;
    dlg.frmClr->SetColor(c);
    const int r = resultOf(dlg);
    if (r == 1) {
        description = dlg.EdDescription->text().toStdString();
        colorText = platform::color::colorToString(dlg.frmClr->GetColor()).toStdString();
    }
    return r;
}

} // namespace journaldialogs
