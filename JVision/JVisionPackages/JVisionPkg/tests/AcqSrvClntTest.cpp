/*
 * Binds the AcqSrvClnt library at run time and checks what a caller can observe: the return value,
 * the loaded flag, the procedure variables and the error text that reaches the log. Stub libraries
 * in separate folders stand in for a complete library and for ones lacking a procedure. The
 * procedure variables belong to the whole process, so a test loads before it calls through them
 * and frees at its end, leaving nothing bound for the next one. A further test, compiled when
 * JVISIONPKG_REAL_CLIENT is defined, goes through the same steps with the real client.
 */
#include "AcqSrvClnt.h"

#include "Platform/Log.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// Collects the error lines that the binding's message boxes become without a display.
class ErrorLines {
  public:
    ErrorLines() {
        // The sink holds a bare pointer to this object, so its id is kept and the destructor
        // removes the sink before the members it writes to are gone.
        id_ = platform::log::addSink([this](platform::log::Level level, const std::string &line) {
            if (level == platform::log::Level::Error) {
                std::lock_guard<std::mutex> g(m_);
                lines_.push_back(line);
            }
        });
    }
    ~ErrorLines() { platform::log::removeSink(id_); }
    std::vector<std::string> lines() {
        // Returns a copy made under the lock, so the caller can go through it while the sink goes
        // on adding lines.
        std::lock_guard<std::mutex> g(m_);
        return lines_;
    }

  private:
    int id_;
    std::mutex m_;
    std::vector<std::string> lines_;
};

// A std::string rather than the bare literal, so that a folder name can be appended with +.
const std::string kStubs = JVISIONPKG_STUB_DIR;

} // namespace

TEST(AcqSrvClntBinding, AcceptsACompleteLibraryAndRefusesOthers) {
    // The expected messages quote the program's display name, so it is set before the first load.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Проверка пакета"));
    const std::string loadFailed = " Ошибка !: Не удалось загрузить необходимую библиотеку AcqSrvClnt.dll\n\r"
                                   "Работа программы 'Проверка пакета' без этой библиотеки невозможна";
    const std::string namesMissing = " Ошибка !: В библиотеке AcqSrvClnt.dll не найдены необходимые процедуры\n\r"
                                     "Работа программы 'Проверка пакета' невозможна";
    struct Case {
        std::string folder;
        bool loaded;
        std::string message;
    } cases[] = {
        {kStubs + "/Complete", true, ""},
        {kStubs + "/NoReadHistory", false, namesMissing}, // refused although no package calls it
        {kStubs + "/NoCopyState", false, namesMissing},
        {kStubs + "/NoSuchFolder", false, loadFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        // A new collector for each case, so a message of one refusal is not counted in the next
        // case.
        ErrorLines errors;
        EXPECT_EQ(AcqSrvClnt::LoadAcqSrvClntDLL(c.folder), c.loaded);
        EXPECT_EQ(AcqSrvClnt::AcqSrvClntLoaded(), c.loaded);
        std::vector<std::string> lines = errors.lines();
        if (c.loaded) {
            EXPECT_TRUE(lines.empty());
            EXPECT_NE(AcqSrvClnt::CopyPassportState, nullptr);
        } else {
            // Stops the test unless there is exactly one message, because the next line reads
            // element 0.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.message);
            // Nothing stays bound after a refusal.
            EXPECT_EQ(AcqSrvClnt::InitAcqSrvClnt, nullptr);
            EXPECT_EQ(AcqSrvClnt::GetPassportError, nullptr);
        }
        // Runs after refused loads too, so freeing must be harmless when nothing is bound.
        AcqSrvClnt::FreeAcqSrvClntDLL();
        EXPECT_FALSE(AcqSrvClnt::AcqSrvClntLoaded());
        EXPECT_EQ(AcqSrvClnt::CreatePollingGroup2, nullptr);
    }
}

TEST(AcqSrvClntBinding, ProcedureVariablesReachTheirExports) {
    ASSERT_TRUE(AcqSrvClnt::LoadAcqSrvClntDLL(kStubs + "/Complete"));
    using namespace AcqSrvClnt;
    // The stub answers 7 as the group's number; the calls below pass 7 as the known group and 8 as
    // an unknown one, which gives -1.
    EXPECT_EQ(CreatePollingGroup2(0, 500, nullptr, nullptr, nullptr), 7);
    EXPECT_EQ(ResumePollingGroup(0, 7), 0);
    EXPECT_EQ(SuspendPollingGroup(0, 8), -1);
    int32_t cycle = 0, count = 0, errors = -1;
    EXPECT_EQ(GetPollingInfo(0, 7, &cycle, &count, &errors), 0);
    EXPECT_EQ(cycle, 500);
    EXPECT_EQ(SetGroupPollingPeriod(0, 7, -1), -1);
    EXPECT_EQ(WritePassport(0, nullptr), 2);

    TPasspState record{};
    record.Head = TPasspHead{1, 222, 3, 44};
    record.State = psNotPolledYet;
    setAnalogValue(record, 12.5f);
    EXPECT_EQ(AddPassportToPollingGroup(0, 7, &record), 0);
    TPasspState copy{};
    EXPECT_EQ(CopyPassportState(0, &record, &copy), 0);
    // Compares the raw bytes, so the whole record has to be copied, not just the fields set above.
    EXPECT_EQ(std::memcmp(&copy, &record, sizeof(record)), 0);

    // The library's windows-1251 text arrives as the caller's own UTF-8 text.
    EXPECT_EQ(PassportErrorText(0, &record), QStringLiteral("AcqSrvClnt: Состояние параметра в норме"));
    // Loading twice keeps the one library.
    EXPECT_TRUE(LoadAcqSrvClntDLL(kStubs + "/Complete"));
    FreeAcqSrvClntDLL();
    // One call to free is enough after two loads: loads are not counted, and without a library the
    // text is empty.
    EXPECT_EQ(PassportErrorText(0, &record), QString());
}

#ifdef JVISIONPKG_REAL_CLIENT
TEST(AcqSrvClntBinding, BindsTheClientLibraryOfTheProgramFolder) {
    ErrorLines errors;
    // With no folder given, the default place of the library is used.
    ASSERT_TRUE(AcqSrvClnt::LoadAcqSrvClntDLL());
    EXPECT_TRUE(errors.lines().empty());
    using namespace AcqSrvClnt;
    // The package never initialises the library; uninitialised it refuses group calls.
    EXPECT_EQ(CreatePollingGroup2(0, 500, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(DeinitAcqSrvClnt(0), -1);

    TPasspState record{};
    record.Head = TPasspHead{0, 1, 0, 5};
    record.State = psNoServer;
    record.Quality = kQualityNoAnswer;
    TPasspState copy{};
    EXPECT_EQ(CopyPassportState(0, &record, &copy), 0);
    EXPECT_EQ(std::memcmp(&copy, &record, sizeof(record)), 0);
    const QString text = PassportErrorText(0, &record);
    EXPECT_TRUE(text.startsWith(QStringLiteral("AcqSrvClnt: "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    FreeAcqSrvClntDLL();
}
#endif
