// A program outside the system that embeds the metering-point values window: it opens an X11
// window of its own, loads Electrotechnology.so, and drives CREATETU, UPDATETU and FREETU as the
// package's C header describes them. Exit code 0 when every check held; each failed check is one
// line on stderr. Arguments: the package file, the screenshot file.
#include "Electrotechnology.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>

namespace {
int failures = 0;
void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Внешняя программа"));
    parent.resize(420, 470);
    parent.show();
    QApplication::processEvents();
    void *so = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!so) {
        std::fprintf(stderr, "FAILED: dlopen %s\n", dlerror());
        return 1;
    }
    using Create = int32_t (*)(unsigned long, int32_t, const char *, TTUValueRec **);
    using Update = int32_t (*)(uint64_t);
    using Free = int32_t (*)();
    auto create = reinterpret_cast<Create>(dlsym(so, "CREATETU"));
    auto update = reinterpret_cast<Update>(dlsym(so, "UPDATETU"));
    auto release = reinterpret_cast<Free>(dlsym(so, "FREETU"));
    auto window = static_cast<QWidget **>(dlsym(so, "_TUValsForm"));
    check(create && update && release && window, "the exports are there");
    if (failures)
        return 1;
    check(update(0) == 0 && !*window, "UPDATETU before CREATETU does nothing");

    TTUValueRec *records = nullptr, *again = nullptr;
    const char name[] = "\xC2\xE2\xEE\xE4 1"; // "Ввод 1" in windows-1251
    check(create(parent.winId(), 2, name, &records) == 0 && records, "CREATETU answers 0 and the records");
    check(create(parent.winId(), 2, name, &again) == 0 && again == records, "a second CREATETU: the same records");
    QApplication::processEvents();
    QWidget *w = *window;
    check(w && w->isVisible(), "the window shows");
    const QLineEdit *edit = w ? w->findChild<QLineEdit *>(QStringLiteral("TUEdit")) : nullptr;
    check(edit && edit->text() == QString::fromUtf8("Ввод 1"), "the point's name read as windows-1251");
    // The window is a child of the caller's window in the X server's tree.
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(parent.winId())});
    tree.waitForFinished(10000);
    const QString out = QString::fromLocal8Bit(tree.readAllStandardOutput());
    check(w && out.contains(QStringLiteral("0x%1").arg(w->winId(), 0, 16)), "xwininfo -tree lists the window under the caller's");

    for (int i = 0; i < 35; ++i)
        records[i] = TTUValueRec{float(i), 0, 0};
    records[0].Undefined = 1;        // I phase A: empty
    records[1].Status = 1;           // I phase B: "-"
    records[2] = TTUValueRec{2, 2, 0}; // I phase C: "2.00*"
    records[4].Value = 230;
    records[5].Value = 231;
    records[6].Value = 229;
    records[24] = TTUValueRec{1234.5f, 0, 0};
    records[32].Value = 120;
    records[33].Value = 240;
    const uint64_t now = uint64_t(QDateTime::currentMSecsSinceEpoch() + 11644473600000LL) * 10000;
    check(update(now) == 0, "UPDATETU answers 0");
    QApplication::processEvents();
    QTreeWidget *table = w ? w->findChild<QWidget *>(QStringLiteral("TUTableFrame1"))->findChild<QTreeWidget *>(QStringLiteral("ElTree1")) : nullptr;
    check(table && table->topLevelItem(1)->text(2).isEmpty(), "an undefined record shows nothing");
    check(table && table->topLevelItem(2)->text(2) == QStringLiteral("-"), "status 1 shows \"-\"");
    check(table && table->topLevelItem(3)->text(2) == QStringLiteral("2.00*"), "status 2 shows the value with \"*\"");
    check(table && table->topLevelItem(4)->text(3) == QString::number(690.0 / std::sqrt(3.0), 'f', 2),
          "the line voltage from records 4 to 6");
    QWidget *energies = nullptr;
    for (QTreeWidget *t : w->findChildren<QTreeWidget *>(QStringLiteral("ElTree1")))
        if (t != table)
            energies = t;
    check(energies && static_cast<QTreeWidget *>(energies)->topLevelItem(0)->text(1) == QStringLiteral("1234.50"),
          "the energy from reset");
    parent.grab().save(QString::fromLocal8Bit(argv[2]));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(parent.winId()).toImage();
    if (!shot.isNull())
        shot.save(QString::fromLocal8Bit(argv[2]));

    // FREETU hides the window where it is: it never maps on its own on the way.
    struct Shows : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            count += e->type() == QEvent::Show;
            return false;
        }
    } shows;
    w->installEventFilter(&shows);
    check(release() == 0 && !*window, "FREETU forgets the window");
    check(shows.count == 0, "FREETU shows nothing on its way");
    QApplication::processEvents();
    check(!w->isVisible(), "FREETU closes it");
    const QString left = table ? table->topLevelItem(2)->text(2) : QString();
    records[1].Status = 2; // the records stay writable
    check(update(now) == 0, "UPDATETU after FREETU answers 0");
    QApplication::processEvents();
    check(table && table->topLevelItem(2)->text(2) == left, "UPDATETU after FREETU does nothing");
    return failures ? 1 : 0;
}
