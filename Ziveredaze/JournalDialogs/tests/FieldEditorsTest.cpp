// The value editors and the field frames, driven as a person uses them: typing, the tool bar,
// OK, cancel and the read-only forms; icons checked with icotool, attribute sets read back.
#include "BuildProfile.h"
#include "FieldEditors.h"
#include "FieldFrames.h"

#include "CommonUnits/VTDXML.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QAction>
#include <QBuffer>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {

using namespace journaldialogs;

// The tests open the modal editors for text, documents, icons and colours, act on them from a
// handler armed beforehand, and then compare the caller's variables with what was there before. An
// editor returns 1 for OK and 2 for cancel or close, and only OK may change the variables. The
// frames are tested by writing their attributes to XML and reading them into fresh objects. This
// struct redirects the message box of the global build profile into a list, so a reported error
// can be checked without a window blocking the test.
struct Messages {
    Messages() {
        // The handler captures this, so the object must stay where it was built for as long as the
        // handler is installed.
        journaldb::buildProfile().messageBox = [this](const std::string &text, const std::string &caption, int) {
            shown.push_back(caption + ": " + text);
            return 1;
        };
    }
    // Puts back a default profile as a whole, not just the message box; otherwise the global would
    // keep a handler pointing at a destroyed object.
    ~Messages() { journaldb::buildProfile() = journaldb::BuildProfile{}; }
    std::vector<std::string> shown;
};

TEST(MemoEditor, ReturnsLinesOnOkOnly) {
    // Stored text ends every line with CR LF, the last one included. The editor shows it without
    // the closing break, and OK puts it back.
    std::string text = "первая\r\nвторая\r\n";
    {
        testing_support::WhenModal edit([](QWidget *w) {
            auto *d = qobject_cast<TfrmMemoTxt *>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "Многострочный текст");
            EXPECT_EQ(d->Memo->toPlainText(), "первая\nвторая");
            // The cursor goes behind the second line, so Return and the typing make a third: two
            // stored lines become three, again with a closing CR LF.
            d->Memo->moveCursor(QTextCursor::End);
            QTest::keyClick(d->Memo, Qt::Key_Return);
            QTest::keyClicks(d->Memo, "third");
            d->BtnOk->click();
        });
        // Blocks until the handler closes the dialog, so the handler object has to exist before
        // this call.
        EXPECT_EQ(EditMemoText(false, text), 1);
        EXPECT_TRUE(edit.ran());
    }
    EXPECT_EQ(text, "первая\r\nвторая\r\nthird\r\n");
    {
        testing_support::WhenModal cancel([](QWidget *w) {
            auto *d = qobject_cast<TfrmMemoTxt *>(w);
            QTest::keyClicks(d->Memo, "lost");
            // Escape pressed inside the memo must still cancel the dialog, and the typed text is
            // dropped.
            QTest::keyClick(d->Memo, Qt::Key_Escape);
        });
        EXPECT_EQ(EditMemoText(false, text), 2);
    }
    EXPECT_EQ(text, "первая\r\nвторая\r\nthird\r\n");
    testing_support::WhenModal look([](QWidget *w) {
        auto *d = qobject_cast<TfrmMemoTxt *>(w);
        EXPECT_FALSE(d->BtnOk->isVisible());
        EXPECT_EQ(d->BtnCancel->text(), "Закрыть");
        EXPECT_TRUE(d->BtnCancel->isDefault());
        EXPECT_TRUE(d->Memo->isReadOnly());
        EXPECT_FALSE(testing_support::grabToPng(d, "JournalDialogs_TfrmMemoTxt_readonly").empty());
        d->BtnCancel->click();
    });
    EXPECT_EQ(EditMemoText(true, text), 2);
}

// Builds a two-paragraph document with the editor's actions, reads the produced RTF back into a
// separate document, then empties it and finally opens one read-only.
TEST(DocumentEditor, FormatsSavesAndEmpties) {
    QByteArray stream;
    testing_support::WhenModal edit([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdDoc *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Редактирование документа");
        d->RichEdit1->setFocus();
        QTest::keyClicks(d->RichEdit1, "Report ");
        // keyClicks sends key events for plain characters only, so the Cyrillic part is inserted
        // directly.
        d->RichEdit1->insertPlainText("за смену"); // typed text beyond ASCII
        d->RichEdit1->selectAll();
        d->actBold->trigger();
        d->actCenter->trigger();
        // The size box clamps what is typed and applies it.
        d->FontSize->setEditText("0");
        d->ApplyFontSize();
        EXPECT_EQ(d->FontSize->currentText(), "1");
        d->FontSize->setEditText("5000");
        d->ApplyFontSize();
        EXPECT_EQ(d->FontSize->currentText(), "1638");
        EXPECT_EQ(d->RichEdit1->textCursor().charFormat().fontPointSize(), 1638);
        d->FontSize->setEditText("14.7");
        d->ApplyFontSize();
        EXPECT_EQ(d->FontSize->currentText(), "14");
        // A font entry gives its character set before its name.
        const int dejavu = d->FontName->findText("DejaVu Sans");
        ASSERT_GE(dejavu, 0);
        d->ApplyFontName(dejavu);
        const QTextCharFormat f = d->RichEdit1->textCursor().charFormat();
        // The character set travels as a custom property of the text format, since QTextCharFormat
        // has none of its own.
        EXPECT_EQ(f.intProperty(platform::richtext::CharsetProperty), d->CharsetOf(dejavu)->Charset);
        EXPECT_EQ(d->CharsetOf(dejavu)->Charset, 204);
        // Also drops the selection made by selectAll; otherwise Return would replace the whole
        // text.
        d->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClick(d->RichEdit1, Qt::Key_Return);
        d->actBold->trigger();
        d->actLeft->trigger();
        d->actBullets->trigger();
        QTest::keyClicks(d->RichEdit1, "item");
        d->RichEdit1->setParagraphIndents({10, 20, 5});
        d->show();
        EXPECT_FALSE(testing_support::grabToPng(d, "JournalDialogs_TfrmEdDoc").empty());
        d->BtnOk->click();
    });
    ASSERT_EQ(EditDocument(false, stream), 1);
    ASSERT_TRUE(edit.ran());
    ASSERT_FALSE(stream.isEmpty());
    QTextDocument back;
    // The checks run on a fresh document, so they prove what is in the stream and not what the
    // editor held in memory.
    platform::richtext::readRtf(back, stream);
    EXPECT_EQ(back.toPlainText(), "Report за смену\nitem");
    EXPECT_EQ(back.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // The last of the three sizes applied, 14, is the one that stays.
    EXPECT_EQ(back.begin().begin().fragment().charFormat().fontPointSize(), 14);
    // Code 2 is what the centring action on the first paragraph gives.
    EXPECT_EQ(platform::richtext::alignmentCode(back.begin().blockFormat().alignment()), 2);
    EXPECT_TRUE(back.lastBlock().textList());
    EXPECT_EQ(platform::richtext::indentsOf(back.lastBlock().blockFormat()), (platform::richtext::ParagraphIndents{10, 20, 5}));

    // Emptied: an empty stream.
    testing_support::WhenModal empty([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdDoc *>(w);
        // The stream of the first run is loaded again, which makes sure there is something to
        // empty.
        EXPECT_TRUE(d->RichEdit1->hasText());
        d->actNew->trigger();
        d->BtnOk->click();
    });
    // Emptying still counts as OK, and the result is a stream of no bytes, not RTF without text.
    ASSERT_EQ(EditDocument(false, stream), 1);
    EXPECT_TRUE(stream.isEmpty());

    // Read-only: "Закрыть" only, copying and printing stay.
    QByteArray kept = "{\\rtf1 text\\par}";
    testing_support::WhenModal look([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdDoc *>(w);
        EXPECT_EQ(d->windowTitle(), "Просмотр документа");
        EXPECT_FALSE(d->BtnOk->isVisible());
        EXPECT_EQ(d->BtnCancel->text(), "Закрыть");
        EXPECT_TRUE(d->RichEdit1->isReadOnly());
        EXPECT_FALSE(d->actBold->isEnabled());
        EXPECT_FALSE(d->FontSize->isEnabled());
        EXPECT_FALSE(d->Ruler->isEnabled());
        EXPECT_TRUE(d->actCopy->isEnabled());
        EXPECT_TRUE(d->actPrint->isEnabled());
        d->BtnCancel->click();
    });
    EXPECT_EQ(EditDocument(true, kept), 2);
    // Viewing must not write the document again, so the bytes are compared exactly.
    EXPECT_EQ(kept, "{\\rtf1 text\\par}");
}

// Makes an ICO file in memory holding one square image of the given size, filled with one colour.
// It relies on the ico image plugin of Qt, and a failed write is reported here.
QByteArray icoOf(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "ico");
    EXPECT_TRUE(w.write(img));
    return out;
}

// Lets the external program icotool describe the icon, so the stored bytes are judged
// independently of the code that wrote them. If the program cannot be started the result is empty,
// which fails the checks that look for a size.
std::string icotoolList(const QByteArray &bytes) {
    // Has to outlive the process, which reads the file from this folder.
    testing_support::TempFolder dir;
    QFile f(QString::fromStdString(dir.file("i.ico")));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes the bytes to disk before the other program opens the file.
    f.close();
    QProcess p;
    p.start("icotool", {"-l", QString::fromStdString(dir.file("i.ico"))});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toStdString();
}

// An icon of another size is converted to 16 x 16 on loading, while one already of that size
// passes through byte for byte. The second half goes through EditIcon to see what reaches the
// caller.
TEST(IconEditor, StoresSixteenBySixteenIcons) {
    Messages m;
    testing_support::TempFolder dir;
    const QByteArray big = icoOf(32), small = icoOf(16);
    for (auto [name, bytes] : {std::pair{"big.ico", big}, std::pair{"small.ico", small}}) {
        QFile f(QString::fromStdString(dir.file(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TfrmEdIcon dlg;
    ASSERT_TRUE(dlg.LoadIconFile(QString::fromStdString(dir.file("big.ico"))));
    EXPECT_NE(icotoolList(dlg.IconBytes()).find("--width=16 --height=16"), std::string::npos) << icotoolList(dlg.IconBytes());
    // The source lists no image 16 wide, so the one found above comes from the conversion.
    EXPECT_EQ(icotoolList(big).find("--width=16"), std::string::npos);
    ASSERT_TRUE(dlg.LoadIconFile(QString::fromStdString(dir.file("small.ico"))));
    EXPECT_EQ(dlg.IconBytes(), small) << "a 16 x 16 file keeps its bytes";
    EXPECT_NE(icotoolList(dlg.IconBytes()).find("--width=16 --height=16"), std::string::npos);

    // Through the dialog: an unreadable stream is reported and opens empty; OK keeps the
    // description; cancelling keeps the old value.
    QByteArray stream = "not an icon";
    std::string description = "старое";
    testing_support::WhenModal open([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdIcon *>(w);
        EXPECT_TRUE(d->IconBytes().isEmpty());
        d->EdDescription->setText("новое");
        EXPECT_FALSE(testing_support::grabToPng(d, "JournalDialogs_TfrmEdIcon").empty());
        d->BtnCancel->click();
    });
    EXPECT_EQ(EditIcon(stream, description), 2);
    // The bad stream is reported once, and the dialog opens all the same with no icon.
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].rfind("Ошибка!: Ошибка при отображении иконки:\n", 0), 0u);
    // Even an unreadable value survives a cancel.
    EXPECT_EQ(stream, "not an icon");
    EXPECT_EQ(description, "старое");
    stream = small;
    const std::string smallFile = dir.file("small.ico");
    testing_support::WhenModal choose([&](QWidget *w) {
        auto *d = qobject_cast<TfrmEdIcon *>(w);
        EXPECT_FALSE(d->Image1->pixmap().isNull());
        // Clearing first shows that the icon loaded afterwards does not depend on the old one.
        d->BtnClear->click();
        EXPECT_TRUE(d->Image1->pixmap().isNull());
        ASSERT_TRUE(d->LoadIconFile(QString::fromStdString(dir.file("big.ico"))));
        d->EdDescription->setText("новое");
        d->BtnOk->click();
    });
    EXPECT_EQ(EditIcon(stream, description), 1);
    EXPECT_EQ(description, "новое");
    // The stream now holds the converted form of the 32 x 32 file.
    EXPECT_NE(icotoolList(stream).find("--width=16 --height=16"), std::string::npos);
}

// Follows one colour variable through three runs: empty, then a named colour, then a free one. A
// named colour comes back as its name, any other as a dollar sign and eight hexadecimal digits.
TEST(RecordColourEditor, EmptyTextOpensWithTheWindowColour) {
    QColorDialog colors;
    std::string colour, description = "Срочно";
    testing_support::WhenModal ok([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdRecColor *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Выбор и описание цвета строки");
        EXPECT_EQ(d->frmClr->GetColor(), platform::color::clWindow);
        EXPECT_EQ(d->frmClr->CBColors->currentText(), "Прозрачный");
        EXPECT_FALSE(testing_support::grabToPng(d, "JournalDialogs_TfrmEdRecColor").empty());
        d->BtnOk->click();
    });
    EXPECT_EQ(EditRecColor(colour, description, nullptr, &colors), 1);
    // OK without a choice still changes the variable: the empty text becomes the name of the
    // colour shown.
    EXPECT_EQ(colour, "clWindow");
    EXPECT_EQ(description, "Срочно");
    colour = "clRed";
    testing_support::WhenModal pick([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdRecColor *>(w);
        EXPECT_EQ(d->frmClr->CBColors->currentText(), "Красный");
        d->frmClr->SetColor(0x00123456);
        d->BtnOk->click();
    });
    EXPECT_EQ(EditRecColor(colour, description, nullptr, &colors), 1);
    // 0x00123456 has no name in the list, so it is written as digits.
    EXPECT_EQ(colour, "$00123456");
    testing_support::WhenModal cancel([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(EditRecColor(colour, description, nullptr, &colors), 2);
    EXPECT_EQ(colour, "$00123456");
}

// Three frames with different settings are written as sibling elements and read back in the same
// order into new objects, which start from their defaults. The end covers boolean texts and the
// colour swatch.
TEST(FieldFramesTest, AttributeSetsReadBack) {
    QWidget surface;
    TfrmIconEdit icon(&surface);
    icon.setGeometry(10, 20, 170, 21);
    icon.TabOrder = 3;
    icon.ParentFont = false;
    icon.FontSpec = journaldb::TFontSpec{"DejaVu Serif", 11, 204, journaldb::fsBold | journaldb::fsItalic, 0x000000FF};
    // The inner combo edit has a tab order of its own, kept apart from the 3 of the frame around
    // it.
    icon.ComboEdit->TabOrder = 0;
    TfrmRecColor colour(&surface);
    colour.setGeometry(5, 50, 140, 22);
    colour.TabOrder = 4;
    TfrmComboEdit combo(&surface);
    combo.setGeometry(1, 80, 135, 21);
    combo.Edit->setReadOnly(true);

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement("DsnPanel");
    w.writeStartElement("DsnControl");
    // QXmlStreamWriter accepts attributes only directly after the start of an element, so the
    // class name and the frame's attributes must come before any content.
    w.writeAttribute("ClassName", "TfrmIconEdit");
    icon.write(w);
    w.writeEndElement();
    w.writeStartElement("DsnControl");
    w.writeAttribute("ClassName", "TfrmRecColor");
    writeAttributes(w, colour.attributes());
    w.writeEndElement();
    w.writeStartElement("DsnControl");
    w.writeAttribute("ClassName", "TfrmComboEdit");
    writeAttributes(w, combo.attributes());
    w.writeEndElement();
    w.writeEndElement();
    // The two style flags are written as names joined by a comma without a space.
    EXPECT_NE(xml.indexOf("Font_Style=\"fsBold,fsItalic\""), -1) << xml.toStdString();
    EXPECT_NE(xml.indexOf("ReadOnly=\"True\""), -1);

    TVTDXML nav;
    nav.ParseMS_(xml);
    // The navigator starts at DsnPanel and steps down to the first control. Reading a frame must
    // leave it on that control, because the NEXT_SIBLING steps below continue from there.
    ASSERT_TRUE(nav.ToElement(FIRST_CHILD, "DsnControl"));
    TfrmIconEdit icon2;
    icon2.setAttributes(nav);
    EXPECT_EQ(icon2.geometry(), icon.geometry());
    EXPECT_EQ(icon2.TabOrder, 3);
    EXPECT_FALSE(icon2.ParentFont);
    EXPECT_EQ(icon2.FontSpec, icon.FontSpec);
    EXPECT_TRUE(icon2.ComboEdit->Edit->isReadOnly());
    EXPECT_EQ(icon2.ComboEdit->TabOrder, 0);
    ASSERT_TRUE(nav.ToElement(NEXT_SIBLING, "DsnControl"));
    TfrmRecColor colour2;
    colour2.setAttributes(nav);
    EXPECT_EQ(colour2.geometry(), colour.geometry());
    EXPECT_EQ(colour2.TabOrder, 4);
    ASSERT_TRUE(nav.ToElement(NEXT_SIBLING, "DsnControl"));
    TfrmComboEdit combo2;
    combo2.setAttributes(nav);
    EXPECT_TRUE(combo2.Edit->isReadOnly());
    // Never set on the source, so the default has to survive the round trip.
    EXPECT_TRUE(combo2.ParentFont);
    EXPECT_EQ(combo2.geometry(), combo.geometry());

    // The default passed is the opposite of the expected answer, so a text that is not recognised
    // would fail the check.
    for (const char *t : {"True", "true", "-1", "1"})
        EXPECT_TRUE(boolOfText(t, false)) << t;
    for (const char *t : {"False", "FALSE", "0"})
        EXPECT_FALSE(boolOfText(t, true)) << t;

    // The swatch opens the colour dialog preset with its colour.
    QColorDialog dialog;
    TfrmRecColor swatch(nullptr, &dialog);
    swatch.SetSwatchColor(0x000000FF);
    testing_support::WhenModal choose([](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        EXPECT_EQ(d->currentColor(), QColor(255, 0, 0));
        d->setCurrentColor(QColor(0, 0, 255));
        d->accept();
    });
    // The click returns only after the colour dialog has closed, so the handler above must already
    // be armed.
    QTest::mouseClick(swatch.Swatch, Qt::LeftButton);
    EXPECT_TRUE(choose.ran());
    // Blue sits in the high byte: QColor(0, 0, 255) comes back as 0x00FF0000, just as 0x000000FF
    // opened the dialog with red.
    EXPECT_EQ(swatch.SwatchColor(), 0x00FF0000);
    swatch.show();
    EXPECT_FALSE(testing_support::grabToPng(&swatch, "JournalDialogs_TfrmRecColor").empty());
}

} // namespace
