// The multi-object property editor over objects of two classes of this test: class entries,
// common properties, shared and differing values, the value check and the writes.
#include "JVisionTestSupport.h"

#include "MOClasses.h"
#include "Mnemo.h"
#include "MnemoObject.h"
#include "MultiPropForm.h"
#include "Screenshot.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <stdexcept>

// A sub-object reached by a path ("Frame.Size"): an int in one class, a 16-bit one in the other.
struct TPropTestFrame {
    Q_GADGET
    Q_PROPERTY(int Size MEMBER Size)
  public:
    int Size = 0;
    bool operator==(const TPropTestFrame &) const = default;
};
struct TPropTestShortFrame {
    Q_GADGET
    Q_PROPERTY(qint16 Size MEMBER Size)
  public:
    qint16 Size = 0;
    bool operator==(const TPropTestShortFrame &) const = default;
};

class TPropTestA : public TControl, public IMOProperties {
    Q_OBJECT
    Q_INTERFACES(IMOProperties)
    Q_PROPERTY(quint8 Level MEMBER Level)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(bool On MEMBER On)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(TPropTestFrame Frame MEMBER Frame)
  public:
    Q_INVOKABLE explicit TPropTestA(QWidget *owner) : TControl(owner) { resize(40, 20); }
    TPropTestFrame Frame;
    quint8 Level = 0;
    int Count = 0;
    bool On = false;
    double Ratio = 1.5;
    QString Caption;
    int Restored = 0;
    QString GetCaption() const { return Caption; }
    void SetCaption(const QString &c) {
        if (c == QStringLiteral("отказ") && Count == 99)
            throw std::runtime_error("запись запрещена");
        Caption = c;
    }
    void GetPublishedMOPropList(TMOPropList &list) override {
        list.AddProp("Level", "Уровень");
        list.AddProp("Count", "Счёт");
        list.AddProp("On", "Включён");
        list.AddProp("Ratio", "Коэффициент");
        list.AddProp("Caption", "Надпись");
        list.AddProp("Frame.Size", "Рамка");
    }
    void GetStoredMOPropList(TMOPropList &) override {}
    void AfterRestoreProperties(bool fromEditor) override {
        if (fromEditor)
            ++Restored;
    }
};

class TPropTestB : public TControl, public IMOProperties {
    Q_OBJECT
    Q_INTERFACES(IMOProperties)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(quint16 Count MEMBER Count)
    Q_PROPERTY(TPropTestShortFrame Frame MEMBER Frame)
  public:
    Q_INVOKABLE explicit TPropTestB(QWidget *owner) : TControl(owner) { resize(40, 20); }
    QString Caption;
    quint16 Count = 0;
    TPropTestShortFrame Frame;
    void GetPublishedMOPropList(TMOPropList &list) override {
        list.AddProp("caption", "НАДПИСЬ"); // the same row, other letter case
        list.AddProp("Count", "Счёт");      // another type: not common
        list.AddProp("Frame.Size", "Рамка"); // an integer both ways, of a narrower range here
    }
    void GetStoredMOPropList(TMOPropList &) override {}
    void AfterRestoreProperties(bool) override { throw std::runtime_error("сбой после записи"); }
};

namespace {

class MultiProp : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadedMOClasses().Clear();
        a = addClass(&TPropTestA::staticMetaObject, "Класс А");
        b = addClass(&TPropTestB::staticMetaObject, "Класс Б");
        for (TMOClass *c : {a, a, b}) {
            objects.push_back(std::make_unique<TMnemoObject>(c, &mnemo));
            objects.back()->Name = QString("объект %1").arg(objects.size());
            mnemo.PutOnMimic(objects.back()->Control);
        }
        A1()->Count = 1;
        A2()->Count = 2;
        A1()->Level = A2()->Level = 7;
        A1()->Caption = A2()->Caption = "общая";
        objects[0]->Control->setGeometry(10, 10, 40, 20);
        objects[1]->Control->setGeometry(60, 10, 40, 20);
        platform::clearMessageAnswers();
    }
    void TearDown() override {
        objects.clear();
        LoadedMOClasses().Clear();
    }
    TMOClass *addClass(const QMetaObject *meta, const char *name) {
        auto c = std::make_unique<TMOClass>();
        c->ID = TGUID::create();
        c->ClassRef = meta;
        c->ClassName = QLatin1String(meta->className());
        c->Name = QString::fromUtf8(name);
        return LoadedMOClasses().Add(std::move(c));
    }
    QList<TMnemoObject *> all() const {
        QList<TMnemoObject *> out;
        for (const auto &o : objects)
            out << o.get();
        return out;
    }
    TPropTestA *A1() const { return static_cast<TPropTestA *>(objects[0]->Control); }
    TPropTestA *A2() const { return static_cast<TPropTestA *>(objects[1]->Control); }
    TPropTestB *B() const { return static_cast<TPropTestB *>(objects[2]->Control); }
    static int row(TMultiPropForm &f, const QString &name) {
        for (size_t i = 0; i < f.Rows.size(); ++i)
            if (f.Rows[i].Name == name)
                return int(i);
        return -1;
    }
    static QStringList rowTexts(TMultiPropForm &f) {
        QStringList out;
        for (const TMultiProp &r : f.Rows)
            out << r.DisplayText;
        return out;
    }
    TMnemo mnemo{TGUID{}};
    TMOClass *a = nullptr, *b = nullptr;
    std::vector<std::unique_ptr<TMnemoObject>> objects;
};

} // namespace

TEST_F(MultiProp, EntriesAndCommonProperties) {
    TMultiPropForm f(all(), nullptr);
    ASSERT_TRUE(f.Valid());
    ASSERT_EQ(f.ObjectsTypeComboBox->count(), 3);
    EXPECT_EQ(f.ObjectsTypeComboBox->itemText(0), QStringLiteral("Класс А (2)"));
    EXPECT_EQ(f.ObjectsTypeComboBox->itemText(1), QStringLiteral("Класс Б (1)"));
    EXPECT_EQ(f.ObjectsTypeComboBox->itemText(2), QStringLiteral("Все выделенные (3)"));
    // Without a focused object: every one; only what both classes publish alike, then the four.
    EXPECT_EQ(f.Entry(), 2);
    EXPECT_EQ(rowTexts(f), (QStringList{"Надпись", "Рамка", "Координата Х", "Координата Y", "Ширина", "Высота"}));
    // The class of a focused object first; one class only disables the box.
    TMultiPropForm g(all(), objects[0].get());
    EXPECT_EQ(g.Entry(), 0);
    EXPECT_EQ(rowTexts(g), (QStringList{"Уровень", "Счёт", "Включён", "Коэффициент", "Надпись", "Рамка",
                                        "Координата Х", "Координата Y", "Ширина", "Высота"}));
    TMultiPropForm one({objects[0].get()}, nullptr);
    EXPECT_FALSE(one.ObjectsTypeComboBox->isEnabled());
    // A class not in the class list: nothing shown.
    LoadedMOClasses().Remove(b);
    EXPECT_FALSE(ShowMultiPropEditor(all()));
}

TEST_F(MultiProp, SharedAndDifferingValuesAndTheWrites) {
    TMultiPropForm f(all(), objects[0].get());
    f.show();
    const int count = row(f, "Count"), level = row(f, "Level"), caption = row(f, "Caption"), left = row(f, "Left"),
              width = row(f, "Width"), on = row(f, "On");
    // The two disagree on Count: empty on cream; on Level and Caption they agree.
    EXPECT_TRUE(f.Rows[size_t(count)].Differ);
    EXPECT_EQ(f.CellText(count), QString());
    EXPECT_EQ(f.ValueListEditor->item(count, 1)->background().color(), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(f.CellText(level), QStringLiteral("7"));
    EXPECT_EQ(f.CellText(on), QStringLiteral("Нет"));
    const int ratio = row(f, "Ratio");
    EXPECT_EQ(f.CellText(ratio), QStringLiteral("1.500"));
    std::cout << "screenshot: " << testing_support::grabToPng(&f, "JVision_multi_prop") << std::endl;

    // No minus sign in Left.
    f.ValueListEditor->setCurrentCell(left, 1);
    f.ValueListEditor->editItem(f.ValueListEditor->item(left, 1));
    auto *editor = f.ValueListEditor->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "-5");
    EXPECT_EQ(editor->text(), QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Return);

    // A Byte property refuses what it cannot hold, without a wrap.
    const struct {
        const char *text;
        bool ok;
    } bytes[] = {{"-1", false}, {"300", false}, {"abc", false}, {"255", true}};
    for (const auto &c : bytes) {
        f.SetCellText(level, c.text);
        const int boxes = platform::messageBoxesAsked();
        EXPECT_EQ(f.Apply(), c.ok) << c.text;
        EXPECT_EQ(platform::messageBoxesAsked(), boxes + (c.ok ? 0 : 1)) << c.text;
        if (!c.ok) {
            EXPECT_EQ(A1()->Level, 7) << c.text;
            EXPECT_EQ(f.ValueListEditor->currentRow(), level);
        }
    }
    EXPECT_EQ(A1()->Level, 255);
    EXPECT_EQ(A2()->Level, 255);
    EXPECT_EQ(objects[0]->Control->x(), 5);
    EXPECT_EQ(objects[1]->Control->x(), 5);
    // A real: a text that is no number is refused with the floating point message; 1e3 is taken.
    f.SetCellText(ratio, "1e3e");
    EXPECT_FALSE(f.Apply());
    f.SetCellText(ratio, "1e3");
    ASSERT_TRUE(f.Apply());
    EXPECT_EQ(A2()->Ratio, 1000.0);
    EXPECT_EQ(f.CellText(ratio), QStringLiteral("1000.000"));
    // Left empty, the differing Count keeps each object's value; Width 0 writes 1.
    f.SetCellText(width, "0");
    f.SetCellText(caption, "новая");
    ASSERT_TRUE(f.Apply());
    EXPECT_EQ(A1()->Count, 1);
    EXPECT_EQ(A2()->Count, 2);
    EXPECT_EQ(objects[0]->Control->width(), 1);
    EXPECT_EQ(A2()->Caption, QStringLiteral("новая"));
    EXPECT_EQ(A1()->Restored, 3); // once a successful apply
    // Apply then Cancel still answers applied.
    QTest::mouseClick(f.CancelButton, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// A value is checked against the narrowest range of the objects it is written to, whichever
// object comes first.
TEST_F(MultiProp, ValuesFitEveryObjectTheyAreWrittenTo) {
    TMultiPropForm f(all(), nullptr);
    ASSERT_EQ(f.Entry(), 2);
    const int frame = row(f, "Frame.Size");
    ASSERT_GE(frame, 0);
    const struct {
        const char *text;
        bool ok;
    } cases[] = {{"40000", false}, {"-40000", false}, {"32767", true}, {"-5", true}};
    for (const auto &c : cases) {
        f.SetCellText(frame, c.text);
        EXPECT_EQ(f.Apply(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(A1()->Frame.Size, QString(c.text).toInt()) << c.text;
            EXPECT_EQ(B()->Frame.Size, QString(c.text).toInt()) << c.text;
        } else {
            EXPECT_EQ(B()->Frame.Size, A1()->Frame.Size) << c.text;
        }
    }
}

TEST_F(MultiProp, SwitchingTheClassAndFailingObjects) {
    TMultiPropForm f(all(), objects[0].get());
    const int caption = row(f, "Caption");
    // Unapplied changes and No: dropped, nothing written.
    f.SetCellText(caption, "забытая");
    EXPECT_TRUE(f.ApplyButton->isEnabled());
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    f.ChooseEntry(2);
    EXPECT_EQ(f.Entry(), 2);
    EXPECT_EQ(A1()->Caption, QStringLiteral("общая"));
    EXPECT_FALSE(f.ApplyButton->isEnabled());
    // Cancel keeps the entry.
    f.SetCellText(row(f, "Caption"), "ещё");
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    f.ChooseEntry(0);
    EXPECT_EQ(f.Entry(), 2);
    // A setter that throws and an object whose after-restore throws: each reported with its name,
    // every other object still written.
    A1()->Count = 99;
    f.SetCellText(row(f, "Caption"), "отказ");
    const int boxes = platform::messageBoxesAsked();
    ASSERT_TRUE(f.Apply());
    EXPECT_EQ(platform::messageBoxesAsked(), boxes + 2);
    EXPECT_EQ(A1()->Caption, QStringLiteral("общая"));
    EXPECT_EQ(A2()->Caption, QStringLiteral("отказ"));
    EXPECT_EQ(B()->Caption, QStringLiteral("отказ"));
}

#include "MultiPropTest.moc"
