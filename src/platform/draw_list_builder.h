#pragma once

// Builds the frame's draw list from the runtime's objects in one walk down the
// hierarchy, carrying each parent's frame (`placeChild`, the same rectangles
// that hit-testing uses) and the product of the group alphas above. Owned by
// the runtime; the list it returns lives until the next build. When only the
// interface changed, the world's items are kept and only the canvases are
// walked again, from where the last whole walk met them.

#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/draw_list.h"
#include "platform/label_layout.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace flagtable {

class Canvas;
class Runtime;
class Typesetter;

class DrawListBuilder {
  public:
    explicit DrawListBuilder(Typesetter& text) : text_(text) {}

    // `worldKept`: nothing in the world changed since the last build.
    const DrawList& build(const Runtime& runtime, ScreenSize screen, bool worldKept = false);
    const DrawList& list() const { return list_; }
    // Builds that walked the world too.
    std::uint64_t worldWalks() const { return worldWalks_; }

  private:
    enum class Role { Other, Image, Text, RichText, Particles, Canvas, Group };
    // What the walk carries from a parent to its children.
    struct Carried {
        RectFrame frame;        // in the root's space
        Affine2D rootToScreen;  // the root's space to pixels
        float alpha = 1;        // the product of the groups above
        bool world = true;
        std::int64_t layer = 0;
    };
    void walk(const Runtime& runtime, ScreenSize screen);
    void walkWorld(const Runtime& runtime, ScreenSize screen);
    void walkCanvases();
    Role role(const Component& component);
    void visit(const GameObject& object, const Carried& parent);
    void addItems(const GameObject& object, const Carried& carried);
    DrawItem itemOf(const GameObject& object, const Carried& carried) const;
    void addText(DrawItem item, const RectFrame& frame, const TextLabel& label, bool rich,
                 Color color);
    void add(DrawItem item);
    // A shape's local bounds, once per shape.
    std::pair<Vec2, Vec2> meshBounds(const Mesh2D& mesh);

    // A label's last layout and what shaped it.
    struct LabelMemo {
        std::string text;
        float fontSize = 0;
        float minFontSize = 0;
        bool bold = false;
        bool rich = false;
        TextAlign align = TextAlign::Center;
        Vec2 size;
        float scale = 0;
        PlacedLabel placed;
        std::uint64_t lastBuild = 0;
        bool matches(const TextLabel& label, bool isRich, Vec2 boxSize, float drawnScale,
                     std::uint64_t atlasGeneration) const;
    };
    void forgetUnusedLabels();

    Typesetter& text_;
    DrawList list_;
    std::unordered_map<const TextLabel*, LabelMemo> labels_;
    std::uint64_t builds_ = 0;
    bool worldVisible_ = false;
    std::vector<std::pair<const std::type_info*, Role>> roles_;
    std::vector<std::pair<const GameObject*, Carried>> canvases_;
    // The canvases the last whole walk met in the world, with their parents' carried state.
    std::vector<std::pair<const GameObject*, Carried>> worldCanvases_;
    bool worldWalked_ = false;
    bool walkingWorld_ = false;
    std::uint64_t worldWalks_ = 0;
    std::unordered_map<std::uint64_t, std::pair<Vec2, Vec2>> meshBounds_;
};

}  // namespace flagtable
