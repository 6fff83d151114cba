/*
 * Fetches the archive's description of each configured parameter and serves its fields as outputs.
 * Execute first makes one entry per parameter, then calls the library once for each entry and
 * copies the answer into it. GetOutValue later finds the entry a reference means and returns the
 * chosen field, or the error code if that parameter's call failed.
 */
#include "TParamInfo.h"

#include "ArchiveCalls.h"
#include "ParamInfoCfg.h"
#include "Rpglobals.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"

namespace jreports {

const TAlgClassInfo &TParamInfo::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TParamInfo");
        i.ShortName = QStringLiteral("ПарамИнфо");
        i.Caption = QStringLiteral("Информация о параметрах");
        i.ImageIndex = 14;
        // The positions are the case numbers in GetOutValue and the indexes of VisOuts: "Шифр" is
        // at 3, and case 3 returns PasCipherName.
        i.Outs = {{"ИмяСтанц", "Имя станции"},
                  {"ИдПасп", "Идентификатор паспорта"},
                  {"Тип", "Тип паспорта"},
                  {"Шифр", "Шифр паспорта"},
                  {"Наименов", "Наименование паспорта"},
                  {"Группа", "Группа паспортов"},
                  {"ЕдИзм", "Единицы измерения"},
                  {"ВерхГранИзм", "Верхняя граница измерения"},
                  {"НижнГранИзм", "Нижняя граница измерения"},
                  {"ПМА", "Предаварийный максимум"},
                  {"ПМИ", "Предаварийный минимум"},
                  {"АМА", "Аварийный максимум"},
                  {"АМИ", "Аварийный минимум"}};
        return i;
    }();
    return info;
}

TParamInfo::TParamInfo() : TAlgoritm(Info()) {
    // Type, cipher, full name and unit are switched on at the start.
    VisOuts[2] = VisOuts[3] = VisOuts[4] = VisOuts[6] = true;
}

int TParamInfo::Configure(bool isNew) {
    TfrmParInfoCfg dlg(*this, isNew);
    return dlg.exec();
}

void TParamInfo::Execute() {
    Results.clear();
    Results.reserve(DBParams.size());
    for (const TAlgParam &p : DBParams) {
        TResParInfo r;
        // Borrowed from DBParams for the length of this method. Ident, copied next to it, is what
        // remains for later look-ups.
        r.Param = &p;
        r.Ident = p.Ident;
        r.DBAlias = p.DBAlias;
        r.ParamID = p.ParamID;
        Results.push_back(r);
    }
    for (TResParInfo &r : Results) {
        // Checked before each call, so cancelling takes effect between two parameters. Entries not
        // reached keep the ResultCode they were created with.
        if (BuildCancelled)
            break;
        // Zeroed anew for each parameter, so nothing is carried over from the one before.
        TDBParamInfoRec info{};
        // The named string keeps the bytes behind c_str alive during the call.
        const std::string alias = platform::qToCp1251(r.DBAlias);
        r.ResultCode = TprAccess && TprAccess->GETDBPARAMINFO ? TprAccess->GETDBPARAMINFO(alias.c_str(), r.ParamID, &info) : -4;
        // One failure does not stop the others: the code stays in the entry and the loop goes on.
        // A missing library gives -4, which a cell shows as "Ош -4".
        if (r.ResultCode != 0)
            continue;
        r.PasStationName = ArchText(info.StationName);
        r.PasID = info.PasspID;
        r.PasTypeName = ArchText(info.PasspTypeName);
        r.PasCipherName = ArchText(info.Cipher);
        r.PasFullName = ArchText(info.FullName);
        r.PasGroupName = ArchText(info.GroupName);
        r.PasMeasureUnitName = ArchText(info.Unit);
        r.PasUpBorder = info.UpMeasuringBorder;
        r.PasDownBorder = info.DownMeasuringBorder;
        r.PasPMA = info.PMA;
        r.PasPMI = info.PMI;
        r.PasAMA = info.AMA;
        r.PasAMI = info.AMI;
    }
    // The pointers are cleared because DBParams may change after the run, which would leave them
    // dangling.
    for (TResParInfo &r : Results)
        r.Param = nullptr;
}

QVariant TParamInfo::GetOutValue(const QString &rest) {
    QVariant answer;
    int index = -1;
    // When no entry is found, the look-up has already put the reply into answer.
    const TResParInfo *res = FindOutResult(rest, Results, index, answer);
    if (!res)
        return answer;
    if (res->ResultCode != 0)
        return QStringLiteral("Ош ") + QString::number(res->ResultCode);
    switch (index) {
    case 0: return res->PasStationName;
    case 1: return QVariant::fromValue<quint16>(res->PasID);
    case 2: return res->PasTypeName;
    case 3: return res->PasCipherName;
    case 4: return res->PasFullName;
    case 5: return res->PasGroupName;
    case 6: return res->PasMeasureUnitName;
    // The limits leave as float, the precision they are stored in. As a double, 0.1 would turn
    // into 0.10000000149.
    case 7: return QVariant::fromValue<float>(res->PasUpBorder);
    case 8: return QVariant::fromValue<float>(res->PasDownBorder);
    case 9: return QVariant::fromValue<float>(res->PasPMA);
    case 10: return QVariant::fromValue<float>(res->PasPMI);
    case 11: return QVariant::fromValue<float>(res->PasAMA);
    case 12: return QVariant::fromValue<float>(res->PasAMI);
    default: return QStringLiteral("Некорректный выход алгоритма");
    }
}

} // namespace jreports
