#pragma once
// What the package's tests share: the package loaded as the HMI loads it, a fake host the
// package's services are taken from, a mimic window, and helpers that answer modal windows and
// drive controls as a person would.
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"

#include <QColor>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QAbstractSpinBox;
class QImage;
class QWidget;

namespace swtest {

// The package, loaded once and registered without a host.
testing_support::PackageUnderTest &Package();
// A class of the package as it registered (a failure when it is missing).
const testing_support::PackageUnderTest::Class &SwClass(const char *className);

// A fresh fake host whose services the package takes, and a shown mimic window; the services are
// released again at the end.
class SwFixture {
  public:
    SwFixture();
    ~SwFixture();
    testing_support::FakeHost &host() { return *host_; }
    QWidget *mimic() { return mimic_.get(); }

  private:
    std::unique_ptr<testing_support::FakeHost> host_;
    std::unique_ptr<QWidget> mimic_;
};

// Runs body with the first modal window that opens while the object lives; the body closes it.
class WhenModal {
  public:
    explicit WhenModal(std::function<void(QWidget *)> body);
    ~WhenModal();
    bool ran() const { return *ran_; }

  private:
    std::unique_ptr<QTimer> timer_;
    std::shared_ptr<bool> ran_;
};

// A mouse click in the middle of the button.
void ClickOn(QAbstractButton *button);
// Picks the item of a closed combo box with the keyboard (Home, then Down).
void PickItem(QComboBox *combo, int index);
// Selects the spin box's text and types the new one.
void TypeInto(QAbstractSpinBox *spin, const char *text);

// Pixels of that colour.
int CountColor(const QImage &image, const QColor &color);
// Grabs the window to <build>/screenshots/<name>.png.
std::string Screenshot(QWidget *widget, const std::string &name);
// Several widgets side by side on a white strip, for a screenshot.
std::string ScreenshotRow(const std::vector<QWidget *> &widgets, const std::string &name);

} // namespace swtest
