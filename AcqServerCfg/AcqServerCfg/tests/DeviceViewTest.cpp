#include "CfgFixture.h"
