/*
 * Turns the values of the watched passports into a sorted list of diagnostic codes with messages.
 * The passports come either from a host group or from the object's own XML. The host then calls
 * PasspsChanged, which takes the new states, rebuilds CurCodes if something differs and asks the
 * base frame to redraw. SetWorkMode empties the list and sets refresh_, so that the next call
 * rebuilds it in any case.
 */
#include "Emo_TDiagnCodes.h"

#include "Emo_main.h"

TDiagnCodes::TDiagnCodes(QWidget *owner) : TframeDiagnCodes(owner) {}

TDiagnCodes::~TDiagnCodes() = default;

void TDiagnCodes::SetAdjustMode() {
    if (SaveEnabled())
        SaveCodes(true);
}

void TDiagnCodes::SetWorkMode() {
    // Without this flag the list just cleared would stay empty until some passport's state
    // differed from the one last taken.
    refresh_ = true;
    CurCodes.clear();
    RefreshView();
    UpdateEditTools();
}

void TDiagnCodes::AlphaBlendChanged(bool enabled, uint8_t value) {
    alphaBlend_ = enabled;
    alphaValue_ = value;
}

// Passports of a group are not written, since AfterRestoreProperties fetches them from the host
// again.
void TDiagnCodes::GetXMLControlData(pugi::xml_node node) {
    if (PFromPasspGroup || passps_.empty())
        return;
    pugi::xml_node list = node.append_child("Passps");
    for (const auto &e : passps_)
        list.append_child("Passp").text().set(e->Head->GetPasspHeadStr().toUtf8().constData());
}

void TDiagnCodes::SetXMLControlData(pugi::xml_node node) {
    if (PFromPasspGroup)
        return;
    passps_.clear();
    pugi::xml_node list = node.child("Passps");
    if (!list)
        return;
    for (pugi::xml_node child : list.children()) {
        if (child.type() != pugi::node_element)
            continue;
        auto e = std::make_unique<TEmoPassp>();
        const QString text = QString::fromUtf8(child.text().as_string());
        // An element without text still gets an entry, with its head left as constructed, so the
        // number and order of entries match the XML.
        if (!text.isEmpty())
            e->Head->SetPasspHeadStr(text);
        passps_.push_back(std::move(e));
    }
}

namespace {
// Property name and the caption shown in the property list. A null caption marks a property that
// is stored but not published, as with PPasspGroupName. The names must match the Q_PROPERTY
// declarations of the class.
const char *const kProps[][2] = {
    {"PFromPasspGroup", "Все паспорта из одной группы"},
    {"PPasspGroupName", nullptr},
    {"PDCFileName", "Файл кодов диагностики"},
    {"PNotDefCodeMess", "Сообщение при неопределённом коде"},
    {"PBackColor", "Цвет фона"},
    {"PGridFont", "Шрифт"},
    {"PGridColor", "Цвет сетки"},
    {"PColCodeWidth", "Ширина колонки с кодом"},
    {"PColMessWidth", "Ширина колонки с текстом"},
    {"PAutoLineHeight", "Автоподбор высоты строк"},
    {"PLineHeight", "Высота строки"},
    {"PBorder", "Граница"},
    {"PHexCodeFormat", "16-ричный вид кодов"},
    {"PMinCntDigits", "Мин. число знаков"},
    {"POutError", "Выводить в список сообщение об ошибке"},
    {"POutNullVals", "Выводить нулевые значения"},
    {"PTypeOut", "Выводить коды"},
};
} // namespace

void TDiagnCodes::GetPublishedMOPropList(TMOPropList &list) {
    for (const auto &p : kProps)
        if (p[1])
            list.AddProp(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
}

void TDiagnCodes::GetStoredMOPropList(TMOPropList &list) {
    for (const auto &p : kProps)
        list.AddProp(QString::fromLatin1(p[0]), QString::fromLatin1(p[0]));
}

void TDiagnCodes::AfterRestoreProperties(bool) {
    if (PFromPasspGroup)
        LoadPasspsFromGroup();
    ApplyView();
}

void TDiagnCodes::LoadPasspsFromGroup() {
    // Cleared before the host is asked, so with no picker or no such group the object watches
    // nothing instead of keeping its old passports.
    passps_.clear();
    if (!emo::HostPicker2)
        return;
    const TPasspHeadPtrList *heads = emo::HostPicker2->GetPassportsInGroup(PPasspGroupName);
    if (!heads)
        return;
    // Copies the list of pointers, not the heads; each head is copied into its own entry below.
    const TPasspHeadPtrList copy = *heads;
    for (const TPasspHead *h : copy) {
        if (!h)
            continue;
        auto e = std::make_unique<TEmoPassp>();
        e->Head->PasspHead = *h;
        passps_.push_back(std::move(e));
    }
}

void TDiagnCodes::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // When only the whole codes list is shown, no passport values are needed, so none are
    // requested.
    if (TypeOut == dcOnlyAll || !addProc)
        return;
    for (auto &e : passps_)
        e->State = addProc(e->Head->PasspHead, pgNormal);
}

void TDiagnCodes::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    for (auto &e : passps_)
        e->TakeState(getState);
    // refresh_ works once: it is taken and reset here. Otherwise the first entry whose new state
    // differs ends the search, and without a difference the list is left alone.
    bool changed = refresh_;
    refresh_ = false;
    for (size_t i = 0; !changed && i < passps_.size(); ++i)
        changed = passps_[i]->HasCopy && passps_[i]->DiffersFrom(passps_[i]->Copy);
    if (!changed)
        return;
    CurCodes.clear();
    // The new state is taken over only after the comparison above, which needs the old one still
    // in place.
    for (auto &e : passps_)
        if (e->HasCopy)
            e->UpdateFromState(e->Copy);
    if (POutError)
        for (const auto &e : passps_)
            if (e->HasCopy && !e->Good()) {
                // One row with code 0 stands for any number of faulty passports, hence the break.
                CurCodes.push_back({0, QStringLiteral("По одному или нескольким параметрам обнаружена ошибка!")});
                break;
            }
    if (FilePresent) {
        for (const auto &e : passps_) {
            if (!e->HasCopy || !e->Good())
                continue;
            int32_t code = 0;
            if (!emo::CodeFromValue(e->Value, code))
                continue; // not a number: no code
            if (code == 0 && !POutNullVals)
                continue;
            // Each code is listed once: two passports with value 5 give one row. If the error row
            // with code 0 was added above, a passport value of 0 adds no second row.
            if (emo::FindCodeMessage(CurCodes, code))
                continue;
            const TDCMessage *m = emo::FindCodeMessage(AllCodes, code);
            CurCodes.push_back({code, m ? m->Text : NotDefCodeMess});
        }
    } else {
        // Without the codes file no value is looked up; this row takes the place of the codes and
        // can stand beside the error row.
        CurCodes.push_back({-1, QStringLiteral("Файл кодов диагностики \"") + CodesFilePath() +
                                    QStringLiteral("\" не найден!")});
    }
    emo::SortCodes(CurCodes);
    // While the whole list is shown the view does not depend on CurCodes, so it is updated without
    // a redraw.
    if (!ShowAll)
        RefreshView();
}

void TDiagnCodes::BaseSizeChanged(int32_t, int32_t) {}

void TDiagnCodes::ScaleChanged(double scale) {
    ScaleFactor = scale;
    ApplyScale();
}

void TDiagnCodes::MnemoShow(bool shown) {
    if (!shown && SaveEnabled())
        SaveCodes(true);
}
