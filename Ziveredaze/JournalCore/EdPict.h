#pragma once
// The picture window of the picture field: shows, replaces, clears and prints the picture that the
// field keeps as the component text of an image component (the stored attribute's bytes).
#include <QByteArray>
#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QAction;
class QFileDialog;
class QLabel;
class QMovie;
class QPrinter;
class QPushButton;
class QScrollArea;
class QToolBar;

namespace journalcore {

// The picture of a stored component text: the image file's bytes and their extension ("bmp",
// "jpg", ...), both empty for a text without a picture. Raises platform::componenttext::Error for a
// text that is not an image component with a picture of a known graphic class.
struct PictureFile {
    std::string bytes;
    std::string extension;
};
PictureFile PictureOfText(const std::string &text);
// The check of LoadFromNode (nothing for an empty text).
void CheckPictureText(const std::string &text);
// The component text of a picture: the image component of the window with the file's bytes;
// base, when not empty, is the stored text whose other properties are kept.
std::string TextOfPicture(const std::string &fileBytes, int width, int height, const std::string &base = {});

} // namespace journalcore

class TfrmEdPict : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;

    explicit TfrmEdPict(QWidget *parent = nullptr);
    ~TfrmEdPict() override;

    QToolBar *ToolBar = nullptr;
    QAction *TlBtnSelImg = nullptr, *TlBtnClearImg = nullptr, *TlBtnPrintImg = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QLabel *Image = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCncl = nullptr;
    bool ReadOnly = false;

    // Reads the stored text's picture; false with the reason when it does not load.
    bool LoadText(const std::string &text, QString *error);
    // Loads a picture file as the user's choice; false (the previous picture stays) with the reader's
    // error shown.
    bool LoadFile(const QString &path);
    void ClearPicture();
    // The picture shown, and its file's bytes (empty after Clear).
    const QImage &Picture() const { return picture_; }
    bool Changed() const { return changed_; }
    // The text to store after OK: empty for no picture.
    std::string ResultText(const std::string &stored) const;
    // The print job onto a printer already set up; false after the error was shown.
    bool PrintTo(QPrinter &printer);

    // Stand-ins for the modal dialogs in tests: the file chosen (empty: none), the printer set up
    // (false: cancelled). The real dialogs when unset.
    static std::function<QString(QWidget *)> &chooseFileHook();
    static std::function<bool(QPrinter &)> &printerSetupHook();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void setPicture(const std::string &fileBytes, const std::string &extension, QImage image);
    void updateButtons();
    void selectImage();
    void print();

    QImage picture_;
    std::string file_;
    std::unique_ptr<QMovie> movie_;
    QByteArray movieBytes_;
    bool changed_ = false;
    bool sized_ = false;
};

namespace journalcore {
// The field's call: 1 after OK (stream replaced, or left as it was when the picture was not
// changed), 2 otherwise; read only never gives 1.
int EditPicture(bool readOnly, QByteArray &stream, QWidget *parent = nullptr);
} // namespace journalcore
