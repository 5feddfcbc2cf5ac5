// Scenes and templates. Both are JSON data under resources/ (scenes/<Name>.json, templates by
// resource name); the build's scene list is resources/scenes/build.json, index 0 first.
// Loading a scene replaces every object of the loaded scenes except those marked with
// DontDestroyOnLoad; it takes effect at the end of the current frame (direct load) or once the
// background load is done.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"

namespace mower {

class GameObject;

// Progress of a background scene load.
struct AsyncLoad {
    bool isDone = false;
    float progress = 0.0f;  // 0..1; 0.9 while waiting for allowSceneActivation, as loaders expect
    bool allowSceneActivation = true;
    bool failed = false;  // the scene does not exist or its data is broken
};

class SceneManager {
public:
    // Loads by name or build index; an unknown scene is an error log line and nothing changes.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    // Starts a background load; the returned record is updated each frame.
    static std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);
    static std::string ActiveSceneName();
    static int SceneCountInBuildSettings();
    static std::string SceneNameByBuildIndex(int index);  // "" when out of range
    static bool SceneExists(std::string_view name);
    // Root objects of the loaded scenes and the survivors, in load order.
    static std::vector<GameObject*> RootObjects();
};

// The object (with its subtree) survives scene loads. Only roots can be marked; a child is
// moved to the root first, as the common engines do.
void DontDestroyOnLoad(GameObject* object);

// Copies a template under `parent` (or as a scene root): a new object tree, each object active as
// the template says; Awake/OnEnable run before this returns for the active ones.
GameObject* Instantiate(const TemplateRef& tmpl, GameObject* parent = nullptr);
GameObject* Instantiate(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
// Copies a live object tree (component fields copied through their declarations).
GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);

}  // namespace mower
