// The program block of the HMI.
#include "InitDeinit.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return jv::RunJVision(app);
}
