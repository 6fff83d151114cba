// The package's registration with and without a host, its start-up on a project and its end.
#include "PkgState.h"

#include "JVisionFakeHost.h"
#include "PackageTestKit.h"

#include <QIcon>
#include <gtest/gtest.h>

using testing_support::FakeHost;

namespace {

// A registration run without host: the three classes in order, with their names, comments, page
// and icons; the answer true even when the HMI refuses every class.
TEST(DspRegistration, ClassScanWithoutHost) {
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 3u);
    struct Expected {
        const char *className, *id, *name;
    };
    const Expected expected[] = {
        {"TDspJBtn", "{868BF062-CE20-4B8E-B865-E40352E39E51}", "Кнопка доступа к журналу"},
        {"TDspJRecBtn", "{98955290-E376-4B5C-A94A-A17E58DEDD01}", "Кнопка доступа к записи журнала"},
        {"TDspJInfoBtn", "{B487028F-194D-446E-9D1F-9F3665EF270E}", "Информация из журнала"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].className);
        const auto &c = package.classes()[i];
        EXPECT_STREQ(c.meta->className(), expected[i].className);
        EXPECT_EQ(c.id, TGUID::parse(expected[i].id));
        EXPECT_EQ(c.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(c.comments, c.name);
        EXPECT_EQ(c.palettePage, QStringLiteral("Справочники и журналы"));
        EXPECT_TRUE(c.hasIcon);
    }
}

std::vector<QString> registered;
QList<QSize> iconSizes;
bool refusingRegister(TGUID, const QMetaObject *meta, const QString &, const QString &, const QIcon *icon,
                      const QString &) {
    registered.push_back(QString::fromLatin1(meta->className()));
    iconSizes.push_back(icon ? icon->pixmap(32, 32).size() : QSize());
    return false;
}

TEST(DspRegistration, RefusedClassesStillTrueAndIconsDecodable) {
    registered.clear();
    iconSizes.clear();
    EXPECT_TRUE(dsppkg::registerAllClasses(&refusingRegister, nullptr));
    EXPECT_EQ(registered, (std::vector<QString>{"TDspJBtn", "TDspJRecBtn", "TDspJInfoBtn"}));
    for (const QSize &s : iconSizes)
        EXPECT_EQ(s, QSize(32, 32)) << "each icon decodes";
    EXPECT_EQ(dsppkg::state().host, nullptr) << "a run without host sets no state";
}

} // namespace
