// Building objects from scene and template data, and reading/writing reflected fields.
// References inside the data are resolved after the whole tree exists, before any Awake, so a
// component's Awake can rely on its fields.
#include "engine/core/scene_data.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/core/world.h"
#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"

namespace mower {

using json = nlohmann::ordered_json;

// A template is read at its first load but parsed at its first copy: a scene names every
// template it may copy (the match scene all four maps) and a match copies few of them.
struct TemplateData {
    std::string name;
    mutable std::string text;  // until parsed
    mutable bool parsed = false;
    mutable bool broken = false;  // parsed, and found malformed (logged once)
    mutable json root;
};

// The template's tree, parsed on the first call; nullptr (one log line, the first time) when
// the text is malformed.
const json* TemplateRoot(const TemplateData& t);

struct SceneData {
    std::string name;
    json doc;
};

namespace {

// A reference waiting for the tree to exist.
struct PendingRef {
    FieldKind kind;
    TypeGetter refType;
    void* address;
    std::string path;
    GameObject* contextRoot;  // template root, or nullptr for a path from the scene's roots
    std::string where;
};

struct BuildContext {
    std::string source;  // file or template name, for messages
    int sceneHandle = -1;
    int depth = 0;                        // object nodes open above the one being built, templates included
    std::vector<GameObject*> sceneRoots;  // roots built so far (scene context)
    std::vector<PendingRef> refs;
};

// Numbers from data, brought into the field's range: a value past it would be undefined
// behaviour to convert (a float from 1e300) and is never what the data meant.
float ToFloat(const json& v) {
    const double d = v.get<double>();
    return d > FLT_MAX ? FLT_MAX : d < -FLT_MAX ? -FLT_MAX : static_cast<float>(d);
}

int ToInt(const json& v) {
    const double d = v.get<double>();
    return d >= 2147483647.0 ? INT_MAX : d <= -2147483648.0 ? INT_MIN : static_cast<int>(std::lround(d));
}

// A member that should be text: the fallback when absent or of another type, which `value()`
// would throw on.
std::string TextMember(const json& object, const char* key, const std::string& fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void Problem(const BuildContext& ctx, const std::string& where, const std::string& what) {
    Log::Error(ctx.source + ": " + where + ": " + what);
}

bool ReadVec(const json& v, float* out, int n) {
    if (v.is_number() && n > 0) {
        for (int i = 0; i < n; ++i) out[i] = ToFloat(v);
        return true;
    }
    if (!v.is_array() || v.size() < static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = ToFloat(v[i]);
    }
    return true;
}

bool ReadColor(const json& v, Color& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned value = 0;
        auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16);
        if (ec != std::errc() || p != s.data() + s.size()) return false;
        if (s.size() == 7) value = (value << 8) | 0xff;
        c = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
             (value & 0xff) / 255.0f};
        return true;
    }
    if (!v.is_array() || v.size() < 3) return false;
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size() && i < 4; ++i) {
        if (!v[i].is_number()) return false;
        f[i] = ToFloat(v[i]);
    }
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

// Where a field's value sits, for messages and deferred references: the text is made only when
// one of them needs it, so copying a template builds no string per field.
struct FieldPlace {
    const std::string& node;
    const std::string& type;
    const std::string& field;
    const FieldPlace* list = nullptr;  // for a list element: the list's place
    std::size_t index = 0;
    std::string str() const {
        if (list) return list->str() + "[" + std::to_string(index) + "]";
        return node + " " + type + "." + field;
    }
};

void Problem(const BuildContext& ctx, const FieldPlace& where, const std::string& what) {
    Problem(ctx, where.str(), what);
}

bool ReadValue(FieldKind kind, TypeGetter refType, const ListOps* list,
               const std::vector<std::string>* enumNames, void* addr, const json& v, BuildContext& ctx,
               GameObject* contextRoot, const FieldPlace& where) {
    switch (kind) {
        case FieldKind::Bool:
            if (v.is_boolean())
                *static_cast<bool*>(addr) = v.get<bool>();
            else if (v.is_number())
                *static_cast<bool*>(addr) = v.get<double>() != 0;
            else
                return false;
            return true;
        case FieldKind::Int:
            if (!v.is_number()) return false;
            *static_cast<int*>(addr) = ToInt(v);
            return true;
        case FieldKind::Float:
            if (!v.is_number()) return false;
            *static_cast<float*>(addr) = ToFloat(v);
            return true;
        case FieldKind::Double:
            if (!v.is_number()) return false;
            *static_cast<double*>(addr) = v.get<double>();
            return true;
        case FieldKind::String:
            if (!v.is_string()) return false;
            *static_cast<std::string*>(addr) = v.get<std::string>();
            ++detail::reflectedStringWrites;
            return true;
        case FieldKind::Vec2:
            return ReadVec(v, &static_cast<glm::vec2*>(addr)->x, 2);
        case FieldKind::Vec3:
            return ReadVec(v, &static_cast<glm::vec3*>(addr)->x, 3);
        case FieldKind::Color:
            return ReadColor(v, *static_cast<Color*>(addr));
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            if (v.is_null()) return true;
            if (!v.is_string()) return false;
            std::string s = v.get<std::string>();
            if (s.empty() || s[0] != '@') return false;
            ctx.refs.push_back({kind, refType, addr, s.substr(1), contextRoot, where.str()});
            return true;
        }
        case FieldKind::Event: {
            // [{"target": "@path", "call": "Type.Method", "arg": 3 | "text" | true}, ...]
            if (!v.is_array()) return false;
            auto& ev = *static_cast<UiEvent*>(addr);
            ev.bindings.clear();
            ev.bindings.reserve(v.size());
            std::vector<std::string> targets;
            for (const json& b : v) {
                std::string call = TextMember(b, "call", std::string());
                auto dot = call.find('.');
                if (dot == std::string::npos || !b.contains("target") || !b["target"].is_string()) {
                    Problem(ctx, where,
                            "a handler is {\"target\": \"@path\", \"call\": \"Type.Method\"}: " + b.dump());
                    continue;
                }
                EventBinding binding;
                binding.type = call.substr(0, dot);
                binding.method = call.substr(dot + 1);
                if (auto a = b.find("arg"); a != b.end()) {
                    if (a->is_boolean())
                        binding.arg = EventArg::Bool(a->get<bool>());
                    else if (a->is_number_integer())
                        binding.arg = EventArg::Int(ToInt(*a));
                    else if (a->is_number())
                        binding.arg = EventArg::Float(ToFloat(*a));
                    else if (a->is_string())
                        binding.arg = EventArg::String(a->get<std::string>());
                }
                const TypeInfo* type = FindType(binding.type);
                const MethodDesc* m = type ? type->FindMethod(binding.method) : nullptr;
                if (!m) {
                    Problem(ctx, where, "handler names no operation: " + call);
                    continue;
                }
                // A number for a float operation, or a whole number for an int one, both read as written.
                if (binding.arg.kind == EventArg::Kind::Int && m->param == EventArg::Kind::Float)
                    binding.arg.kind = EventArg::Kind::Float;
                ev.bindings.push_back(std::move(binding));
                targets.push_back(b["target"].get<std::string>());
            }
            // Targets resolve with the other references, once the tree exists (the list no longer grows).
            for (std::size_t i = 0; i < ev.bindings.size(); ++i) {
                const std::string& target = targets[i];
                if (target.size() > 1 && target[0] == '@')
                    ctx.refs.push_back({FieldKind::ObjectRef, nullptr, &ev.bindings[i].target,
                                        target.substr(1), contextRoot, where.str()});
                else if (target == "@" && contextRoot)
                    ev.bindings[i].target = Ref<GameObject>(contextRoot);
            }
            return true;
        }
        case FieldKind::Template: {
            if (v.is_null()) return true;
            if (!v.is_string()) return false;
            TemplateRef ref = Resources::LoadTemplate(v.get<std::string>());
            *static_cast<TemplateRef*>(addr) = ref;
            return true;  // a missing template already logged its own line
        }
        case FieldKind::Material:
            if (v.is_null()) {
                *static_cast<Material*>(addr) = Material{};
                return true;
            }
            if (!v.is_string()) return false;
            *static_cast<Material*>(addr) = Material::Load(v.get<std::string>());
            return true;  // a missing material already logged its own line
        case FieldKind::Enum:
            if (v.is_number()) {
                *static_cast<int*>(addr) = ToInt(v);
                return true;
            }
            if (v.is_string() && enumNames) {
                for (std::size_t i = 0; i < enumNames->size(); ++i)
                    if ((*enumNames)[i] == v.get<std::string>()) {
                        *static_cast<int*>(addr) = static_cast<int>(i);
                        return true;
                    }
            }
            return false;
        case FieldKind::List: {
            if (!v.is_array() || !list) return false;
            list->resize(addr, v.size());
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const FieldPlace element{where.node, where.type, where.field, &where, i};
                if (!ReadValue(list->element, list->refType, nullptr, nullptr, list->at(addr, i), v[i], ctx,
                               contextRoot, element)) {
                    Problem(ctx, element, "value of the wrong type: " + v[i].dump());
                    ok = false;
                }
            }
            return ok || true;  // element problems are already reported one by one
        }
    }
    return false;
}

void ApplyTransform(GameObject* go, const json& node, BuildContext& ctx, const std::string& where) {
    if (auto it = node.find("position"); it != node.end()) {
        glm::vec3 p;
        if (ReadVec(*it, &p.x, 3))
            go->transform().SetLocalPosition(p);
        else
            Problem(ctx, where, "bad position");
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        glm::vec3 e;
        if (ReadVec(*it, &e.x, 3))
            go->transform().SetLocalRotation(QuatFromEuler(e));
        else
            Problem(ctx, where, "bad rotation");
    }
    if (auto it = node.find("scale"); it != node.end()) {
        glm::vec3 s;
        if (ReadVec(*it, &s.x, 3))
            go->transform().SetLocalScale(s);
        else
            Problem(ctx, where, "bad scale");
    }
    if (auto it = node.find("name"); it != node.end() && it->is_string()) go->SetName(it->get<std::string>());
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) go->SetTag(it->get<std::string>());
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) {
        // Built trees are not live yet, so set the flag directly; activation runs afterwards.
        World::SetActiveFlag(go, it->get<bool>());
    }
}

void ApplyFields(Component* c, const json& comp, BuildContext& ctx, GameObject* contextRoot,
                 const std::string& where) {
    const TypeInfo& type = c->typeInfo();
    for (auto it = comp.begin(); it != comp.end(); ++it) {
        // The class name is "class" or "type"; with "class" given, "type" is a field like any other.
        if (it.key() == "class" || (it.key() == "type" && !comp.contains("class"))) continue;
        if (it.key() == "enabled") {
            if (it->is_boolean()) World::SetEnabledFlag(c, it->get<bool>());
            continue;
        }
        const FieldDesc* f = type.FindField(it.key());
        if (!f) {
            Problem(ctx, where, "component " + type.name() + " has no field \"" + it.key() + "\"");
            continue;
        }
        void* addr = f->address(c);
        if (!ReadValue(f->kind, f->refType, f->list, &f->enumNames, addr, *it, ctx, contextRoot,
                       FieldPlace{where, type.name(), f->name}))
            Problem(ctx, where, type.name() + "." + f->name + ": value of the wrong type: " + it->dump());
    }
}

GameObject* BuildNode(const json& node, GameObject* parent, BuildContext& ctx, GameObject* contextRoot,
                      const std::string& where);

GameObject* BuildTemplateCopy(const TemplateData& t, GameObject* parent, BuildContext& ctx) {
    const json* tree = TemplateRoot(t);
    if (!tree) return nullptr;
    std::string saved = ctx.source;
    ctx.source = "template " + t.name;
    GameObject* root = BuildNode(*tree, parent, ctx, nullptr, t.name);
    ctx.source = saved;
    return root;
}

GameObject* BuildNodeAt(const json& node, GameObject* parent, BuildContext& ctx, GameObject* contextRoot,
                        const std::string& where);

// Counts the nesting, so a template that copies itself (directly or through others) or a tree
// deeper than any we make stops with one clear line instead of running the stack out.
GameObject* BuildNode(const json& node, GameObject* parent, BuildContext& ctx, GameObject* contextRoot,
                      const std::string& where) {
    if (ctx.depth >= kMaxObjectNesting) {
        Problem(ctx, where,
                "objects nested deeper than " + std::to_string(kMaxObjectNesting) +
                    " levels (a template that copies itself?); the rest of this branch is left out");
        return nullptr;
    }
    ++ctx.depth;
    GameObject* go = BuildNodeAt(node, parent, ctx, contextRoot, where);
    --ctx.depth;
    return go;
}

GameObject* BuildNodeAt(const json& node, GameObject* parent, BuildContext& ctx, GameObject* contextRoot,
                        const std::string& where) {
    if (!node.is_object()) {
        Problem(ctx, where, "an object node must be a JSON object");
        return nullptr;
    }
    World& world = World::Get();
    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) {
            Problem(ctx, where, "\"template\" must be a resource name");
            return nullptr;
        }
        TemplateRef ref = Resources::LoadTemplate(t->get<std::string>());
        if (!ref) return nullptr;
        GameObject* root = BuildTemplateCopy(*ref.data, parent, ctx);
        if (!root) return nullptr;
        ApplyTransform(root, node, ctx, where);
        if (auto set = node.find("set"); set != node.end() && set->is_object()) {
            for (auto it = set->begin(); it != set->end(); ++it) {
                const std::string& key = it.key();
                auto colon = key.find(':');
                std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
                std::string compField = colon == std::string::npos ? key : key.substr(colon + 1);
                auto dot = compField.find('.');
                GameObject* target = path.empty() ? root : root->Find(path);
                if (!target || dot == std::string::npos) {
                    Problem(ctx, where, "override \"" + key + "\" names no object or field");
                    continue;
                }
                Component* c = target->GetComponentByName(compField.substr(0, dot));
                if (!c) {
                    Problem(ctx, where, "override \"" + key + "\": no such component");
                    continue;
                }
                json one = json::object({{compField.substr(dot + 1), *it}});
                ApplyFields(c, one, ctx, contextRoot, where + " set " + key);
            }
        }
        if (auto ch = node.find("children"); ch != node.end() && ch->is_array()) {
            for (std::size_t i = 0; i < ch->size(); ++i)
                BuildNode((*ch)[i], root, ctx, contextRoot, where + "/" + std::to_string(i));
        }
        return root;
    }

    std::string name = TextMember(node, "name", "GameObject");
    GameObject* go = world.NewObject(name, parent, ctx.sceneHandle);
    if (!contextRoot && !parent) ctx.sceneRoots.push_back(go);
    GameObject* refRoot = contextRoot;
    // Inside a template the root is the reference base for "@path".
    if (ctx.source.rfind("template ", 0) == 0 && !refRoot) refRoot = go;
    std::string here = where + "/" + name;
    ApplyTransform(go, node, ctx, here);
    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) {
            Problem(ctx, here, "\"components\" must be an array");
        } else {
            for (const json& comp : *comps) {
                std::string typeName = !comp.is_object()        ? std::string()
                                       : comp.contains("class") ? TextMember(comp, "class", std::string())
                                                                : TextMember(comp, "type", std::string());
                const TypeInfo* type = FindType(typeName);
                if (!type || !type->CanCreate()) {
                    Problem(ctx, here, "unknown component type \"" + typeName + "\"");
                    continue;
                }
                Component* c = world.NewComponent(go, *type);
                if (c) ApplyFields(c, comp, ctx, refRoot, here);
            }
        }
    }
    if (auto ch = node.find("children"); ch != node.end()) {
        if (!ch->is_array()) {
            Problem(ctx, here, "\"children\" must be an array");
        } else {
            for (const json& child : *ch) BuildNode(child, go, ctx, refRoot, here);
        }
    }
    return go;
}

GameObject* FindInRoots(const std::vector<GameObject*>& roots, std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void ResolveRefs(BuildContext& ctx) {
    for (PendingRef& r : ctx.refs) {
        GameObject* target = nullptr;
        if (r.contextRoot) target = r.path.empty() ? r.contextRoot : r.contextRoot->Find(r.path);
        if (!target) target = FindInRoots(ctx.sceneRoots, r.path);
        if (!target) target = FindInRoots(World::Get().Roots(), r.path);
        if (!target) {
            Problem(ctx, r.where, "reference @" + r.path + " names no object");
            continue;
        }
        if (r.kind == FieldKind::ObjectRef) {
            *static_cast<Ref<GameObject>*>(r.address) = Ref<GameObject>(target);
            continue;
        }
        Component* c = nullptr;
        for (auto& comp : target->components())
            if (!r.refType || comp->typeInfo().IsA(*r.refType())) {
                c = comp.get();
                break;
            }
        if (!c) {
            Problem(ctx, r.where,
                    "@" + r.path + " has no " + (r.refType ? r.refType()->name() : "component"));
            continue;
        }
        // Every Ref<T> has the same layout; the declared type was checked above.
        *static_cast<Ref<Component>*>(r.address) = Ref<Component>(c);
    }
    ctx.refs.clear();
}

std::string ErrorPlace(const nlohmann::json::parse_error& e, std::string_view text) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    std::string msg = e.what();
    auto pos = msg.find("parse error");
    return "line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
           (pos == std::string::npos ? msg : msg.substr(pos));
}

}  // namespace

// JSON text to a document, with the place of the error. Nesting deeper than kMaxDataNesting is
// refused before parsing: every reader of our documents walks them recursively, and data from a
// file must not be able to run the stack out.
bool ParseJsonText(std::string_view text, json& out, std::string* error) {
    int depth = 0;
    bool inString = false;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxDataNesting) {
                if (error)
                    *error = "line " + std::to_string(line) + ": nested deeper than " +
                             std::to_string(kMaxDataNesting) + " levels";
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        out = json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        if (error) *error = ErrorPlace(e, text);
        return false;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

std::shared_ptr<const TemplateData> ParseTemplate(std::string_view name, std::string_view text,
                                                  std::string* error) {
    auto t = std::make_shared<TemplateData>();
    t->name = name;
    t->parsed = true;
    if (!ParseJsonText(text, t->root, error)) return nullptr;
    if (!t->root.is_object()) {
        if (error) *error = "a template must be one JSON object";
        return nullptr;
    }
    return t;
}

std::shared_ptr<const TemplateData> ReadTemplate(std::string_view name, std::string text) {
    auto t = std::make_shared<TemplateData>();
    t->name = name;
    t->text = std::move(text);
    return t;
}

const json* TemplateRoot(const TemplateData& t) {
    if (!t.parsed) {
        t.parsed = true;
        std::string error;
        if (!ParseJsonText(t.text, t.root, &error)) {
            t.broken = true;
        } else if (!t.root.is_object()) {
            t.broken = true;
            error = "a template must be one JSON object";
        }
        if (t.broken) {
            t.root = json();
            Log::Error("malformed template " + t.name + ".json: " + error);
        }
        std::string().swap(t.text);
    }
    return t.broken ? nullptr : &t.root;
}

namespace {
// Parsed scenes kept for the next load of the same file (every match loads the match scene
// again), known by path, size and write time so a file written since is read afresh. A few
// scenes at most: the menu, the match and what a session moves between.
struct KeptScene {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::shared_ptr<const SceneData> data;
};
constexpr std::size_t kKeptScenes = 4;
std::vector<KeptScene>& KeptScenes() {
    static std::vector<KeptScene> kept;
    return kept;
}
}  // namespace

std::shared_ptr<const SceneData> LoadSceneData(std::string_view name, std::string* error) {
    std::string file = "scenes/" + std::string(name) + ".json";
    const std::string path = Resources::PathOf(file);
    std::error_code sizeError, timeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    const auto written = std::filesystem::last_write_time(path, timeError);
    const bool known = !sizeError && !timeError;
    std::vector<KeptScene>& kept = KeptScenes();
    for (auto it = kept.begin(); known && it != kept.end(); ++it) {
        if (it->path != path) continue;
        if (it->size == size && it->written == written && it->data->name == name) return it->data;
        kept.erase(it);
        break;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "no scene \"" + std::string(name) + "\" (" + file + ")";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    auto data = std::make_shared<SceneData>();
    data->name = name;
    std::string why;
    if (!ParseJsonText(text, data->doc, &why)) {
        if (error) *error = file + ": " + why;
        return nullptr;
    }
    if (!data->doc.is_object() || !data->doc.contains("roots") || !data->doc["roots"].is_array()) {
        if (error) *error = file + ": a scene is an object with a \"roots\" array";
        return nullptr;
    }
    // Only what was read whole is kept: a file still being written reads as another size or time.
    if (known && text.size() == size) {
        if (kept.size() >= kKeptScenes) kept.erase(kept.begin());
        kept.push_back({path, size, written, data});
    }
    return data;
}

void ForgetKeptScenes() {
    KeptScenes().clear();
}

void InstantiateScene(const SceneData& data, int sceneHandle) {
    BuildContext ctx;
    ctx.source = "scenes/" + data.name + ".json";
    ctx.sceneHandle = sceneHandle;
    const json& roots = data.doc["roots"];
    for (std::size_t i = 0; i < roots.size(); ++i) {
        GameObject* before = ctx.sceneRoots.empty() ? nullptr : ctx.sceneRoots.back();
        GameObject* root = BuildNode(roots[i], nullptr, ctx, nullptr, "roots[" + std::to_string(i) + "]");
        // Template copies at the top level are scene roots too.
        if (root && (ctx.sceneRoots.empty() || ctx.sceneRoots.back() == before) && !root->parent())
            ctx.sceneRoots.push_back(root);
    }
    ResolveRefs(ctx);
    for (GameObject* root : ctx.sceneRoots) World::Get().ActivateNewTree(root);
}

GameObject* Instantiate(const TemplateRef& tmpl, GameObject* parent) {
    if (!tmpl.data) {
        Log::Error("Instantiate: empty template" + (tmpl.name.empty() ? "" : " " + tmpl.name));
        return nullptr;
    }
    BuildContext ctx;
    ctx.sceneHandle = World::Get().activeScene();
    GameObject* root = BuildTemplateCopy(*tmpl.data, parent, ctx);
    if (!root) return nullptr;
    ctx.source = "template " + tmpl.data->name;
    ResolveRefs(ctx);
    World::Get().ActivateNewTree(root);
    return root;
}

GameObject* Instantiate(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
    if (!tmpl.data) return Instantiate(tmpl, parent);
    // Place before activation so Awake sees the final pose.
    BuildContext ctx;
    ctx.sceneHandle = World::Get().activeScene();
    GameObject* root = BuildTemplateCopy(*tmpl.data, parent, ctx);
    if (!root) return nullptr;
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    ctx.source = "template " + tmpl.data->name;
    ResolveRefs(ctx);
    World::Get().ActivateNewTree(root);
    return root;
}

}  // namespace mower
