/*
 * Builds the controls of a texture page and drives its preview, takes a chosen file into a data
 * folder and its list, and turns vectors for rotation by mouse. BuildTexturePage returns a
 * TTexturePage of plain pointers for the preview functions to work on; the widgets belong to the
 * page through Qt's parent chain. A picture goes from AskTexturePicture to TakeChosenFile, which
 * leaves it selected in the list, and the caller then loads it and shows the picture or the error
 * text.
 */
#include "EditorParts.h"

#include "MainFigures3D.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace figures3d {

TTexturePage BuildTexturePage(QWidget *page) {
    TTexturePage p{};
    auto *l = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    p.ComboBoxTexture = new QComboBox(page);
    p.ComboBoxTexture->setObjectName("ComboBoxTexture");
    row->addWidget(p.ComboBoxTexture, 1);
    p.ChooseImageButton = new QPushButton(QStringLiteral("Выбрать"), page);
    p.ChooseImageButton->setObjectName("ChooseImageButton");
    row->addWidget(p.ChooseImageButton);
    l->addLayout(row);
    p.ScrollBoxTexture = new QScrollArea(page);
    p.ScrollBoxTexture->setObjectName("ScrollBoxTexture");
    // The inner widget gets no layout, so the preview functions size and place the two labels by
    // hand. The scroll area takes ownership of it in setWidget.
    auto *inner = new QWidget;
    inner->setMinimumSize(10, 10);
    p.TextureImage = new QLabel(inner);
    p.TextureImage->setObjectName("TextureImage");
    p.ErrorLabel = new QLabel(inner);
    p.ErrorLabel->setObjectName("ErrorLabel");
    p.ErrorLabel->hide();
    p.ScrollBoxTexture->setWidget(inner);
    l->addWidget(p.ScrollBoxTexture, 1);
    return p;
}

void ClearTexturePreview(const TTexturePage &p) {
    p.TextureImage->clear();
    p.TextureImage->setGeometry(0, 0, 0, 0);
    p.ScrollBoxTexture->horizontalScrollBar()->setValue(0);
    p.ScrollBoxTexture->verticalScrollBar()->setValue(0);
}

void ShowTexturePreview(const TTexturePage &p, const QImage &image) {
    p.ErrorLabel->hide();
    p.TextureImage->setPixmap(QPixmap::fromImage(image));
    p.TextureImage->resize(image.size());
    p.TextureImage->show();
    QWidget *inner = p.ScrollBoxTexture->widget();
    // The inner widget is never smaller than the viewport, which gives a small picture room to be
    // centred: 100 pixels in a viewport of 200 start at (200 - 100) / 2 = 50.
    inner->resize(std::max(image.width(), p.ScrollBoxTexture->viewport()->width()),
                  std::max(image.height(), p.ScrollBoxTexture->viewport()->height()));
    p.TextureImage->move(std::max(0, (inner->width() - image.width()) / 2),
                         std::max(0, (inner->height() - image.height()) / 2));
    // A picture larger than the box is scrolled to its middle.
    for (QScrollBar *bar : {p.ScrollBoxTexture->horizontalScrollBar(), p.ScrollBoxTexture->verticalScrollBar()})
        bar->setValue(bar->maximum() / 2);
}

void ShowTextureError(const TTexturePage &p, const QString &text) {
    p.ErrorLabel->setText(text);
    p.ErrorLabel->move(0, 0);
    p.ErrorLabel->adjustSize();
    p.ErrorLabel->show();
    p.TextureImage->clear();
    p.TextureImage->hide();
}

void TakeChosenFile(QComboBox *list, const QString &file, const QString &dataFolder, bool insertAtTop,
                    QWidget *parent) {
    const QFileInfo fi(file);
    const QString name = fi.fileName();
    const bool inFolder =
        QDir::cleanPath(fi.absolutePath()).compare(QDir::cleanPath(dataFolder), Qt::CaseInsensitive) == 0;
    // CopyFileHx also answers true when the user keeps the existing file, and that file is then
    // selected by its name. The folder is joined to the name as it stands, so it must end with a
    // separator.
    if (!inFolder && !CopyFileHx(file, dataFolder + name, parent))
        return;
    if (list->findText(name) < 0) {
        if (inFolder && insertAtTop)
            list->insertItem(0, name);
        else
            list->addItem(name);
    }
    list->setCurrentIndex(list->findText(name));
}

QString AskTexturePicture() {
    if (!JVOpenDialog)
        return QString();
    QString file;
    // An exception from the host's dialog counts as a cancelled choice.
    try {
        if (!JVOpenDialog->SelectImage(file, QString(), QStringLiteral("Выберите изображение"), QString()))
            file.clear();
    } catch (...) {
        file.clear();
    }
    return file;
}

QToolButton *ToolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint,
                        bool checkable) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    return b;
}

// Rodrigues' formula: d is the dot product and cr the cross product of the axis and v. The axis
// must have length 1, otherwise the result is also scaled. Turning (1,0,0) about (0,0,1) by 90
// degrees has d = 0 and cr = (0,1,0), which gives (0,1,0) up to rounding.
TVector3 RotateVector(const TVector3 &v, const TVector3 &axis, float degrees) {
    const float a = degrees * 3.14159265358979323846f / 180, c = std::cos(a), s = std::sin(a);
    const float d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    const TVector3 cr{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    return {v.x * c + cr.x * s + axis.x * d * (1 - c), v.y * c + cr.y * s + axis.y * d * (1 - c),
            v.z * c + cr.z * s + axis.z * d * (1 - c)};
}

} // namespace figures3d
