#pragma once
// Exports shared by VrLogicMngrD.so and VrLogicMngr.so.
#include "JLogicMngr.h"

#include "Platform/ModuleLoader.h"

#define JLM_EXPORT extern "C" __attribute__((visibility("default")))
#define JLM_GUARD(name, onError, body) platform::guardedCall(name, "VrLogicMngr", onError, [&] body)
