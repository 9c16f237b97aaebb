#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flagtable {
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
    std::size_t liveObjects() const { return objects_.size(); }
    std::size_t liveComponents() const { return components_.size(); }
    // The globe round's controller, when the globe is the active scene.
    cameraController* controller() const { return controller_; }

  private:
    void takeCensus(const Runtime& runtime);
    void checkStage(std::vector<std::string>& failures);
    void checkSoundRegistry(const Runtime& runtime, std::vector<std::string>& failures);
    void checkOwners(Runtime& runtime, std::vector<std::string>& failures);

    std::vector<const void*> objects_;
    std::vector<const void*> components_;
    std::vector<const void*> registries_;
    cameraController* controller_ = nullptr;
    std::uint64_t checks_ = 0;
};

}  // namespace flagtable::soak
