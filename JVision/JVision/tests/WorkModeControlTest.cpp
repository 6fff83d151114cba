// The operator's control path on the real HMI, against the acquisition server, the rights library
// and the events database: a click on a value of the standard package opens the analog dialog,
// the value typed is written on the server and polled again at once, and its control event is in
// the events database; a switchgear breaker's control window switches its passport on the server
// and records the host's control event and the element's own event text; a user without the right
// "DC" gets the error box with the host's refusal and nothing is written or recorded; a passport
// the server will not write shows the text of the state it answered.
#include "WorkModeTest.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <iostream>

using namespace wmtest;

namespace {

// The fixture's passports and one the server refuses to write.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="2" Cipher="W1" Name="Уставка" Kind="1" Value="20"/>
      <Passport Id="3" Cipher="D1" Name="Насос" Kind="2" Value="0"/>
      <Passport Id="4" Cipher="W2" Name="Уставка без записи" Kind="1" Value="5" Writable="0"/>
    </Group>
  </PasspType>
</TagCalc>
)";

const char *kValueClass = "{A11EED57-5D05-48E0-A4C6-3364C067E107}";   // THxParamValue
const char *kBreakerClass = "{2DB15DBD-D65A-4BC0-BC0B-B5B599718FCD}"; // TSwitch
const char *kBreakerEvent = "Насос включён с мнемосхемы";

QString control(const char *classId, int n, int left, const QString &properties) {
    return QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>%3</Left><Top>20</Top><Width>80</Width>"
                          "<Height>24</Height><Name>C%4</Name><Properties>%5</Properties></Control>")
        .arg(QLatin1String(classId), guidOf(100 + n), QString::number(left), QString::number(n), properties);
}

QString mimicText() {
    const QString controls =
        control(kValueClass, 1, 20, "<Passp>$00$01$01$0002</Passp><AllowControl>True</AllowControl>") +
        control(kValueClass, 2, 120, "<Passp>$00$01$01$0004</Passp><AllowControl>True</AllowControl>") +
        control(kBreakerClass, 3, 220,
                QStringLiteral("<UseLink>True</UseLink><IOPassport>$00$01$01$0003</IOPassport>"
                               "<CanControlBaseParam>True</CanControlBaseParam><CEvt1>%1</CEvt1>")
                    .arg(QString::fromUtf8(kBreakerEvent)));
    const QString empty =
        mimicXml({guidOf(1), QStringLiteral("Управление"), {}, QStringLiteral("<Width>360</Width>"), {}});
    return QString(empty).replace(QStringLiteral("<Controls>"), QStringLiteral("<Controls>") + controls);
}

// Answers each modal window that opens while it lives, other than the one already open, as the
// body says (a window that opens inside a window's own handling needs an answerer of its own).
class ModalAnswers {
  public:
    ModalAnswers(QWidget *alreadyOpen, std::function<void(QWidget *)> body) : body_(std::move(body)) {
        seen_ << alreadyOpen;
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || seen_.contains(w))
                return;
            seen_ << w;
            body_(w);
        });
        timer_.start();
    }
    int answered() const { return int(seen_.size()) - 1; }

  private:
    std::function<void(QWidget *)> body_;
    QTimer timer_;
    QList<QPointer<QWidget>> seen_;
};

// The value typed over the spin box's text, as the keyboard does it.
void typeValue(QDoubleSpinBox *spin, double value) {
    spin->selectAll();
    QTest::keyClicks(spin, spin->locale().toString(value));
}

class ControlPath : public ::testing::Test {
  protected:
    explicit ControlPath(bool allRights = true) : w(allRights) {}

    void SetUp() override {
        for (const char *file : {HXSTANDARD_FILE, SWITCHTOOLS_FILE}) {
            const QFileInfo target(QString::fromUtf8(file));
            ASSERT_TRUE(QFile::link(target.filePath(), w.packages->packageFolder() + target.fileName()));
        }
        // A long period: only the poll after a write brings a new value soon.
        w.writeOptions("ControlTimeOut=5\r\nPollingPeriod=60000");
        w.project.writeText("AcqServer/TagCalc.xml", kCatalogue, true);
        w.project.writeText(("JVision/Mnemos/" + guidOf(1).mid(1, 36) + ".xml").toStdString(),
                            mimicText().toStdString(), true);
        ASSERT_TRUE(w.startServer()) << w.server->output();
        ASSERT_TRUE(w.open());
        mimic = w.mimic(1);
        ASSERT_TRUE(mimic);
        ProjectTreeForm()->TryShowMnemo(mimic->ID);
        ASSERT_TRUE(mimic->LoadErrors.isEmpty()) << mimic->LoadErrors.join("\n").toStdString();
        ASSERT_EQ(mimic->Objects.size(), 3u);
        setpoint = mimic->Objects[0]->Control;
        fixed = mimic->Objects[1]->Control;
        breaker = mimic->Objects[2]->Control;
        ASSERT_TRUE(waitFor([&] { return setpoint->accessibleName().startsWith(QStringLiteral("20")); }, 20000))
            << setpoint->accessibleName().toStdString();
        ASSERT_TRUE(waitFor([&] { return breaker->toolTip().endsWith(QStringLiteral(" (0)")); }, 20000))
            << breaker->toolTip().toStdString();
        // The operator sees the windows and message boxes; the test answers them itself.
        w.modalCanceller.stop();
        qunsetenv("VERAN_NO_MESSAGE_BOXES");
    }
    void TearDown() override { qputenv("VERAN_NO_MESSAGE_BOXES", "1"); }

    // The value typed into the analog dialog the click opens; OK.
    void writeThroughTheDialog(QWidget *object, double value) {
        testing_support::WhenModal dialog([&](QWidget *d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("AUprForm"));
            auto *spin = d->findChild<QDoubleSpinBox *>(QStringLiteral("RxSpinEdit"));
            ASSERT_TRUE(spin);
            typeValue(spin, value);
            std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_control_analog_dialog") << std::endl;
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        });
        QTest::mouseClick(object, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(dialog.ran());
    }

    WorkProject w;
    TMnemo *mimic = nullptr;
    QWidget *setpoint = nullptr, *fixed = nullptr, *breaker = nullptr;
};

class ControlPathWithoutRights : public ControlPath {
  protected:
    ControlPathWithoutRights() : ControlPath(false) {}
};

// The names the picker gives a passport, as the control event carries them.
std::string names(uint16_t number) {
    TPasspInfo info;
    const TPasspHead h{0, 1, 1, number};
    JVControl()->GetPasspInfo(&h, &info);
    return (info.StationName + "/" + info.PasspTypeName + "/" + QString::number(number)).toStdString();
}

} // namespace

TEST_F(ControlPath, AValueTypedIntoTheAnalogDialogIsWrittenPolledAndRecorded) {
    writeThroughTheDialog(setpoint, 35.5);
    // Polled again at once: the new value shows long before the period.
    EXPECT_TRUE(waitFor([&] { return setpoint->accessibleName().startsWith(QStringLiteral("35.5")); }, 10000))
        << setpoint->accessibleName().toStdString();
    const auto rows = w.waitForEvents("Zolvar_Control", 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "В паспорт \"W1\" записано значение 35.5 (" + names(2) + ") / Админ");
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "JVision_control_analog_written")
              << std::endl;
}

TEST_F(ControlPath, ABreakerSwitchedOnInItsControlWindowChangesThePassportAndRecordsBothEvents) {
    testing_support::WhenModal window([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("ControlForm"));
        std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_control_breaker_window") << std::endl;
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("CloseBitBtn")), Qt::LeftButton);
    });
    QTest::mouseClick(breaker, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window.ran());
    // The server's passport is 1 now: the element shows it from the poll after the write.
    EXPECT_TRUE(waitFor([&] { return breaker->toolTip().endsWith(QStringLiteral(" (1)")); }, 10000))
        << breaker->toolTip().toStdString();
    const auto control = w.waitForEvents("Zolvar_Control", 1);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(control[0], "В паспорт \"D1\" записано значение \"1\" (" + names(3) + ") / Админ");
    const auto element = w.waitForEvents("Zolvar_DControl", 1);
    ASSERT_EQ(element.size(), 1u);
    EXPECT_EQ(element[0], std::string(kBreakerEvent) + " / Админ");
}

TEST_F(ControlPath, APassportTheServerWillNotWriteShowsTheTextOfTheStateItAnswered) {
    // The server's text of the state it answers this refused write with (106).
    const QString refusal = QStringLiteral("Ошибка при записи параметра");
    QString boxText;
    testing_support::WhenModal dialog([&](QWidget *d) {
        ModalAnswers box(d, [&](QWidget *m) {
            auto *b = qobject_cast<QMessageBox *>(m);
            ASSERT_TRUE(b);
            boxText = b->text();
            std::cout << "screenshot: " << testing_support::grabToPng(b, "JVision_control_refused_state") << std::endl;
            b->accept();
        });
        auto *spin = d->findChild<QDoubleSpinBox *>(QStringLiteral("RxSpinEdit"));
        ASSERT_TRUE(spin);
        typeValue(spin, 7);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        EXPECT_EQ(box.answered(), 1);
    });
    QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(boxText, QStringLiteral("Не удалось записать значение в паспорт\n\r( ") + refusal + QStringLiteral(" )"));
    EXPECT_TRUE(fixed->accessibleName().startsWith(QStringLiteral("5"))) << fixed->accessibleName().toStdString();
    const auto debug = w.waitForEvents("Zolvar_Debug", 1);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0],
              "В паспорт \"W2\" (" + names(4) + ") не удалось записать 7 (" + refusal.toStdString() + ") / Админ");
    EXPECT_TRUE(w.events("Zolvar_Control").empty());
}

TEST_F(ControlPathWithoutRights, AUserWithoutTheRightSeesTheRefusalAndNothingIsWrittenOrRecorded) {
    QString boxText, boxCaption;
    bool loginOffered = false;
    testing_support::WhenModal window([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("ControlForm"));
        ModalAnswers inner(d, [&](QWidget *m) {
            if (auto *box = qobject_cast<QMessageBox *>(m)) {
                boxText = box->text();
                boxCaption = box->windowTitle();
                std::cout << "screenshot: " << testing_support::grabToPng(box, "JVision_control_refused_right")
                          << std::endl;
                box->accept();
            } else if (auto *login = qobject_cast<QDialog *>(m)) {
                // The rights library offers a login as a user who may: the operator declines.
                loginOffered = true;
                login->reject();
            }
        });
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("CloseBitBtn")), Qt::LeftButton);
    });
    QTest::mouseClick(breaker, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window.ran());
    EXPECT_TRUE(loginOffered);
    EXPECT_EQ(boxCaption, QStringLiteral("Дискретное управление - Ошибка !"));
    EXPECT_EQ(boxText,
              QStringLiteral("Не удалось записать значение в паспорт\n\r( Аутентификация - Управление запрещено )"));
    // Nothing written: the server's passport, polled again, is still 0.
    AcqSrvClntDLL::NEEDSTART(0, jv::Program().CurrentNormalGroup.load());
    spin(1000);
    EXPECT_TRUE(breaker->toolTip().endsWith(QStringLiteral(" (0)"))) << breaker->toolTip().toStdString();
    for (const char *group : {"Zolvar_Control", "Zolvar_DControl", "Zolvar_Debug"})
        EXPECT_TRUE(w.events(group).empty()) << group;
}
