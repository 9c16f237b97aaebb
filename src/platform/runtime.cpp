/*
 * Runs the frame loop over one active scene and one persistent scene that survives scene changes.
 * `runFrame` fixes the order of the steps, from a pending scene load through input, updates and
 * timed work to deletion, saving and drawing. Destruction has two stages: `markDestroyed` switches
 * objects off at once, and `flushDestroyed` frees them later, so running loops keep valid
 * pointers. `wakeComponent` enters components in the lists that these loops walk, and `deleteTree`
 * takes them out. The secondsUntil methods work out how long the next frame can wait.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <utility>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/particle_effect.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// A delayed call counts as due this many seconds early, so that rounding does not put it off by a
// frame. `secondsUntilInvocationDue` subtracts the same amount, which keeps the wait and the test
// in step.
constexpr double kDueTolerance = 1e-6;
constexpr std::string_view kPersistentSceneName = "DontDestroyOnLoad";

void visitTree(GameObject& object, const std::function<void(GameObject&)>& visit) {
    // Tested before the visit, so a visit that marks the object destroyed, as in `markDestroyed`,
    // still reaches its children. The child count is read anew each time because a visit may add
    // children.
    if (object.destroyed()) return;
    visit(object);
    for (std::size_t i = 0; i < object.childCount(); ++i) visitTree(*object.child(i), visit);
}

void forEachComponent(GameObject& root, const std::function<void(Component&)>& visit) {
    visitTree(root, [&](GameObject& o) {
        for (const auto& c : o.components()) visit(*c);
    });
}

bool blockedByGroups(const GameObject& object) {
    // One group with `blocksTaps` off takes its whole subtree out of hit testing, whatever the
    // groups nearer to the object say.
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (const auto* group = o->getComponent<UIGroup>(); group && !group->blocksTaps)
            return true;
    }
    return false;
}

std::optional<Vec2> toLocal(const RectFrame& frame, Vec2 canvasPoint) {
    // A frame squashed to nothing, such as one scaled to zero, has no inverse and so no local
    // point.
    if (!frame.toRoot.invertible()) return std::nullopt;
    return frame.toRoot.inverse().apply(canvasPoint);
}

std::optional<Vec2> toLocal(const GameObject& object, Vec2 canvasPoint) {
    return toLocal(object.rectFrame(), canvasPoint);
}

// The topmost raycast target under the point in this canvas: later siblings
// and children draw over earlier ones.
GameObject* topmostTarget(GameObject& object, Vec2 canvasPoint) {
    if (object.destroyed() || !object.activeInHierarchy()) return nullptr;
    // Children come before the object's own graphic and are not limited to its rectangle, so a
    // child that sticks out can still be hit. The test precedes the decrement, so the unsigned
    // index ends at zero without wrapping.
    for (std::size_t i = object.childCount(); i-- > 0;) {
        if (GameObject* hit = topmostTarget(*object.child(i), canvasPoint)) return hit;
    }
    const auto* graphic = object.getComponent<Graphic>();
    if (!graphic || !graphic->enabled() || !graphic->raycastTarget || blockedByGroups(object))
        return nullptr;
    const RectFrame frame = object.rectFrame();
    const auto local = toLocal(frame, canvasPoint);
    return local && frame.contains(*local) ? &object : nullptr;
}

}  // namespace

// `preferences` must outlive the runtime, whose destructor still flushes them.
Runtime::Runtime(Backend& backend, Preferences& preferences, SceneTable scenes,
                 RuntimeOutput& output, RuntimeOptions options)
    : backend_(backend),
      prefs_(preferences),
      scenes_(std::move(scenes)),
      output_(output),
      clock_(options.fixedFrameTime),
      random_(options.seed),
      resources_(options.assetRoot.empty() ? backend.assetRoot() : options.assetRoot, backend,
                 [this](std::string_view t) { log(t); }),
      tasks_(clock_, [this](std::string_view t) { log(t); }),
      tweens_(clock_),
      // A small atlas first: it grows when the texts need it.
      text_(
          resources_.root() / "fonts", [this](std::string_view t) { log(t); }, 512),
      drawListBuilder_(text_),
      persistent_(std::make_unique<Scene>(*this, std::string(kPersistentSceneName), -1)) {}

Runtime::~Runtime() {
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots_) markDestroyed(*root);
    }
    // Runs while the members still exist, since `onDestroy` may use them. The settings are flushed
    // afterwards so that changes made there are saved as well.
    flushDestroyed();
    prefs_.flush();
}

void Runtime::log(std::string_view text) {
    output_.log(clock_.now(), text);
}
void Runtime::trace(std::string_view text) {
    output_.trace(clock_.now(), text);
}

void Runtime::boot(std::string_view sceneName) {
    // Taken now so that the first frame reports a screen change only if the size has really
    // changed since.
    lastScreen_ = screen();
    const SceneDefinition* definition = scenes_.find(sceneName);
    if (!definition) {
        log("No scene named " + std::string(sceneName));
        return;
    }
    trace("scene load " + definition->name);
    replaceScene(definition->buildIndex);
}

void Runtime::runFrame() {
    // The scene changes here, before any step of the frame has taken pointers into the old one.
    // The request is cleared first, so a load asked for while the new scene wakes is kept for the
    // next frame.
    if (pendingLoad_) replaceScene(*std::exchange(pendingLoad_, std::nullopt));
    // A fixed step ignores the backend's time. Otherwise the time is capped by `longestFrame_`,
    // whose value serves for one frame and then returns to the usual limit.
    clock_.beginFrame(clock_.fixedStep() > 0
                          ? clock_.fixedStep()
                          : std::clamp(backend_.nextFrameTime(), 0.0,
                                       std::exchange(longestFrame_, kLongestFrameSeconds)));
    if (const ScreenSize now = screen(); now != lastScreen_) {
        lastScreen_ = now;
        screenChanged_.emit(now);
    }
    dispatchInput();
    runStarts();
    runUpdates(false);
    runInvocations();
    tasks_.resumeDue();
    tweens_.step(clock_.deltaTime());
    stepAnimations();
    runUpdates(true);
    // The update loops are over, so objects can be freed, and drawing then works without them.
    flushDestroyed();
    prefs_.flush();
    backend_.advanceMedia(clock_.deltaTime());
    static const DrawList nothing;
    backend_.render(backend_.wantsDrawList() ? drawList() : nothing);
}

const DrawList& Runtime::drawList() {
    const ScreenSize now = screen();
    // Code that changes what is seen has to move `pictureRevision_`, or the old list is handed out
    // again.
    if (builtRevision_ == pictureRevision_ && drawListBuilder_.list().screen == now)
        return drawListBuilder_.list();
    // A mark made while building (there should be none) builds again next time.
    const std::uint64_t revision = pictureRevision_, worldRevision = worldRevision_;
    const bool worldKept = builtWorldRevision_ == worldRevision_;
    ++drawListsBuilt_;
    const DrawList& list = drawListBuilder_.build(*this, now, worldKept);
    builtRevision_ = revision;
    builtWorldRevision_ = worldRevision;
    return list;
}

double Runtime::secondsUntilDue() const {
    return somethingRunsEveryFrame() ? 0 : std::min(secondsUntilWaitsDue(), secondsUntilStepsDue());
}

double Runtime::secondsUntilFrameWanted() const {
    if (somethingRunsEveryFrame()) return 0;
    double smooth = kNeverDue;
    const double exact = std::min(secondsUntilWaitsDue(), secondsUntilStepsDue(&smooth));
    // With an exact time in 0.5 s and a smooth step of 0.033 s, the frame is wanted in 0.033 s; an
    // exact time that comes no later than the smooth one wins.
    if (smooth >= exact) return exact;
    // A frame closer than a driver's frame before an exact time would put that
    // time off by the rest of a frame: the smooth steps' frame comes a frame before it.
    return exact - smooth < kShortestFrameSeconds ? std::max(0.0, exact - kShortestFrameSeconds)
                                                  : smooth;
}

bool Runtime::somethingRunsEveryFrame() const {
    const auto running = [](const auto* c) { return c->isActiveAndEnabled(); };
    // Waiting starts count only when their behaviour can run. An inactive one may wait for long
    // and would otherwise keep the loop at full rate all that time.
    return pendingLoad_ || tweens_.count() > 0 ||
           std::any_of(pendingStarts_.begin(), pendingStarts_.end(),
                       [&](const Behaviour* b) { return !b->started_ && running(b); }) ||
           std::any_of(animators_.begin(), animators_.end(),
                       [&](const Animator* a) { return running(a) && a->animating(); }) ||
           std::any_of(particles_.begin(), particles_.end(),
                       [&](const ParticleEffect* p) { return running(p) && p->playing(); });
}

double Runtime::secondsUntilWaitsDue() const {
    return std::min(tasks_.secondsUntilDue(), secondsUntilInvocationDue());
}

// With `smooth`, steps that change something in every frame and show
// smoothly at longer frames are left out, and `smooth` is the shortest of those.
double Runtime::secondsUntilStepsDue(double* smooth) const {
    double soonest = kNeverDue;
    for (const Behaviour* b : behaviours_) {
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        const double due = b->secondsUntilStepsMatter();
        // A step due now that names a smooth frame length goes into `smooth` and not into
        // `soonest`: due 0 with length 0.033 leaves `soonest` as it was. Without `smooth`, the
        // same step makes the result 0.
        const double frame = smooth && due <= 0 ? b->smoothFrameSeconds() : 0;
        if (frame > 0) {
            *smooth = std::min(*smooth, frame);
        } else {
            soonest = std::min(soonest, due);
        }
    }
    return soonest;
}

double Runtime::secondsUntilInvocationDue() const {
    double soonest = kNeverDue;
    // Overdue calls count as 0, not as a negative wait.
    for (const Invocation& call : invocations_)
        soonest = std::min(soonest, std::max(0.0, call.due - kDueTolerance - clock_.now()));
    return soonest;
}

// Scenes.

void Runtime::loadScene(int buildIndex) {
    const SceneDefinition* definition = scenes_.find(buildIndex);
    if (!definition) {
        log("No scene with build index " + std::to_string(buildIndex));
        return;
    }
    trace("scene load " + definition->name);
    // Only noted here, because the caller may belong to the scene that is to go. A second request
    // before the next frame replaces this one.
    pendingLoad_ = buildIndex;
}

std::shared_ptr<HeldSceneLoad> Runtime::loadSceneHeld(int buildIndex) {
    auto load = std::make_shared<HeldSceneLoad>(buildIndex);
    const SceneDefinition* definition = scenes_.find(buildIndex);
    if (!definition) {
        log("No scene with build index " + std::to_string(buildIndex));
        // An unknown index still gives an object, already marked dropped, so the caller gets no
        // null pointer.
        load->dropped_ = true;
        return load;
    }
    load->runtime_ = this;
    heldLoads_.push_back(load);
    trace("scene preload " + definition->name);
    return load;
}

void Runtime::requestActivation(HeldSceneLoad& load) {
    // `loadSceneHeld` hands its runtime only to loads whose index it has found, so the look-up is
    // used without a test.
    trace("scene activate " + scenes_.find(load.buildIndex())->name);
    // Keeps `replaceScene` from marking this load as dropped.
    load.done_ = true;
    pendingLoad_ = load.buildIndex();
}

const std::string& Runtime::activeSceneName() const {
    // Gives the returned reference something lasting to point to while no scene is active.
    static const std::string none;
    return active_ ? active_->name() : none;
}

Subscription Runtime::onScreenChanged(std::function<void(ScreenSize)> listener) {
    return screenChanged_.subscribe(std::move(listener));
}

Subscription Runtime::onSceneLoaded(std::function<void(const std::string&, LoadMode)> listener) {
    return sceneLoaded_.subscribe(std::move(listener));
}

void Runtime::replaceScene(int buildIndex) {
    const SceneDefinition* definition = scenes_.find(buildIndex);
    if (!definition) return;
    // A scene change ends the held loads, whichever scene comes: those not activated are dropped,
    // and each loses its pointer to the runtime.
    for (auto& load : heldLoads_) {
        if (!load->done_) load->dropped_ = true;
        load->runtime_ = nullptr;
    }
    heldLoads_.clear();
    // The old scene is torn down before the new one is built, so its `onDestroy` calls do not meet
    // the new objects.
    if (active_) {
        for (const auto& root : active_->roots_) markDestroyed(*root);
        flushDestroyed();
    }
    active_ = std::make_unique<Scene>(*this, definition->name, buildIndex);
    markPictureChanged();
    // While this is set, `componentAdded` wakes nothing. `awake` therefore runs only when the
    // whole scene stands and can look up objects built later than its own.
    active_->building_ = true;
    definition->build(*active_);
    active_->building_ = false;
    // Waking may move a root out of the scene (kept alive): go by a snapshot.
    std::vector<GameObject*> roots;
    for (const auto& root : active_->roots_) roots.push_back(root.get());
    // An `awake` that destroys another root only marks it, so the pointers hold until the flush
    // below, and `wake` passes over the marked ones.
    for (GameObject* root : roots) wake(*root);
    trace("scene loaded " + definition->name);
    // Listeners run after the `awake` calls but before any `start` of the new scene, which waits
    // for `runStarts`.
    sceneLoaded_.emit(definition->name, LoadMode::Single);
    flushDestroyed();
}

void Runtime::keepAlive(GameObject& object) {
    markPictureChanged();
    // Scenes own only roots, so asking for a child keeps its whole tree.
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    Scene& from = root->scene();
    if (&from == persistent_.get()) return;
    auto it = std::find_if(from.roots_.begin(), from.roots_.end(),
                           [&](const auto& r) { return r.get() == root; });
    if (it == from.roots_.end()) return;
    // Ownership moves but the object stays at its address, so pointers to it remain valid. The
    // emptied slot is erased right after.
    persistent_->roots_.push_back(std::move(*it));
    from.roots_.erase(it);
    root->setSceneRecursive(*persistent_);
}

void Runtime::destroy(GameObject& object) {
    markDestroyed(object);
}

void Runtime::markDestroyed(GameObject& object) {
    if (object.destroyed()) return;
    markPictureChanged();
    visitTree(object, [&](GameObject& o) {
        o.destroyed_ = true;
        o.activeInHierarchy_ = false;
        // Tweens, tasks, delayed calls and the drag refer to their owner by pointer, so they must
        // end before the object is freed.
        tweens_.cancelOwnedBy(o);
        for (const auto& c : o.components()) {
            c->destroyed_ = true;
            tasks_.stopOwnedBy(c.get());
            cancelInvokes(*c);
            if (dragging_ == c.get()) dragging_ = nullptr;
        }
    });
    // Only the top object is queued, since its children go with it. A child destroyed earlier has
    // its own entry ahead of its parent's, and this order matters: freeing the parent first would
    // leave the child's entry dangling.
    destroyedRoots_.push_back(&object);
}

void Runtime::flushDestroyed() {
    // `onDestroy` may destroy further objects; they join the queue and are freed in the same
    // flush. The entry is removed before the deletion so that such additions cannot disturb it.
    while (!destroyedRoots_.empty()) {
        GameObject* object = destroyedRoots_.front();
        destroyedRoots_.erase(destroyedRoots_.begin());
        deleteTree(*object);
    }
    // `deleteTree` leaves null slots in this list, which are closed up once the queue is empty.
    std::erase(behaviours_, nullptr);
}

void Runtime::deleteTree(GameObject& object) {
    std::vector<Component*> retired;
    // `visitTree` is no use here, because it skips objects marked destroyed, as these are.
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        for (const auto& c : o.components()) retired.push_back(c.get());
        for (const auto& child : o.children()) collect(*child);
    };
    collect(object);
    for (Component* c : retired) {
        const auto same = [c](const Component* other) { return other == c; };
        // The lists forget the component before its `onDestroy` runs, so nothing called from there
        // can find it in them.
        std::replace_if(behaviours_.begin(), behaviours_.end(), same, nullptr);
        std::erase_if(pendingStarts_, same);
        std::erase_if(animators_, same);
        std::erase_if(particles_, same);
        std::erase_if(cameras_, same);
        // A component that was never woken, such as one on an object that stayed inactive, gets no
        // `onDestroy`.
        if (c->awoken_) c->onDestroy();
    }
    auto& siblings = object.parent_ ? object.parent_->children_ : object.scene().roots_;
    // Erasing the owning pointer frees the object and its subtree; `object` must not be used after
    // this.
    std::erase_if(siblings, [&](const auto& o) { return o.get() == &object; });
}

// Component life.

void Runtime::componentAdded(Component& component) {
    GameObject& object = component.gameObject();
    // In a scene being built, `replaceScene` does the waking later; on an inactive object it waits
    // for `objectActivated`.
    if (!object.scene().building() && object.activeInHierarchy()) wakeComponent(component);
}

void Runtime::wake(GameObject& object) {
    if (object.destroyed() || !object.activeSelf()) return;
    // Indexed, with the size read again each time, because `awake` may add components or children
    // and so move the vector. It may also destroy the object, which ends both loops.
    for (std::size_t i = 0; i < object.components().size() && !object.destroyed(); ++i) {
        wakeComponent(*object.components()[i]);
    }
    for (std::size_t i = 0; i < object.childCount() && !object.destroyed(); ++i)
        wake(*object.child(i));
}

void Runtime::wakeComponent(Component& component) {
    if (component.awoken_ || component.destroyed_) return;
    // Set before `awake` is called, so that a component reached again from inside it is not woken
    // or listed twice.
    component.awoken_ = true;
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        behaviours_.push_back(behaviour);
        pendingStarts_.push_back(behaviour);
    }
    if (auto* animator = dynamic_cast<Animator*>(&component)) animators_.push_back(animator);
    if (auto* particles = dynamic_cast<ParticleEffect*>(&component))
        particles_.push_back(particles);
    if (auto* camera = dynamic_cast<Camera*>(&component)) cameras_.push_back(camera);
    component.awake();
}

void Runtime::objectActivated(GameObject& object) {
    wake(object);
}

void Runtime::objectDeactivated(GameObject& object) {
    // Tasks and a drag end with deactivation, but delayed calls are not cancelled and still come
    // due on an inactive object.
    forEachComponent(object, [&](Component& c) {
        tasks_.stopOwnedBy(&c);
        if (dragging_ == &c) dragging_ = nullptr;
    });
}

void Runtime::runStarts() {
    std::vector<Behaviour*> waiting;
    // The list is taken whole, so a behaviour woken by another's `start` goes into the new list
    // and starts in the next frame.
    const std::vector<Behaviour*> due = std::exchange(pendingStarts_, {});
    for (Behaviour* b : due) {
        if (b->destroyed() || b->started_) continue;
        if (!b->isActiveAndEnabled()) {
            waiting.push_back(b);
            continue;
        }
        b->started_ = true;
        b->start();
    }
    // The inactive ones go in front of those that have just arrived, which keeps the order of
    // waking: with A waiting and C new, the list is A, C.
    pendingStarts_.insert(pendingStarts_.begin(), waiting.begin(), waiting.end());
}

void Runtime::runUpdates(bool late) {
    // Behaviours woken during the loop lie beyond this count and are left for later frames.
    // Indexes are used because waking appends to the vector and may move it.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        if (late) {
            b->lateUpdate();
        } else {
            b->update();
        }
    }
}

// Delayed calls.

void Runtime::scheduleInvoke(Component& owner, std::string_view name, float delay) {
    if (owner.destroyed()) return;
    // A negative delay counts as zero.
    invocations_.push_back({&owner, std::string(name),
                            clock_.now() + static_cast<double>(std::max(delay, 0.0f)),
                            clock_.frame()});
}

void Runtime::cancelInvokes(const Component& owner) {
    std::erase_if(invocations_, [&](const Invocation& i) { return i.owner == &owner; });
}

std::vector<const Component*> Runtime::invokeOwners() const {
    std::vector<const Component*> owners;
    // One entry per pending call, so an owner with two calls appears twice.
    for (const Invocation& invocation : invocations_) owners.push_back(invocation.owner);
    return owners;
}

void Runtime::runInvocations() {
    const auto ready = [&](const Invocation& i) {
        // A call has to wait for a later frame than the one that scheduled it, even with no delay.
        // Without this, an operation that schedules itself again with delay 0 would keep the loop
        // below going forever.
        return i.issuedFrame < clock_.frame() && clock_.now() + kDueTolerance >= i.due;
    };
    // Searches afresh after each call, since an operation may add or cancel others. The earliest
    // comes first, and equal times keep their scheduling order: due times 1.0, 0.5, 0.5 run as
    // second, third, first.
    for (;;) {
        auto next = invocations_.end();
        for (auto it = invocations_.begin(); it != invocations_.end(); ++it) {
            if (ready(*it) && (next == invocations_.end() || it->due < next->due)) next = it;
        }
        if (next == invocations_.end()) return;
        // Copied before the erase, because the operation may change the vector while its name is
        // still in use.
        const Invocation call = *next;
        invocations_.erase(next);
        if (!call.owner->callOperation(call.name)) {
            log("No operation " + call.name + " to call on " + call.owner->gameObject().name());
        }
    }
}

void Runtime::stepAnimations() {
    const float dt = clock_.deltaTime();
    // Unlike `runUpdates`, this reads the size each time, so an animator woken during the loop is
    // still advanced in this frame.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        if (animators_[i]->isActiveAndEnabled()) animators_[i]->advance(dt);
    }
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        if (particles_[i]->isActiveAndEnabled()) particles_[i]->advance(dt);
    }
}

// Look-ups.

void Runtime::forEachObject(const std::function<void(GameObject&)>& visit) const {
    // The active scene comes before the persistent one, which decides the winner when both hold a
    // match. There is no active scene before the first load.
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->roots_.size(); ++i) visitTree(*scene->roots_[i], visit);
    }
}

GameObject* Runtime::find(std::string_view nameOrPath) const {
    GameObject* found = nullptr;
    if (nameOrPath.find('/') == std::string_view::npos) {
        forEachObject([&](GameObject& o) {
            // The walk cannot be stopped early, so the test for `found` is what keeps the first
            // match.
            if (!found && o.name() == nameOrPath && o.activeInHierarchy()) found = &o;
        });
        return found;
    }
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto slash = nameOrPath.find('/', start);
        // After the last slash the length is npos minus `start`, which substr cuts to the rest:
        // "A/B/C" gives A, B and C.
        parts.push_back(nameOrPath.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots_) {
            // The first part of a path must name a root, unlike a plain name, which matches at any
            // depth. Only the last object is tested for being active.
            GameObject* o = root->destroyed() || root->name() != parts[0] ? nullptr : root.get();
            for (std::size_t i = 1; o && i < parts.size(); ++i) o = o->findChild(parts[i]);
            if (o && o->activeInHierarchy()) return o;
        }
    }
    return nullptr;
}

GameObject* Runtime::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.tag() == tag && o.activeInHierarchy()) found = &o;
    });
    return found;
}

std::vector<GameObject*> Runtime::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    forEachObject([&](GameObject& o) {
        if (o.tag() == tag && o.activeInHierarchy()) found.push_back(&o);
    });
    return found;
}

Camera* Runtime::mainCamera() const {
    // Cameras stand in the order they woke, so the earliest active one with the tag wins.
    for (Camera* camera : cameras_) {
        if (camera->isActiveAndEnabled() && camera->gameObject().tag() == kMainCameraTag)
            return camera;
    }
    return nullptr;
}

// Services.

void Runtime::setSleepTimeout(int timeout) {
    sleepTimeout_ = timeout;
    backend_.device().setKeepScreenOn(timeout == kSleepTimeoutNever);
}

void Runtime::vibrate() {
    trace("device vibrate");
    backend_.device().vibrate();
}

void Runtime::playFullScreenMovie(const std::string& file, Color background, MovieControls controls,
                                  MovieScaling scaling) {
    trace("device movie " + file);
    backend_.device().playFullScreenMovie(file, background, controls, scaling);
}

void Runtime::prepareMovie(const std::string& file) {
    backend_.device().prepareMovie(file);
}

std::string Runtime::systemLanguage() {
    return backend_.device().systemLanguage();
}

void Runtime::openUrl(const std::string& url) {
    trace("device url " + url);
    backend_.device().openUrl(url);
}

// UI.

void Runtime::dispatchInput() {
    const InputFrame frame = backend_.pollInput();
    input_.set(frame);
    if (frame.quit) quitRequested_ = true;
    // A press that began and ended within one frame does not count as idle here and still reaches
    // `tap` below.
    if (!frame.pressed && !frame.pressBegan) dragging_ = nullptr;
    if (frame.pressBegan) {
        dragging_ = nullptr;
        tap(frame.pointer);
    } else if (frame.pressed && dragging_ && eventGateOpen()) {
        // The pointer goes from pixels to the canvas and then to the control's own frame. There is
        // no test against its rectangle, so a drag goes on when the pointer leaves the control.
        const Canvas* canvas = dragging_->gameObject().getComponentInParent<Canvas>();
        if (canvas) {
            const Vec2 canvasPoint = canvas->toScreen(screen()).inverse().apply(frame.pointer);
            if (auto local = toLocal(dragging_->gameObject(), canvasPoint)) dragging_->drag(*local);
        }
    }
    if (inputHook_) inputHook_();
}

bool Runtime::eventGateOpen() const {
    // Without an `EventSystem` to be found, taps, drags and `click` do nothing.
    return findObjectOfType<EventSystem>() != nullptr;
}

Selectable* Runtime::tap(Vec2 pixel) {
    if (!eventGateOpen()) return nullptr;
    std::vector<Canvas*> canvases;
    forEachObject([&](GameObject& o) {
        if (auto* canvas = o.getComponent<Canvas>(); canvas && canvas->isActiveAndEnabled())
            canvases.push_back(canvas);
    });
    // The sorted list is walked backwards, so for equal orders the canvas found later counts as
    // the upper one: orders 0, 5, 5 are tried as third, second, first.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Affine2D toScreen = (*it)->toScreen(screen());
        if (!toScreen.invertible()) continue;
        const Vec2 canvasPoint = toScreen.inverse().apply(pixel);
        GameObject* hit = topmostTarget((*it)->gameObject(), canvasPoint);
        if (!hit) continue;
        auto* control = hit->getComponentInParent<Selectable>();
        // The topmost target takes the tap even when it has no usable control, so nothing beneath
        // it is pressed.
        if (!control || !control->enabled() || !control->isInteractable()) return nullptr;
        const auto local = toLocal(control->gameObject(), canvasPoint);
        trace("ui click " + control->gameObject().name());
        // Set before `press`, which may destroy or deactivate the control; `dragging_` is then
        // cleared on the way. Set afterwards, it would point to a control that is going away.
        dragging_ = control;
        control->press(local.value_or(Vec2{}));
        return control;
    }
    return nullptr;
}

bool Runtime::click(GameObject& control) {
    auto* selectable = control.getComponent<Selectable>();
    if (!eventGateOpen() || !selectable || !selectable->isActiveAndEnabled() ||
        !selectable->isInteractable())
        return false;
    trace("ui click " + control.name());
    // Presses at the local origin without a hit test, so a control covered by others reacts too,
    // and no drag begins.
    selectable->press({});
    return true;
}

}  // namespace flagtable
