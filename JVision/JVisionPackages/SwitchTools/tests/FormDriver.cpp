/*
 * Operates widgets through simulated mouse and keyboard events, so that a test passes through the
 * same signals and enabled checks as a person's input. The input helpers check their target first
 * and, being void functions with fatal assertions, return early on a bad one while the calling
 * test goes on. The picture helpers build on each other: a row of widgets is painted into one
 * strip, which is then grabbed like any window.
 */
#include "FormDriver.h"

#include "Screenshot.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace swtest {

// A missing class is reported as a failure and comes back with a null meta, so the caller still
// has to cope with an empty result.
testing_support::PackageUnderTest::Class SwClass(const char *className) {
    testing_support::PackageUnderTest::Class cls;
    for (const TSwitchToolsClass &row : SwitchToolsClasses())
        if (row.meta && qstrcmp(row.meta->className(), className) == 0) {
            cls.id = TGUID::parse(row.id);
            cls.meta = row.meta;
            cls.name = QString::fromUtf8(row.name);
            cls.palettePage = QString::fromUtf8(row.page);
        }
    if (!cls.meta)
        ADD_FAILURE() << "class " << className << " is not in the registration table";
    return cls;
}

void ClickOn(QAbstractButton *button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // Check boxes and radio buttons take clicks on their box and text only.
    const bool box = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
}

void PickItem(QComboBox *combo, int index) {
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isEnabled()) << combo->objectName().toStdString();
    combo->setFocus();
    // Home gives a known start whatever was selected: index 2 is Home and two Downs.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), index) << combo->objectName().toStdString();
}

// No Enter is sent, so the form sees only what the spin box reports while typing.
void TypeInto(QAbstractSpinBox *spin, const char *text) {
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(spin->isEnabled()) << spin->objectName().toStdString();
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromUtf8(text));
}

int CountColor(const QImage &image, const QColor &color) {
    int n = 0;
    // rgb() leaves transparency out, so only red, green and blue decide.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb();
    return n;
}

std::string Screenshot(QWidget *widget, const std::string &name) {
    const std::string path = testing_support::grabToPng(widget, name);
    EXPECT_FALSE(path.empty()) << name;
    return path;
}

std::string ScreenshotRow(const std::vector<QWidget *> &widgets, const std::string &name) {
    int w = 8, h = 0;
    for (QWidget *x : widgets) {
        // The size is read after this, since it may change with the first paint.
        x->grab(); // a paint sizes the element
        w += x->width() + 8;
        h = std::max(h, x->height());
    }
    QPixmap pixmap(w, h + 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    int x = 8;
    for (QWidget *c : widgets) {
        // Without the window background, so the white strip stays visible. Widgets 60 and 40 wide
        // start at 8 and 76 on a strip 124 wide.
        c->render(&p, QPoint(x, 8), QRegion(), QWidget::DrawChildren);
        x += c->width() + 8;
    }
    p.end();
    QLabel strip;
    strip.setPixmap(pixmap);
    strip.setFixedSize(pixmap.size());
    return Screenshot(&strip, name);
}

} // namespace swtest
