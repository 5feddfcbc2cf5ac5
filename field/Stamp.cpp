// A stamp cuts without refresh, so the region shows it at its next rebuild.
#include "field/Stamp.h"

#include "field/RegionGenerator.h"
#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(Stamp)

void Stamp::Reflect(TypeBuilder<Stamp>& t) {
    t.Field(MOWER_MEMBER(radius));
}

void Stamp::CutStamp(RegionGenerator* region) {
    if (!region) return;
    region->Cut(transform().position(), radius, false);
}

}  // namespace mower
