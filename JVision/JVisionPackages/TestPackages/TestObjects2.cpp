// A second test object package: a class with the name of one of TestObjects' classes, and another
// with the ID of one of them; a registration run after TestObjects refuses both.
#include "JVMOI.h"

class TTestLamp : public TControl {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTestLamp(QWidget *owner) : TControl(owner) {}
};

class TTestImpostor : public TControl {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTestImpostor(QWidget *owner) : TControl(owner) {}
};

class TTestOwnClass : public TControl {
    Q_OBJECT
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TFont Font MEMBER Font)
  public:
    Q_INVOKABLE explicit TTestOwnClass(QWidget *owner) : TControl(owner) {}
    TColor Color = 0;
    TFont Font;
};

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *) {
    try {
        if (!registerProc)
            return false;
        registerProc(TGUID::parse("{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1A}"), &TTestLamp::staticMetaObject,
                     QStringLiteral("Лампа 2"), QString(), nullptr, QStringLiteral("Проверка"));
        registerProc(TGUID::parse("{6F1A0C2E-3B44-4D5A-9E61-7A8B9C0D1E2F}"), &TTestImpostor::staticMetaObject,
                     QStringLiteral("Самозванец"), QString(), nullptr, QStringLiteral("Проверка"));
        registerProc(TGUID::parse("{1D2C3B4A-5F6E-4789-8A9B-0C1D2E3F4A5B}"), &TTestOwnClass::staticMetaObject,
                     QStringLiteral("Свой класс"), QString(), nullptr, QStringLiteral("Проверка"));
        return true;
    } catch (...) {
        return false;
    }
}

#include "TestObjects2.moc"
