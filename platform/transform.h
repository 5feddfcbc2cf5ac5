// Position, rotation and scale of a game object relative to its parent. Angles are degrees in
// the public API (Euler order: Y, then X, then Z, as a look-around camera expects); world units.
// World values are derived from the parent chain on demand.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace mower {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }

    // The local values are written only through the setters (data loading and tweens too), so
    // a change is known when it happens.
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) { localRotation_ = q; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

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
    // Changes whenever the world matrix does (the local values here or anywhere up the chain), and
    // only then; never 0. Lets a cache of something derived from the world matrix stay valid.
    std::uint64_t worldStamp() const {
        if (!CheckedInThisPass()) CachedWorld();
        return cache_.stamp;
    }

    // While one lives, no transform may change (nothing but reads of world values runs: the
    // visibility pass, the physics step's pose refresh), so each transform checks its cache
    // against its local values once, and a chain shared by many children is walked once.
    class ReadOnlyPass {
    public:
        ReadOnlyPass();
        ~ReadOnlyPass();
        ReadOnlyPass(const ReadOnlyPass&) = delete;
        ReadOnlyPass& operator=(const ReadOnlyPass&) = delete;

    private:
        bool outer_;
    };

private:
    // The world matrix is cached: it is rebuilt only when the local values or the parent's
    // matrix changed since the last call (the fields are public, so the check compares them).
    struct Cache {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        const Transform* parent = nullptr;
        std::uint64_t parentStamp = 0;
        std::uint64_t stamp = 0;          // 0: nothing cached yet
        std::uint64_t checkedInPass = 0;  // the read-only pass that last checked it (0: none)
        glm::mat4 world{1.0f};
    };
    const glm::mat4& CachedWorld() const;
    // Makes the cached matrix again from the local values under parent `p` (already current).
    [[gnu::noinline]] const glm::mat4& Remake(const Transform* p) const;
    // Inside a read-only pass, whether this transform already compared its cache in it.
    bool CheckedInThisPass() const { return openPass_ != 0 && cache_.checkedInPass == openPass_; }
    static inline std::uint64_t openPass_ = 0;  // the read-only pass under way, 0 outside one

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable Cache cache_;
};

// Euler helpers shared by transforms, tweens and data loading (degrees).
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace mower
