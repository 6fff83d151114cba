#pragma once
// Globalvars_new: what the server configurator has without a window, shared with the server's
// passport module (its driver host): the driver contract and MODULE, the paths and the
// configuration list, the log, the device configuration files, the driver search and the small
// common functions.
#include "CfgCommon.h"
#include "CfgGlobals.h"
#include "CfgLog.h"
#include "DeviceConfigWriter.h"
#include "DriverSearch.h"
#include "MddDriver.h"
#include "MddModule.h"
