// The picture window and the picture text of the picture field.
#include "EdPict.h"

#include "BuildProfile.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/ComponentText/ComponentText.h"
#include "Platform/ComponentText/Graphic.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace ct = platform::componenttext;

namespace {

// Red fills the top left quarter and blue the bottom right, the other two stay white, so a
// shifted, mirrored or wrongly scaled picture shows at a few sample points. The blue size is taken
// as the remainder, so an odd size leaves no gap: a width of 5 gives 2 red and 3 blue columns.
QImage fixtureImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(200, 0, 0));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(0, 0, 200));
    // The painter has to let go of the image before it is returned.
    p.end();
    return img;
}

// Encodes in memory and returns the file's bytes. Tests keep them to compare byte for byte with
// what the window stored. A failed encoding marks the test failed but still returns whatever the
// buffer holds.
std::string fileOf(const QImage &img, const char *format) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, format));
    return out.toStdString();
}

// Catches message boxes for the life of the object, so that an error neither blocks the test nor
// passes unseen. The handler holds a pointer to this object, which therefore has to stay where it
// was built. The destructor puts back a default build profile as a whole, not just the message
// box.
struct Messages {
    std::vector<std::string> shown;
    Messages() {
        journaldb::buildProfile().messageBox = [this](const std::string &text, const std::string &caption, int) {
            shown.push_back(caption + ": " + text);
            return 1;
        };
    }
    ~Messages() { journaldb::buildProfile() = journaldb::BuildProfile{}; }
};

// The hooks are static and the tests put lambdas in them that refer to their own locals. Clearing
// them at the end keeps a later test from calling into variables that no longer exist.
struct Hooks {
    ~Hooks() {
        TfrmEdPict::chooseFileHook() = nullptr;
        TfrmEdPict::printerSetupHook() = nullptr;
    }
};

// Presses the real tool button instead of triggering the action, so a disabled or missing button
// counts. The search climbs from the action's parent until a tool bar gives a widget for it. The
// ASSERT leaves only this function: the calling test goes on with a failure recorded.
void click(QAction *action) {
    QWidget *button = nullptr;
    for (QObject *o = action->parent(); o && !button; o = o->parent())
        if (auto *bar = qobject_cast<QToolBar *>(o))
            button = bar->widgetForAction(action);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Opens the window four times on the same stored text. EditPicture gives 1 when the picture was
// accepted and 2 when the window was cancelled or closed, and only an acceptance may change the
// stream.
TEST(PictureWindow, ShowAcceptClearAndReadOnly) {
    Messages messages;
    Hooks hooks;
    const std::string stored = journalcore::TextOfPicture(fileOf(fixtureImage(120, 90), "BMP"), 120, 90);
    {
        // Accepted unchanged: the stored text stays byte for byte.
        QByteArray stream = QByteArray::fromStdString(stored);
        // The answer is set up before EditPicture is called, because that call returns only once
        // the window has been closed, and it is this handler that presses the closing button.
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEdPict *>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->windowTitle().toStdString(), "Изображение");
            EXPECT_TRUE(dlg->TlBtnSelImg->isEnabled());
            EXPECT_TRUE(dlg->TlBtnClearImg->isEnabled());
            EXPECT_TRUE(dlg->TlBtnPrintImg->isEnabled());
            // The picture is shown pixel for pixel at the origin of the scroll area, and the
            // viewport is at least as large, so nothing of a 120 by 90 picture has to be scrolled
            // into view.
            EXPECT_EQ(dlg->Image->size(), QSize(120, 90));
            EXPECT_EQ(dlg->Image->pos(), QPoint(0, 0));
            EXPECT_GE(dlg->ScrollBox->viewport()->width(), 120);
            EXPECT_GE(dlg->ScrollBox->viewport()->height(), 90);
            EXPECT_EQ(dlg->BtnOk->text().toStdString(), "ОК");
            testing_support::grabToPng(dlg, "JournalCore_TfrmEdPict");
            QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditPicture(false, stream), 1);
        // Without this check a window that never opened would leave all the expectations inside
        // the handler unchecked, and the test could still pass.
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(stream.toStdString(), stored);
    }
    {
        // Cleared and accepted: the stream empties.
        QByteArray stream = QByteArray::fromStdString(stored);
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEdPict *>(w);
            click(dlg->TlBtnClearImg);
            // The print button follows the picture: with nothing left to print it goes grey at
            // once, before the window is accepted.
            EXPECT_FALSE(dlg->TlBtnPrintImg->isEnabled());
            EXPECT_TRUE(dlg->Picture().isNull());
            testing_support::grabToPng(dlg, "JournalCore_TfrmEdPict_cleared");
            QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditPicture(false, stream), 1);
        EXPECT_TRUE(stream.isEmpty());
    }
    {
        // Cleared and cancelled: nothing changes.
        QByteArray stream = QByteArray::fromStdString(stored);
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEdPict *>(w);
            click(dlg->TlBtnClearImg);
            QTest::mouseClick(dlg->BtnCncl, Qt::LeftButton);
        });
        // Clearing touches only the window's own picture. The stream is written on acceptance, so
        // Cancel leaves the stored bytes as they were.
        EXPECT_EQ(journalcore::EditPicture(false, stream), 2);
        EXPECT_EQ(stream.toStdString(), stored);
    }
    {
        // Read only: printing and closing only; even a key Enter never gives 1.
        QByteArray stream = QByteArray::fromStdString(stored);
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEdPict *>(w);
            EXPECT_FALSE(dlg->TlBtnSelImg->isEnabled());
            EXPECT_FALSE(dlg->TlBtnClearImg->isEnabled());
            EXPECT_TRUE(dlg->TlBtnPrintImg->isEnabled());
            EXPECT_FALSE(dlg->BtnOk->isVisible());
            EXPECT_FALSE(dlg->BtnOk->isEnabled());
            EXPECT_EQ(dlg->BtnCncl->text().toStdString(), "Закрыть");
            EXPECT_TRUE(dlg->BtnCncl->isDefault());
            testing_support::grabToPng(dlg, "JournalCore_TfrmEdPict_readonly");
            // The key goes to the window and not to a button, so it reaches the default button,
            // which in this mode is the closing one. That is why the result below is 2.
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        EXPECT_EQ(journalcore::EditPicture(true, stream), 2);
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(stream.toStdString(), stored);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Runs a new record through two files that load and two that do not, then repeats a failing load
// over an existing picture. A failed load has to cost one message and nothing else.
TEST(PictureWindow, ChooseFiles) {
    Messages messages;
    Hooks hooks;
    QTemporaryDir dir;
    const QImage img = fixtureImage(64, 48);
    const std::string png = fileOf(img, "PNG"), jpg = fileOf(img, "JPG");
    // Returns the full path. The file is closed when the lambda ends, so its bytes are on disk
    // before the window reads them.
    auto write = [&](const char *name, const std::string &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return f.fileName();
    };
    // The third file has only the two opening letters of a bitmap and no header behind them. The
    // fourth is 4 + 36 + 4 + 64 = 108 bytes with the EMF mark at offset 40. Its first part is
    // given with an explicit length, since a plain literal would end at the first zero byte.
    const QString pngPath = write("a.png", png), jpgPath = write("b.jpg", jpg),
                  broken = write("c.bmp", "BM not a bitmap"),
                  emf = write("d.emf", std::string("\x01\x00\x00\x00", 4) + std::string(36, '\0') + " EMF" + std::string(64, '\0'));
    // The class name and the bytes are what the stored text must hold after a load. Rows that do
    // not load leave them empty, and they are not looked at.
    struct Case {
        QString path;
        bool loads;
        const char *cls;
        std::string bytes;
    };
    const Case cases[] = {{pngPath, true, "TPngImage", png}, {jpgPath, true, "TJPEGImage", jpg},
                          {broken, false, "", ""},          {emf, false, "", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages.shown.clear();
        QByteArray stream; // a new record: no picture yet
        // Takes the place of the file dialog. It refers to the case of this pass, so it is set
        // anew each time round.
        TfrmEdPict::chooseFileHook() = [&](QWidget *) { return c.path; };
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmEdPict *>(w);
            EXPECT_FALSE(dlg->TlBtnPrintImg->isEnabled());
            click(dlg->TlBtnSelImg);
            // Printing becomes possible only when the file really loaded, so the button's state
            // tells both outcomes apart before the window closes.
            EXPECT_EQ(dlg->TlBtnPrintImg->isEnabled(), c.loads);
            QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        });
        // OK gives 1 even after a failed load: the window accepts having no picture, and the
        // stream stays empty.
        EXPECT_EQ(journalcore::EditPicture(false, stream), 1);
        if (c.loads) {
            EXPECT_TRUE(messages.shown.empty());
            const ct::Object o = ct::read(stream.toStdString());
            EXPECT_EQ(o.className, "TImage");
            EXPECT_EQ(o.find("Width")->value.toInt(), 64);
            EXPECT_EQ(o.find("Height")->value.toInt(), 48);
            const ct::Graphic g = ct::decodeGraphic(o.find("Picture.Data")->value.text);
            EXPECT_EQ(g.className, c.cls);
            // The chosen file is stored as it was, not encoded again. A PNG or JPEG comes back
            // with the same bytes, under the class that belongs to its format.
            EXPECT_EQ(g.file, c.bytes);
            EXPECT_NO_THROW(journalcore::CheckPictureText(stream.toStdString()));
        } else {
            // The reader's error shown; no picture, so the stream stays empty.
            ASSERT_EQ(messages.shown.size(), 1u);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the caption that Messages puts before the text. The wording after it is left open.
            EXPECT_EQ(messages.shown[0].rfind("Ошибка!: ", 0), 0u) << messages.shown[0];
            EXPECT_TRUE(stream.isEmpty());
        }
    }
    // A failed load keeps the picture there was.
    const std::string stored = journalcore::TextOfPicture(png, 64, 48);
    QByteArray stream = QByteArray::fromStdString(stored);
    // The window now opens with a good picture and is offered the broken bitmap. The old picture
    // must survive, stay printable and be stored unchanged on OK.
    TfrmEdPict::chooseFileHook() = [&](QWidget *) { return broken; };
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmEdPict *>(w);
        click(dlg->TlBtnSelImg);
        EXPECT_FALSE(dlg->Picture().isNull());
        EXPECT_TRUE(dlg->TlBtnPrintImg->isEnabled());
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(journalcore::EditPicture(false, stream), 1);
    EXPECT_EQ(stream.toStdString(), stored);
}

// The picture is taken to be larger than the test screen both ways. The window then stops at the
// screen's available area and shows both scroll bars; a screen of 4000 by 3000 or more would break
// these expectations.
TEST(PictureWindow, LargerThanTheScreen) {
    Hooks hooks;
    const std::string stored = journalcore::TextOfPicture(fileOf(fixtureImage(4000, 3000), "PNG"), 4000, 3000);
    QByteArray stream = QByteArray::fromStdString(stored);
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmEdPict *>(w);
        const QRect area = dlg->screen()->availableGeometry();
        EXPECT_EQ(dlg->width(), area.width());
        EXPECT_EQ(dlg->height(), area.height());
        EXPECT_TRUE(dlg->ScrollBox->verticalScrollBar()->isVisible());
        EXPECT_TRUE(dlg->ScrollBox->horizontalScrollBar()->isVisible());
        // The wheel scrolls the picture.
        const int before = dlg->ScrollBox->verticalScrollBar()->value();
        // An angle of -120 is one notch towards the user, which scrolls down. The event goes to
        // the viewport, where a scroll area receives its wheel events, and sendEvent handles it
        // before returning, so the new value can be read at once.
        QWheelEvent wheel(QPointF(50, 50), dlg->ScrollBox->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dlg->ScrollBox->viewport(), &wheel);
        EXPECT_GT(dlg->ScrollBox->verticalScrollBar()->value(), before);
        QTest::mouseClick(dlg->BtnCncl, Qt::LeftButton);
    });
    EXPECT_EQ(journalcore::EditPicture(false, stream), 2);
    EXPECT_TRUE(answer.ran());
}

// Prints to a PDF, turns the page back into pixels and samples it. At 96 dpi on screen and 600 on
// paper the ratio is 6.25, and the picture is expected at 6 whole dots a pixel: 100 by 60 becomes
// 600 by 360 dots.
TEST(PictureWindow, PrintsSixTimesLargerAt600Dpi) {
    Messages messages;
    Hooks hooks;
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(pdftoppm.isEmpty()) << "poppler-utils is in the set-up list";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("picture.pdf");
    const std::string stored = journalcore::TextOfPicture(fileOf(fixtureImage(100, 60), "BMP"), 100, 60);
    QByteArray stream = QByteArray::fromStdString(stored);
    // Filled in the handler, while the window still exists. If the handler never ran, the 0 fails
    // the check for 96 below.
    int window = 0;
    // Stands for the printer dialog, with true for its OK. The full page setting puts the origin
    // at the corner of the paper instead of the margin, so the dot positions below count from the
    // paper's edge.
    TfrmEdPict::printerSetupHook() = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        return true;
    };
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmEdPict *>(w);
        window = dlg->logicalDpiX();
        click(dlg->TlBtnPrintImg);
        QTest::mouseClick(dlg->BtnCncl, Qt::LeftButton);
    });
    EXPECT_EQ(journalcore::EditPicture(false, stream), 2);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(stream.toStdString(), stored);
    // The sample points hold only for a factor of 6, which rests on 96 dpi, so another screen
    // setting stops the test here instead of giving misleading colours.
    ASSERT_EQ(window, 96);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess conv;
    // Rendering at 600 dpi makes one pixel of each printer dot. The 800 by 560 crop takes in the
    // picture, which ends at 700 and 460, and 100 dots beyond it. The single file option keeps a
    // page number out of the name, so the result is page.png.
    conv.start(pdftoppm, {"-r", "600", "-x", "0", "-y", "0", "-W", "800", "-H", "560", "-png", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(conv.waitForFinished(60000));
    ASSERT_EQ(conv.exitCode(), 0);
    QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The page's top left for the eye.
    QLabel view;
    view.setPixmap(QPixmap::fromImage(page.copy(0, 0, 800, 560)));
    view.resize(800, 560);
    testing_support::grabToPng(&view, "JournalCore_TfrmEdPict_printed_600dpi");
    // The colours are tested by limits, not by exact values, because compression in the PDF may
    // shift them a little.
    auto isRed = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; };
    auto isBlue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80; };
    auto isWhite = [](QRgb c) { return qRed(c) > 230 && qGreen(c) < 256 && qBlue(c) > 230 && qGreen(c) > 230; };
    // Picture pixels 6 dots each, from dot 100: red from 100 to 400 across, 100 to 280 down;
    // blue to 700 and 460; white outside (samples 8 dots off the edges: the PDF keeps the bitmap
    // compressed).
    EXPECT_TRUE(isWhite(page.pixel(92, 92)));
    EXPECT_TRUE(isRed(page.pixel(108, 108)));
    EXPECT_TRUE(isRed(page.pixel(392, 272)));
    EXPECT_TRUE(isBlue(page.pixel(408, 288)));
    EXPECT_TRUE(isBlue(page.pixel(692, 452)));
    EXPECT_TRUE(isWhite(page.pixel(708, 468)));
    // The two white quarters pin the scale down. At 6.25 dots a pixel the red would reach 100 + 50
    // * 6.25 = 412 across, and this point would be red.
    EXPECT_TRUE(isWhite(page.pixel(408, 272)));
    EXPECT_TRUE(isWhite(page.pixel(392, 288)));
}

// A sound text and an empty one pass the check, and the picture comes back with its bytes
// unchanged. Each damaged text below must be refused with ct::Error.
TEST(PictureText, DamagedTextsRefused) {
    const std::string bmp = fileOf(fixtureImage(8, 8), "BMP");
    const std::string good = journalcore::TextOfPicture(bmp, 8, 8);
    EXPECT_NO_THROW(journalcore::CheckPictureText(good));
    EXPECT_NO_THROW(journalcore::CheckPictureText(""));
    EXPECT_EQ(journalcore::PictureOfText(good).bytes, bmp);
    EXPECT_EQ(journalcore::PictureOfText(good).extension, "bmp");
    // A picture without Picture.Data is an empty picture.
    EXPECT_TRUE(journalcore::PictureOfText("object Image: TImage\r\nend\r\n").bytes.empty());
    std::string deep = "object Image: TImage\r\n";
    // Forty objects inside the outer one make 41, closed by 41 ends. The text is well formed, so
    // the nesting alone is the reason to refuse it.
    for (int i = 0; i < 40; ++i)
        deep += "object I: TImage\r\n";
    for (int i = 0; i < 41; ++i)
        deep += "end\r\n";
    ct::Object foreign = ct::read(good);
    // Index 1 and not 0, because the name's length comes first. The length stays right and only
    // the class name becomes unknown.
    foreign.find("Picture.Data")->value.text[1] = 'X'; // "XBitmap"
    // The first half of each pair names the damage and is printed when the text is wrongly
    // accepted.
    const std::pair<const char *, std::string> bad[] = {
        {"odd hex", "object Image: TImage\r\n  Picture.Data = {07544269746D6170F}\r\nend\r\n"},
        {"depth 40", deep},
        {"unknown graphic class", ct::write(foreign)},
        {"other component class", "object Form1: TForm\r\nend\r\n"},
        {"child of another class", "object Image: TImage\r\n  object B: TButton\r\n  end\r\nend\r\n"},
        {"picture not binary", "object Image: TImage\r\n  Picture.Data = 'x'\r\nend\r\n"},
        {"no picture in the data", "object Image: TImage\r\n  Picture.Data = {075442697466D6170414243}\r\nend\r\n"},
        {"not a text of the format", "<Изображение>"},
    };
    // Another type of exception fails the test as well, so callers can rely on catching ct::Error
    // alone.
    for (const auto &[what, text] : bad)
        EXPECT_THROW(journalcore::CheckPictureText(text), ct::Error) << what;
}

} // namespace
