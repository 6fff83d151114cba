#include "PelkoTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {
// Local time of these tests is UTC: hints and archive periods read as the fixtures write them.
const bool kZone = [] {
    // Runs during static initialisation, before main and so before any test converts a time. tzset
    // makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();
} // namespace

namespace pelkotest {

void HostFixture::SetUp() {
    // The class callback accepts every class and keeps nothing. The host is passed by address and
    // is a member of the fixture, so TearDown releases it before the member is destroyed.
    ASSERT_TRUE(PelkoRegisterAllClasses(
        [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) { return true; },
        &host));
}

void HostFixture::TearDown() {
    ReleasePelkoHost();
}

TCBAddPasspToGroup Records::AddProc() {
    return [this](const TPasspHead &head, TPasGroup group) -> TPasspHandle {
        if (failAdd)
            return nullptr;
        Record r;
        r.state.Head = head;
        // 254 reads as "not polled yet" in GetErrorText, so a new record is not mistaken for a
        // good value of 0.
        r.state.State = 254;
        records_.push_back(r);
        groups.push_back(group);
        // The size after the push is the index plus one: the first record gets handle 1, which
        // leaves the null handle free to mean "none".
        return reinterpret_cast<TPasspHandle>(records_.size());
    };
}

TCBGetPasspState Records::GetState() {
    return [this](TPasspHandle h, TPassp &s) {
        const auto k = reinterpret_cast<uintptr_t>(h);
        if (k == 0 || k > records_.size() || !records_[k - 1].known)
            return false;
        s = records_[k - 1].state;
        return true;
    };
}

TCBGetPasspErrorString Records::GetErrorText() {
    return [this](TPasspHandle h) -> QString {
        const auto k = reinterpret_cast<uintptr_t>(h);
        if (k == 0 || k > records_.size())
            return QStringLiteral("Ошибка!");
        switch (records_[k - 1].state.State) {
        case 77: return QStringLiteral("Нет связи с Сервером Доступа к Данным");
        case 254: return QStringLiteral("Параметр еще не опрошен");
        default: return QStringLiteral("Ошибка ") + QString::number(records_[k - 1].state.State);
        }
    };
}

void Records::analog(size_t i, float v, uint8_t status, int64_t fileTimeUtc) {
    TPassp &s = state(i);
    s.ValueType = 1;
    s.State = status;
    s.Value.AsFloat = v;
    s.Time = fileTimeUtc;
}

std::string dataFile(const std::string &name) {
    std::ifstream in(std::string(PELKO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string elementText(pugi::xml_node node) {
    std::ostringstream s;
    node.print(s, "  ", pugi::format_default, pugi::encoding_utf8);
    return s.str();
}

bool waitFor(const std::function<bool()> &cond, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so it is asked at least once even with a limit of
    // 0.
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace pelkotest
