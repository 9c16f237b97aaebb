/*
 * Links one panel to the shared manager. A press goes out with the panel's number, and the manager
 * calls blockPlayer back when the answer was wrong.
 */
#include "minigame/MiniGamePlayer.h"

#include "minigame/MiniGameManager.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr float kBlockFade = 0.3f;
constexpr float kBlockHold = 2.0f;
constexpr float kBlockAlpha = 0.6f;

}  // namespace

void MiniGamePlayer::start() {
    block = gameObject().child(6);
    blockImg = block->getComponent<Image>();
    manager = runtime().findWithTag(MiniGameManager::kTag)->getComponent<MiniGameManager>();
}

void MiniGamePlayer::BUTTON_press(GameObject& button) {
    // A tap in the very first frame comes before any question is set.
    if (!manager) return;
    manager->checkIfRight(button, MiniGameManager::secondWordNumber(gameObject().name()));
}

void MiniGamePlayer::blockPlayer() {
    startTask(blockThis());
}

// The hold counts from the start of the fade in, not its end. At a rate of 1 / 0.3 per second
// alpha reaches 0.6 after about 0.18 s, long before the fade out begins at 2 s.
Task MiniGamePlayer::blockThis() {
    block->setActive(true);
    startTask(FadeIn(kBlockFade));
    co_await seconds(kBlockHold);
    startTask(FadeOut(kBlockFade));
}

Task MiniGamePlayer::FadeIn(float aD) {
    const float time = aD;
    while (blockImg->color->a < kBlockAlpha) {
        blockImg->setAlpha(blockImg->color->a + runtime().deltaTime() / time);
        co_await nextFrame();
    }
}

Task MiniGamePlayer::FadeOut(float aD) {
    const float time = aD;
    while (blockImg->color->a > 0) {
        blockImg->setAlpha(blockImg->color->a - runtime().deltaTime() / time);
        co_await nextFrame();
    }
    // The cover is switched off only once it is fully faded, so it stays active throughout the
    // fade.
    block->setActive(false);
}

}  // namespace flagtable
