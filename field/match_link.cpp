/*
 * Holds one shared link, replaced whole by Hand and emptied by Take; queries call through it each
 * time, caching nothing.
 */
#include "field/match_link.h"

namespace mower {

namespace {
MatchLink gLink;
}

void MatchLink::Hand(MatchLink link) {
    gLink = link;
}

void MatchLink::Take() {
    gLink = {};
}

bool MatchLink::CutsAllowed() {
    return !gLink.running || gLink.running();
}

const Material* MatchLink::TreeMaterial() {
    return gLink.treeMaterial ? gLink.treeMaterial() : nullptr;
}

}  // namespace mower
