// The camera through real scenes: screen and world conversions, the main camera, the follow
// behaviour and the visibility callbacks as the camera and the renderers change.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine_fixture.h"
#include "engine/core/render/render_world.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace mower {

// Counts the visibility callbacks its object receives.
class SeenProbe : public Component {
    MOWER_COMPONENT(SeenProbe, Component)
public:
    int visible = 0;
    int invisible = 0;
    static void Reflect(TypeBuilder<SeenProbe>& t) {
        t.Field("visible", &SeenProbe::visible).Field("invisible", &SeenProbe::invisible);
    }
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};
MOWER_REGISTER(SeenProbe)

namespace {

using test::EngineTest;

// The camera of the entry scene: 10 up and 10 back, looking down at the origin at 45 degrees.
constexpr const char* kCamera =
    R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
        "components": [{"type": "Camera", "fieldOfView": 60}]})";

std::string Box(const std::string& name, const std::string& position, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": )" + position +
           R"(, "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer"}, {"type": "SeenProbe"})" +
           extra + "]}";
}

class CameraTest : public EngineTest {
protected:
    void TearDown() override {
        Screen::SetSize(1080, 1920);
        EngineTest::TearDown();
    }
    void Load(const std::string& roots) {
        WriteScene("View", R"({"roots": [)" + roots + "]}");
        LoadNow("View");
    }
    static SeenProbe* ProbeOf(const std::string& name) {
        GameObject* go = FindByPath(name);
        return go ? go->GetComponent<SeenProbe>() : nullptr;
    }
    static void ExpectCounts(const std::string& name, int visible, int invisible) {
        SeenProbe* p = ProbeOf(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->visible, visible) << name << " OnBecameVisible";
        EXPECT_EQ(p->invisible, invisible) << name << " OnBecameInvisible";
    }
};

struct Pose {
    glm::vec3 position;
    glm::vec3 euler;
    float fov;
};

TEST_F(CameraTest, ScreenToGroundAndBackAgreeForEveryPose) {
    Load(kCamera);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    const Pose poses[] = {
        {{0, 10, -10}, {45, 0, 0}, 60},    // the match view
        {{5, 30, 2}, {90, 0, 0}, 20},      // straight down, zoomed in (the gift view)
        {{-8, 6, 20}, {30, 135, 0}, 75},   // turned and wide
        {{3, 12, -4}, {60, -30, 10}, 45},  // rolled a little
    };
    for (const Pose& pose : poses) {
        cam->transform().SetLocalPosition(pose.position);
        cam->transform().SetLocalEulerAngles(pose.euler);
        cam->fieldOfView = pose.fov;
        for (float sx : {0.0f, 270.0f, 540.0f, 1000.0f})
            for (float sy : {0.0f, 480.0f, 960.0f, 1500.0f}) {
                glm::vec3 ground;
                if (!cam->ScreenToGround({sx, sy}, ground)) continue;  // a ray above the horizon
                EXPECT_FLOAT_EQ(ground.y, 0.0f);
                glm::vec3 back = cam->WorldToScreenPoint(ground);
                EXPECT_NEAR(back.x, sx, 0.05f) << "fov " << pose.fov;
                EXPECT_NEAR(back.y, sy, 0.05f) << "fov " << pose.fov;
                EXPECT_NEAR(back.z, glm::dot(ground - pose.position, cam->transform().forward()), 1e-3f);
                // The same point found at its depth.
                glm::vec3 again = cam->ScreenToWorldPoint(back);
                EXPECT_NEAR(glm::distance(again, ground), 0.0f, 1e-3f);
            }
    }
}

// A camera drawing into part of the screen: its pixel sizes and aspect are the rectangle's,
// screen points map through the rectangle both ways, and a rectangle from bad data stays on the
// screen and never empty.
TEST_F(CameraTest, AViewportRectangleMapsScreenPointsThroughIt) {
    Load(kCamera);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->viewportOrigin = {0.0f, 0.5625f};
    cam->viewportSize = {1.0f, 1.0f / 3.0f};
    EXPECT_EQ(cam->pixelWidth(), 1080);
    EXPECT_EQ(cam->pixelHeight(), 640);
    EXPECT_NEAR(cam->aspect(), 1080.0f / 640.0f, 1e-5f);
    // The point looked at is the middle of the rectangle, not of the screen.
    glm::vec3 origin = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(origin.x, 540.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 1080.0f + 320.0f, 1e-3f);
    for (float sx : {10.0f, 540.0f, 1000.0f})
        for (float sy : {1100.0f, 1400.0f, 1700.0f}) {
            glm::vec3 ground;
            if (!cam->ScreenToGround({sx, sy}, ground)) continue;
            glm::vec3 back = cam->WorldToScreenPoint(ground);
            EXPECT_NEAR(back.x, sx, 0.05f);
            EXPECT_NEAR(back.y, sy, 0.05f);
        }
    struct Case {
        glm::vec2 origin, size;
        int width, height;
    };
    const Case cases[] = {
        {{0.5f, 0.75f}, {1.0f, 1.0f}, 540, 480},                  // runs past the edge: clipped to it
        {{-1.0f, 0.0f}, {0.0f, -2.0f}, 1, 1},                     // negative and empty: one pixel
        {{std::nanf(""), 0.0f}, {std::nanf(""), 1.0f}, 1, 1920},  // not a number: 0
    };
    for (const Case& c : cases) {
        cam->viewportOrigin = c.origin;
        cam->viewportSize = c.size;
        EXPECT_EQ(cam->pixelWidth(), c.width);
        EXPECT_EQ(cam->pixelHeight(), c.height);
        EXPECT_TRUE(std::isfinite(cam->WorldToScreenPoint({0, 0, 0}).x));
    }
}

TEST_F(CameraTest, KnownPointsLandWhereAPlayerSeesThem) {
    Load(kCamera);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The camera looks at the origin: it is the middle of the 1080 x 1920 screen, 14.14 away.
    glm::vec3 origin = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(origin.x, 540.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 960.0f, 1e-3f);
    EXPECT_NEAR(origin.z, std::sqrt(200.0f), 1e-4f);
    // Right of the camera is right on the screen; away from it is up the screen.
    EXPECT_GT(cam->WorldToScreenPoint({3, 0, 0}).x, 540.0f);
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 3}).y, 960.0f);
    // A point on the upper edge of the 60 degree view is on the top row.
    glm::vec3 edge =
        cam->transform().position() +
        glm::angleAxis(glm::radians(-30.0f), cam->transform().right()) * cam->transform().forward() * 5.0f;
    EXPECT_NEAR(cam->WorldToScreenPoint(edge).y, 1920.0f, 0.05f);
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 20, -30}).z, 0.0f);
    // The ray through the centre meets the ground under the camera's gaze.
    glm::vec3 ground;
    ASSERT_TRUE(cam->ScreenToGround({540, 960}, ground));
    EXPECT_NEAR(glm::length(ground), 0.0f, 1e-4f);
    // Looking up, the centre never meets the ground.
    cam->transform().SetLocalEulerAngles({-20, 0, 0});
    EXPECT_FALSE(cam->ScreenToGround({540, 960}, ground));
    // The backend sets the real size; the middle moves with it.
    cam->transform().SetLocalEulerAngles({45, 0, 0});
    Screen::SetSize(540, 960);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).x, 270.0f, 1e-3f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).y, 480.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheTaggedCameraAndIsFoundAgainWhenItGoes) {
    Load(std::string(R"({"name": "Side", "components": [{"type": "Camera"}]},)") + kCamera);
    Camera* first = Camera::main();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Main Camera");
    EXPECT_EQ(Camera::main(), first);

    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "the untagged camera is never the main one";
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), first);

    GameObject* side = FindByPath("Side");
    Destroy(first->gameObject());
    Frame();
    EXPECT_EQ(Camera::main(), nullptr);
    side->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), side->GetComponent<Camera>());
}

TEST_F(CameraTest, VisibleOnceOnEntryInvisibleOnceOnLeavingAsTheCameraMoves) {
    Load(std::string(kCamera) + "," + Box("Near", "[0, 0, 0]") + "," + Box("Behind", "[0, 0, -40]"));
    // The first frame in view raises Visible once; what was never seen raises nothing.
    ExpectCounts("Near", 1, 0);
    ExpectCounts("Behind", 0, 0);
    auto* renderer = FindByPath("Near")->GetComponent<MeshRenderer>();
    EXPECT_TRUE(renderer->isVisible());
    Frame(5);
    ExpectCounts("Near", 1, 0);

    Transform& cam = Camera::main()->transform();
    cam.SetLocalPosition({500, 10, -10});
    Frame(3);
    ExpectCounts("Near", 1, 1);
    EXPECT_FALSE(renderer->isVisible());

    // Turned round, the camera now sees the box that was behind it.
    cam.SetLocalPosition({0, 10, -10});
    cam.SetLocalEulerAngles({45, 180, 0});
    Frame(3);
    ExpectCounts("Near", 1, 1);
    ExpectCounts("Behind", 1, 0);
    cam.SetLocalEulerAngles({45, 0, 0});
    Frame(3);
    ExpectCounts("Near", 2, 1);
    ExpectCounts("Behind", 1, 1);
}

TEST_F(CameraTest, BoxesAtTheEdgeOfTheViewCountByTheirSize) {
    // The portrait view is 9.2 wide at the origin's depth. The edge box's centre is outside the
    // left edge but its side reaches in; the other box is wholly out.
    Load(std::string(kCamera) + "," + Box("Edge", "[-4.8, 0, 0]") + "," + Box("Out", "[-6, 0, 0]"));
    ExpectCounts("Edge", 1, 0);
    ExpectCounts("Out", 0, 0);
    // Scaled up, the far box reaches into the view too.
    FindByPath("Out")->transform().SetLocalScale(glm::vec3(4.0f));
    Frame();
    ExpectCounts("Out", 1, 0);
}

TEST_F(CameraTest, DisablingOrDeactivatingAVisibleRendererRaisesInvisibleOnce) {
    Load(std::string(kCamera) + "," + Box("A", "[0, 0, 0]") + "," + Box("B", "[2, 0, 0]"));
    auto* a = FindByPath("A")->GetComponent<MeshRenderer>();
    GameObject* b = FindByPath("B");
    a->SetEnabled(false);
    b->SetActive(false);
    Frame(3);
    ExpectCounts("A", 1, 1);
    // The inactive object still hears it, so its behaviours know they are unseen.
    EXPECT_EQ(b->GetComponent<SeenProbe>()->invisible, 1);
    EXPECT_EQ(b->GetComponent<SeenProbe>()->visible, 1);
    EXPECT_FALSE(a->isVisible());

    a->SetEnabled(true);
    b->SetActive(true);
    Frame(3);
    ExpectCounts("A", 2, 1);
    ExpectCounts("B", 2, 1);
}

TEST_F(CameraTest, AnObjectWithSeveralRenderersIsVisibleWhileAnyIs) {
    Load(std::string(kCamera) + "," +
         Box("Label", "[0, 0, 0]", R"(, {"type": "TextMesh", "text": "Mowzilla", "characterSize": 0.5})"));
    GameObject* go = FindByPath("Label");
    auto* mesh = go->GetComponent<MeshRenderer>();
    auto* text = go->GetComponent<TextMesh>();
    ExpectCounts("Label", 1, 0);
    mesh->SetEnabled(false);
    Frame(2);
    ExpectCounts("Label", 1, 0);
    EXPECT_TRUE(text->isVisible());
    text->SetEnabled(false);
    Frame(2);
    ExpectCounts("Label", 1, 1);
    mesh->SetEnabled(true);
    Frame(2);
    ExpectCounts("Label", 2, 1);
    // Removing the last seen renderer counts as leaving the view.
    Destroy(mesh);
    Frame(2);
    ExpectCounts("Label", 2, 2);
}

// Renderers that held still for a while are culled by the cell they were filed in; whatever
// changes afterwards (the renderer, its parent, its mesh or filter, the camera) must still show.
TEST_F(CameraTest, RenderersThatHeldStillStillFollowEveryChange) {
    Load(std::string(kCamera) + "," + Box("Still", "[0, 0, 0]") + "," +
         R"({"name": "Parent", "position": [2, 0, 0], "children": [)" + Box("Child", "[0, 0, 0]") + "]}");
    Frame(20);  // long enough to settle
    ExpectCounts("Still", 1, 0);
    ExpectCounts("Parent/Child", 1, 0);

    // The settled renderer itself moves out and back.
    Transform& still = FindByPath("Still")->transform();
    still.SetLocalPosition({0, 0, -40});
    Frame();
    ExpectCounts("Still", 1, 1);
    still.SetLocalPosition({0, 0, 0});
    Frame(20);
    ExpectCounts("Still", 2, 1);

    // Only the parent moves.
    FindByPath("Parent")->transform().SetLocalPosition({300, 0, 0});
    Frame();
    ExpectCounts("Parent/Child", 1, 1);
    FindByPath("Parent")->transform().SetLocalPosition({2, 0, 0});
    Frame(20);
    ExpectCounts("Parent/Child", 2, 1);

    // The mesh name changes from code: none draws nothing, a name again draws.
    auto* filter = FindByPath("Still")->GetComponent<MeshFilter>();
    filter->mesh = "";
    Frame();
    ExpectCounts("Still", 2, 2);
    filter->mesh = "sphere";
    Frame();
    ExpectCounts("Still", 3, 2);
    Frame(20);

    // The filter goes.
    Destroy(filter);
    Frame(2);
    ExpectCounts("Still", 3, 3);
    EXPECT_FALSE(FindByPath("Still")->GetComponent<MeshRenderer>()->isVisible());
}

// What reaches a settled renderer without a write to its own transform: a new parent, its own
// mesh edited in place, a shared mesh edited, its destruction; and a renderer disabled while the
// camera turned away and back hears nothing until it is enabled again.
TEST_F(CameraTest, SettledRenderersFollowWhatReachesThemFromElsewhere) {
    Load(std::string(kCamera) + "," + Box("Still", "[0, 0, 0]") + "," + Box("Other", "[2, 0, 0]") + "," +
         R"({"name": "Far", "position": [300, 0, 0]})");
    Frame(20);  // long enough to settle
    ExpectCounts("Still", 1, 0);
    GameObject* still = FindByPath("Still");

    // Re-parented keeping its local values, it lands under the far object, and back.
    still->SetParent(FindByPath("Far"));
    Frame();
    ExpectCounts("Far/Still", 1, 1);
    still->SetParent(nullptr);
    Frame(20);
    ExpectCounts("Still", 2, 1);

    // Its own copy of the mesh, edited in place, moves off to the side; then comes back.
    auto* filter = still->GetComponent<MeshFilter>();
    Mesh* own = filter->ownMesh();
    Frame(20);
    const std::vector<glm::vec3> shape = own->vertices();
    std::vector<glm::vec3> moved = shape;
    for (glm::vec3& v : moved) v.x += 200.0f;
    own->SetVertices(moved);
    Frame();
    ExpectCounts("Still", 2, 2);
    own->SetVertices(shape);
    Frame(20);
    ExpectCounts("Still", 3, 2);

    // A shared mesh edited (every cube changes): the other box follows it out.
    auto* other = FindByPath("Other")->GetComponent<MeshFilter>();
    const std::shared_ptr<Mesh> cube = other->sharedMesh();
    const std::vector<glm::vec3> cubeShape = cube->vertices();
    std::vector<glm::vec3> far = cubeShape;
    for (glm::vec3& v : far) v.z -= 200.0f;
    cube->SetVertices(far);
    Frame();
    ExpectCounts("Other", 1, 1);
    cube->SetVertices(cubeShape);
    Frame(20);
    ExpectCounts("Other", 2, 1);

    // Disabled, then the camera turns away and back: nothing until it is enabled.
    auto* renderer = FindByPath("Other")->GetComponent<MeshRenderer>();
    renderer->SetEnabled(false);
    Frame();
    ExpectCounts("Other", 2, 2);
    Transform& cam = Camera::main()->transform();
    cam.SetLocalEulerAngles({45, 180, 0});
    Frame(3);
    cam.SetLocalEulerAngles({45, 0, 0});
    Frame(3);
    ExpectCounts("Other", 2, 2);
    renderer->SetEnabled(true);
    Frame();
    ExpectCounts("Other", 3, 2);
    EXPECT_TRUE(renderer->isVisible());

    // Marked for destruction, it reads as unseen at the next pass, before it is gone.
    auto* doomed = still->GetComponent<MeshRenderer>();
    ASSERT_TRUE(doomed->isVisible());
    Destroy(still);
    RenderWorld::Get().UpdateVisibility();
    EXPECT_FALSE(doomed->isVisible());
    EXPECT_TRUE(renderer->isVisible());
}

// Settled boxes over many cells, the camera flying over them: every renderer's state is what a
// plain test of its box against the view gives, frame after frame.
TEST_F(CameraTest, SettledBoxesAgreeWithAPlainTestAsTheCameraFlies) {
    std::string roots = kCamera;
    for (int x = -6; x <= 6; ++x)
        for (int z = -6; z <= 6; ++z)
            roots += "," + Box("B" + std::to_string(x) + "_" + std::to_string(z),
                               "[" + std::to_string(x * 5.5f) + ", 0, " + std::to_string(z * 5.5f) + "]");
    Load(roots);
    Frame(10);
    Camera* cam = Camera::main();
    Transform& t = cam->transform();
    int seen = 0, unseen = 0;
    for (int step = 0; step < 240; ++step) {
        const float a = float(step) * 0.05f;
        t.SetLocalPosition(
            {std::sin(a) * 25.0f, 8.0f + 6.0f * std::sin(a * 0.7f), std::cos(a * 1.3f) * 25.0f});
        t.SetLocalEulerAngles({40.0f + 20.0f * std::sin(a * 0.9f), float(step) * 3.0f, 0});
        Frame();
        const Frustum view = Frustum::FromMatrix(cam->viewProjection());
        for (Renderer* r : RenderWorld::Get().renderers()) {
            const bool expected = view.Intersects(r->bounds());
            ASSERT_EQ(r->isVisible(), expected) << r->gameObject()->name() << " at step " << step;
            (expected ? seen : unseen)++;
        }
    }
    EXPECT_GT(seen, 1000);
    EXPECT_GT(unseen, 1000);
}

// A filter's own copy belongs to the mesh it was made from: a new name draws the named mesh, and
// editing after that copies the new one instead of changing what every filter of it shares.
TEST_F(CameraTest, AFiltersOwnCopyIsDroppedWhenItsNameChanges) {
    Load(Box("A", "[0, 0, 0]") + "," + Box("B", "[3, 0, 0]"));
    auto* a = FindByPath("A")->GetComponent<MeshFilter>();
    auto* b = FindByPath("B")->GetComponent<MeshFilter>();
    b->mesh = "cone";
    a->ownMesh()->Clear();
    a->mesh = "cone";
    EXPECT_EQ(a->sharedMesh(), b->sharedMesh());
    const std::size_t cone = b->sharedMesh()->vertices().size();
    ASSERT_GT(cone, 0u);
    a->ownMesh()->Clear();
    EXPECT_EQ(b->sharedMesh()->vertices().size(), cone);
    EXPECT_NE(a->sharedMesh(), b->sharedMesh());
}

TEST_F(CameraTest, WithoutACameraNothingIsVisible) {
    Load(Box("Lonely", "[0, 0, 0]"));
    Frame(3);
    ExpectCounts("Lonely", 0, 0);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, FollowCameraKeepsItsOffsetFromThePlayer) {
    Load(R"({"name": "Main Camera", "tag": "MainCamera", "rotation": [50, 0, 0],
             "components": [{"type": "Camera"}, {"type": "CameraFollow", "offset": [0, 12, -8]}]},
            {"name": "Mower", "tag": "Player", "position": [5, 0, 5]})");
    Transform& cam = Camera::main()->transform();
    Transform& mower = FindByPath("Mower")->transform();
    EXPECT_NEAR(glm::distance(cam.position(), glm::vec3(5, 12, -3)), 0.0f, 1e-5f);
    mower.SetLocalPosition({-20, 0, 40});
    Frame();
    EXPECT_NEAR(glm::distance(cam.position(), glm::vec3(-20, 12, 32)), 0.0f, 1e-5f);
    EXPECT_NEAR(cam.eulerAngles().x, 50.0f, 1e-3f) << "the rotation set in the scene stays";

    // Smoothed, it closes in on the goal without passing it.
    auto* follow = Camera::main()->GetComponent<CameraFollow>();
    follow->smoothTime = 0.3f;
    mower.SetLocalPosition({0, 0, 40});
    float last = glm::distance(cam.position(), glm::vec3(0, 12, 32));
    for (int i = 0; i < 120; ++i) {
        Frame();
        float d = glm::distance(cam.position(), glm::vec3(0, 12, 32));
        EXPECT_LE(d, last + 1e-5f);
        EXPECT_LE(cam.position().x, 1e-4f) << "no overshoot past the goal";
        last = d;
    }
    EXPECT_LT(last, 0.01f);
}

TEST_F(CameraTest, FollowFindsAPlayerCreatedLater) {
    Load(R"({"name": "Main Camera", "tag": "MainCamera",
             "components": [{"type": "Camera"}, {"type": "CameraFollow", "offset": [0, 10, -10]}]})");
    Frame(2);
    GameObject* mower = CreateGameObject("Mower");
    mower->SetTag("Player");
    mower->transform().SetLocalPosition({7, 0, 7});
    Frame(40);  // the tag search runs twice a second
    EXPECT_NEAR(glm::distance(Camera::main()->transform().position(), glm::vec3(7, 10, -3)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace mower
