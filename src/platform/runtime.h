#pragma once

// The frame loop.
//
// One game thread runs everything; nothing is locked. Each frame does, in this
// order:
//   1. scene change: a direct load or a released held load asked for in the
//      previous frame replaces the active scene (objects kept alive stay); the
//      new scene's components wake (creation), then the "scene loaded" notice;
//   2. clock: the frame's time advances; then, when the screen's size differs
//      from the last frame's (a resized window, a turned device), the
//      screen-changed notice, so that layouts are redone before any tap;
//   3. input: the backend's presses; a press that began is hit-tested against
//      the UI controls (event gate, groups, drawing order);
//   4. first-frame steps of components that have not had theirs;
//   5. per-frame steps;
//   6. delayed calls that fell due;
//   7. frame tasks whose wait is over, in the order they were started;
//   8. tweens, animators and particle effects;
//   9. end-of-frame steps;
//  10. destruction of objects destroyed during the frame, and the settings
//      written if they changed;
//  11. media advance, then the draw list handed to the backend to render: built
//      from the objects when something marked the picture changed (see
//      scene_object.h) or the screen's size differs, else the last one again.
// Between frames `secondsUntilDue` says when the next one is needed, so that a
// driver may sleep until then (`secondsUntilFrameWanted` lets a slow motion
// wait for as long as it still looks smooth); after such a sleep
// (`allowLongFrame`) the next frame may last up to that time plus the usual
// longest frame, so that a sleep neither skips nor delays anything that was due.
// Components created during a frame wake at once; their first-frame step comes
// in step 4 of the next frame. A destroyed object drops out of every look-up
// and gets no further calls at once; its memory goes in step 10.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_list_builder.h"
#include "platform/frame_clock.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/tween.h"
#include "platform/typesetter.h"

namespace flagtable {

class Animator;
class Camera;
class ParticleEffect;
class Selectable;

// Where the runtime's debug log and trace lines go, stamped with the frame time.
class RuntimeOutput {
  public:
    virtual ~RuntimeOutput() = default;
    virtual void log(double time, std::string_view text) = 0;
    virtual void trace(double time, std::string_view text) = 0;
};

// Drops every line (benchmarks, tools).
class SilentOutput : public RuntimeOutput {
  public:
    void log(double, std::string_view) override {}
    void trace(double, std::string_view) override {}
};

class Input {
  public:
    bool pressBegan() const { return frame_.pressBegan; }
    bool pressed() const { return frame_.pressed; }
    Vec2 pointer() const { return frame_.pointer; }
    void set(const InputFrame& frame) { frame_ = frame; }

  private:
    InputFrame frame_;
};

inline constexpr int kSleepTimeoutNever = -1;
inline constexpr int kSleepTimeoutSystem = -2;

struct RuntimeOptions {
    double fixedFrameTime = 0;  // 0: take each frame's time from the backend
    std::uint64_t seed = 1;
    std::filesystem::path assetRoot;  // empty: the backend's
};

// A stall (a dragged window, a debugger, a hidden page) is not allowed to leap
// the game ahead by more than this in one frame.
inline constexpr double kLongestFrameSeconds = 0.1;
// A driver's frames, while anything runs, come no closer than this.
inline constexpr double kShortestFrameSeconds = 1.0 / 60;

class Runtime {
  public:
    Runtime(Backend& backend, Preferences& preferences, SceneTable scenes, RuntimeOutput& output,
            RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Loads the first scene at once, before the first frame.
    void boot(std::string_view sceneName);
    void runFrame();
    bool quitRequested() const { return quitRequested_; }
    // Game seconds from now until the next frame is needed by anything: 0 when
    // something runs every frame (a scene load, a first step, a tween, a playing
    // animation or burst, a task awaiting the next frame, a behaviour's steps),
    // kNeverDue when nothing but input can change anything.
    double secondsUntilDue() const;
    // When a sleeping driver needs its next frame: the same, but a behaviour's
    // steps that change something in every frame want one only as often as
    // they show smoothly (`smoothFrameSeconds`).
    double secondsUntilFrameWanted() const;
    // The coming frame may last until what is due now, plus the longest frame:
    // a driver calls it when it slept until `secondsUntilDue`.
    void allowLongFrame() { longestFrame_ = kLongestFrameSeconds + secondsUntilDue(); }

    // Scenes.
    void loadScene(int buildIndex);
    std::shared_ptr<HeldSceneLoad> loadSceneHeld(int buildIndex);
    const std::string& activeSceneName() const;
    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    const Scene& persistentScene() const { return *persistent_; }
    const SceneTable& sceneTable() const { return scenes_; }
    Subscription onSceneLoaded(std::function<void(const std::string&, LoadMode)> listener);
    Subscription onScreenChanged(std::function<void(ScreenSize)> listener);
    void keepAlive(GameObject& object);
    void destroy(GameObject& object);

    // Look-ups over the loaded scenes (the active one first), active objects only.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (found || !o.activeInHierarchy()) return;
            if (T* c = o.getComponent<T>(); c && c->enabled()) found = c;
        });
        return found;
    }
    // Every object of the loaded scenes, parents before children.
    void forEachObject(const std::function<void(GameObject&)>& visit) const;
    Camera* mainCamera() const;

    // Services.
    const FrameClock& clock() const { return clock_; }
    float deltaTime() const { return clock_.deltaTime(); }
    const Input& input() const { return input_; }
    ScreenSize screen() const { return backend_.screenSize(); }
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int timeout);
    Preferences& prefs() { return prefs_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    Tweens& tweens() { return tweens_; }
    Typesetter& text() { return text_; }
    // What the current state would draw: built again when the picture was marked
    // changed, valid until the next build (its items' objects until the end of
    // the frame).
    const DrawList& drawList();
    std::uint64_t drawListsBuilt() const { return drawListsBuilt_; }
    std::uint64_t worldWalks() const { return drawListBuilder_.worldWalks(); }
    TaskScheduler& tasks() { return tasks_; }
    Backend& backend() const { return backend_; }
    // Device services, traced.
    void vibrate();
    void playFullScreenMovie(const std::string& file, Color background, MovieControls controls,
                             MovieScaling scaling);
    // Not traced: it changes nothing the game sees.
    void prepareMovie(const std::string& file);
    std::string systemLanguage();
    void openUrl(const std::string& url);

    void log(std::string_view text);
    void trace(std::string_view text);

    // One value of type T for the whole program run (what the game keeps in statics).
    template <class T>
    T& programState() {
        auto& slot = programState_[std::type_index(typeid(T))];
        if (!slot.has_value()) slot = std::make_shared<T>();
        return *std::any_cast<std::shared_ptr<T>&>(slot);
    }

    // UI. A tap at screen pixels; returns the control it pressed, if any.
    Selectable* tap(Vec2 pixel);
    // Operates a control as a tap on it would, through the gate and its groups.
    bool click(GameObject& control);
    bool eventGateOpen() const;
    // Runs in the input phase of every frame, after the backend's presses (scripted input).
    void setInputHook(std::function<void()> hook) { inputHook_ = std::move(hook); }

    // Called by objects and components. A change under a canvas leaves the
    // world's part of the picture as it was, so its part of the list is kept.
    void markPictureChanged() {
        ++pictureRevision_;
        ++worldRevision_;
    }
    void markInterfaceChanged() { ++pictureRevision_; }
    void componentAdded(Component& component);
    void objectActivated(GameObject& object);
    void objectDeactivated(GameObject& object);
    void scheduleInvoke(Component& owner, std::string_view name, float delay);
    void cancelInvokes(const Component& owner);
    // The owner of every delayed call not yet made (checks that none outlives it).
    std::vector<const Component*> invokeOwners() const;
    void requestActivation(HeldSceneLoad& load);

  private:
    struct Invocation {
        Component* owner;
        std::string name;
        double due;
        std::uint64_t issuedFrame;
    };

    void wake(GameObject& object);
    void wakeComponent(Component& component);
    void replaceScene(int buildIndex);
    void deleteTree(GameObject& object);
    void markDestroyed(GameObject& object);
    void flushDestroyed();
    void runStarts();
    void runUpdates(bool late);
    void runInvocations();
    void stepAnimations();
    void dispatchInput();
    bool somethingRunsEveryFrame() const;
    double secondsUntilWaitsDue() const;
    double secondsUntilStepsDue(double* smooth = nullptr) const;
    double secondsUntilInvocationDue() const;

    Backend& backend_;
    Preferences& prefs_;
    SceneTable scenes_;
    RuntimeOutput& output_;
    FrameClock clock_;
    Random random_;
    Resources resources_;
    TaskScheduler tasks_;
    Tweens tweens_;
    Typesetter text_;
    DrawListBuilder drawListBuilder_;
    Input input_;
    std::uint64_t pictureRevision_ = 0;
    std::uint64_t worldRevision_ = 0;
    std::optional<std::uint64_t> builtRevision_;  // what the last draw list shows
    std::optional<std::uint64_t> builtWorldRevision_;
    std::uint64_t drawListsBuilt_ = 0;
    double longestFrame_ = kLongestFrameSeconds;
    int sleepTimeout_ = kSleepTimeoutSystem;
    bool quitRequested_ = false;

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::optional<int> pendingLoad_;
    std::vector<std::shared_ptr<HeldSceneLoad>> heldLoads_;
    Signal<const std::string&, LoadMode> sceneLoaded_;
    Signal<ScreenSize> screenChanged_;
    ScreenSize lastScreen_;

    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Animator*> animators_;
    std::vector<ParticleEffect*> particles_;
    std::vector<Camera*> cameras_;
    std::vector<Invocation> invocations_;
    std::vector<GameObject*> destroyedRoots_;
    Selectable* dragging_ = nullptr;
    std::function<void()> inputHook_;
    std::unordered_map<std::type_index, std::any> programState_;
};

}  // namespace flagtable
