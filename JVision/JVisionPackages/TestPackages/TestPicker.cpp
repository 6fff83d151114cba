// A test object package that browses the host's parameter picker as a package author would: its
// probe walks the tree with ChangeBrowsePos and EnumGroup, lists the passports of a group with their
// image indexes through EnumPassp, asks for another group's passports in between, and reports what
// it saw, one line a step (UTF-8).
#include "JVMOI.h"
#include "Platform/Cp1251.h"

#include <QIcon>
#include <string>

namespace {

IJVParamPicker6 *picker = nullptr;
std::string report;

void line(const QString &text) {
    report += text.toStdString() + "\n";
}

QString groups() {
    int32_t count = 0;
    TPickerTreeItem *items = nullptr;
    if (picker->EnumGroup(count, items) != 0)
        return QStringLiteral("failed");
    QStringList out;
    for (int32_t i = 0; i < count; ++i)
        out << platform::qFromCp1251(items[i].Name) + QStringLiteral(" (%1)").arg(items[i].ImageIndex);
    return out.join(QStringLiteral(", "));
}

QString position() {
    QString text;
    picker->GetCurrentPoint(text);
    return text;
}

} // namespace

class TTestPickerObject : public TControl {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTestPickerObject(QWidget *owner) : TControl(owner) {}
};

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (host)
            picker = host->GetInterface<IJVParamPicker6>();
        return registerProc && registerProc(TGUID::parse("{5D2C8E41-0B7A-4C39-9E16-3F4A8B72C0D5}"),
                                            &TTestPickerObject::staticMetaObject, QStringLiteral("Обзор паспортов"),
                                            QString(), nullptr, QStringLiteral("Тест"));
    } catch (...) {
        return false;
    }
}

// groupPath: the path of the group whose passports are listed; otherPath: a group asked for in
// between with GetPassportsInGroup (both UTF-8).
JVISION_EXPORT const char *PICKERPROBE(const char *groupPath, const char *otherPath) {
    try {
        report.clear();
        if (!picker)
            return "no picker";
        const QStringList steps = QString::fromUtf8(groupPath).split(QLatin1Char('\\'));
        picker->ChangeBrowsePos(2, QString());
        line(QStringLiteral("root: ") + groups());
        for (const QString &step : steps)
            if (!picker->ChangeBrowsePos(1, step))
                line(QStringLiteral("cannot enter ") + step);
        int32_t count = 0;
        TPassp **passports = nullptr;
        int32_t *images = nullptr;
        if (picker->EnumPassp(count, passports, images) != 0)
            line(QStringLiteral("EnumPassp failed"));

        // Another group's passports between two steps of the walk.
        const TPasspHeadPtrList *other = picker->GetPassportsInGroup(QString::fromUtf8(otherPath));
        QStringList numbers;
        for (const TPasspHead *h : *other)
            numbers << QString::number(h->PasspID);
        line(QStringLiteral("other group: ") + numbers.join(QLatin1Char(' ')));
        line(QStringLiteral("still at: ") + position());

        // The arrays of the first EnumPassp, read after it.
        const QList<QIcon> *icons = picker->GetImageList(0, 0);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t image = images[i];
            const bool drawn = icons && image >= 0 && image < icons->size() && !(*icons)[image].isNull();
            line(QStringLiteral("passport %1 kind %2 image %3%4")
                     .arg(passports[i]->Head.PasspID)
                     .arg(passports[i]->ValueType)
                     .arg(image)
                     .arg(drawn ? QStringLiteral(" icon") : QString()));
        }
        picker->ChangeBrowsePos(0, QStringLiteral("0"));
        line(QStringLiteral("one up: ") + position());
        line(QStringLiteral("its groups: ") + groups());
        return report.c_str();
    } catch (...) {
        return "exception";
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    picker = nullptr;
}

#include "TestPicker.moc"
