// The program block of the HMI.
#include "InitDeinit.h"
#include "MainForm.h"

#include <QApplication>

int main(int argc, char **argv) {
    TJVApplication app(argc, argv);
    return jv::RunJVision(app);
}
