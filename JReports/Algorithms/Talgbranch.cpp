#include "Talgbranch.h"

#include "Rpxml.h"

namespace jreports {

namespace {
TAlgBranch::ConfigureHook &configureHook() {
    static TAlgBranch::ConfigureHook h;
    return h;
}
TAlgBranch::InheritanceHook &inheritanceHook() {
    static TAlgBranch::InheritanceHook h;
    return h;
}
} // namespace

void SavePeriodToXml(const TPeriod &period, pugi::xml_node node) {
    xml::setBool(node, "Period", period.On);
    if (period.On) {
        pugi::xml_node p = node.append_child("Period");
        xml::setInt(p, "PeriodValue", period.PeriodValue);
        xml::setText(p, "PeriodType", period.PeriodType);
    }
}

void LoadPeriodFromXml(TPeriod &period, const pugi::xml_node &node) {
    const auto on = xml::parseBool(node.attribute("Period").value());
    if (!node.attribute("Period") || !on)
        return;
    period.On = *on;
    if (!*on)
        return;
    const pugi::xml_node p = node.child("Period");
    if (const auto v = xml::parseInteger(p.attribute("PeriodValue").value()); v && p.attribute("PeriodValue"))
        period.PeriodValue = static_cast<int32_t>(*v);
    if (p.attribute("PeriodType"))
        period.PeriodType = xml::text(p.attribute("PeriodType"));
}

TAlgBranch::TAlgBranch(TReport *report, TAlgBranch *parent) : Report(report), Parent(parent) {
    InitIntervalSetting(Interval);
}

int TAlgBranch::Configure(bool isNew) {
    return configureHook() ? configureHook()(*this, isNew) : 2;
}

void TAlgBranch::ApplyInheritance() {
    if (inheritanceHook())
        inheritanceHook()(*this);
}

void TAlgBranch::SetHooks(ConfigureHook configure, InheritanceHook inheritance) {
    configureHook() = std::move(configure);
    inheritanceHook() = std::move(inheritance);
}

bool TAlgBranch::HasConfigureHook() {
    return static_cast<bool>(configureHook());
}

void TAlgBranch::SaveToXml(pugi::xml_node node) const {
    xml::setBool(node, "InheritDBAl", InheritDBAl);
    if (!InheritDBAl) {
        xml::setBool(node, "LinkToPsp", LinkToPsp);
        if (!LinkToPsp)
            xml::setText(node, "DBAlias", DBAlias);
    }
    xml::setBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        SavePeriodToXml(Period, node);
    else
        SaveIntervalToXml(Interval, node);
}

void TAlgBranch::LoadFromXml(const pugi::xml_node &node) {
    xml::readBool(node, "InheritDBAl", InheritDBAl);
    if (!InheritDBAl) {
        LinkToPsp = false;
        xml::readBool(node, "LinkToPsp", LinkToPsp);
        if (!LinkToPsp)
            xml::readText(node, "DBAlias", DBAlias);
    }
    try {
        xml::readBool(node, "InheritIntrv", InheritIntrv);
    } catch (const xml::EXmlValue &) {
    }
    if (InheritIntrv)
        LoadPeriodFromXml(Period, node);
    else
        LoadIntervalFromXml(Interval, node);
}

} // namespace jreports
