/*
 * Fills the registry it is given with one entry per algorithm class, each pairing the class's
 * static Info() with a factory. The lambdas capture nothing and build a new default-constructed
 * object on every call, owned by the caller through the unique_ptr. Nothing is created here beyond
 * the entries, so an algorithm comes into being only when a factory is run.
 */
#include "AlgorithmClasses.h"

#include "TArifm.h"
#include "TCommonInfo.h"
#include "TParamInfo.h"
#include "Taveragetable.h"
#include "Talglistevents.h"
#include "Telectricintervals.h"
#include "Tenergy.h"
#include "Tswitchselection.h"
#include "Tdataparam.h"
#include "Tderangestat.h"
#include "Tdspalg.h"
#include "Tdspvalalg.h"
#include "Tmomentvalue.h"
#include "Ttimestats.h"
#include "Tvaluelist.h"

namespace jreports {

// To add a class, include its header above and give it one line here, at the place its add action
// should take, since the sequence of these calls is the sequence of the entries. Info() and the
// type made by the lambda must name the same class.
void RegisterAlgorithmClasses(TAlgClassRegistry &registry) {
    // The classes join here as they are built; a class without an entry has no add action and
    // templates keep its algorithms as they were read.
    registry.registerClass(TCommonInfo::Info(), [] { return std::make_unique<TCommonInfo>(); });
    registry.registerClass(TArifm::Info(), [] { return std::make_unique<TArifm>(); });
    registry.registerClass(TParamInfo::Info(), [] { return std::make_unique<TParamInfo>(); });
    registry.registerClass(TTimeStats::Info(), [] { return std::make_unique<TTimeStats>(); });
    registry.registerClass(TSwitchSelection::Info(), [] { return std::make_unique<TSwitchSelection>(); });
    registry.registerClass(TEnergy::Info(), [] { return std::make_unique<TEnergy>(); });
    registry.registerClass(TElectricIntervals::Info(), [] { return std::make_unique<TElectricIntervals>(); });
    registry.registerClass(TAlgListEvents::Info(), [] { return std::make_unique<TAlgListEvents>(); });
    registry.registerClass(TMomentValue::Info(), [] { return std::make_unique<TMomentValue>(); });
    registry.registerClass(TDataParam::Info(), [] { return std::make_unique<TDataParam>(); });
    registry.registerClass(TDerangeStat::Info(), [] { return std::make_unique<TDerangeStat>(); });
    registry.registerClass(TValueList::Info(), [] { return std::make_unique<TValueList>(); });
    registry.registerClass(TAverageTable::Info(), [] { return std::make_unique<TAverageTable>(); });
    registry.registerClass(TDspAlg::Info(), [] { return std::make_unique<TDspAlg>(); });
    registry.registerClass(TDspValAlg::Info(), [] { return std::make_unique<TDspValAlg>(); });
}

} // namespace jreports
