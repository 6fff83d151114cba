#pragma once
// "Рисунок": a picture from the project's JVision/Images folder; "Анимация": an animated GIF from
// there, played while its discrete passport says so.
#include "HxControl.h"

#include <QDateTime>
#include <QImage>

class QMovie;

// A picture file of the project's images folder: a plain file name whose real path lies inside
// the folder; anything else behaves as a missing file.
namespace hx {
QString ImagesFolder();                     // "<project>/JVision/Images", empty without a project
QString ImagePath(const QString &fileName); // empty when the name is not a file of the folder
// The host's picture choice in the images folder; a file chosen elsewhere is copied there under
// its own name (after a question when one of that name exists). True and the plain name when a
// file was chosen.
bool ChooseImage(QWidget *parent, QString &fileName);
} // namespace hx

// The file as last read: the path, its time and size, the picture or the reason it is missing.
struct THxImageFile {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QImage image;
    QString error;
    // Reads the file again only when its name, time or size changed.
    bool Refresh(const QString &fileName);
};

class THxPicture : public THxControl, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust)
    Q_PROPERTY(QString FileName MEMBER FileName NOTIFY PropertyChanged)
    Q_PROPERTY(bool Stretch MEMBER Stretch NOTIFY PropertyChanged)
    Q_PROPERTY(bool Proportional MEMBER Proportional NOTIFY PropertyChanged)
    Q_PROPERTY(bool Center MEMBER Center NOTIFY PropertyChanged)
    Q_PROPERTY(bool Transparent MEMBER Transparent NOTIFY PropertyChanged)
    Q_PROPERTY(bool FrameVisible MEMBER FrameVisible NOTIFY PropertyChanged)
  public:
    Q_INVOKABLE explicit THxPicture(QWidget *owner);

    QString FileName;
    bool Stretch = false;
    bool Proportional = true;
    bool Center = true;
    bool Transparent = false;
    bool FrameVisible = false;

    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void paintEvent(QPaintEvent *event) override;

  private:
    void Reload();

    THxImageFile file_;
    QImage shown_; // the picture with its transparency applied
    bool shownTransparent_ = false;
};

class THxAnimation : public THxPasspControl, public IMOAdjust, public IMOMnemoShowHide {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOMnemoShowHide)
    Q_PROPERTY(QString FileName MEMBER FileName NOTIFY PropertyChanged)
    Q_PROPERTY(THxPlayWhen PlayWhen MEMBER PlayWhen NOTIFY PropertyChanged)
    Q_PROPERTY(int StopFrame MEMBER StopFrame NOTIFY PropertyChanged)
    Q_PROPERTY(bool Stretch MEMBER Stretch NOTIFY PropertyChanged)
    Q_PROPERTY(bool Transparent MEMBER Transparent NOTIFY PropertyChanged)
  public:
    enum THxPlayWhen { pwAlways, pwOne, pwZero };
    Q_ENUM(THxPlayWhen)

    Q_INVOKABLE explicit THxAnimation(QWidget *owner);
    ~THxAnimation() override;

    QString FileName;
    THxPlayWhen PlayWhen = pwOne;
    int StopFrame = 0;
    bool Stretch = true;
    bool Transparent = false;

    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    void MnemoShow(bool shown) override;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void StateChanged() override;
    void paintEvent(QPaintEvent *event) override;

  private:
    void Reload();
    // Plays or stands at the stop frame as the mode, the mimic and the state say.
    void UpdatePlaying();
    bool ShouldPlay() const;

    QString moviePath_;
    QMovie *movie_ = nullptr;
    THxImageFile still_; // a picture that is no GIF
    bool mnemoShown_ = true;
};

inline constexpr TGUID kHxPictureId = TGUID::parse("{8D450B1A-9692-4DC7-8D17-DEF444729994}");
inline constexpr TGUID kHxAnimationId = TGUID::parse("{156FABB3-8574-492C-B9BA-2C1F03DF6FE8}");
