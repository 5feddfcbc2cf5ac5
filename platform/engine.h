// Everything game code needs from the engine core, in one include.
#pragma once

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/gameobject.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/reflect.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/transform.h"
