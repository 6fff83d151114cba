/*
 * Edits the properties of a mimic, and the name of a tree branch, in two modal dialogs opened by
 * the functions at the end. The mimic form copies the object into its fields, lets handlers adjust
 * which controls are enabled, and writes back only in Apply; the enabled state of the Apply button
 * serves as the "unsaved changes" flag that Confirm reads. The background list is ordered around
 * noPicture_: entries before it stay on disk, entries after it are files copied in during this
 * session and deleted by done unless applied. While loading_ is set, value changes made by code do
 * not count as edits.
 */
#include "MnemoPropForm.h"

#include "DialogUtils.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVSettings.h"
#include "Log.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "ProjectTree.h"
#include "XmlFiles.h"

#include "CommonUnits/Darivevode.h"
#include "Platform/Color.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"
#include "Platform/SafeFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

const QString kNoPicture = QStringLiteral("нет фонового изображения");
const QString kCustom = QStringLiteral("пользовательские");
// The texts are data as well as captions: they are split at the "x" to get width and height, and
// sizeRules compares them with the current size written the same way.
const char *const kPresets[] = {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"};
const QStringList kExtensions = {QStringLiteral(".jpg"), QStringLiteral(".bmp"), QStringLiteral(".jpeg"),
                                 QStringLiteral(".gif"), QStringLiteral(".emf"), QStringLiteral(".wmf"),
                                 QStringLiteral(".pcx")};

// Matches the end of the name with its dot and ignores case, so "Plan.JPG" passes and a file
// called just "jpg" does not.
bool isPictureName(const QString &name) {
    for (const QString &e : kExtensions)
        if (name.endsWith(e, Qt::CaseInsensitive))
            return true;
    return false;
}

QString quoted(const QString &s) {
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}

// A swatch of the colour menu: four nested frames around a filled square.
QIcon swatch(const QColor &c) {
    QPixmap pm(50, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor frame = QApplication::palette().color(QPalette::Button);
    // Each frame lies one pixel further in and is 15 percent darker than the last. A one pixel pen
    // makes drawRect cover one pixel more than the given size, so 49x15 fills the 50x16 pixmap.
    // Four frames leave the 42x8 centre for the colour.
    for (int i = 0; i < 4; ++i) {
        p.setPen(frame.darker(100 + 15 * i));
        p.drawRect(QRect(i, i, 49 - 2 * i, 15 - 2 * i));
    }
    p.fillRect(QRect(4, 4, 42, 8), c);
    return QIcon(pm);
}

} // namespace

// The node must carry a mimic, otherwise the constructor throws and ShowMnemoProperties turns that
// into false. Set-up order matters: widgets first, then the mimic's values, and the change
// handlers last, so that filling the fields does not look like user edits.
TMnemoPropForm::TMnemoPropForm(bool adding, QTreeWidgetItem *node, QWidget *parent)
    : QDialog(parent), mnemo_(MnemoOfItem(node)), node_(node) {
    if (!mnemo_)
        throw std::runtime_error("not a mimic node");
    setObjectName(QStringLiteral("MnemoPropForm"));
    setWindowTitle(adding ? QStringLiteral("Добавление мнемосхемы") : QStringLiteral("Свойства мнемосхемы"));
    // Ends in a slash, because file names are appended to it directly throughout the form.
    folder_ = jv::ProjectFolder() + QStringLiteral("JVision/Backgrounds/");
    auto *outer = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    CommentsEdit = new QLineEdit(this);
    CommentsEdit->setObjectName(QStringLiteral("CommentsEdit"));
    top->addWidget(new QLabel(QStringLiteral("Название")), 0, 0);
    top->addWidget(NameEdit, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Комментарии")), 1, 0);
    top->addWidget(CommentsEdit, 1, 1, 1, 3);
    WidthRxSpinEdit = new QSpinBox(this);
    WidthRxSpinEdit->setObjectName(QStringLiteral("WidthRxSpinEdit"));
    HeightRxSpinEdit = new QSpinBox(this);
    HeightRxSpinEdit->setObjectName(QStringLiteral("HeightRxSpinEdit"));
    // The lower bound of 1 keeps the range valid if a configured maximum is zero or negative. A
    // size above the maximum is clamped when the mimic's values are loaded below.
    WidthRxSpinEdit->setRange(1, std::max(1, JVSettings().MaxMnemoWidth));
    HeightRxSpinEdit->setRange(1, std::max(1, JVSettings().MaxMnemoHeight));
    SizeComboBox = new QComboBox(this);
    SizeComboBox->setObjectName(QStringLiteral("SizeComboBox"));
    // The custom entry must stay at index 0: sizeRules falls back to it when no preset matches,
    // and the selection handler ignores it.
    SizeComboBox->addItem(kCustom);
    for (const char *p : kPresets)
        SizeComboBox->addItem(QLatin1String(p));
    BkImSizeButton = new QPushButton(QStringLiteral("По фоновому изображению"), this);
    BkImSizeButton->setObjectName(QStringLiteral("BkImSizeButton"));
    top->addWidget(new QLabel(QStringLiteral("Ширина")), 2, 0);
    top->addWidget(WidthRxSpinEdit, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Высота")), 2, 2);
    top->addWidget(HeightRxSpinEdit, 2, 3);
    top->addWidget(SizeComboBox, 3, 1);
    top->addWidget(BkImSizeButton, 3, 2, 1, 2);
    outer->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *colorGroup = new QGroupBox(QStringLiteral(" Цвет фона "), this);
    colorGroup->setObjectName(QStringLiteral("ColorGroup"));
    auto *cg = new QVBoxLayout(colorGroup);
    BkgColorPanel = new QFrame(colorGroup);
    BkgColorPanel->setObjectName(QStringLiteral("BkgColorPanel"));
    BkgColorPanel->setFrameShape(QFrame::Box);
    // SetBkColor only changes the palette; without automatic background filling the colour would
    // not be painted. Preview needs the same setting.
    BkgColorPanel->setAutoFillBackground(true);
    BkgColorPanel->setMinimumSize(60, 24);
    BkgColorPanel->installEventFilter(this);
    ChangeBkgColorBitBtn = new QPushButton(QStringLiteral("Изменить"), colorGroup);
    ChangeBkgColorBitBtn->setObjectName(QStringLiteral("ChangeBkgColorBitBtn"));
    cg->addWidget(BkgColorPanel);
    cg->addWidget(ChangeBkgColorBitBtn);
    cg->addStretch();
    ColorMenu = new QMenu(this);
    ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    namespace pc = platform::color;
    // The entries have no text, only a swatch. The colour is captured by value, since the loop
    // variable is gone when the action fires.
    for (int32_t c :
         {pc::clBlack, pc::clMaroon, pc::clGreen, pc::clOlive, pc::clNavy, pc::clPurple, pc::clTeal, pc::clGray,
          pc::clSilver, pc::clRed, pc::clLime, pc::clYellow, pc::clBlue, pc::clFuchsia, pc::clAqua, pc::clWhite}) {
        QAction *a = ColorMenu->addAction(swatch(pc::toQColor(c)), QString());
        connect(a, &QAction::triggered, this, [this, c] {
            SetBkColor(c);
            changed();
        });
    }
    colorGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(colorGroup, &QWidget::customContextMenuRequested, this,
            [this, colorGroup](const QPoint &p) { ColorMenu->popup(colorGroup->mapToGlobal(p)); });
    middle->addWidget(colorGroup);

    auto *pictureGroup = new QGroupBox(QStringLiteral(" Фоновое изображение "), this);
    auto *pg = new QGridLayout(pictureGroup);
    BkImageComboBox = new QComboBox(pictureGroup);
    BkImageComboBox->setObjectName(QStringLiteral("BkImageComboBox"));
    SelectFileButton = new QPushButton(QStringLiteral("Выбрать файл"), pictureGroup);
    SelectFileButton->setObjectName(QStringLiteral("SelectFileButton"));
    Preview = new QLabel(pictureGroup);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setFixedSize(200, 150);
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameShape(QFrame::Box);
    Preview->setAutoFillBackground(true);
    Preview->installEventFilter(this);
    Preview->setContextMenuPolicy(Qt::CustomContextMenu);
    FormatLabel = new QLabel(pictureGroup);
    FormatLabel->setObjectName(QStringLiteral("FormatLabel"));
    ImageSizeLabel = new QLabel(pictureGroup);
    ImageSizeLabel->setObjectName(QStringLiteral("ImageSizeLabel"));
    BkModeComboBox = new QComboBox(pictureGroup);
    BkModeComboBox->setObjectName(QStringLiteral("BkModeComboBox"));
    // The order is fixed by the indexes used when loading and in Apply: 0 is centred, 1 stretched,
    // 2 tiled.
    BkModeComboBox->addItems(
        {QStringLiteral("по центру"), QStringLiteral("растянуть/сжать"), QStringLiteral("мозаикой")});
    pg->addWidget(BkImageComboBox, 0, 0);
    pg->addWidget(SelectFileButton, 0, 1);
    pg->addWidget(Preview, 1, 0, 1, 2);
    pg->addWidget(FormatLabel, 2, 0, 1, 2);
    pg->addWidget(ImageSizeLabel, 3, 0, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("Вид отображения")), 4, 0);
    pg->addWidget(BkModeComboBox, 4, 1);
    PreviewMenu = new QMenu(this);
    PreviewMenu->setObjectName(QStringLiteral("PreviewMenu"));
    // Must remain the first action, because the file dialog is attached to it further down through
    // actions().first().
    PreviewMenu->addAction(QStringLiteral("Выбрать файл"));
    QAction *remove = PreviewMenu->addAction(QStringLiteral("Удалить фоновое изображение"));
    remove->setObjectName(QStringLiteral("RemovePictureAction"));
    connect(Preview, &QWidget::customContextMenuRequested, this, [this, remove](const QPoint &p) {
        remove->setVisible(BkImageComboBox->currentIndex() != noPicture_);
        PreviewMenu->popup(Preview->mapToGlobal(p));
    });
    // Selecting the no-picture entry is enough: the combo box handler then loads an empty path,
    // which clears the preview and its labels.
    connect(remove, &QAction::triggered, this, [this] { BkImageComboBox->setCurrentIndex(noPicture_); });
    middle->addWidget(pictureGroup, 1);
    outer->addLayout(middle);

    auto *flags = new QGridLayout;
    auto check = [&](const char *name, const QString &text, int r, int c) {
        auto *b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        flags->addWidget(b, r, c);
        return b;
    };
    ScaleableCheckBox = check("ScaleableCheckBox", QStringLiteral("Масштабируемая"), 0, 0);
    EngineerCheckBox = check("EngineerCheckBox", QStringLiteral("Инженерная"), 1, 0);
    NeverUnloadCheckBox = check("NeverUnloadCheckBox", QStringLiteral("Невыгружаемая"), 2, 0);
    NeverStopCheckBox = check("NeverStopCheckBox", QStringLiteral("Постоянно опрашиваемая"), 3, 0);
    AutoLoadCheckBox = check("AutoLoadCheckBox", QStringLiteral("Автозагружаемая"), 0, 1);
    PopUpCheckBox = check("PopUpCheckBox", QStringLiteral("Всплывающая"), 1, 1);
    PopUpScreenCenterCheckBox = check("PopUpScreenCenterCheckBox", QStringLiteral("В центре экрана"), 2, 1);
    PopUpMaxCheckBox = check("PopUpMaxCheckBox", QStringLiteral("Максимального размера"), 3, 1);
    outer->addLayout(flags);
    LastEditLabel = new QLabel(this);
    LastEditLabel->setObjectName(QStringLiteral("LastEditLabel"));
    IDLabel = new QLabel(this);
    IDLabel->setObjectName(QStringLiteral("IDLabel"));
    outer->addWidget(LastEditLabel);
    outer->addWidget(IDLabel);
    jv::addDialogButtons(outer, this, OkButton, CancelButton, &ApplyButton);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    // The mimic into the fields.
    NameEdit->setText(mnemo_->Name);
    CommentsEdit->setText(mnemo_->Comments);
    SetBkColor(mnemo_->BkColor);
    WidthRxSpinEdit->setValue(mnemo_->Width);
    HeightRxSpinEdit->setValue(mnemo_->Height);
    ScaleableCheckBox->setChecked(mnemo_->Scaleable);
    EngineerCheckBox->setChecked(mnemo_->Engineering);
    NeverUnloadCheckBox->setChecked(mnemo_->NeverUnload);
    NeverStopCheckBox->setChecked(mnemo_->NeverStop);
    AutoLoadCheckBox->setChecked(mnemo_->AutoLoad);
    PopUpCheckBox->setChecked(mnemo_->PopUp);
    PopUpScreenCenterCheckBox->setChecked(mnemo_->ScreenCenter);
    PopUpMaxCheckBox->setChecked(mnemo_->PopUpMax);
    const QString id = jv::guidText(mnemo_->ID);
    IDLabel->setText(id);
    IDLabel->setToolTip(id);

    // The pictures of the folder, then the no-picture entry.
    QStringList names;
    for (const QString &n : QDir(folder_).entryList(QDir::Files, QDir::Name))
        if (isPictureName(n))
            names << n;
    BkImageComboBox->addItems(names);
    BkImageComboBox->addItem(kNoPicture);
    // The entry's index equals the number of pictures before it: three files take 0 to 2 and "no
    // picture" is 3. Code that inserts an entry ahead of it must raise noPicture_ by one.
    noPicture_ = int(names.size());
    int selected = noPicture_;
    if (!mnemo_->BkFileName.isEmpty()) {
        selected = -1;
        for (int i = 0; i < noPicture_; ++i)
            if (names[i].compare(mnemo_->BkFileName, Qt::CaseInsensitive) == 0) {
                selected = i;
                break;
            }
        if (selected < 0) {
            // The mimic names a file that is not in the folder's list. Its name is put in front so
            // that it stays selected and Apply writes it back instead of losing it. With two files
            // listed, noPicture_ moves from 2 to 3 and the selection is 0.
            BkImageComboBox->insertItem(0, mnemo_->BkFileName);
            ++noPicture_;
            selected = 0;
        }
    }
    BkImageComboBox->setCurrentIndex(selected);
    previous_ = selected;
    // Called directly because the combo box handler is not connected yet.
    loadSelected();
    // Stretching wins if the mimic has both flags set.
    BkModeComboBox->setCurrentIndex(mnemo_->StretchBk ? 1 : (mnemo_->TileBk ? 2 : 0));
    if (adding)
        LastEditLabel->setText(QStringLiteral("Редактирует ") + QString::fromStdString(Sh_GetUserName()));
    else
        LastEditLabel->setText(
            QStringLiteral("Время последнего редактирования ") +
            QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", mnemo_->LastEditTime)) +
            QStringLiteral(" [") + mnemo_->LastEditUser + QStringLiteral("]"));
    popUpRules();
    sizeRules();
    // A new mimic starts with Apply enabled, so OK writes it even if no field was touched. For an
    // existing one OK without edits skips Apply and leaves the last-edit user and time alone.
    ApplyButton->setEnabled(adding);
    loading_ = false;

    // Change handlers.
    for (QLineEdit *e : {NameEdit, CommentsEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { sizeRules(); });
    // valueChanged also fires when code sets a value, unlike textEdited of the line edits, so it
    // needs the loading_ test.
    for (QSpinBox *s : {WidthRxSpinEdit, HeightRxSpinEdit})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!loading_)
                sizeRules();
        });
    // activated comes only from the user's choice, so the setCurrentIndex in sizeRules does not
    // lead back here.
    connect(SizeComboBox, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            return;
        const QStringList wh = SizeComboBox->itemText(index).split(QLatin1Char('x'));
        // Both values change under loading_ so that sizeRules runs once, on the final pair; going
        // from 640x480 to 1024x768 would otherwise pass through 1024x480. The boxes still clamp:
        // with a maximum of 1280x1024, choosing 1600x1200 ends with the 1280x1024 preset shown.
        loading_ = true;
        WidthRxSpinEdit->setValue(wh[0].toInt());
        HeightRxSpinEdit->setValue(wh[1].toInt());
        loading_ = false;
        sizeRules();
    });
    connect(BkImSizeButton, &QPushButton::clicked, this, [this] {
        // picture_ holds a real image here, since sizeRules enables the button only for a loaded
        // picture whose size differs from the boxes.
        loading_ = true;
        WidthRxSpinEdit->setValue(picture_.width());
        HeightRxSpinEdit->setValue(picture_.height());
        loading_ = false;
        sizeRules();
    });
    for (QSpinBox *s : {WidthRxSpinEdit, HeightRxSpinEdit}) {
        s->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(s, &QWidget::customContextMenuRequested, this, [this, s](const QPoint &p) {
            // Built anew for each click, because its first entry depends on the picture loaded at
            // that moment.
            QMenu menu;
            fillSizeMenu(&menu);
            menu.exec(s->mapToGlobal(p));
        });
    }
    connect(ChangeBkgColorBitBtn, &QPushButton::clicked, this, [this] {
        // The dialog works on a copy, so color_ and the panels change only when a colour was
        // confirmed.
        TColor c = color_;
        if (GlobalSelectColor(c)) {
            SetBkColor(c);
            changed();
        }
    });
    connect(BkImageComboBox, &QComboBox::currentIndexChanged, this, [this] {
        // ChooseFile and Apply move the selection themselves under loading_ and do any loading on
        // their own.
        if (loading_)
            return;
        loadSelected();
        previous_ = BkImageComboBox->currentIndex();
    });
    for (QCheckBox *c : {ScaleableCheckBox, EngineerCheckBox, NeverUnloadCheckBox, NeverStopCheckBox, AutoLoadCheckBox,
                         PopUpCheckBox, PopUpScreenCenterCheckBox, PopUpMaxCheckBox})
        connect(c, &QCheckBox::toggled, this, [this] {
            popUpRules();
            changed();
        });
    connect(BkModeComboBox, &QComboBox::activated, this, [this] { changed(); });
    auto chooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Выберите фоновое изображение"), lastDir_);
        dialog.setObjectName(QStringLiteral("PictureDialog"));
        dialog.setOptions(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The filter text holds descriptions and patterns in turn, separated by "|", while Qt
        // wants each pair as one string. For example "Bitmaps|*.bmp;*.dib" becomes "Bitmaps (*.bmp
        // *.dib)". The i + 1 test drops a trailing description without a pattern.
        const QStringList parts = platform::picture::dialogFilter().split(QLatin1Char('|'));
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + QStringLiteral(" (") +
                           QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QStringLiteral(")");
        dialog.setNameFilters(filters);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ChooseFile(dialog.selectedFiles().first());
    };
    connect(SelectFileButton, &QPushButton::clicked, this, chooseFile);
    connect(PreviewMenu->actions().first(), &QAction::triggered, this, chooseFile);
    // Kept as a member so that eventFilter can open the same dialog on a double click in the
    // preview.
    chooseDialog_ = chooseFile;
    connect(OkButton, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
}

TMnemoPropForm::~TMnemoPropForm() = default;

// Colours the sample panel and the preview's background together, so the picture is seen against
// the colour the mimic will have. It does not mark the form as changed; handlers of user actions
// call changed() after it.
void TMnemoPropForm::SetBkColor(int color) {
    color_ = color;
    const QColor c = platform::color::toQColor(color);
    for (QWidget *w : {static_cast<QWidget *>(BkgColorPanel), static_cast<QWidget *>(Preview)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, c);
        w->setPalette(pal);
    }
}

void TMnemoPropForm::changed() {
    if (!loading_)
        ApplyButton->setEnabled(true);
}

// The scaling option and the two pop-up options exclude each other. Only the enabled state
// changes: check marks stay as they are, and Apply stores them even from disabled boxes.
void TMnemoPropForm::popUpRules() {
    const bool popUp = PopUpCheckBox->isChecked();
    ScaleableCheckBox->setEnabled(!popUp);
    PopUpScreenCenterCheckBox->setEnabled(popUp);
    PopUpMaxCheckBox->setEnabled(popUp);
}

// Run after anything that can alter the size or the picture. The display mode matters only when
// picture and mimic differ in size, so both controls depend on the same test. Outside loading it
// also marks the form as changed, which is why the name and comment edits use it as their handler.
void TMnemoPropForm::sizeRules() {
    const bool picture = !error_ && !picture_.isNull() && BkImageComboBox->currentIndex() != noPicture_;
    const bool differs = picture_.size() != QSize(WidthRxSpinEdit->value(), HeightRxSpinEdit->value());
    BkImSizeButton->setEnabled(picture && differs);
    BkModeComboBox->setEnabled(picture && differs);
    const QString wh =
        QString::number(WidthRxSpinEdit->value()) + QLatin1Char('x') + QString::number(HeightRxSpinEdit->value());
    // findText returns -1 when nothing matches, and index 0 is the custom entry, so both cases end
    // at 0. 1024x768 is found at 3 and shown as that preset.
    const int preset = SizeComboBox->findText(wh);
    SizeComboBox->setCurrentIndex(preset > 0 ? preset : 0);
    if (!loading_)
        ApplyButton->setEnabled(true);
}

void TMnemoPropForm::fillSizeMenu(QMenu *menu) {
    if (!error_ && !picture_.isNull() && BkImageComboBox->currentIndex() != noPicture_) {
        const QSize s = picture_.size();
        // The size is captured by value, independent of later changes to picture_. Setting the
        // boxes triggers their normal handler, so no further update is needed here.
        menu->addAction(QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height()), this, [this, s] {
            WidthRxSpinEdit->setValue(s.width());
            HeightRxSpinEdit->setValue(s.height());
        });
    }
    for (const char *p : kPresets)
        menu->addAction(QLatin1String(p), this, [this, p] {
            const QStringList wh = QString::fromLatin1(p).split(QLatin1Char('x'));
            WidthRxSpinEdit->setValue(wh[0].toInt());
            HeightRxSpinEdit->setValue(wh[1].toInt());
        });
}

// Loads a file into picture_ and the preview and returns true only if an image was read. An empty
// path is a valid "no picture" state: it returns false as well, but clears error_ and shows no
// message. picture_ is emptied first, so a failed read never leaves the former image behind.
bool TMnemoPropForm::loadPicture(const QString &path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Preview->setText(QStringLiteral("Ждите..."));
    Preview->setPixmap(QPixmap());
    picture_ = QImage();
    bool ok = false;
    if (path.isEmpty()) {
        Preview->setText(QStringLiteral("Изображение не выбрано"));
        FormatLabel->clear();
        ImageSizeLabel->clear();
        BkModeComboBox->setEnabled(false);
        error_ = false;
    } else {
        QString why;
        const QImage image = platform::picture::readPicture(path, &why);
        if (!image.isNull()) {
            picture_ = image;
            Preview->setText(QString());
            // Scaled with its proportions kept; the 4 pixels taken off leave room for the label's
            // frame.
            Preview->setPixmap(QPixmap::fromImage(
                image.scaled(Preview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            BkModeComboBox->setEnabled(true);
            FormatLabel->setText(QStringLiteral("Формат изображения - ") + QFileInfo(path).suffix().toUpper());
            ImageSizeLabel->setText(QStringLiteral("Размер изображения - ") + QString::number(image.width()) +
                                    QLatin1Char('x') + QString::number(image.height()));
            error_ = false;
            ok = true;
        } else {
            FormatLabel->clear();
            ImageSizeLabel->clear();
            BkModeComboBox->setEnabled(false);
            Preview->setText(QStringLiteral("Ошибка !"));
            error_ = true;
            // Override cursors form a stack. The wait cursor is taken off while the message is
            // open and put back afterwards, so that the common restore below still has one to
            // remove.
            QApplication::restoreOverrideCursor();
            ShowError(QStringLiteral("Не удалось загрузить изображение из файла ") + quoted(path) +
                      QStringLiteral("\r\n(") + why + QStringLiteral(")"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    QApplication::restoreOverrideCursor();
    // Comes last because it has the final say on the display mode box: a picture exactly as large
    // as the mimic disables it again.
    sizeRules();
    return ok;
}

void TMnemoPropForm::loadSelected() {
    const int i = BkImageComboBox->currentIndex();
    // No selection (-1) is treated like the no-picture entry; the caption of that entry must never
    // be used as a file name.
    loadPicture(i == noPicture_ || i < 0 ? QString() : folder_ + BkImageComboBox->itemText(i));
}

void TMnemoPropForm::ChooseFile(const QString &path) {
    const QFileInfo source(path);
    // 1. Preview it; one that does not load brings the previous entry back.
    if (!loadPicture(source.absoluteFilePath())) {
        loadSelected();
        return;
    }
    const QString name = source.fileName();
    // Finds a list entry by file name without regard to case and skips the no-picture caption, so
    // a file bearing that name cannot be mistaken for it.
    auto entry = [this](const QString &n) {
        for (int i = 0; i < BkImageComboBox->count(); ++i)
            if (i != noPicture_ && BkImageComboBox->itemText(i).compare(n, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // Loads explicitly instead of relying on the combo box signal. Qt sends none when the index
    // stays the same, yet the file behind that entry may just have been overwritten and must be
    // read again. changed() has to follow the reset of loading_, or it would do nothing.
    auto select = [this](int i) {
        loading_ = true;
        BkImageComboBox->setCurrentIndex(i);
        loading_ = false;
        previous_ = i;
        loadSelected();
        changed();
    };
    // 2. A picture of the folder.
    if (QFileInfo(source.absolutePath() + QLatin1Char('/')).absoluteFilePath() ==
        QFileInfo(folder_).absoluteFilePath()) {
        int i = entry(name);
        if (i < 0) {
            // The file was in the folder already, so it goes before the no-picture entry, where
            // done does not delete it. With noPicture_ at 3 the file becomes entry 3 and the
            // caption moves to 4.
            BkImageComboBox->insertItem(noPicture_, name);
            i = noPicture_++;
        }
        select(i);
        return;
    }
    // 3. From elsewhere: copied in under its own name only.
    lastDir_ = source.absolutePath();
    const QString target = folder_ + name;
    if (QFileInfo::exists(target)) {
        if (platform::askMessageBox(QStringLiteral("Переписать файл ?"),
                                    QStringLiteral("Файл ") + target + QStringLiteral(" уже ") +
                                        QStringLiteral("существует") +
                                        QStringLiteral("\n\rПереписать существующий файл ?"),
                                    platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this,
                                    platform::MessageAnswer::No) != platform::MessageAnswer::Yes) {
            // Any answer except Yes keeps the existing file and selects it; the preview then shows
            // that file, not the one picked in the dialog. It was not created by this form, so it
            // too is placed before the no-picture entry.
            int i = entry(name);
            if (i < 0) {
                BkImageComboBox->insertItem(noPicture_, name);
                i = noPicture_++;
            }
            select(i);
            return;
        }
    }
    // 4.
    QDir().mkpath(folder_);
    if (!platform::replaceFileWithCopy(QFile::encodeName(source.absoluteFilePath()).toStdString(),
                                       QFile::encodeName(target).toStdString())) {
        ShowError(QStringLiteral("Не удалось скопировать файл ") + source.absoluteFilePath() +
                  QStringLiteral(" в файл ") + target);
        // The preview still shows the file picked outside, so the current entry is loaded again.
        loadSelected();
        return;
    }
    // A copy may be read-only, and Windows refuses to delete such files, which done may have to
    // do. Existing permissions are kept and owner access is added.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    int i = entry(name);
    if (i < 0) {
        // A new copy is appended after the no-picture entry, which marks it as not yet applied. A
        // name already in the list keeps its place and with it its status.
        BkImageComboBox->addItem(name);
        i = BkImageComboBox->count() - 1;
    }
    select(i);
}

// Writes the fields into the mimic and the tree item. An empty name is refused before anything is
// written, so a false result means the mimic is unchanged.
bool TMnemoPropForm::Apply() {
    const QString name = NameEdit->text();
    if (name.isEmpty()) {
        NameEdit->setFocus();
        ShowError(QStringLiteral("Не задано название мнемосхемы"));
        return false;
    }
    // Lets ShowMnemoProperties report a change even if the dialog is cancelled afterwards.
    applied_ = true;
    TMnemo *m = mnemo_;
    node_->setText(0, name);
    m->Name = name;
    m->Comments = CommentsEdit->text();
    m->BkColor = color_;
    const int sel = BkImageComboBox->currentIndex();
    m->BkFileName = sel == noPicture_ ? QString() : BkImageComboBox->itemText(sel);
    m->Engineering = EngineerCheckBox->isChecked();
    m->PopUp = PopUpCheckBox->isChecked();
    m->ScreenCenter = PopUpScreenCenterCheckBox->isChecked();
    m->PopUpMax = PopUpMaxCheckBox->isChecked();
    m->AutoLoad = AutoLoadCheckBox->isChecked();
    SetMnemoItemIcons(node_, m);
    m->Width = WidthRxSpinEdit->value();
    m->Height = HeightRxSpinEdit->value();
    // A disabled mode box means there is no usable picture or it already has the mimic's size;
    // both flags are then false, which stands for centred.
    m->StretchBk = BkModeComboBox->currentIndex() == 1 && BkModeComboBox->isEnabled();
    m->TileBk = BkModeComboBox->currentIndex() == 2 && BkModeComboBox->isEnabled();
    m->Scaleable = ScaleableCheckBox->isChecked();
    m->LastEditUser = QString::fromStdString(Sh_GetUserName());
    m->LastEditTime = jv::NowDateTime();
    m->NeverUnload = NeverUnloadCheckBox->isChecked();
    m->NeverStop = NeverStopCheckBox->isChecked();
    // The mimic now on screen must follow at once. One that is no longer scaleable returns to
    // scale 1 before its background is reloaded; the callback is optional and called only if set.
    if (m == CurrentMnemo()) {
        if (MainForm())
            MainForm()->UpdateCaption();
        if (!m->Scaleable)
            m->SetScale(1);
        m->ReloadBackground();
        if (TProjectTreeForm::ObjectsRebuild())
            TProjectTreeForm::ObjectsRebuild()();
    }
    // An applied copy moves before the no-picture entry: it stays at close.
    if (sel > noPicture_) {
        // Moving the entry changes the current index, and loading_ stops the handler from loading
        // the picture again. With noPicture_ at 3 and copies at 4 and 5, applying 5 moves it to 3
        // and the caption to 4; the other copy ends at 5 and is still deleted at close.
        loading_ = true;
        const QString text = BkImageComboBox->itemText(sel);
        BkImageComboBox->removeItem(sel);
        BkImageComboBox->insertItem(noPicture_, text);
        BkImageComboBox->setCurrentIndex(noPicture_);
        ++noPicture_;
        previous_ = BkImageComboBox->currentIndex();
        loading_ = false;
    }
    setWindowTitle(QStringLiteral("Свойства мнемосхемы"));
    // Tells Confirm that nothing is pending, so OK right after Apply does not write again.
    ApplyButton->setEnabled(false);
    return true;
}

// An enabled Apply button means unsaved changes, and if they cannot be applied the dialog stays
// open.
void TMnemoPropForm::Confirm() {
    if (ApplyButton->isEnabled() && !Apply())
        return;
    // Apply reloads the background only for the current mimic; another one that is loaded gets its
    // reload here.
    if (mnemo_->IsLoaded() && mnemo_ != CurrentMnemo())
        mnemo_->ReloadBackground();
    if (!NameEdit->text().isEmpty())
        accept();
}

void TMnemoPropForm::done(int result) {
    // Copies never applied go again.
    for (int i = BkImageComboBox->count() - 1; i > noPicture_; --i)
        QFile::remove(folder_ + BkImageComboBox->itemText(i));
    QDialog::done(result);
}

bool TMnemoPropForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The double click acts as a press of the button beside the panel; returning true stops
        // the event from going any further.
        if (watched == BkgColorPanel) {
            ChangeBkgColorBitBtn->click();
            return true;
        }
        // chooseDialog_ is assigned near the end of the constructor while the filter is installed
        // earlier, hence the test before calling it.
        if (watched == Preview && chooseDialog_) {
            chooseDialog_();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TBranchForm::TBranchForm(bool adding, QTreeWidgetItem *node, QWidget *parent) : QDialog(parent), node_(node) {
    setObjectName(QStringLiteral("BranchForm"));
    setWindowTitle(adding ? QStringLiteral("Добавление ветви") : QStringLiteral("Свойства ветви"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Имя ветви")));
    BranchNameEdit = new QLineEdit(this);
    BranchNameEdit->setObjectName(QStringLiteral("BranchNameEdit"));
    BranchNameEdit->setToolTip(QStringLiteral("Название ветви дерева мнемосхем"));
    BranchNameEdit->setMinimumWidth(260);
    outer->addWidget(BranchNameEdit);
    jv::addDialogButtons(outer, this, OkButton, CancelButton, &ApplyButton);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);
    // The name at opening is kept so that ShowBranchProperties can tell a real rename from a
    // confirmed but unchanged name.
    old_ = node_->text(0);
    BranchNameEdit->setText(old_);
    ApplyButton->setEnabled(false);
    connect(BranchNameEdit, &QLineEdit::textEdited, this, [this] { ApplyButton->setEnabled(true); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Without edits Apply is skipped and the present name accepted. If Apply refuses an empty
    // name, the second test keeps the dialog open.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (ApplyButton->isEnabled())
            Apply();
        if (!BranchNameEdit->text().isEmpty())
            accept();
    });
}

// Renames the tree item directly, as the branch has no other data here. An empty name is refused
// and the item keeps its text.
bool TBranchForm::Apply() {
    if (BranchNameEdit->text().isEmpty()) {
        BranchNameEdit->setFocus();
        ShowError(QStringLiteral("Не задано название ветви"));
        return false;
    }
    applied_ = true;
    node_->setText(0, BranchNameEdit->text());
    setWindowTitle(QStringLiteral("Свойства ветви"));
    return true;
}

bool ShowMnemoProperties(bool adding, QTreeWidgetItem *node) {
    try {
        TMnemoPropForm form(adding, node, QApplication::activeWindow());
        const bool ok = form.exec() == QDialog::Accepted;
        // Changes applied before a Cancel are already in the mimic, so they count as well. An
        // exception, such as the constructor's for a node without a mimic, is reported as false.
        return ok || form.Applied();
    } catch (...) {
        return false;
    }
}

bool ShowBranchProperties(bool adding, QTreeWidgetItem *node) {
    try {
        TBranchForm form(adding, node, QApplication::activeWindow());
        const bool ok = form.exec() == QDialog::Accepted;
        // For a new branch it matters whether the user confirmed or applied it. For an existing
        // one only the result counts: applying a new name and then the old one again gives false,
        // and so does OK without an edit.
        if (adding)
            return ok || form.Applied();
        return node->text(0) != form.OldText();
    } catch (...) {
        return false;
    }
}
