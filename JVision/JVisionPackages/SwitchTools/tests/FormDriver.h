#pragma once
// Driving the package's windows as a person would (clicks, keys, typing), pixel counts and
// screenshots, and a class of the registration table for the mimic-file round trip.
#include "PackageTestKit.h"

#include <QColor>
#include <string>
#include <vector>

class QAbstractButton;
class QAbstractSpinBox;
class QComboBox;
class QImage;
class QWidget;

namespace swtest {

// The registration row of the class, with its meta-object in process (a failure when missing).
testing_support::PackageUnderTest::Class SwClass(const char *className);

// A mouse click on the button (check boxes and radio buttons on their box).
void ClickOn(QAbstractButton *button);
// Picks the item of a closed combo box with the keyboard (Home, then Down).
void PickItem(QComboBox *combo, int index);
// Selects the spin box's text and types the new one.
void TypeInto(QAbstractSpinBox *spin, const char *text);

// Pixels of exactly that colour.
int CountColor(const QImage &image, const QColor &color);
// Grabs the window to <build>/screenshots/<name>.png.
std::string Screenshot(QWidget *widget, const std::string &name);
// Several widgets side by side on a white strip, for a screenshot.
std::string ScreenshotRow(const std::vector<QWidget *> &widgets, const std::string &name);

} // namespace swtest
