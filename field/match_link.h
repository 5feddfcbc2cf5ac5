// What the field needs from the match in play, handed in by the match controller so that the
// field depends on nothing above it: whether cuts change grass (the match is running) and the
// material that trees growing now take (the night map's, or none).
//
// With no link handed in (a field shown outside a match, field tools and tests) there is no match
// to wait for: cuts change grass and trees keep their own look. The controller takes the link back
// when it goes, so a later scene without a match is not held by a finished one.
#pragma once

#include "platform/render.h"

namespace mower {

struct MatchLink {
    bool (*running)() = nullptr;                  // true while the match is in play
    const Material* (*treeMaterial)() = nullptr;  // null: trees keep their own material

    static void Hand(MatchLink link);
    static void Take();

    // Whether a cut may change grass now.
    static bool CutsAllowed();
    // The material a tree growing now takes, or null.
    static const Material* TreeMaterial();
};

}  // namespace mower
