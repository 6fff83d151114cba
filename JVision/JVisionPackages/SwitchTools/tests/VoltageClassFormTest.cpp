// The voltage class editor driven as a person would: choosing rows, typing a user class name,
// choosing a colour through the host's dialog, and "Отмена" undoing the edits from the file.
#include "SwitchToolsTestSupport.h"

#include "Screenshot.h"
#include "VoltageClass.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace switchtools;

using swtest::HostFixture;

namespace {

// Types a text as key presses (Cyrillic included).
void typeText(QWidget *w, const QString &text) {
    // QTest::keyClicks handles Latin text only, so each character is sent as an event that carries
    // its own text.
    for (QChar ch : text) {
        // The key code may stay unknown because a line edit inserts the text of the event and does
        // not look at the code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

class ClassForm : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Saving creates just the last folder level, so JVision has to exist beforehand.
        QDir().mkpath(folder() + "JVision");
        registerHost();
    }
    // The swatch's colour as drawn.
    static QColor swatch(TFormClassVoltage &form) {
        // The middle pixel is taken, away from any border of the swatch.
        const QImage img = form.Shape1->grab().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }
    static void choose(TFormClassVoltage &form, int row) {
        QListWidget *list = form.ListBox1;
        const QRect r = list->visualItemRect(list->item(row));
        // A row outside the visible part cannot be clicked. Scrolling moves the rows, so the click
        // below asks for the rectangle again instead of using r.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        (void)r;
    }
};

} // namespace

TEST_F(ClassForm, RowsNamesAndColours) {
    TFormClassVoltage form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Классы напряжения"));
    // One row for each entry of the voltage class table, so a row number is also the index into
    // arVoltageClass.
    ASSERT_EQ(form.ListBox1->count(), 26);
    EXPECT_EQ(form.ListBox1->currentRow(), 0);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("Неопределенный"));
    EXPECT_FALSE(form.Edit1->isEnabled());
    EXPECT_EQ(swatch(form), QColor(0, 207, 255));
    EXPECT_EQ(form.RxSpeedButton1->toolTip(), QStringLiteral("Задать цвет"));
    EXPECT_EQ(form.Edit1->toolTip(), QStringLiteral("Название"));
    EXPECT_EQ(form.Edit1->maxLength(), 30);
    EXPECT_TRUE(form.ButtonCancel->isDefault());

    // Fixed names stay fixed; user names are typed into the table at once.
    choose(form, 17);
    EXPECT_FALSE(form.Edit1->isEnabled());
    // The user classes begin at 18, so 17 is the last row with a fixed name and 19 is a row that
    // can be renamed.
    choose(form, 19);
    ASSERT_TRUE(form.Edit1->isEnabled());
    // With the old name selected, the first typed character replaces it.
    form.Edit1->selectAll();
    typeText(form.Edit1, QStringLiteral("Собственные нужды"));
    EXPECT_EQ(arVoltageClass[19].Name, QStringLiteral("Собственные нужды"));
    EXPECT_EQ(form.ListBox1->item(19)->text(), QStringLiteral("Собственные нужды"));

    // The host's colour dialog chooses a colour; a cancelled dialog keeps the old one.
    host_.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        // The lowest byte of a TColor is red, so 0x000000FF is drawn as QColor(255, 0, 0).
        c = TColor(0x000000FF);
        return true;
    });
    QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(arVoltageClass[19].Color.Value, 0x000000FF);
    EXPECT_EQ(swatch(form), QColor(255, 0, 0));
    host_.handle<bool(TColor &)>("SelectColor", [](TColor &) { return false; });
    choose(form, 4);
    QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                       form.ListBox1->visualItemRect(form.ListBox1->item(4)).center());
    // Row 4 keeps its default colour. The count of two calls below shows that the double click did
    // open the dialog and that the refusal, not a missed click, kept the colour.
    EXPECT_EQ(arVoltageClass[4].Color.Value, 0x00648533);
    EXPECT_EQ(host_.callsOf("SelectColor").size(), 2u);

    choose(form, 19);
    testing_support::grabToPng(&form, "SwitchTools_FormClassVoltage");

    // OK leaves the edits for the caller.
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(arVoltageClass[19].Name, QStringLiteral("Собственные нужды"));
}

TEST_F(ClassForm, CancelReadsTheFileAgain) {
    arVoltageClass[20].Name = QStringLiteral("Сохранённый");
    SaveFile();
    // Runs once with the button and once with Escape. Nothing is reset in between: the first
    // cancel has to leave the table as the second pass needs it.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        TFormClassVoltage form;
        form.show();
        choose(form, 20);
        form.Edit1->selectAll();
        typeText(form.Edit1, QStringLiteral("Черновик"));
        choose(form, 24);
        QTest::keyClicks(form.Edit1, QStringLiteral("X"));
        // The draft is in the shared table before the cancel, so the check after it cannot pass
        // just because the typing went nowhere.
        EXPECT_EQ(arVoltageClass[20].Name, QStringLiteral("Черновик"));
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // Cancel takes the saved name from the file, not the name the row had in some copy kept by
        // the form.
        EXPECT_EQ(arVoltageClass[20].Name, QStringLiteral("Сохранённый"));
        // Never saved: the default name.
        EXPECT_EQ(arVoltageClass[24].Name, QStringLiteral("Пользовательский 7"));
    }
}
