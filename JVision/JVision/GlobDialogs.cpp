// The dialogs of the global objects: colour, font, file and picture.
#include "GlobVars.h"

#include "DialogUtils.h"
#include "ProjectOptions.h"

#include "Platform/Color.h"
#include "Platform/Picture/Picture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The plain file dialog's start folder. It lives only as long as the process, unlike the picture
// folder, which is kept in the project options.
QString &filesInitialDir() {
    static QString dir;
    return dir;
}

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the 24th are
// ignored.
QColor qColor(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// The inverse of qColor; the top byte is always zero and alpha is dropped.
uint32_t bgrOf(const QColor &c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// The family's style of that weight and slant, the plainest first; empty when it has none.
QString styleOf(const QString &family, bool bold, bool italic) {
    QString best;
    for (const QString &s : QFontDatabase::styles(family)) {
        if (QFontDatabase::bold(family, s) != bold || QFontDatabase::italic(family, s) != italic)
            continue;
        // The shortest name counts as the plainest: "Bold" wins over "Condensed Bold". At equal
        // length the first one listed stays.
        if (best.isEmpty() || s.size() < best.size())
            best = s;
    }
    return best;
}

// The font dialog: Qt's own (not native) with an effects group of ours for strike-out, underline
// and colour, which the call without effects hides.
class TJVFontDialog : public QDialog {
  public:
    TJVFontDialog(const TFont &font, bool withEffects) : font_(font) {
        setObjectName(QStringLiteral("FontDialog"));
        setWindowTitle(QStringLiteral("Шрифт"));
        auto *layout = new QVBoxLayout(this);
        // The Qt dialog is embedded as an ordinary child: NoButtons leaves confirming to the
        // button box below, and the Qt::Widget flag keeps it inside the layout instead of opening
        // as a window of its own.
        fonts_ = new QFontDialog(this);
        fonts_->setObjectName(QStringLiteral("Fonts"));
        fonts_->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
        fonts_->setWindowFlags(Qt::Widget);
        QFont initial(font.Name);
        // QFont needs a positive point size, so a zero or negative one is shown as 8.
        initial.setPointSize(font.Size > 0 ? font.Size : 8);
        initial.setBold(font.Style.testFlag(fsBold));
        initial.setItalic(font.Style.testFlag(fsItalic));
        // Named by its style, or the dialog takes the family's first style (an oblique one, say).
        const QString style = styleOf(font.Name, initial.bold(), initial.italic());
        if (!style.isEmpty())
            initial.setStyleName(style);
        fonts_->setCurrentFont(initial);
        // Qt's effects group gives way to ours.
        for (QGroupBox *box : fonts_->findChildren<QGroupBox *>())
            if (box->findChild<QCheckBox *>())
                box->hide();
        layout->addWidget(fonts_);
        effects_ = new QGroupBox(QStringLiteral("Видоизменение"), this);
        effects_->setObjectName(QStringLiteral("Effects"));
        auto *e = new QHBoxLayout(effects_);
        strikeOut_ = new QCheckBox(QStringLiteral("Зачеркнутый"), effects_);
        strikeOut_->setObjectName(QStringLiteral("StrikeOut"));
        strikeOut_->setChecked(font.Style.testFlag(fsStrikeOut));
        underline_ = new QCheckBox(QStringLiteral("Подчеркнутый"), effects_);
        underline_->setObjectName(QStringLiteral("Underline"));
        underline_->setChecked(font.Style.testFlag(fsUnderline));
        colourButton_ = new QPushButton(QStringLiteral("Цвет..."), effects_);
        colourButton_->setObjectName(QStringLiteral("ColorButton"));
        e->addWidget(strikeOut_);
        e->addWidget(underline_);
        e->addStretch();
        e->addWidget(new QLabel(QStringLiteral("Цвет:"), effects_));
        e->addWidget(colourButton_);
        layout->addWidget(effects_);
        // The group is built even when hidden, so showColour() and result() can rely on its
        // widgets existing.
        effects_->setVisible(withEffects);
        colour_ = font.Color;
        showColour();
        // Works on a copy: cancelling the colour dialog leaves colour_ and the button as they
        // were. The caller's font is not touched until this dialog is accepted.
        connect(colourButton_, &QPushButton::clicked, this, [this] {
            TColor c = colour_;
            if (GlobalSelectColor(c)) {
                colour_ = c;
                showColour();
            }
        });
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        withEffects_ = withEffects;
    }

    // Starts from the font passed in, so whatever the dialog does not edit keeps its value.
    // Without effects this includes strike-out, underline and colour.
    TFont result() const {
        TFont out = font_;
        const QFont f = fonts_->currentFont();
        out.Name = f.family();
        // QFont reports -1 when its size was set in pixels; the earlier size is then kept.
        if (f.pointSize() > 0)
            out.Size = f.pointSize();
        out.Style.setFlag(fsBold, f.bold());
        out.Style.setFlag(fsItalic, f.italic());
        if (withEffects_) {
            out.Style.setFlag(fsStrikeOut, strikeOut_->isChecked());
            out.Style.setFlag(fsUnderline, underline_->isChecked());
            out.Color = colour_;
        }
        return out;
    }

  private:
    void showColour() {
        // A colour with no valid QColor clears the style sheet, and the button falls back to its
        // normal look.
        const QColor c = platform::color::toQColor(colour_.Value);
        colourButton_->setStyleSheet(c.isValid() ? QStringLiteral("background-color: %1").arg(c.name()) : QString());
    }

    TFont font_;
    QFontDialog *fonts_;
    QGroupBox *effects_;
    QCheckBox *strikeOut_;
    QCheckBox *underline_;
    QPushButton *colourButton_;
    TColor colour_;
    bool withEffects_ = true;
};

} // namespace

// The colour is written only on confirmation, but the custom colours are saved either way. Qt
// keeps those in a table shared by all colour dialogs, so the project's sixteen are loaded into it
// before showing and read back afterwards.
bool GlobalSelectColor(TColor &color) {
    QColorDialog dialog;
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOptions(QColorDialog::DontUseNativeDialog);
    TProjectOptions &options = ProjectOptions();
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, qColor(options.CustomColors[static_cast<size_t>(i)]));
    const QColor initial = platform::color::toQColor(color.Value);
    if (initial.isValid())
        dialog.setCurrentColor(initial);
    jv::applyTranslucency(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Done before the result is checked, so custom colours defined in a cancelled dialog are not
    // lost.
    for (int i = 0; i < 16; ++i)
        options.CustomColors[static_cast<size_t>(i)] = bgrOf(QColorDialog::customColor(i));
    if (!ok)
        return false;
    color = platform::color::fromQColor(dialog.selectedColor());
    return true;
}

// The caller's font is replaced as a whole on confirmation and left untouched on cancel.
bool GlobalSelectFont(TFont &font, bool withEffects) {
    TJVFontDialog dialog(font, withEffects);
    jv::applyTranslucency(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = dialog.result();
    return true;
}

QString PictureFileFilter() { return platform::picture::dialogFilter(); }

// Each setting falls back in order: the caller's value, then the picture default when picture is
// set, then the general default. fileName serves as the preselection on entry and receives the
// choice only on confirmation.
bool GlobalSelectFile(QString &fileName, const QString &filter, const QString &title, const QString &initialDir,
                      bool picture) {
    QFileDialog dialog;
    dialog.setObjectName(picture ? QStringLiteral("PictureDialog") : QStringLiteral("FileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is for choosing only: this option turns off its renaming, deleting and creating
    // of folders.
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(ConvertFileFilter(!filter.isEmpty() ? filter
                                            : picture       ? PictureFileFilter()
                                                            : QStringLiteral("All (*.*)|*.*")));
    dialog.setWindowTitle(!title.isEmpty() ? title
                          : picture        ? QStringLiteral("Выберите изображение")
                                           : QStringLiteral("Выберите файл"));
    QString start = !initialDir.isEmpty() ? initialDir : picture ? PicturesInitialDir() : filesInitialDir();
    // A remembered folder may have been removed since; the dialog then keeps its own default
    // directory.
    if (!start.isEmpty() && QDir(start).exists())
        dialog.setDirectory(start);
    // Comes after setDirectory on purpose: a name with an absolute path takes the dialog to its
    // own folder, which then wins over the start folder.
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    jv::applyTranslucency(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    const QString folder = QFileInfo(fileName).absolutePath();
    // The folder is remembered even when the caller gave initialDir, so it becomes the start of
    // the next call that gives none. Pictures and other files are remembered separately.
    if (picture)
        SetPicturesInitialDir(folder);
    else
        filesInitialDir() = folder;
    return true;
}
