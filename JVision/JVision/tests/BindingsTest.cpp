// The HMI's bindings against their real libraries and against stand-ins that lack a name.
#include "JVisionTestSupport.h"

#include "AcqSrvClntDLL.h"
#include "AlarmClientDll.h"
#include "JVControlUnit.h"
#include "JVSettings.h"
#include "TPR_access_DLL.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <gtest/gtest.h>

namespace {
std::string stub(const std::string &folder, const std::string &file) {
    return std::string(VERAN_BIN_DIR) + "/testmods/" + folder + "/" + file;
}
} // namespace

TEST(Bindings, AcquisitionClient) {
    // The real library binds all 18 names.
    ASSERT_TRUE(AcqSrvClntDLL::BindAcqSrvClnt());
    EXPECT_EQ(AcqSrvClntDLL::LibraryPath(), platform::programFolder() + "AcqSrvClnt.so");
    EXPECT_NE(AcqSrvClntDLL::COPYPASSPORTSTATE, nullptr);
    EXPECT_TRUE(AcqSrvClntDLL::UnbindAcqSrvClnt());
    EXPECT_FALSE(AcqSrvClntDLL::Bound());
    EXPECT_EQ(AcqSrvClntDLL::CREATEGROUP2, nullptr);
    // A library without READHISTORYPASSPORT is refused although the HMI never calls it.
    EXPECT_FALSE(AcqSrvClntDLL::BindAcqSrvClntFrom(stub("JVisionPkg/NoReadHistory", "AcqSrvClnt.so")));
    EXPECT_FALSE(AcqSrvClntDLL::Bound());
    EXPECT_EQ(AcqSrvClntDLL::INITIALIZE, nullptr);
    EXPECT_FALSE(AcqSrvClntDLL::BindAcqSrvClntFrom(stub("none", "AcqSrvClnt.so")));

    // The write's answer text: none and "ОК" become "OK", a failure stays.
    ASSERT_TRUE(AcqSrvClntDLL::BindAcqSrvClntFrom(stub("JVisionPkg/Complete", "AcqSrvClnt.so")));
    TPasspState record{};
    record.State = 0;
    EXPECT_EQ(AcqSrvClntDLL::WritePassportText(&record, 5, nullptr), QStringLiteral("OK"));
    record.State = 1;
    EXPECT_EQ(AcqSrvClntDLL::WritePassportText(&record, 5, nullptr), QStringLiteral("OK"));
    record.State = 7;
    EXPECT_EQ(AcqSrvClntDLL::WritePassportText(&record, 5, nullptr), QStringLiteral("Нет ответа от СДД"));
    EXPECT_TRUE(AcqSrvClntDLL::UnbindAcqSrvClnt());
}

TEST(Bindings, ArchiveReader) {
    ASSERT_TRUE(TPR_access_DLL::BindTprAccess());
    EXPECT_NE(TPR_access_DLL::GETDBPARAMSONESAMPLEEXUTC, nullptr);
    EXPECT_NE(TPR_access_DLL::GETDBDAYSSTAT, nullptr);
    EXPECT_TRUE(TPR_access_DLL::UnbindTprAccess());
    EXPECT_EQ(TPR_access_DLL::INITIALIZE, nullptr);
    // Without GETDBDAYSSTAT, which the HMI never calls, the library is refused.
    EXPECT_FALSE(TPR_access_DLL::BindTprAccessFrom(stub("tpr_nodaysstat", "TPR_access.so")));
    EXPECT_FALSE(TPR_access_DLL::Bound());
    EXPECT_TRUE(TPR_access_DLL::BindTprAccessFrom(stub("tpr_full", "TPR_access.so")));
    EXPECT_TRUE(TPR_access_DLL::UnbindTprAccess());
}

TEST(Bindings, ParameterPicker) {
    TParamPicker real;
    EXPECT_TRUE(real.Loaded()) << real.LastError;
    TParamPicker partial(stub("picker_notulist", ""));
    EXPECT_FALSE(partial.Loaded());
    EXPECT_EQ(partial.LastError, "Не все функции найдены в библиотеке ParamPicker.so");
    TParamPicker none(stub("none", ""));
    EXPECT_EQ(none.LastError, "Не удалось загрузить DLL ParamPicker.so");
}

TEST(Bindings, AlarmClient) {
    // No library: every call answers -1, nothing is shown.
    TAlarmClient missing(stub("none", "AlarmClient.so"));
    EXPECT_FALSE(missing.Loaded);
    EXPECT_EQ(missing.LastError, "Не удалось загрузить DLL AlarmClient.so");
    EXPECT_EQ(missing.Initialize("/p/Project.vpr"), -1);
    EXPECT_EQ(missing.Subscribe(1, nullptr, nullptr, 0), -1);

    TAlarmClient partial(stub("jvision_alarmclient_nounsub", "AlarmClient.so"));
    EXPECT_FALSE(partial.Loaded);
    EXPECT_EQ(partial.LastError, "Не все функции найдены в библиотеке AlarmClient.so");

    TAlarmClient client(stub("jvision_alarmclient", "AlarmClient.so"));
    ASSERT_TRUE(client.Loaded);
    EXPECT_EQ(client.LibraryPath, stub("jvision_alarmclient", "AlarmClient.so"));
    EXPECT_EQ(client.Initialize("/p/Project.vpr"), 0);
    auto onState = [](uint8_t, uint8_t, intptr_t) {};
    auto onAlarm = [](uint8_t, const TAlrmStr *, intptr_t) {};
    EXPECT_EQ(client.Subscribe(1, onState, onAlarm, 0), 1);
    EXPECT_EQ(client.Subscribe(9, onState, onAlarm, 0), -3);
    EXPECT_EQ(client.Unsubscribe(1, 1), 0);
    TAckStr ack{42, QStringLiteral("Иванов"), QStringLiteral("принято")};
    EXPECT_EQ(client.AckAlarm(1, &ack), 0);
    EXPECT_EQ(client.AckAlarm(1, nullptr), -1);
    platform::Module same;
    ASSERT_TRUE(same.load(stub("jvision_alarmclient", "AlarmClient.so")));
    auto lastAck = same.function<int32_t (*)(char *)>("ALARMSTUB_LASTACK");
    char user[64] = {};
    EXPECT_EQ(lastAck(user), 42);
    EXPECT_EQ(std::string(user), platform::toCp1251("Иванов"));
}

TEST(Bindings, HostPickerServicesKeepTheirSelection) {
    ParamPicker = new TParamPicker(stub("jvision_picker", ""));
    ASSERT_TRUE(ParamPicker->Loaded()) << ParamPicker->LastError;
    T_JVControl host(stub("none", "AlarmClient.so"));
    JVSettings().AlphaBlend = true;
    JVSettings().AlphaBlendValue = 200;

    const TPasspHead preset{1, 1, 2, 9};
    TPasspHeadPtrList *list = host.SelectPassp(1, &preset, 0, 1);
    ASSERT_EQ(list->size(), 2u);
    // The caller asks the value kind at once; the picker reuses its array, the list is the host's.
    EXPECT_EQ(host.GetPasspValueType((*list)[0]), 1);
    EXPECT_EQ((*list)[0]->PasspID, 1);
    EXPECT_EQ((*list)[1]->PasspID, 9);
    EXPECT_EQ((*list)[1]->StationID, 1);
    platform::Module same;
    ASSERT_TRUE(same.load(stub("jvision_picker", "ParamPicker.so")));
    auto lastAlpha = same.function<uint8_t (*)()>("PICKERSTUB_LASTALPHA");
    ASSERT_NE(lastAlpha, nullptr);
    EXPECT_EQ(lastAlpha(), 200);
    JVSettings().AlphaBlend = false;
    host.SelectPassp(0, nullptr, 0, 0);
    EXPECT_EQ(lastAlpha(), 255);
    // A group's passports come in a list of their own: the selection stays as it was.
    std::vector<TPasspHead> selected;
    for (const TPasspHead *h : *list)
        selected.push_back(*h);
    TPasspHeadPtrList *inGroup = host.GetPassportsInGroup("\\Станция 3");
    EXPECT_NE(inGroup, list);
    ASSERT_EQ(inGroup->size(), 2u);
    EXPECT_EQ((*inGroup)[0]->PasspID, 30);
    ASSERT_EQ(list->size(), selected.size());
    for (size_t i = 0; i < selected.size(); ++i)
        EXPECT_EQ((*list)[i]->PasspID, selected[i].PasspID);
    EXPECT_TRUE(host.GetPassportsInGroup("none")->empty());

    // Information: the picker's texts, or the placeholders and limits 100 and 0.
    TPasspInfo info;
    const TPasspHead known{1, 1, 2, 2};
    EXPECT_TRUE(host.GetPasspInfo(&known, &info));
    EXPECT_EQ(info.StationName, QStringLiteral("Станция 1"));
    EXPECT_EQ(info.ParamName, QStringLiteral("Давление"));
    EXPECT_FLOAT_EQ(info.UpAlarmBorder, 9);
    EXPECT_EQ(host.GetPasspValueType(&known), 2);
    const TPasspHead unknown{1, 1, 2, 77};
    EXPECT_FALSE(host.GetPasspInfo(&unknown, &info));
    EXPECT_EQ(info.StationName, QStringLiteral("Имя станции неизвестно"));
    EXPECT_EQ(info.Units, QStringLiteral("Единицы измерения неизвестны"));
    EXPECT_FLOAT_EQ(info.UpMeasuringBorder, 100);
    EXPECT_FLOAT_EQ(info.DownAlarmBorder, 0);
    EXPECT_FALSE(host.GetPasspInfo(nullptr, &info));
    EXPECT_FALSE(host.GetPasspInfo(&known, nullptr));
    EXPECT_EQ(host.GetPasspValueType(nullptr), 0);
    EXPECT_EQ(host.GetPasspValueType(&unknown), 0);
    QString group;
    host.SelectPassportsGroup("\\", group);
    EXPECT_EQ(group, QStringLiteral("group alpha 255"));
    FreeParamPicker();
}
