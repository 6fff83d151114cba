#pragma once
// Pieces the two 3-D editors share: the texture page (list, "Выбрать", the picture preview and its
// error label), taking a chosen file into the data folder, tool buttons and turning a vector.
#include "Figures3DMisc.h"

#include <QImage>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace figures3d {

struct TTexturePage {
    QComboBox *ComboBoxTexture;
    QPushButton *ChooseImageButton;
    QScrollArea *ScrollBoxTexture;
    QLabel *TextureImage;
    QLabel *ErrorLabel;
};
// Lays the texture page's controls out on the page.
TTexturePage BuildTexturePage(QWidget *page);
// Empties the preview and scrolls it home.
void ClearTexturePreview(const TTexturePage &p);
// Shows the picture centred in the scroll box.
void ShowTexturePreview(const TTexturePage &p, const QImage &image);
// Shows the error text in place of the picture.
void ShowTextureError(const TTexturePage &p, const QString &text);

// A file chosen in a dialog into the list: a file of the data folder is selected (inserted at the
// top or appended when missing), another one is copied there first (asking before overwriting).
void TakeChosenFile(QComboBox *list, const QString &file, const QString &dataFolder, bool insertAtTop,
                    QWidget *parent);

// The host's picture dialog ("Выберите изображение"); empty when cancelled or without a host.
QString AskTexturePicture();

QToolButton *ToolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint,
                        bool checkable = false);

// The vector turned about a unit axis (degrees, right-handed).
TVector3 RotateVector(const TVector3 &v, const TVector3 &axis, float degrees);

} // namespace figures3d
