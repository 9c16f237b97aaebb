/*
 * Finds leftover work and broken round state by comparing the runtime's records with what is
 * alive. The census takes the owners of tasks, tweens and delayed calls, then walks the live
 * objects and marks each owner it meets; one left unmarked belongs to nothing alive. The same walk
 * notes the camera controller and the sound registries, which the later checks read, so it must
 * run first.
 */
#include "soak/invariant_checker.h"

#include <algorithm>

#include "audio/soundHandler.h"
#include "globe/cameraController.h"
#include "platform/camera.h"
#include "platform/runtime.h"

namespace flagtable::soak {
namespace {

template <class T>
std::vector<const void*> pointers(const std::vector<const T*>& from) {
    return {from.begin(), from.end()};
}

}  // namespace

// One owner can be listed several times, so {A, A, B} is cut to {A, B}. With both copies left in,
// `meet` would mark just the first, and the second would count as gone though A is alive.
void InvariantChecker::Owners::take(std::vector<const void*> pointers) {
    std::sort(pointers.begin(), pointers.end());
    pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());
    owners = std::move(pointers);
    met.assign(owners.size(), false);
}

void InvariantChecker::Owners::meet(const void* pointer) {
    const auto at = std::lower_bound(owners.begin(), owners.end(), pointer);
    // `lower_bound` gives the first owner not below the pointer, so equality is tested too; a
    // pointer that owns nothing is passed over.
    if (at != owners.end() && *at == pointer)
        met[static_cast<std::size_t>(at - owners.begin())] = true;
}

std::size_t InvariantChecker::Owners::unmet() const {
    return static_cast<std::size_t>(std::count(met.begin(), met.end(), false));
}

std::vector<std::string> InvariantChecker::check(Runtime& runtime) {
    std::vector<std::string> failures;
    takeCensus(runtime);
    checkStage(failures);
    checkSoundRegistry(runtime, failures);
    checkOwners(failures);
    checks_ += 3;
    return failures;
}

// One walk over every object of the loaded scenes (destroyed ones are gone by now).
void InvariantChecker::takeCensus(Runtime& runtime) {
    taskOwners_.take(pointers(runtime.tasks().runningOwners()));
    tweenOwners_.take(pointers(runtime.tweens().owners()));
    invokeOwners_.take(pointers(runtime.invokeOwners()));
    objects_ = components_ = 0;
    registries_.clear();
    controller_ = nullptr;
    runtime.forEachObject([&](GameObject& object) {
        ++objects_;
        tweenOwners_.meet(&object);
        if (object.tag() == kSoundHandlerTag) registries_.push_back(&object);
        if (object.tag() == kMainCameraTag && object.activeInHierarchy())
            controller_ = object.getComponent<cameraController>();
        for (const auto& component : object.components()) {
            ++components_;
            taskOwners_.meet(component.get());
            invokeOwners_.meet(component.get());
        }
    });
}

void InvariantChecker::checkStage(std::vector<std::string>& failures) const {
    if (!controller_) return;
    const std::int32_t stage = controller_->clickAmount;
    // Stage 0 or 7 gives one message and returns, as the flag rule below is meant for stages 1 to
    // 6.
    if (stage < 1 || stage > 6) {
        failures.push_back("the round's stage is " + std::to_string(stage));
        return;
    }
    // A missing flag counts as down: right at stage 1, reported at stages 2 to 6.
    const bool flagUp = controller_->m_flag && controller_->m_flag->activeSelf();
    if (flagUp != (stage != 1))
        failures.push_back("the flag is " + std::string(flagUp ? "up" : "down") + " at stage " +
                           std::to_string(stage));
}

void InvariantChecker::checkSoundRegistry(const Runtime& runtime,
                                          std::vector<std::string>& failures) const {
    // The return also keeps `front()` below from being called on an empty list.
    if (registries_.size() != 1) {
        failures.push_back(std::to_string(registries_.size()) + " sound registries");
        return;
    }
    if (&registries_.front()->scene() != &runtime.persistentScene())
        failures.push_back("the sound registry is not in the lasting scene");
}

void InvariantChecker::checkOwners(std::vector<std::string>& failures) const {
    // Counts owners, not tasks: a gone component with three tasks adds 1.
    if (const auto dead = taskOwners_.unmet())
        failures.push_back(std::to_string(dead) + " components gone still own frame tasks");
    if (const auto dead = tweenOwners_.unmet())
        failures.push_back(std::to_string(dead) + " objects gone still own tweens");
    if (const auto dead = invokeOwners_.unmet())
        failures.push_back(std::to_string(dead) + " components gone still own delayed calls");
}

}  // namespace flagtable::soak
