// An object package built against the interface package: loaded, registered and driven through
// the interfaces by GUID only, as the HMI does.
#include "JVMOI.h"

#include "Platform/ModuleLoader.h"

#include <QMetaProperty>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

struct Registered {
    TGUID id;
    const QMetaObject *cls = nullptr;
    QString name, comments, page;
};
std::vector<Registered> registered;

bool registerClass(TGUID id, const QMetaObject *cls, const QString &name, const QString &comments, const QIcon *,
                   const QString &page) {
    registered.push_back({id, cls, name, comments, page});
    return true;
}

class ModeHost : public TJVControl, public IJVModeInfo {
    Q_OBJECT
    Q_INTERFACES(IJVModeInfo)
  public:
    bool IsAdjustMode() override { return false; }
};

class EmptyHost : public TJVControl {
    Q_OBJECT
};

// The host's records: stable storage, copied out on request; a record that is no longer polled
// is marked invalid and its copy fails.
struct HostRecords {
    std::map<const void *, std::pair<TPassp, bool>> records; // record, valid
    std::vector<std::unique_ptr<TPassp>> storage;

    TPasspHandle add(const TPasspHead &head) {
        storage.push_back(std::make_unique<TPassp>());
        TPassp *r = storage.back().get();
        *r = TPassp{};
        r->Head = head;
        r->State = psNotPolledYet;
        records[r] = {*r, true};
        return reinterpret_cast<TPasspHandle>(r);
    }
    bool get(TPasspHandle h, TPassp &out) {
        auto it = records.find(h);
        if (it == records.end() || !it->second.second)
            return false;
        out = it->second.first;
        return true;
    }
};

} // namespace

TEST(ObjectPackage, RegistersAndAnswersByGuid) {
    platform::Module pkg;
    ASSERT_TRUE(pkg.load(std::string(JVISIONPKG_STUB_DIR) + "/MOTestPkg.so")) << pkg.error();
    auto registerAll = pkg.function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
    ASSERT_NE(registerAll, nullptr);

    // A host that lacks an interface the package needs makes it refuse; a registration run has none.
    EmptyHost empty;
    registered.clear();
    EXPECT_FALSE(registerAll(registerClass, &empty));
    EXPECT_TRUE(registerAll(registerClass, nullptr));
    ModeHost host;
    registered.clear();
    ASSERT_TRUE(registerAll(registerClass, &host));
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].id.toString(), QStringLiteral("{3C1D2E4F-5A6B-4C7D-8E9F-0A1B2C3D4E5F}"));
    EXPECT_EQ(registered[0].name, QStringLiteral("Лампа"));
    EXPECT_EQ(registered[0].page, QStringLiteral("Проверка"));

    // The class reference creates an object owned by the mimic.
    QWidget mimic;
    QObject *created = registered[0].cls->newInstance(Q_ARG(QWidget *, &mimic));
    ASSERT_NE(created, nullptr);
    QWidget *object = qobject_cast<QWidget *>(created);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->parent(), &mimic);

    // Interfaces by GUID; the ones the class does not list are refused.
    void *p = nullptr;
    EXPECT_EQ(JVMOI::QueryInterface(object, IMOAdjust::IID, &p), JVMOI::E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(JVMOI::Supports<IMOPlayback>(object), nullptr);
    auto *resize = JVMOI::Supports<IMOResize>(object);
    auto *passp = JVMOI::Supports<IMOPassp>(object);
    auto *change = JVMOI::Supports<IMOChangePassp>(object);
    auto *props = JVMOI::Supports<IMOProperties>(object);
    ASSERT_TRUE(resize && passp && change && props);
    EXPECT_EQ(qobject_cast<IMOResize *>(object), resize);

    // Height first, then width.
    resize->ScaleChanged(2.0);
    resize->BaseSizeChanged(30, 80);
    EXPECT_EQ(object->property("BaseHeight").toInt(), 30);
    EXPECT_EQ(object->property("BaseWidth").toInt(), 80);
    EXPECT_EQ(object->size(), QSize(160, 60));

    // The passport property is a TPasspHeadObject, stored by its text form.
    int index = object->metaObject()->indexOfProperty("Passp");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(object->metaObject()->property(index).typeName(), "TPasspHeadObject*");
    auto *head = object->property("Passp").value<TPasspHeadObject *>();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(change->GetPassp(), nullptr); // undefined yet
    head->SetPasspHeadStr(QStringLiteral("$02$DE$04$0010"));
    ASSERT_EQ(change->GetPassp(), &head->PasspHead);
    TPasspHead other{2, 1, 0, 11};
    EXPECT_TRUE(change->SetPassp(&other, 1));
    EXPECT_EQ(head->GetPasspHeadStr(), QStringLiteral("$02$01$00$000B"));

    TMOPropList stored;
    props->GetStoredMOPropList(stored);
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.GetItem(0)->Name, QStringLiteral("Passp"));

    // Polling: the object takes a handle and reads only through the host's copy.
    HostRecords hostRecords;
    TPasspHead asked{};
    TPasGroup askedGroup = pgNormal;
    passp->AddAllPasspsToGroups([&](const TPasspHead &h, TPasGroup g) {
        asked = h;
        askedGroup = g;
        return hostRecords.add(h);
    });
    EXPECT_TRUE(samePassport(asked, other));
    EXPECT_EQ(askedGroup, pgFast);

    TCBGetPasspState getState = [&](TPasspHandle h, TPassp &out) { return hostRecords.get(h, out); };
    TCBGetPasspErrorString errorText = [](TPasspHandle) { return QStringLiteral("Параметр еще не опрошен"); };
    passp->PasspsChanged(pgFast, getState, errorText);
    EXPECT_EQ(object->property("ValueText").toString(), QStringLiteral("Параметр еще не опрошен"));

    auto &entry = hostRecords.records.begin()->second;
    entry.first.State = psNormal;
    setAnalogValue(entry.first, 3.5f);
    passp->PasspsChanged(pgFast, getState, errorText);
    EXPECT_EQ(object->property("ValueText").toString(), QStringLiteral("3.5"));

    entry.second = false; // the host stopped polling it
    passp->PasspsChanged(pgFast, getState, errorText);
    EXPECT_EQ(object->property("ValueText").toString(), QStringLiteral("?"));

    delete object;
    pkg.keepLoaded(); // object packages stay loaded, as the HMI keeps them
}

#include "ObjectPackageTest.moc"
