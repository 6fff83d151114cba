#pragma once
// The gate valve TClassShutter: a picture of one of four positions (middle, closed, open, alarm)
// chosen by the values of two discrete passports. The pictures are the package's built-in ones or
// files of the project's image folder "JVision/Images/", read once per name into a cache that all
// gate valves of the process share (main thread only).
#include "JVMOI.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace shutter {

extern IJVProjectInfo *ProjectInfo;
extern IJVParamPicker *ParamPicker;
extern IJVTransparency *Transparency;

bool RegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host);
void ReleaseHost();

// A picture as the cache keeps it. A bitmap (BMP, PCX) drawn transparent takes its bottom-left
// pixel as the see-through colour; the other formats keep their own transparency.
struct TPicture {
    QImage Image;
    bool Bitmap = false;
    bool Empty() const { return Image.isNull(); }
    // The image drawn transparent.
    QImage Transparent() const;
};

// The built-in entries: 0 "среднее положение", 1 "полностью закрыт", 2 "полностью открыт",
// 3 "аварийное состояние", 4 "ошибка".
constexpr int kBuiltIn = 5;
constexpr int kError = 4;
QString BuiltInName(int index);

// The project's image folder (with a trailing "/"); empty without a host.
QString ImageFolder();
// The bare file name: what follows the last "/" or "\".
QString BareName(const QString &name);
// A bare name that names a file of the folder: not empty, not "." or "..".
bool UsableName(const QString &bare);
// Reads a picture file; the image is null (and error set) when it cannot be read.
TPicture ReadPicture(const QString &path, QString *error = nullptr);

class PictureCache {
  public:
    // The index of a name (any letter case), or -1.
    int IndexOf(const QString &name) const;
    const TPicture *At(int index) const;
    const TPicture *Find(const QString &name) const { return At(IndexOf(name)); }
    // Adds the file of the image folder under its name; a file that cannot be read takes a copy of
    // the built-in picture of that index. The name's index.
    int AddFile(const QString &bare, int fallback);
    int Count() const { return int(names_.size()); }
    // Loads of files since the cache was made (tests: a name is read once).
    int FileLoads() const { return fileLoads_; }

    // The first object makes the cache with its built-in pictures, the last one frees it.
    static void Acquire();
    static void Release();
    static PictureCache *Instance();
    static int InstanceCount();

  private:
    PictureCache();
    QStringList names_;
    std::vector<TPicture> pictures_;
    int fileLoads_ = 0;
};

} // namespace shutter

class TClassShutter : public TControl, public IMOAdjust, public IMOProperties, public IMOPassp {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOPassp)
    Q_PROPERTY(quint8 StationID0 READ GetStationID0 WRITE SetStationID0)
    Q_PROPERTY(quint8 PasspType0 READ GetPasspType0 WRITE SetPasspType0)
    Q_PROPERTY(quint8 GroupID0 READ GetGroupID0 WRITE SetGroupID0)
    Q_PROPERTY(quint16 PasspID0 READ GetPasspID0 WRITE SetPasspID0)
    Q_PROPERTY(quint8 StationID1 READ GetStationID1 WRITE SetStationID1)
    Q_PROPERTY(quint8 PasspType1 READ GetPasspType1 WRITE SetPasspType1)
    Q_PROPERTY(quint8 GroupID1 READ GetGroupID1 WRITE SetGroupID1)
    Q_PROPERTY(quint16 PasspID1 READ GetPasspID1 WRITE SetPasspID1)
    Q_PROPERTY(bool Transp READ GetTransp WRITE SetTransp)
    Q_PROPERTY(bool AutoSiz READ GetAutoSiz WRITE SetAutoSiz)
    Q_PROPERTY(bool Inver READ GetInver WRITE SetInver)
    Q_PROPERTY(bool ShDefault READ GetShDefault WRITE SetShDefault)
    Q_PROPERTY(QString FN_SRED READ GetFN_SRED WRITE SetFN_SRED)
    Q_PROPERTY(QString FN_ZAKR READ GetFN_ZAKR WRITE SetFN_ZAKR)
    Q_PROPERTY(QString FN_OTKR READ GetFN_OTKR WRITE SetFN_OTKR)
    Q_PROPERTY(QString FN_AVAR READ GetFN_AVAR WRITE SetFN_AVAR)
  public:
    Q_INVOKABLE explicit TClassShutter(QWidget *owner);
    ~TClassShutter() override;

    TPasspHead Head0{0, 0, 0, 0};
    TPasspHead Head1{0, 0, 0, 0};

    quint8 GetStationID0() const { return Head0.StationID; }
    void SetStationID0(quint8 v) { Head0.StationID = v; }
    quint8 GetPasspType0() const { return Head0.PasspType; }
    void SetPasspType0(quint8 v) { Head0.PasspType = v; }
    quint8 GetGroupID0() const { return Head0.GroupID; }
    void SetGroupID0(quint8 v) { Head0.GroupID = v; }
    quint16 GetPasspID0() const { return Head0.PasspID; }
    void SetPasspID0(quint16 v) { Head0.PasspID = v; }
    quint8 GetStationID1() const { return Head1.StationID; }
    void SetStationID1(quint8 v) { Head1.StationID = v; }
    quint8 GetPasspType1() const { return Head1.PasspType; }
    void SetPasspType1(quint8 v) { Head1.PasspType = v; }
    quint8 GetGroupID1() const { return Head1.GroupID; }
    void SetGroupID1(quint8 v) { Head1.GroupID = v; }
    quint16 GetPasspID1() const { return Head1.PasspID; }
    void SetPasspID1(quint16 v) { Head1.PasspID = v; }

    bool GetTransp() const { return transp_; }
    void SetTransp(bool v);
    bool GetAutoSiz() const { return autoSiz_; }
    void SetAutoSiz(bool v);
    bool GetInver() const { return inver_; }
    void SetInver(bool v);
    bool GetShDefault() const { return shDefault_; }
    void SetShDefault(bool v);
    QString GetFN_SRED() const { return fn_[0]; }
    void SetFN_SRED(const QString &v) { setPictureName(0, v); }
    QString GetFN_ZAKR() const { return fn_[1]; }
    void SetFN_ZAKR(const QString &v) { setPictureName(1, v); }
    QString GetFN_OTKR() const { return fn_[2]; }
    void SetFN_OTKR(const QString &v) { setPictureName(2, v); }
    QString GetFN_AVAR() const { return fn_[3]; }
    void SetFN_AVAR(const QString &v) { setPictureName(3, v); }
    // The picture name of a position (0 middle, 1 closed, 2 open, 3 alarm).
    QString PictureName(int position) const { return fn_[position]; }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;

    // Shows the cached picture of a name, or the built-in one of the index when it cannot be taken.
    void ShowPicture(const QString &name, int builtIn);

    // State the settings window and the tests read.
    const shutter::TPicture &Shown() const { return shown_; }
    // The entry shown last: its name in the cache.
    const QString &ShownName() const { return shownName_; }
    bool PictureTransparent() const { return pictureTransparent_; }
    bool AutoSize() const { return autoSize_; }
    int PictureAssignments() const { return assignments_; }
    const QString &Hint() const { return hint_; }
    bool ShowHint() const { return showHint_; }
    const TPassp &LastState0() const { return lastState0_; }
    const TPassp &LastState1() const { return lastState1_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void setPictureName(int position, const QString &value);
    void setHint(const QString &text, bool show);
    void applyAutoSize();

    bool transp_ = true, autoSiz_ = true, inver_ = false, shDefault_ = true;
    QString fn_[4];
    TPasspHandle pasID0_ = nullptr, pasID1_ = nullptr;
    TPassp lastState0_{}, lastState1_{};
    shutter::TPicture shown_;
    QString shownName_;
    bool pictureTransparent_ = true;
    bool autoSize_ = true;
    int assignments_ = 0;
    QString hint_;
    bool showHint_ = false;
};
