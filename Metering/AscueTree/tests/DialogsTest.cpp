// The message boxes and the database message dialog, driven as a person would.
#include "DlgDb.h"
#include "MyDiags.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Boxes are shown to a person while an object of this lives.
struct Interactive {
    // The initializer reads the old value before the body removes the variable, so the order of
    // the two steps keeps it for the destructor.
    Interactive() : was(qgetenv("VERAN_NO_MESSAGE_BOXES")) { qunsetenv("VERAN_NO_MESSAGE_BOXES"); }
    // A variable that was unset or empty comes back as "1", so tests that run after this one get
    // their answers from the queue instead of a real box.
    ~Interactive() { qputenv("VERAN_NO_MESSAGE_BOXES", was.isEmpty() ? QByteArray("1") : was); }
    QByteArray was;
};

// The paint box ends at 8 + 68 = 76, which leaves 12 pixels before the text at 88. The button's
// top follows the same rule as in the wrapped case: 95 - 31 = 64.
TEST(DBDlg, OneCentredLineAndTheDesignedSize) {
    TDBDlg dlg(nullptr, "Нет связи с базой данных.", dbiConnect, TDBDlg::bkClose, "Закрыть", "Внимание !");
    EXPECT_EQ(dlg.windowTitle(), "Внимание !");
    EXPECT_TRUE(dlg.SingleLine());
    EXPECT_EQ(dlg.size(), QSize(358, 95));
    EXPECT_EQ(dlg.TextRect().left(), 88);
    EXPECT_EQ(dlg.TextRect().right(), 88 + 265);
    EXPECT_FALSE(dlg.BitBtn2->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.BitBtn1->text(), "Закрыть");
    EXPECT_EQ(dlg.BitBtn1->geometry(), QRect(166, 64, 89, 25));
    EXPECT_EQ(dlg.PaintBox->geometry(), QRect(8, 14, 68, 68));
    ASSERT_FALSE(dlg.Image->pixmap().isNull());
    EXPECT_EQ(dlg.Image->pixmap().size(), QSize(48, 48));
    dlg.show();
    // Runs the event loop briefly so that the events caused by show() are handled before the
    // picture is taken.
    QTest::qWait(20);
    // The frame fades to white in the middle of the paint box.
    const QImage shot = dlg.grab().toImage();
    // Row 14 + 34 is the middle of the 68 pixel high paint box and x = 8 its first column. The
    // three checks fit a step of 6 per column: 0xC0, then 0xC6, and at column 11 192 + 66 = 258,
    // which is past 255 and so plain white.
    EXPECT_EQ(shot.pixelColor(8, 14 + 34), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(shot.pixelColor(8 + 1, 14 + 34), QColor(0xC6, 0xC6, 0xC6));
    EXPECT_EQ(shot.pixelColor(8 + 11, 14 + 34), QColor(255, 255, 255));
    testing_support::grabToPng(&dlg, "AscueTree_DBDlg_one_line");
}

TEST(DBDlg, SeveralLinesWrapAndGrow) {
    QString text = "Ошибка при чтении структуры объектов:\n\r";
    for (int i = 0; i < 6; ++i)
        text += "длинная строка сообщения о том, что сервер базы данных не отвечает на запросы программы ";
    text += "\n\rПроверьте подключение.";
    TDBDlg dlg(nullptr, text, dbiError, TDBDlg::bkYes, TDBDlg::bkNo, "Да", "Нет", "Подтвердите");
    EXPECT_FALSE(dlg.SingleLine());
    EXPECT_GT(dlg.height(), 95);
    // A wrapped box has no fixed size: both sides are derived from the text rectangle, so these
    // checks hold whatever font measures the text.
    EXPECT_EQ(dlg.height(), dlg.TextRect().bottom() + 41);
    EXPECT_EQ(dlg.width(), dlg.TextRect().right() + 10);
    EXPECT_TRUE(dlg.BitBtn2->isVisibleTo(&dlg));
    // The middle of the space right of the paint box, whose right edge is 8 + 68. At a width of
    // 400 it is 238: the first button spans 139 to 228 and the second starts at 248, 20 pixels
    // apart.
    const int m = (dlg.width() + 68 + 8) / 2;
    EXPECT_EQ(dlg.BitBtn1->x(), m - 89 - 10);
    EXPECT_EQ(dlg.BitBtn2->x(), m + 10);
    EXPECT_EQ(dlg.BitBtn1->y(), dlg.height() - 31);
    dlg.show();
    QTest::qWait(20);
    testing_support::grabToPng(&dlg, "AscueTree_DBDlg_wrapped");
}

TEST(DBDlg, YesOnlyForDa) {
    Interactive on;
    // Returns a handler that looks for the button by its caption. It keeps the bare pointer, which
    // is fine for the string literals passed here.
    auto press = [](const char *caption) {
        return [caption](QWidget *w) {
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == QString::fromUtf8(caption) && b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << caption;
        };
    };
    {
        // Armed before the call, because MsgDbYesNo does not return until its dialog is closed.
        testing_support::WhenModal answer(press("Да"));
        EXPECT_TRUE(MsgDbYesNo("Удалить?", dbiWarning));
        EXPECT_TRUE(answer.ran());
    }
    {
        testing_support::WhenModal answer(press("Нет"));
        EXPECT_FALSE(MsgDbYesNo("Удалить?", dbiWarning));
        // Without this check a box that never opened would also give false and pass.
        EXPECT_TRUE(answer.ran());
    }
    {
        testing_support::WhenModal answer([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_FALSE(MsgDbYesNo("Удалить?", dbiWarning));
        EXPECT_TRUE(answer.ran());
    }
    {
        testing_support::WhenModal answer(press("Закрыть"));
        MsgDbErr("Нет связи.", dbiConnect);
        EXPECT_TRUE(answer.ran());
    }
}

// Nothing is clicked here: one queued answer is taken per box. Answers left by an earlier test
// would be taken first, hence the clearing. The count of 5 includes the two database questions, so
// they draw on the same queue.
TEST(MyDiags, BoxesWithoutADisplayAnswerAsScripted) {
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(MsgYesNo("Продолжить?"));
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_FALSE(MsgYesNo("Продолжить?"));
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_EQ(MsgYesNoCancel("Сохранить?"), mrNo);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(MsgDbYesNo("Удалить?", dbiWarning));
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_FALSE(MsgDbYesNo("Удалить?", dbiWarning));
    EXPECT_EQ(platform::messageBoxesAsked(), 5);
}

} // namespace
