#pragma once
// What the tests of the standard objects share: the package loaded as the HMI loads it and
// registered with a fake host for each test, a mimic window to put objects on, scripted passport
// records behind the get-state callback, and helpers to answer modal windows as a person would.
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hxtest {

// The package, loaded once (kept mapped) and registered without a host.
testing_support::PackageUnderTest &Package();
std::string PackageFile();

// A passport head from "$SS$TT$GG$NNNN".
TPasspHead Head(const char *text);
TPassp Record(const TPasspHead &head, uint8_t kind, uint8_t state, float value);
TPassp DiscreteRecord(const TPasspHead &head, uint8_t state, uint8_t byte);
// Binds an object to a passport as the host's "change passport" does.
void SetPassp(QObject *object, const TPasspHead &head, uint8_t kind = 0);
// A passport's information with its cipher, units and measuring range.
TPasspInfo Info(const char *cipher, const char *units, float down, float up);

// The named child of a window (a failure when it is missing).
template <class T> T *Child(QWidget *w, const char *name) {
    T *c = w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        ADD_FAILURE() << "no child " << name;
    return c;
}

// The records the tests feed: the add callback hands out one handle per head, the get-state
// callback copies the record.
class Records {
  public:
    TCBAddPasspToGroup AddProc();
    TCBGetPasspState GetState();
    TPassp &operator[](const TPasspHead &head);
    int Added() const { return added_; }
    // Binds an object (AddAllPasspsToGroups) and delivers the current records (PasspsChanged).
    void Bind(QObject *object);
    void Deliver(QObject *object);

  private:
    struct Entry {
        TPasspHead head;
        TPassp state;
    };
    std::list<Entry> entries_;
    int added_ = 0;
};

// Default texts of the host: the marks "-", "?", "#", "ОШ", long texts per status, zone colours.
struct HostScript {
    QString badVal = QStringLiteral("-");
    QString noConn = QStringLiteral("?");
    QString firstPoll = QStringLiteral("#");
    QString others = QStringLiteral("ОШ");
};
extern const TColor kZoneColors[5];

// A fresh fake host for the test with the default script, in work mode, the package registered
// with it; a mimic window (owner of the objects) shown offscreen.
class HxFixture {
  public:
    HxFixture();
    ~HxFixture();

    testing_support::FakeHost &host() { return *host_; }
    QWidget *mimic() { return mimic_.get(); }
    void setAdjustMode(bool adjust);
    void setMarks(const HostScript &script);
    // Passport information the picker knows (others are unknown).
    void knowPassport(const TPasspHead &head, const TPasspInfo &info);
    // The records WritePas received, answering with the given result and text.
    void answerWrites(bool ok, const QString &text = {});
    const std::vector<std::pair<TPassp, uint8_t>> &writes() const { return *writes_; }

    TControl *create(const char *className, QRect geometry = {});
    Records records;

  private:
    std::unique_ptr<testing_support::FakeHost> host_;
    std::unique_ptr<QWidget> mimic_;
    std::map<std::string, TPasspInfo> known_;
    std::shared_ptr<std::vector<std::pair<TPassp, uint8_t>>> writes_;
};

// Runs body with the first modal window that opens while the object lives.
using testing_support::WhenModal;
// The log lines written while the object lives (message boxes become log lines in tests).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    bool contains(const std::string &text) const;
    std::vector<std::string> lines() const;

  private:
    int id_ = 0;
    mutable std::mutex m_;
    std::vector<std::string> lines_;
};

// A widget rendered into an image (in its own size).
QImage Render(QWidget *widget);
// Number of pixels of that colour in the image.
int CountColor(const QImage &image, const QColor &color, int tolerance = 0);
// Several objects side by side on one strip, for a screenshot.
std::string ScreenshotRow(const std::vector<QWidget *> &widgets, const std::string &name);

} // namespace hxtest
