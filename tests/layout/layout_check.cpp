/*
 * Measures what the runtime would draw and where taps would land, and reports broken layout rules
 * as readable lines. layoutProblems makes two passes over the runtime as the caller left it,
 * running no frame itself: checkItems goes through the draw list for position, text size and
 * overlapping texts, then checkControls walks the objects for live controls, their size and their
 * overlaps. Both passes append to one list, so an empty result means that the rules held.
 */
#include "layout/layout_check.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/draw_list.h"
#include "platform/text_layout.h"
#include "platform/ui.h"

namespace flagtable::testing {
namespace {

constexpr float kSeen = 0.02f;  // fainter than this is not looked at
constexpr float kSlack = 1.0f;  // pixels of rounding allowed
constexpr float kAcrossFloor = 0.035f;
constexpr float kNearFloor = 0.016f;
constexpr float kTargetFloor = 0.08f;

std::string describe(const ScreenRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.w, r.h);
    return text;
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack &&
           inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// Only a is shrunk, by the slack on each side, so boxes that share up to a pixel at an edge do not
// count. An a of 2 pixels or less in width or height never overlaps.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
    const ScreenRect shrunk{a.x + kSlack, a.y + kSlack, a.w - 2 * kSlack, a.h - 2 * kSlack};
    return shrunk.w > 0 && shrunk.h > 0 && shrunk.intersects(b);
}

bool isWorld(const DrawItem& item) {
    return item.key.layer == std::numeric_limits<std::int64_t>::min();
}

// Needs a text layout, so visibleText must have passed first.
ScreenRect inkOf(const DrawItem& item) {
    return boundsOnScreen(item.toScreen, item.text->inkMin, item.text->inkMax);
}

bool visibleText(const DrawItem& item) {
    return item.kind == DrawKind::Text && item.color.a > kSeen && item.text &&
           !item.text->glyphs.empty();
}

// Looks up the parents from both sides, so the order of the arguments does not matter. An object
// is related to itself; siblings are not related.
bool related(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = a; o; o = o->parent())
        if (o == b) return true;
    for (const GameObject* o = b; o; o = o->parent())
        if (o == a) return true;
    return false;
}

void checkItems(const DrawList& list, const LayoutRules& rules, std::vector<std::string>& out) {
    const ScreenRect screen{0, 0, static_cast<float>(list.screen.width),
                            static_cast<float>(list.screen.height)};
    const float shorter = static_cast<float>(list.screen.shorterSide());
    std::vector<const DrawItem*> texts;
    for (const DrawItem& item : list.items) {
        if (item.color.a <= kSeen) continue;
        const std::string& name = item.object->name();
        const bool text = visibleText(item);
        if (item.kind == DrawKind::Text && !text) continue;
        // Text is judged by its ink and anything else by its bounds, so an empty margin of a text
        // box may hang over the screen edge.
        const ScreenRect seen = text ? inkOf(item) : item.bounds();
        // Bursts fly out past the edges on purpose.
        const bool mustShow =
            item.kind != DrawKind::Particles && (!isWorld(item) || rules.worldOnScreen.count(name));
        // World items that the rules do not name may lie partly or wholly off the screen.
        if (mustShow && !inside(seen, screen))
            out.push_back(name + " lies off the screen " + describe(seen));
        if (!text) continue;
        texts.push_back(&item);
        if (!inside(seen, item.bounds()))
            out.push_back(name + "'s text leaves its box " + describe(seen) + " in " +
                          describe(item.bounds()));
        // At 1280x720 a text read from across the table needs 25.2 pixels: size 36 gives 25.7 and
        // passes, size 35 gives 24.99 and is reported.
        const float cap = static_cast<float>(item.text->pixelSize) * kCapHeightPerEm;
        const float floor =
            (rules.acrossTheTable.count(name) ? kAcrossFloor : kNearFloor) * shorter;
        if (cap < floor - 0.01f) {
            char text[160];
            std::snprintf(text, sizeof text, " is too small: cap height %.1f px, floor %.1f px",
                          cap, floor);
            out.push_back(name + text);
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            // Text items that belong to one object are not held against each other.
            if (texts[i]->object == texts[j]->object) continue;
            if (overlap(inkOf(*texts[i]), inkOf(*texts[j])))
                out.push_back(texts[i]->object->name() + " overlaps " + texts[j]->object->name());
        }
    }
}

// Where a tap reaches the control: its own rectangle and every tap target
// below it that answers for it.
ScreenRect touchArea(Runtime& runtime, const Selectable& control, const Canvas& canvas) {
    ScreenRect area = canvas.rectOnScreen(control.gameObject(), runtime.screen());
    // Walks down through the active children. A child that is inactive or is itself a Selectable
    // is passed over with all below it, while one that is merely no tap target still has its own
    // children visited. The result is a single rectangle, so it also spans gaps between the
    // targets.
    std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
        for (const auto& child : o.children()) {
            if (!child->activeInHierarchy()) continue;
            if (child->getComponent<Selectable>()) continue;  // answers for itself
            const auto* graphic = child->getComponent<Graphic>();
            if (graphic && graphic->enabled() && graphic->raycastTarget)
                area = area.united(canvas.rectOnScreen(*child, runtime.screen()));
            visit(*child);
        }
    };
    visit(control.gameObject());
    return area;
}

// Controls that a tap could operate now, with where taps reach them on screen.
std::vector<std::pair<const Selectable*, ScreenRect>> liveControls(Runtime& runtime) {
    std::vector<std::pair<const Selectable*, ScreenRect>> controls;
    runtime.forEachObject([&](GameObject& o) {
        const auto* control = o.getComponent<Selectable>();
        if (!control || !control->isActiveAndEnabled() || !control->isInteractable()) return;
        const Canvas* canvas = o.getComponentInParent<Canvas>();
        if (!canvas || !canvas->isActiveAndEnabled()) return;
        controls.emplace_back(control, touchArea(runtime, *control, *canvas));
    });
    return controls;
}

void checkControls(Runtime& runtime, std::vector<std::string>& out) {
    const auto controls = liveControls(runtime);
    const float target = kTargetFloor * static_cast<float>(runtime.screen().shorterSide());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& [control, rect] = controls[i];
        const std::string& name = control->gameObject().name();
        // The whole touch area counts: at 1280x720 a 40 pixel button with a 60 pixel tap target
        // below it passes the 57.6 pixel floor.
        if (rect.w < target - kSlack || rect.h < target - kSlack)
            out.push_back(name + " is too small to touch " + describe(rect));
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const auto& [other, otherRect] = controls[j];
            // A control nested in another naturally lies over it, and touchArea has already kept
            // it from enlarging the outer one's area.
            if (related(&control->gameObject(), &other->gameObject())) continue;
            if (overlap(rect, otherRect))
                out.push_back(name + " overlaps the control " + other->gameObject().name());
        }
    }
}

}  // namespace

std::vector<std::string> layoutProblems(Runtime& runtime, const LayoutRules& rules) {
    std::vector<std::string> problems;
    checkItems(runtime.drawList(), rules, problems);
    checkControls(runtime, problems);
    return problems;
}

}  // namespace flagtable::testing
