#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flagtable {
class GameObject;
class Runtime;
class cameraController;
}  // namespace flagtable

namespace flagtable::soak {

// What must hold after every frame, whatever was pressed:
// - the globe round's stage counter stays within 1 to 6, and the flag is up
//   exactly while a reveal runs (stages 2 to 6);
// - one sound registry, in the scene that outlives the others;
// - every frame task, tween and delayed call belongs to a live object.
class InvariantChecker {
  public:
    // Checks the state after a frame; returns what was wrong, if anything.
    std::vector<std::string> check(Runtime& runtime);

    std::uint64_t checksRun() const { return checks_; }
    // The last check's census, for the memory samples.
    std::size_t liveObjects() const { return objects_; }
    std::size_t liveComponents() const { return components_; }
    // The globe round's controller, when the globe is the active scene.
    cameraController* controller() const { return controller_; }

  private:
    // Pointers to what is owned, sorted, each with whether the census met it.
    struct Owners {
        std::vector<const void*> owners;
        std::vector<bool> met;
        void take(std::vector<const void*> pointers);
        void meet(const void* pointer);
        std::size_t unmet() const;
    };

    void takeCensus(Runtime& runtime);
    void checkStage(std::vector<std::string>& failures) const;
    void checkSoundRegistry(const Runtime& runtime, std::vector<std::string>& failures) const;
    void checkOwners(std::vector<std::string>& failures) const;

    Owners taskOwners_, tweenOwners_, invokeOwners_;
    std::size_t objects_ = 0;
    std::size_t components_ = 0;
    std::vector<const GameObject*> registries_;
    cameraController* controller_ = nullptr;
    std::uint64_t checks_ = 0;
};

}  // namespace flagtable::soak
