// The cross-promotion offer answer on arbitrary bytes: the parser, then the link handler on the
// offer's address, as a click would hand it on (only safe http(s) addresses may get through).
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/log.h"
#include "services/ZentrixClient.h"

namespace {
mower::HeadlessDevice* g_device = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::Log::SetEcho(false);
    auto device = std::make_unique<mower::HeadlessDevice>();
    g_device = device.get();
    mower::Application::Install(std::move(device));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    mower::zentrix::OfferAnswer answer;
    std::string error;
    if (mower::zentrix::ParseOffer(body, answer, error)) {
        g_device->lastOpenedURL.clear();
        if (mower::Application::OpenURL(answer.url)) {
            // What reached the opener has no space or control character in it.
            for (char c : g_device->lastOpenedURL)
                if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) __builtin_trap();
        }
    }
    mower::Log::TakeCaptured();
    return 0;
}
