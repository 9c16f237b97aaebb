/*
 * Checks scene loading, object lookup and parent-child transforms on the test runtime. The loading
 * tests share three scenes that differ in a marker object and each hold a keeper, so the keeper
 * that survives and the marker present tell which load took effect. Loads take effect at a frame
 * and not inside the call, which is why the tests step frames between asking for a scene and
 * looking at it.
 */
#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

// Like the sound registry: the first copy lives on, later copies remove themselves.
class Keeper : public Behaviour {
public:
    // Held by the runtime as program state and not by a scene, so the pointer and the count carry
    // over from one load to the next.
    struct Registry {
        Keeper* instance = nullptr;
        int created = 0;
    };
    void awake() override {
        auto& registry = runtime().programState<Registry>();
        // Counted before the check, so copies that remove themselves are included.
        ++registry.created;
        if (!registry.instance) {
            registry.instance = this;
            runtime().keepAlive(gameObject());
            // Just the copy that stays subscribes, so a load logs one line however many copies
            // were made. The handler uses this, so the subscription is stored in a member and
            // lives as long as the object.
            loaded_ = runtime().onSceneLoaded([this](const std::string& name, LoadMode mode) {
                runtime().log("loaded " + name + " " + std::string(loadModeName(mode)));
            });
        } else {
            runtime().destroy(gameObject());
        }
    }

private:
    Subscription loaded_;
};

void scene(Scene& s, const std::string& marker) {
    s.createRoot(marker);
    GameObject& keeper = s.createRoot("keeper");
    keeper.addComponent<Keeper>();
    // The child shows that keeping or destroying a keeper applies to what hangs below it too.
    keeper.createChild("kept child");
}

struct SceneFixture : ::testing::Test {
    TestRuntime t{{{"A", [](Scene& s) { scene(s, "in A"); }},
                   {"B", [](Scene& s) { scene(s, "in B"); }},
                   {"C", [](Scene& s) { scene(s, "in C"); }}}};
    void SetUp() override { t.boot("A"); }
};

TEST_F(SceneFixture, HeldLoadWaitsForReleaseThenReplacesTheScene) {
    // Scenes are loaded by index here: 0 is A, 1 is B and 2 is C. Without a release the new scene
    // stays inactive however many frames pass.
    auto held = t.runtime->loadSceneHeld(1);
    t.frames(10);
    EXPECT_EQ(t.runtime->activeSceneName(), "A");
    held->allowActivation();
    held->allowActivation();  // a second release of the same load changes nothing
    EXPECT_EQ(t.runtime->activeSceneName(), "A") << "activation waits for the next frame";
    t.frames(1);
    EXPECT_EQ(t.runtime->activeSceneName(), "B");
    EXPECT_NE(t.runtime->find("in B"), nullptr);
    EXPECT_EQ(t.runtime->find("in A"), nullptr);
    EXPECT_TRUE(held->done());
}

TEST_F(SceneFixture, KeptObjectSurvivesLoadsAndLaterCopiesRemoveThemselves) {
    GameObject* kept = t.runtime->find("keeper");
    ASSERT_NE(kept, nullptr);
    t.runtime->loadScene(1);
    t.frames(1);
    t.runtime->loadScene(2);
    t.frames(1);
    EXPECT_EQ(t.runtime->find("keeper"), kept);
    // A copy that had not removed itself would add two objects, itself and its child, and a marker
    // left from an earlier scene one more.
    EXPECT_EQ(t.runtime->findAllWithTag(kUntagged).size(), 3u) << "keeper, its child, the marker";
    EXPECT_NE(t.runtime->find("keeper/kept child"), nullptr);
    // One keeper awoke in each of the three scenes, so the later copies did run before they were
    // removed.
    EXPECT_EQ(t.runtime->programState<Keeper::Registry>().created, 3);
    // One notice per load reaches the one subscriber that still exists.
    EXPECT_EQ(t.output.logTexts(),
              (std::vector<std::string>{"loaded A Single", "loaded B Single", "loaded C Single"}));
}

TEST_F(SceneFixture, DirectLoadDropsAPendingHeldLoad) {
    auto held = t.runtime->loadSceneHeld(1);
    t.runtime->loadScene(2);
    t.frames(1);
    EXPECT_EQ(t.runtime->activeSceneName(), "C");
    EXPECT_TRUE(held->dropped());
    // Releasing a dropped load must have no effect: scene C stays active over the next frames.
    held->allowActivation();
    t.frames(2);
    EXPECT_EQ(t.runtime->activeSceneName(), "C");
}

TEST_F(SceneFixture, LoadsAreTraced) {
    auto held = t.runtime->loadSceneHeld(1);
    held->allowActivation();
    t.frames(1);
    t.runtime->loadScene(2);
    t.frames(1);
    // A held load is traced in two steps, preload and activate, where a direct load has the single
    // line "scene load". Both end with the loaded line.
    EXPECT_EQ(t.output.traceTexts(),
              (std::vector<std::string>{"scene load A", "scene loaded A", "scene preload B",
                                        "scene activate B", "scene loaded B", "scene load C",
                                        "scene loaded C"}));
}

TEST(SceneLookups, FindByNamePathAndTagSeeActiveObjectsOnly) {
    TestRuntime t([](Scene& s) {
        GameObject& root = s.createRoot("root");
        GameObject& a = root.createChild("a");
        a.setTag("box");
        GameObject& b = root.createChild("b");
        b.setTag("box");
        b.setActive(false);
        // A second object named a, one level deeper, makes the bare name ambiguous; the lookup
        // must give the one directly under root.
        root.createChild("c").createChild("a");
    });
    t.boot();
    auto& rt = *t.runtime;
    EXPECT_EQ(rt.find("a"), rt.find("root/a"));
    EXPECT_NE(rt.find("root/c/a"), nullptr);
    EXPECT_EQ(rt.find("b"), nullptr);
    EXPECT_EQ(rt.find("root/b"), nullptr);
    EXPECT_EQ(rt.find("root/x"), nullptr);
    // Two objects carry the tag, but b is inactive and is left out.
    EXPECT_EQ(rt.findAllWithTag("box").size(), 1u);
    EXPECT_EQ(rt.findWithTag("box"), rt.find("a"));
    EXPECT_EQ(rt.findWithTag("Box"), nullptr) << "tags compare case-sensitively";
    GameObject* root = rt.find("root");
    // Access through the parent still reaches the inactive b, unlike the searches above. An index
    // past the last child gives null.
    EXPECT_EQ(root->child(1)->name(), "b");
    EXPECT_EQ(root->findChild("c")->path(), "root/c");
    EXPECT_EQ(root->child(7), nullptr);
}

TEST(SceneTransforms, WorldPositionFollowsParentsMoveAndTurn) {
    GameObject* child = nullptr;
    GameObject* parent = nullptr;
    // The builder runs during boot, so both pointers are null until then and must not be used
    // earlier.
    TestRuntime t([&](Scene& s) {
        parent = &s.createRoot("parent");
        parent->setLocalPosition({10, 0, 1});
        child = &parent->createChild("child");
        child->setLocalPosition({5, 0, 2});
    });
    t.boot();
    EXPECT_EQ(child->worldPosition(), (Vec3{15, 0, 3}));
    parent->setLocalRotationZ(90);
    // A quarter turn carries the child's offset (5, 0) to (0, 5), so it ends at (10, 5). The
    // comparison allows for rounding in the rotation.
    const Vec3 turned = child->worldPosition();
    EXPECT_NEAR(turned.x, 10, 1e-4);
    EXPECT_NEAR(turned.y, 5, 1e-4);
    // Setting a world position has to undo the parent's turn: the child needs the offset (-10, 0)
    // from its parent, which is (0, 10) in the parent's own axes.
    child->setWorldPosition({0, 0, 3});
    const Vec3 moved = child->worldPosition();
    EXPECT_NEAR(moved.x, 0, 1e-4);
    EXPECT_NEAR(moved.y, 0, 1e-4);
}

}  // namespace
}  // namespace flagtable
