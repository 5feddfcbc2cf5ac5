// The OpenAL Soft audio device, for the program's start-up; kept apart from openal_audio.h so
// that callers see no library header.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace mower {

// The system's default output. With no usable device it logs one line and returns the null device.
std::unique_ptr<IAudioDevice> MakeOpenALAudio();

}  // namespace mower
