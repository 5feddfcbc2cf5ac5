// Pictures made at run time, by name.
#include <map>

#include "platform/pictures.h"

namespace mower {
namespace {

struct Store {
    std::map<std::string, Picture, std::less<>> byName;
    // Shared by all hints and never lowered, so removed names aren't reused: "a" then "b" give
    // "runtime/a-1" and "runtime/b-2".
    std::uint64_t next = 1;
};

Store& State() {
    static Store store;
    return store;
}

}  // namespace

std::string RuntimePictures::Add(std::string_view hint, Picture picture) {
    Store& s = State();
    std::string name = "runtime/" + std::string(hint) + "-" + std::to_string(s.next++);
    s.byName[name] = std::move(picture);
    return name;
}

const Picture* RuntimePictures::Find(std::string_view name) {
    Store& s = State();
    auto it = s.byName.find(name);
    // Map nodes stay put, so this pointer survives later Adds but dangles once its name is
    // removed.
    return it == s.byName.end() ? nullptr : &it->second;
}

void RuntimePictures::Remove(std::string_view name) {
    Store& s = State();
    // An unknown name is ignored.
    if (auto it = s.byName.find(name); it != s.byName.end()) s.byName.erase(it);
}

}  // namespace mower
