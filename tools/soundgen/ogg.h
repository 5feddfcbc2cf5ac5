// OGG Vorbis in and out for the sound generator: encoding through libvorbisenc, decoding
// through libvorbisfile, the same decoder the game uses, so a check here is a check of what the
// game will hear.
// Limits: mono only; the whole file is held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/soundgen/dsp.h"

namespace mower::soundgen {

// VBR quality from -0.1 to 1. `serial` names the logical stream; a fixed serial keeps the
// output byte-for-byte the same between runs. Returns empty with `error` set on failure.
std::vector<std::uint8_t> EncodeOgg(const Clip& clip, float quality, std::uint32_t serial,
                                    const std::string& title, std::string* error);

// Decodes a whole mono or multi-channel file, keeping the first channel.
std::optional<Clip> DecodeOgg(const std::vector<std::uint8_t>& bytes, std::string* error);

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mower::soundgen
