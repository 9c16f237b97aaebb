#include "soak/invariant_checker.h"

#include <algorithm>

#include "audio/soundHandler.h"
#include "globe/cameraController.h"
#include "platform/runtime.h"

namespace flagtable::soak {
namespace {

// Owners that are not among the live ones, as a count.
template <class Owner>
std::size_t countDead(const std::vector<Owner>& owners, const std::vector<const void*>& live) {
    return static_cast<std::size_t>(std::count_if(owners.begin(), owners.end(), [&](Owner o) {
        return !std::binary_search(live.begin(), live.end(), static_cast<const void*>(o));
    }));
}

}  // namespace

std::vector<std::string> InvariantChecker::check(Runtime& runtime) {
    std::vector<std::string> failures;
    takeCensus(runtime);
    checkStage(failures);
    checkSoundRegistry(runtime, failures);
    checkOwners(runtime, failures);
    checks_ += 3;
    return failures;
}

void InvariantChecker::takeCensus(const Runtime& runtime) {
    objects_.clear();
    components_.clear();
    registries_.clear();
    controller_ = nullptr;
    runtime.forEachObject([&](GameObject& object) {
        objects_.push_back(&object);
        if (object.tag() == kSoundHandlerTag) registries_.push_back(&object);
        for (const auto& component : object.components()) {
            components_.push_back(component.get());
            if (auto* c = dynamic_cast<cameraController*>(component.get());
                c && object.activeInHierarchy())
                controller_ = c;
        }
    });
    std::sort(objects_.begin(), objects_.end());
    std::sort(components_.begin(), components_.end());
}

void InvariantChecker::checkStage(std::vector<std::string>& failures) {
    if (!controller_) return;
    const std::int32_t stage = controller_->clickAmount;
    if (stage < 1 || stage > 6) {
        failures.push_back("the round's stage is " + std::to_string(stage));
        return;
    }
    const bool flagUp = controller_->m_flag && controller_->m_flag->activeSelf();
    if (flagUp != (stage != 1))
        failures.push_back("the flag is " + std::string(flagUp ? "up" : "down") + " at stage " +
                           std::to_string(stage));
}

void InvariantChecker::checkSoundRegistry(const Runtime& runtime,
                                          std::vector<std::string>& failures) {
    if (registries_.size() != 1) {
        failures.push_back(std::to_string(registries_.size()) + " sound registries");
        return;
    }
    const auto* registry = static_cast<const GameObject*>(registries_.front());
    if (&registry->scene() != &runtime.persistentScene())
        failures.push_back("the sound registry is not in the lasting scene");
}

void InvariantChecker::checkOwners(Runtime& runtime, std::vector<std::string>& failures) {
    if (const auto dead = countDead(runtime.tasks().runningOwners(), components_))
        failures.push_back(std::to_string(dead) + " frame tasks outlive their owner");
    if (const auto dead = countDead(runtime.tweens().owners(), objects_))
        failures.push_back(std::to_string(dead) + " tweens outlive their owner");
    if (const auto dead = countDead(runtime.invokeOwners(), components_))
        failures.push_back(std::to_string(dead) + " delayed calls outlive their owner");
}

}  // namespace flagtable::soak
