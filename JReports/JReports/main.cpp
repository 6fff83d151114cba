// JReports: the report builder.
//
//   JReports [project file]                    the user's face
//   JReports /Automation --socket <path>       the server face for one client
//   JReports /REGSERVER | /UNREGSERVER          the server's registration record
#include "AlgorithmClasses.h"
#include "Framegriddesigner.h"
#include "Rpstart.h"
#include "Talgoritm.h"
#include "Texalgoritm.h"

int main(int argc, char **argv) {
    jreports::TAlgClassRegistry::setInitialiser(jreports::RegisterAlgorithmClasses);
    jreports::DetailBandDialog = jreports::AskDetailBand;
    return jreports::RunJReports(argc, argv);
}
