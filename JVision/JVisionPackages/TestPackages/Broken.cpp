// Packages that break the contract, one per compile definition: BROKEN_NO_EXPORT (a library that
// is no package), BROKEN_ANSWER_FALSE, BROKEN_THROWS, BROKEN_NOT_CONTROL.
#include "JVMOI.h"

#include <QWidget>
#include <stdexcept>

// A proper TControl descendant, so in the build that registers it nothing about the class itself
// gives a reason to refuse it.
class TBrokenObject : public TControl {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TBrokenObject(QWidget *owner) : TControl(owner) {}
};

class TPlainWidget : public QWidget {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TPlainWidget(QWidget *owner) : QWidget(owner) {}
};

#if defined(BROKEN_NO_EXPORT)
// The library loads and exports a symbol, but a lookup of REGISTERALLMNEMOCLASSES finds nothing.
JVISION_EXPORT int NOT_A_PACKAGE() { return 42; }
#else
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *) {
#if defined(BROKEN_ANSWER_FALSE)
    // The class is really handed over and the callback's answer is dropped, so the false below
    // contradicts a registration that may have succeeded.
    registerProc(TGUID::parse("{11111111-2222-4333-8444-555555555555}"), &TBrokenObject::staticMetaObject,
                 QStringLiteral("Отказ"), QString(), nullptr, QStringLiteral("Сломанные"));
    return false;
#elif defined(BROKEN_THROWS)
    (void)registerProc;
    // No try block surrounds this, so the exception leaves the exported function and reaches the
    // caller.
    throw std::runtime_error("registration throws");
#elif defined(BROKEN_NOT_CONTROL)
    // The meta-object descends from QWidget without TControl in between; whatever the callback
    // answers to that becomes the package's answer.
    return registerProc(TGUID::parse("{22222222-3333-4444-8555-666666666666}"), &TPlainWidget::staticMetaObject,
                        QStringLiteral("Не объект"), QString(), nullptr, QStringLiteral("Сломанные"));
#endif
}
#endif

#include "Broken.moc"
