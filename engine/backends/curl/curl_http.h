// The libcurl (multi interface) network backend, for the program's start-up and its tests.
#pragma once

#include <memory>

#include "platform/http.h"

namespace mower {

std::unique_ptr<IHttp> MakeCurlHttp(const HttpLimits& limits = {});

}  // namespace mower
