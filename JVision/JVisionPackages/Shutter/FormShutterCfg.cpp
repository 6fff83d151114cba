/*
 * Builds and runs a modal settings dialog for one TClassShutter object: two parameter passports,
 * four flags and a table of four pictures. ShowSettings creates the form, calls FormShow to load
 * the object's state into the widgets, then enters exec. Edits land in the widgets, in each
 * frame's Passp and in the Rows array, and pass through changed(), which raises Modified and Tag.
 * The object itself is written in ApplyToObject, reached from the Apply and OK buttons. Row
 * numbers 0 to 3 tie together the table items, Rows, the built-in picture names and the object's
 * four file name setters, so their order must stay the same everywhere.
 */
#include "FormShutterCfg.h"

#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

namespace shutter {

namespace {

// Held in a variable so that SetPictureDialog can swap it. ChooseFile calls it without a check, so
// a replacement must be callable and must return an empty string when the user cancels.
TPictureDialog pictureDialog = [](QWidget *parent, const QString &preset) {
    // The picture filter separates its entries with '|', while QFileDialog expects ";;" between
    // them.
    QFileDialog dialog(parent, QString(), ImageFolder(), platform::picture::dialogFilter().replace('|', ";;"));
    // Set before the other properties, because Qt wants this option settled before the dialog is
    // configured.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!preset.isEmpty())
        dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
};

const char *const kUnknown = "--------------";

// The two value columns of a row by the invert box.
std::pair<const char *, const char *> values(int row, bool inverted) {
    // The row number read as two bits gives the plain pair: row 2 is "1", "0". The inverted table
    // flips both bits, so row 2 becomes "0", "1". The row must be 0 to 3, as nothing checks it
    // here.
    static const char *const plain[4][2] = {{"0", "0"}, {"0", "1"}, {"1", "0"}, {"1", "1"}};
    static const char *const inv[4][2] = {{"1", "1"}, {"1", "0"}, {"0", "1"}, {"0", "0"}};
    const auto &t = inverted ? inv : plain;
    return {t[row][0], t[row][1]};
}

// The picture files of the image folder: regular files with one of the eight extensions.
QStringList folderPictures() {
    QStringList out;
    const QString folder = ImageFolder();
    if (folder.isEmpty())
        return out;
    // Kept in upper case with the leading dot, because the suffix below is cut from the last dot
    // and upper-cased first: "a.b.jpg" gives ".JPG" and matches.
    static const QStringList allowed = {".GIF", ".BMP", ".JPEG", ".JPG", ".PCX", ".ICO", ".EMF", ".WMF"};
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &f : entries) {
        // QDir::Files also lists links that point to files, so they are dropped here.
        if (!f.isFile() || f.isSymLink())
            continue;
        const QString name = f.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && allowed.contains(name.mid(dot).toUpper()))
            out << name;
    }
    return out;
}

} // namespace

void SetPictureDialog(TPictureDialog dialog) {
    pictureDialog = std::move(dialog);
}

// ---------------------------------------------------------------------------------------------

TFrameSelPasp::TFrameSelPasp(QWidget *parent) : QGroupBox(QStringLiteral(" Паспорт "), parent) {
    auto *l = new QGridLayout(this);
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    l->addWidget(Caption, 0, 0, 1, 2);
    LblType = new QLabel(QString::fromLatin1(kUnknown), this);
    LblId = new QLabel(QString::fromLatin1(kUnknown), this);
    LblCipher = new QLabel(QString::fromLatin1(kUnknown), this);
    LblName = new QLabel(QString::fromLatin1(kUnknown), this);
    LblType->setObjectName(QStringLiteral("LblType"));
    LblId->setObjectName(QStringLiteral("LblId"));
    LblCipher->setObjectName(QStringLiteral("LblCipher"));
    LblName->setObjectName(QStringLiteral("LblName"));
    // The captions are UTF-8 bytes and go through fromUtf8 below; fromLatin1 would garble the
    // Cyrillic. The four pairs fill grid rows 1 to 4, which leaves r at 5 for the button row.
    const std::pair<const char *, QLabel *> rows[] = {
        {"Тип :", LblType}, {"Идентификатор :", LblId}, {"Шифр :", LblCipher}, {"Наименование :", LblName}};
    int r = 1;
    for (const auto &[caption, value] : rows) {
        l->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        l->addWidget(value, r, 1);
        ++r;
    }
    auto *buttons = new QHBoxLayout;
    BtnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    BtnSelect->setObjectName(QStringLiteral("BtnSelect"));
    BtnInfo = new QPushButton(QStringLiteral("Информация"), this);
    BtnInfo->setObjectName(QStringLiteral("BtnInfo"));
    buttons->addWidget(BtnSelect);
    buttons->addWidget(BtnInfo);
    l->addLayout(buttons, r, 0, 1, 2);
    l->setColumnStretch(1, 1);
    // A null list, an empty list, a null first entry and an exception all count as "nothing
    // chosen" and leave the frame as it was. Changed is emitted here and not in ShowHead, so
    // filling the frame from FormShow does not mark the form as edited.
    connect(BtnSelect, &QPushButton::clicked, this, [this] {
        TPasspHeadPtrList *list = nullptr;
        try {
            list = ParamPicker ? ParamPicker->SelectPassp(ValueKindFilter, &Passp, 1, 0) : nullptr;
        } catch (...) {
            list = nullptr;
        }
        if (list && !list->empty() && list->front()) {
            ShowHead(*list->front());
            Q_EMIT Changed();
        }
    });
    connect(BtnInfo, &QPushButton::clicked, this, [this] {
        // The info window is asked for slightly off the pointer: a cursor at (100, 200) gives
        // (105, 205). Exceptions from the picker are swallowed so that they do not escape through
        // Qt's signal delivery.
        const QPoint p = QCursor::pos();
        try {
            if (ParamPicker)
                ParamPicker->ShowPasspInfo(&Passp, p.x() + 5, p.y() + 5);
        } catch (...) {
        }
    });
}

// Passp is stored before the lookup, since GetPasspInfo takes its address, and it stays stored
// when the lookup fails. The labels then show dashes, yet ApplyToObject still writes that head
// back unchanged.
void TFrameSelPasp::ShowHead(const TPasspHead &head) {
    Passp = head;
    // Cleared first so that details of the previous passport cannot remain after a failed lookup.
    PasspInfo = TPasspInfo{};
    try {
        Known = ParamPicker && ParamPicker->GetPasspInfo(&Passp, &PasspInfo);
    } catch (...) {
        Known = false;
    }
    if (Known) {
        LblType->setText(PasspInfo.PasspTypeName);
        LblId->setText(QString::number(uint(Passp.PasspID)));
        LblCipher->setText(PasspInfo.Cipher);
        LblName->setText(PasspInfo.ParamName);
    } else {
        for (QLabel *l : {LblType, LblId, LblCipher, LblName})
            l->setText(QString::fromLatin1(kUnknown));
    }
}

// ---------------------------------------------------------------------------------------------

TFormShutterCfg::TFormShutterCfg(TClassShutter *object, bool adding, QWidget *parent)
    : QDialog(parent), Tag(adding), Object(object) {
    setObjectName(QStringLiteral("FormShutterCfg"));
    setWindowTitle(QStringLiteral("Свойства задвижки"));
    setWindowIcon(QIcon(QStringLiteral(":/Shutter/icons/SHUTTER.png")));
    setMinimumSize(400, 330);
    auto *outer = new QVBoxLayout(this);
    top_ = new QWidget(this);
    FrameSelPasp0 = new TFrameSelPasp(top_);
    FrameSelPasp0->setObjectName(QStringLiteral("FrameSelPasp0"));
    FrameSelPasp1 = new TFrameSelPasp(top_);
    FrameSelPasp1->setObjectName(QStringLiteral("FrameSelPasp1"));
    // top_ has no layout, so the frames give it no size of their own; without this minimum the
    // outer layout could squeeze it flat. resizeEvent places the frames.
    top_->setMinimumHeight(150);
    outer->addWidget(top_);

    auto *props = new QGroupBox(QStringLiteral("Свойства задвижки"), this);
    auto *pl = new QGridLayout(props);
    CheckBoxTransparent = new QCheckBox(QStringLiteral("Прозрачность"), props);
    CheckBoxAutoSize = new QCheckBox(QStringLiteral("Автоматический выбор размера"), props);
    CheckBoxDefault = new QCheckBox(QStringLiteral("Изображения по умолчанию"), props);
    CheckBoxInv = new QCheckBox(QStringLiteral("Инвертировать значения"), props);
    CheckBoxTransparent->setObjectName(QStringLiteral("CheckBoxTransparent"));
    CheckBoxAutoSize->setObjectName(QStringLiteral("CheckBoxAutoSize"));
    CheckBoxDefault->setObjectName(QStringLiteral("CheckBoxDefault"));
    CheckBoxInv->setObjectName(QStringLiteral("CheckBoxInv"));
    // Starting values only; FormShow replaces them with the object's flags.
    for (QCheckBox *c : {CheckBoxTransparent, CheckBoxAutoSize, CheckBoxDefault})
        c->setChecked(true);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(CheckBoxTransparent);
    boxes->addWidget(CheckBoxAutoSize);
    boxes->addWidget(CheckBoxDefault);
    pl->addLayout(boxes, 0, 0, 1, 2);
    ListViewCfg = new QTreeWidget(props);
    ListViewCfg->setObjectName(QStringLiteral("ListViewCfg"));
    ListViewCfg->setRootIsDecorated(false);
    ListViewCfg->setColumnCount(4);
    ListViewCfg->setHeaderLabels({QStringLiteral("Положение задвижки"), QStringLiteral("Значение 1 параметра"),
                                  QStringLiteral("Значение 2 параметра"), QStringLiteral("Имя файла")});
    ListViewCfg->header()->setSectionsClickable(false);
    ListViewCfg->setColumnHidden(0, true); // width 0
    ListViewCfg->setColumnWidth(1, 78);
    ListViewCfg->setColumnWidth(2, 78);
    ListViewCfg->header()->setStretchLastSection(true);
    ListViewCfg->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewCfg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An item's position in the list doubles as its index into Rows, so exactly four items are
    // made and the list must not be sorted.
    for (int i = 0; i < 4; ++i) {
        auto *item = new QTreeWidgetItem(ListViewCfg);
        item->setText(0, BuiltInName(i));
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    pl->addWidget(ListViewCfg, 1, 0);
    pl->addWidget(CheckBoxInv, 2, 0);
    auto *right = new QVBoxLayout;
    ComboBoxPicFile = new QComboBox(props);
    ComboBoxPicFile->setObjectName(QStringLiteral("ComboBoxPicFile"));
    ButtonSelFile = new QPushButton(QStringLiteral("Выбрать"), props);
    ButtonSelFile->setObjectName(QStringLiteral("ButtonSelFile"));
    ImageCaseShutter = new QLabel(props);
    ImageCaseShutter->setObjectName(QStringLiteral("ImageCaseShutter"));
    ImageCaseShutter->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(props);
    scroll->setWidget(ImageCaseShutter);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(90, 80);
    right->addWidget(ComboBoxPicFile);
    right->addWidget(ButtonSelFile);
    right->addWidget(scroll, 1);
    pl->addLayout(right, 1, 1, 2, 1);
    outer->addWidget(props, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnApply = new QPushButton(QStringLiteral("Применить"), this);
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnApply);
    outer->addLayout(buttons);
    resize(520, 430);

    // The working copies of the object's four pictures.
    PictureCache *cache = PictureCache::Instance();
    // The rows hold copies, so choosing another picture changes neither the cache nor the object
    // until the edits are applied.
    for (int i = 0; i < 4; ++i) {
        const QString name = BareName(object->PictureName(i));
        const TPicture *p = cache ? cache->Find(name) : nullptr;
        if (p) {
            Rows[i].Name = name;
            Rows[i].Copy = *p;
        }
    }
    fillValues();

    // Losing the selection keeps the last preview on screen, but the choose controls are still
    // re-evaluated and go grey because SelectedRow gives -1.
    connect(ListViewCfg, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = SelectedRow();
        if (row >= 0)
            showRow(row);
        updateChooseEnabled();
    });
    connect(ListViewCfg, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ButtonSelFile->isEnabled())
            ChooseFile();
    });
    // The check boxes are wired to clicked rather than toggled: setChecked does not emit clicked,
    // so FormShow can set them without running these handlers.
    connect(CheckBoxInv, &QCheckBox::clicked, this, [this] {
        fillValues();
        changed();
    });
    connect(CheckBoxTransparent, &QCheckBox::clicked, this, [this] {
        const int row = SelectedRow();
        if (row >= 0)
            showRow(row);
        changed();
    });
    connect(CheckBoxAutoSize, &QCheckBox::clicked, this, [this] { changed(); });
    connect(CheckBoxDefault, &QCheckBox::clicked, this, [this] { defaultClicked(); });
    connect(ButtonSelFile, &QPushButton::clicked, this, &TFormShutterCfg::ChooseFile);
    // activated fires on a user's choice and not on setCurrentIndex, so showRow can move the combo
    // box without coming back into ComboChosen.
    connect(ComboBoxPicFile, &QComboBox::activated, this,
            [this](int index) { ComboChosen(ComboBoxPicFile->itemText(index)); });
    connect(FrameSelPasp0, &TFrameSelPasp::Changed, this, &TFormShutterCfg::changed);
    connect(FrameSelPasp1, &TFrameSelPasp::Changed, this, &TFormShutterCfg::changed);
    connect(BtnApply, &QPushButton::clicked, this, &TFormShutterCfg::ApplyToObject);
    // OK applies before accepting, so the object is already updated when exec returns. Cancel
    // writes nothing and leaves the object as the last Apply left it.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        ApplyToObject();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormShutterCfg::~TFormShutterCfg() {
    Modified = false;
}

// Splits the top panel between the two frames by hand. The second frame takes w - w / 2, so an odd
// width loses no pixel: 401 gives 200 and 201.
void TFormShutterCfg::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    const int w = top_->width();
    FrameSelPasp0->setGeometry(0, 0, w / 2, top_->height());
    FrameSelPasp1->setGeometry(w / 2, 0, w - w / 2, top_->height());
}

// Ignored while FormShow is filling the widgets. Tag is never lowered again, so an edit that was
// applied and then followed by OK is still reported by ShowSettings.
void TFormShutterCfg::changed() {
    if (filling_)
        return;
    Modified = true;
    Tag = true;
    BtnApply->setEnabled(true);
}

// Inversion alters the displayed pairs alone; pictures and names stay on their rows, and the flag
// itself reaches the object through SetInver.
void TFormShutterCfg::fillValues() {
    const bool inverted = CheckBoxInv->isChecked();
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem *item = ListViewCfg->topLevelItem(i);
        const auto [a, b] = values(i, inverted);
        item->setText(1, QString::fromLatin1(a));
        item->setText(2, QString::fromLatin1(b));
        item->setText(3, Rows[i].Name);
    }
}

// Gives -1 when nothing is selected; callers must test for that before indexing Rows.
int TFormShutterCfg::SelectedRow() const {
    const auto items = ListViewCfg->selectedItems();
    return items.isEmpty() ? -1 : ListViewCfg->indexOfTopLevelItem(items.front());
}

// Making the item current also selects it, which triggers the selection handler and through it
// showRow.
void TFormShutterCfg::SelectRow(int row) {
    ListViewCfg->setCurrentItem(ListViewCfg->topLevelItem(row));
}

// Refreshes the preview, combo box and name cell from Rows, so it must run after Rows[row] has
// changed. The row must be 0 to 3.
void TFormShutterCfg::showRow(int row) {
    const TPicture &p = Rows[row].Copy;
    const QImage image = CheckBoxTransparent->isChecked() ? p.Transparent() : p.Image;
    ImageCaseShutter->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // MatchFixedString ignores case, so "Valve.BMP" finds "valve.bmp". A name that is not listed
    // gives -1, which leaves the combo box with no current item.
    ComboBoxPicFile->setCurrentIndex(ComboBoxPicFile->findText(Rows[row].Name, Qt::MatchFixedString));
    ListViewCfg->topLevelItem(row)->setText(3, Rows[row].Name);
}

// A picture can be chosen when the built-in set is off and a row is selected. Call this after
// either condition changes.
void TFormShutterCfg::updateChooseEnabled() {
    const bool on = !CheckBoxDefault->isChecked() && SelectedRow() >= 0;
    ButtonSelFile->setEnabled(on);
    ComboBoxPicFile->setEnabled(on);
}

// Ticking the box overwrites all four rows with the built-in names and pictures, or empty pictures
// where the cache has none. Unticking restores nothing: the rows keep the built-in set and the
// choose controls open up.
void TFormShutterCfg::defaultClicked() {
    if (CheckBoxDefault->isChecked()) {
        PictureCache *cache = PictureCache::Instance();
        for (int i = 0; i < 4; ++i) {
            Rows[i].Name = BuiltInName(i);
            Rows[i].Copy = cache && cache->At(i) ? *cache->At(i) : TPicture{};
        }
        fillValues();
        if (SelectedRow() >= 0)
            showRow(SelectedRow());
    }
    updateChooseEnabled();
    changed();
}

// Must be called once before exec, as it is not tied to Qt's show event. It raises filling_ for
// its whole run and finally clears Modified and the Apply button, but leaves Tag alone so that the
// adding flag survives.
void TFormShutterCfg::FormShow() {
    filling_ = true;
    // Qt takes opacity from 0 to 1, hence the floating-point divisor: 128 gives about 0.5, where
    // integer division would give 0.
    if (Transparency && Transparency->GetCurrentAlphaBlend())
        setWindowOpacity(Transparency->GetCurrentAlphaBlendValue() / 255.0);
    FrameSelPasp0->Caption->setText(QStringLiteral("Паспорт 1 параметра"));
    FrameSelPasp1->Caption->setText(QStringLiteral("Паспорт 2 параметра"));
    FrameSelPasp0->ShowHead(Object->Head0);
    FrameSelPasp1->ShowHead(Object->Head1);
    ComboBoxPicFile->clear();
    // Folder files go first and the four built-in names last. ChooseFile relies on this when it
    // inserts a new file at count() - 4.
    ComboBoxPicFile->addItems(folderPictures());
    for (int i = 0; i < 4; ++i)
        ComboBoxPicFile->addItem(BuiltInName(i));
    // The flags are set before the calls below because those read them: fillValues the invert box,
    // showRow (through SelectRow) the transparency box, and updateChooseEnabled the default box.
    CheckBoxTransparent->setChecked(Object->GetTransp());
    CheckBoxAutoSize->setChecked(Object->GetAutoSiz());
    CheckBoxInv->setChecked(Object->GetInver());
    CheckBoxDefault->setChecked(Object->GetShDefault());
    fillValues();
    SelectRow(0);
    updateChooseEnabled();
    BtnApply->setEnabled(false);
    Modified = false;
    filling_ = false;
}

// Reads into a local picture first, so a failure reports the error, or the bare name if there is
// no error text, and leaves the row untouched. The name is appended directly, so ImageFolder must
// end with a separator.
bool TFormShutterCfg::loadRow(int row, const QString &bare) {
    QString error;
    TPicture p = ReadPicture(ImageFolder() + bare, &error);
    if (p.Empty()) {
        platform::showMessageBox(QStringLiteral("Ошибка"), error.isEmpty() ? bare : error, platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return false;
    }
    Rows[row].Copy = std::move(p);
    Rows[row].Name = bare;
    return true;
}

void TFormShutterCfg::ChooseFile() {
    const int row = SelectedRow();
    // Double-clicks and the button both lead here, so the conditions of updateChooseEnabled are
    // checked again.
    if (row < 0 || CheckBoxDefault->isChecked())
        return;
    PictureCache *cache = PictureCache::Instance();
    // A name known to the cache's index is not offered as a file to preselect; the dialog then
    // opens with none.
    const QString preset = cache && cache->IndexOf(Rows[row].Name) >= 0 ? QString() : Rows[row].Name;
    const QString chosen = pictureDialog(this, preset);
    if (chosen.isEmpty())
        return;
    if (cache && cache->IndexOf(chosen) >= 0) {
        Rows[row].Copy = *cache->Find(chosen);
        Rows[row].Name = BuiltInName(row);
    } else {
        const QFileInfo file(chosen);
        const QString bare = BareName(chosen);
        const QString folder = ImageFolder();
        // Stops silently with the row unchanged when the name is unusable or there is no image
        // folder to hold it.
        if (!UsableName(bare) || folder.isEmpty())
            return;
        // absolutePath has no trailing slash, so one is added for the comparison. With the folder
        // "/data/pics/", choosing "/data/pics/a.bmp" compares equal and skips the copying.
        if (file.absolutePath() + QLatin1Char('/') != folder) {
            bool copy = true;
            if (ComboBoxPicFile->findText(bare, Qt::MatchFixedString) < 0) {
                // Inserted ahead of the four built-in names: with 6 files and 10 entries the new
                // one gets index 6.
                ComboBoxPicFile->insertItem(ComboBoxPicFile->count() - 4, bare);
            } else {
                // Answering No does not cancel the choice: the copy is skipped and loadRow below
                // takes the file of that name already in the folder.
                copy = platform::askMessageBox(QStringLiteral("Переписать файл ?"),
                                               QStringLiteral("Файл ") + folder + bare +
                                                   QStringLiteral(" существует\nПереписать существующий файл ?"),
                                               platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                               this) == platform::MessageAnswer::Yes;
            }
            if (copy) {
                // Under the base name only, readable and writable by its owner.
                QDir().mkpath(folder);
                const QString target = folder + bare;
                // The copy goes to a ".part" file so that the old target survives until the new
                // data is complete. Leftovers are removed first because QFile::copy refuses an
                // existing destination.
                QFile::remove(target + QStringLiteral(".part"));
                bool ok = QFile::copy(chosen, target + QStringLiteral(".part"));
                const int code = ok ? 0 : errno;
                if (ok) {
                    QFile::setPermissions(target + QStringLiteral(".part"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                    // QFile::rename does not overwrite, so the old target has to go just before
                    // it.
                    QFile::remove(target);
                    ok = QFile::rename(target + QStringLiteral(".part"), target);
                }
                if (!ok) {
                    QFile::remove(target + QStringLiteral(".part"));
                    // If the copy worked but the rename failed, code is still 0 and EIO is shown
                    // in its place.
                    platform::showMessageBox(QStringLiteral("Ошибка!"),
                                             QStringLiteral("Ошибка ") + QString::number(code ? code : EIO) +
                                                 QStringLiteral(" при копировании файла\n") + chosen,
                                             platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
                }
            }
        }
        if (!loadRow(row, bare))
            return;
    }
    showRow(row);
    changed();
}

// Looks in the cache first, then reads the file from the image folder. If that read fails, the row
// keeps its picture and the form is not marked as changed.
void TFormShutterCfg::ComboChosen(const QString &name) {
    const int row = SelectedRow();
    if (row < 0)
        return;
    PictureCache *cache = PictureCache::Instance();
    if (const TPicture *p = cache ? cache->Find(name) : nullptr) {
        Rows[row].Copy = *p;
        Rows[row].Name = name;
    } else if (!loadRow(row, BareName(name))) {
        return;
    }
    showRow(row);
    changed();
}

// Hands over the names from Rows, not the pictures in Copy, which serve the preview. Row order
// fixes the mapping: row 0 goes to SetFN_SRED and row 3 to SetFN_AVAR. ShowPicture comes after the
// setters because it is given the name just stored.
void TFormShutterCfg::ApplyToObject() {
    Object->Head0 = FrameSelPasp0->Passp;
    Object->Head1 = FrameSelPasp1->Passp;
    Object->SetTransp(CheckBoxTransparent->isChecked());
    Object->SetAutoSiz(CheckBoxAutoSize->isChecked());
    Object->SetInver(CheckBoxInv->isChecked());
    Object->SetShDefault(CheckBoxDefault->isChecked());
    Object->SetFN_SRED(Rows[0].Name);
    Object->SetFN_ZAKR(Rows[1].Name);
    Object->SetFN_OTKR(Rows[2].Name);
    Object->SetFN_AVAR(Rows[3].Name);
    Object->ShowPicture(Object->GetFN_SRED(), 0);
    Modified = false;
    BtnApply->setEnabled(false);
}

// Returns true when the user pressed OK and either the object is being added or something was
// edited. OK on an existing object without edits gives false, as do Cancel and an exception.
bool ShowSettings(TClassShutter *object, bool adding, int x, int y) {
    try {
        TFormShutterCfg form(object, adding);
        form.move(x, y);
        JVMOI::BringFormToDisplay(&form);
        form.FormShow();
        const bool ok = form.exec() == QDialog::Accepted;
        return ok && form.Tag;
    } catch (...) {
        return false;
    }
}

} // namespace shutter
