// Position, rotation and scale of a game object relative to its parent. Angles are degrees in
// the public API (Euler order: Y, then X, then Z, as a look-around camera expects); world units.
// World values are derived from the parent chain on demand.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace mower {

class GameObject;
class Renderer;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    // The local values are written only through the setters (data loading and tweens too), so
    // a change is known when it happens: a write that changes a value marks this transform and
    // everything below it stale, and a stale world matrix is rebuilt when next read.
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;  // world rotation in degrees, each in [0, 360)
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;  // product of the scales up the chain

    glm::vec3 forward() const;  // +Z of the object in world space
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    void Translate(const glm::vec3& delta, bool worldSpace = false);  // local: along own axes
    void Rotate(const glm::vec3& eulerDegrees);                       // about own axes
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    Transform* parent() const;
    // Changes whenever the world matrix may have (a write that changed a local value here or up
    // the chain, a new parent), and only then; never 0. Lets a cache of something derived from
    // the world matrix stay valid. Reading it costs a flag test unless something moved.
    std::uint64_t worldStamp() const {
        if (stale_) CachedWorld();
        return stamp_;
    }

    // The object's parent changed: the world matrix is stale (the world calls this).
    void ParentChanged() { MarkStale(); }

    // Moves told to the render world: a transform whose object has renderers joins the moved
    // list the first time it goes stale after the list was taken. Each entry is still alive (a
    // transform leaves the list when it is destroyed). The render world keeps the object's
    // renderers chained from here.
    void SetRenderers(Renderer* first);
    Renderer* renderers() const { return renderers_; }
    static std::vector<Transform*>& moved();
    // Takes a transform off the moved list's books after it was handled (its matrix is made
    // current, so its next change is told again).
    void MoveHandled() const {
        queued_ = false;
        worldStamp();
    }

    // While one lives, nothing may change a transform (only reads of world values run there:
    // the visibility pass, the physics step's pose refresh). Stale matrices are rebuilt on
    // demand, so this is a statement about the code inside, checked in debug builds.
    class ReadOnlyPass {
    public:
        ReadOnlyPass() { ++openPasses_; }
        ~ReadOnlyPass() { --openPasses_; }
        ReadOnlyPass(const ReadOnlyPass&) = delete;
        ReadOnlyPass& operator=(const ReadOnlyPass&) = delete;
    };

private:
    const glm::mat4& CachedWorld() const {
        if (stale_) Remake();
        return world_;
    }
    // Makes the matrix again from the local values and the parent's current matrix.
    [[gnu::noinline]] void Remake() const;
    // Marks this transform and its descendants stale (a stale transform's descendants already
    // are), telling watchers on the way.
    void MarkStale();
    static inline int openPasses_ = 0;

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable std::uint64_t stamp_ = 0;  // 0 until the first matrix is made
    mutable bool stale_ = true;
    Renderer* renderers_ = nullptr;
    mutable bool queued_ = false;  // on the moved list
};

// Euler helpers shared by transforms, tweens and data loading (degrees).
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace mower
