/*
 * Builds the menu screen in code: the object tree, its meshes, the callbacks that connect controls
 * to SceneMaster, and the arrangement that fits it to the screen. buildMenuScene creates the
 * containers first and then calls the builders, which store component pointers in SceneMaster and
 * record in MenuPieces what has to move. Panels and buttons start at the centre and arrange()
 * places them later from the canvas size. A copy of the finished MenuPieces goes into the
 * menuArrangement callback, so the builders run before it is made. buildChoices runs before
 * buildOptions, which reads toggles it stored.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localization/countrycode.h"
#include "localization/langButton.h"
#include "menu/SceneMaster.h"
#include "menu/menuArrangement.h"
#include "menu/options_scrollbar.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "scenes/palette.h"
#include "scenes/presentation_objects.h"
#include "scenes/scene_builders.h"
#include "scenes/shapes.h"
#include "scenes/ui_building.h"

namespace flagtable {
namespace {

constexpr float kPi = 3.14159265359f;
constexpr Color kBackground{0.06f, 0.12f, 0.22f, 1};
constexpr Color kPanel{1, 1, 1, 0.07f};
constexpr Color kPanelEdge{1, 1, 1, 0.14f};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kSoftText{0.78f, 0.84f, 0.92f, 1};
constexpr Color kBox{0.04f, 0.08f, 0.15f, 1};
constexpr Color kAccent{1, 0.8f, 0.3f, 1};
constexpr Color kPlay{0.26f, 0.7f, 0.45f, 1};
constexpr Color kMuted{0.95f, 0.32f, 0.32f, 1};
constexpr Color kClear{1, 1, 1, 0};

// The canvas keeps the screen's shorter side at 1080 units whatever its shape,
// so a text or a control is the same share of that side on every screen, and
// an area of 4:3 always fits.
constexpr float kShorterSide = 1080;
// Together with the shorter side this makes a reference area of 1440 x 1080, or 1080 x 1440
// upright. A 2:1 landscape screen gets a canvas of 2160 x 1080: the extra length is added beyond
// this value.
constexpr float kLongerSide = 1440;
constexpr float kMargin = 24;  // from the screen's edges
constexpr float kGap = 20;     // between blocks
// Taps need 8 % of the shorter side: 86.4 units.
constexpr float kRowHeight = 92;
// A cap height of 1.6 % of the shorter side, still after rounding to whole
// pixels on the smallest screens.
constexpr float kSmallestText = 26;
constexpr float kPanelWidth = 680;
constexpr float kPanelPadding = 16;
constexpr float kChoicesHeight = 620;
// Stacked, the options panel is as short as its rows allow; beside the
// choices it is as tall as they are.
constexpr float kCompactOptionsHeight = 450;
constexpr Vec2 kTitleSize{900, 130};
// The icons are 120 wide, so they cover 370 to 490 from the middle. That clears the 680-wide title
// text, which ends at 340, and stays inside a canvas 1080 wide.
constexpr float kTitleIconX = 430;
constexpr Vec2 kPlaySize{480, 124};
constexpr float kLinkSize = 104;
constexpr float kLinkInset = 90;  // a link's centre from its corner
constexpr float kCardInset = 40;
// Longer lines would be hard to follow.
constexpr Vec2 kLargestCard{1640, 1800};

// Filled shapes for the icons, in local units around (0, 0).
class MeshBuilder {
  public:
    // Appends four corners and two triangles that share the diagonal from a to c. The corners must
    // follow the outline in order; a crossed order would give a bow tie instead of a filled shape.
    MeshBuilder& quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
        const auto first = next();
        mesh_->vertices.insert(mesh_->vertices.end(), {a, b, c, d});
        mesh_->indices.insert(mesh_->indices.end(),
                              {first, first + 1, first + 2, first, first + 2, first + 3});
        return *this;
    }
    MeshBuilder& rect(Vec2 min, Vec2 max) { return quad(min, {max.x, min.y}, max, {min.x, max.y}); }
    // Moves both ends half the thickness along the unit normal. From (-40, -40) to (40, 40) at
    // thickness 10 the offset is about (-3.5, 3.5). The two points must differ, or the length is
    // zero and the division fails.
    MeshBuilder& line(Vec2 from, Vec2 to, float thickness) {
        const Vec2 d{to.x - from.x, to.y - from.y};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        const Vec2 n{-d.y / length * thickness / 2, d.x / length * thickness / 2};
        return quad({from.x - n.x, from.y - n.y}, {to.x - n.x, to.y - n.y},
                    {to.x + n.x, to.y + n.y}, {from.x + n.x, from.y + n.y});
    }
    // A fan from the centre between two angles (radians), squashed to an ellipse.
    MeshBuilder& sector(Vec2 centre, Vec2 radius, float from, float to, int segments = 32) {
        const auto first = next();
        mesh_->vertices.push_back(centre);
        // One rim point more than there are segments: 32 segments need 33. On a full turn the last
        // point lies on the first, so the triangles need no wrap back to the start. The segment
        // count must be above zero.
        for (int i = 0; i <= segments; ++i) {
            const float a =
                from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
            mesh_->vertices.push_back(
                {centre.x + radius.x * std::cos(a), centre.y + radius.y * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            const auto k = static_cast<std::uint32_t>(i);
            mesh_->indices.insert(mesh_->indices.end(), {first, first + 1 + k, first + 2 + k});
        }
        return *this;
    }
    MeshBuilder& disc(Vec2 centre, float radius) {
        return sector(centre, {radius, radius}, 0, 2 * kPi);
    }
    // A band between two ellipses, between two angles.
    MeshBuilder& arc(Vec2 centre, Vec2 inner, Vec2 outer, float from, float to, int segments = 40) {
        // Each segment is a quad of its own. Its end angle comes from the same formula as the next
        // one's start angle, so neighbours meet without a gap. Equal x and y radii give a circular
        // band; the globe's {22, 54} and {27, 60} give an upright oval.
        for (int i = 0; i < segments; ++i) {
            const float a =
                from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
            const float b =
                from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(segments);
            auto at = [&](Vec2 r, float angle) {
                return Vec2{centre.x + r.x * std::cos(angle), centre.y + r.y * std::sin(angle)};
            };
            quad(at(inner, a), at(outer, a), at(outer, b), at(inner, b));
        }
        return *this;
    }
    MeshBuilder& triangle(Vec2 a, Vec2 b, Vec2 c) {
        const auto first = next();
        mesh_->vertices.insert(mesh_->vertices.end(), {a, b, c});
        mesh_->indices.insert(mesh_->indices.end(), {first, first + 1, first + 2});
        return *this;
    }
    // Hands out the builder's own mesh, not a copy, so shapes added to the same builder afterwards
    // would appear in a mesh already in use. The shared pointer keeps it alive when the builder is
    // gone.
    std::shared_ptr<const Mesh2D> build() { return mesh_; }

  private:
    // The index the next vertex will get. A shape has to read it before it inserts its vertices,
    // or its triangles would point past them.
    std::uint32_t next() const { return static_cast<std::uint32_t>(mesh_->vertices.size()); }
    std::shared_ptr<Mesh2D> mesh_ = std::make_shared<Mesh2D>();
};

std::shared_ptr<const Mesh2D> checkMark() {
    // The long stroke starts 3 units left of the short one's end, so the two overlap and leave no
    // notch at the corner.
    return MeshBuilder().line({-17, 1}, {-5, -13}, 9).line({-8, -13}, {19, 16}, 9).build();
}

// `count` people side by side: a head and rounded shoulders each.
std::shared_ptr<const Mesh2D> peopleMesh(int count) {
    MeshBuilder mesh;
    constexpr float kSpacing = 74;
    for (int i = 0; i < count; ++i) {
        // Centres the group on 0: four people stand at -111, -37, 37 and 111. Six reach from -215
        // to 215, which still fits the 480-wide image that shows them.
        const float x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * kSpacing;
        mesh.disc({x, 24}, 17);
        // The upper half of an ellipse, flat at y -42 and ending at 2. The head's lowest point is
        // at 7, so a gap of 5 keeps the two apart.
        mesh.sector({x, -42}, {30, 44}, 0, kPi, 24);
    }
    return mesh.build();
}

std::shared_ptr<const Mesh2D> speakerMesh() {
    return MeshBuilder()
        .rect({-38, -14}, {-20, 14})
        .quad({-20, -14}, {0, -34}, {0, 34}, {-20, 14})
        .arc({2, 0}, {14, 14}, {21, 21}, -0.9f, 0.9f, 12)
        .arc({2, 0}, {28, 28}, {35, 35}, -0.9f, 0.9f, 12)
        .build();
}

std::shared_ptr<const Mesh2D> noteMesh() {
    // The beam's ends, y 22 to 32 on the left and 30 to 40 on the right, cover the stem tops at 30
    // and 38, so the joints are filled.
    return MeshBuilder()
        .sector({-16, -22}, {13, 10}, 0, 2 * kPi, 24)
        .sector({20, -14}, {13, 10}, 0, 2 * kPi, 24)
        .rect({-6, -22}, {-1, 30})
        .rect({30, -14}, {35, 38})
        .quad({-6, 22}, {35, 30}, {35, 40}, {-6, 32})
        .build();
}

std::shared_ptr<const Mesh2D> slashMesh() {
    return MeshBuilder().line({-40, -40}, {40, 40}, 10).build();
}

std::shared_ptr<const Mesh2D> turnMesh() {
    // The ring leaves a gap on the right, from 0.2 radians below the x axis to 0.5 above it. The
    // triangle sits at the gap's upper end with its tip down at (24, 4), which makes the turn read
    // as clockwise.
    return MeshBuilder()
        .arc({0, 0}, {20, 20}, {27, 27}, 0.5f, 2 * kPi - 0.2f, 36)
        .triangle({14, 19}, {34, 19}, {24, 4})
        .build();
}

std::shared_ptr<const Mesh2D> globeMesh() {
    // The two short bars stop at x 47: their outer corners, such as (47, 30), are about 56 from
    // the centre and so end inside the outer ring's band of 54 to 60.
    return MeshBuilder()
        .arc({0, 0}, {54, 54}, {60, 60}, 0, 2 * kPi, 48)
        .arc({0, 0}, {22, 54}, {27, 60}, 0, 2 * kPi, 48)
        .rect({-2.5f, -57}, {2.5f, 57})
        .rect({-57, -2.5f}, {57, 2.5f})
        .rect({-47, 25}, {47, 30})
        .rect({-47, -30}, {47, -25})
        .build();
}

std::shared_ptr<const Mesh2D> flagOnPoleMesh() {
    MeshBuilder mesh;
    mesh.rect({-44, -60}, {-38, 56});
    // A waving cloth in strips.
    constexpr int kStrips = 12;
    for (int i = 0; i < kStrips; ++i) {
        const float x0 = -38 + 84.0f * static_cast<float>(i) / kStrips;
        const float x1 = -38 + 84.0f * static_cast<float>(i + 1) / kStrips;
        // One full sine wave across the cloth: the offset is 6 at strip 3 and -6 at strip 9. Both
        // edges get the same offset, so the cloth stays 50 high, and a strip's right offset equals
        // the next one's left, so no seams open.
        const float y0 = 6 * std::sin(static_cast<float>(i) / kStrips * 2 * kPi);
        const float y1 = 6 * std::sin(static_cast<float>(i + 1) / kStrips * 2 * kPi);
        mesh.quad({x0, 4 + y0}, {x1, 4 + y1}, {x1, 54 + y1}, {x0, 54 + y0});
    }
    return mesh.build();
}

std::shared_ptr<const Mesh2D> houseMesh() {
    // The door is left open, not drawn: the walls end at x -6 and 6, and the piece between them
    // comes down only to y -4.
    return MeshBuilder()
        .triangle({-34, 4}, {34, 4}, {0, 34})
        .rect({-24, -30}, {-6, 4})
        .rect({6, -30}, {24, 4})
        .rect({-6, -4}, {6, 4})
        .build();
}

std::shared_ptr<const Mesh2D> appsMesh() {
    MeshBuilder mesh;
    for (const float x : {-16.0f, 16.0f}) {
        for (const float y : {-16.0f, 16.0f}) mesh.rect({x - 12, y - 12}, {x + 12, y + 12});
    }
    return mesh.build();
}

// Neither the fill nor its edge is a tap target. The edge's name is the panel's name plus " Edge",
// which is what resizeFramed() searches for.
GameObject& panel(GameObject& parent, std::string name, Vec2 size) {
    GameObject& object = ui::image(parent, std::move(name), {0, 0}, size, kPanel);
    object.getComponent<Image>()->raycastTarget = false;
    ui::shape(object, object.name() + " Edge", {0, 0}, size, shapes::frame(size.x, size.y, 3),
              kPanelEdge)
        .getComponent<Image>()
        ->raycastTarget = false;
    return object;
}

// A framed rectangle takes a new size with its frame.
void resizeFramed(GameObject& object, Vec2 size, float thickness) {
    object.setSizeDelta(size);
    // Found by name, so renaming a framed object or its edge stops the frame from following.
    // Without an edge only the object itself is resized.
    GameObject* edge = object.findChild(object.name() + " Edge");
    if (!edge) return;
    edge->setSizeDelta(size);
    // The frame is geometry for one size, so it is built again to keep the line thickness the
    // same. The info card's edge has no mesh at all until it comes through here.
    edge->getComponent<Image>()->mesh = shapes::frame(size.x, size.y, thickness);
}

GameObject& divider(GameObject& parent, float y, float width) {
    GameObject& line = ui::image(parent, "Divider", {0, y}, {width, 3}, kPanelEdge);
    line.getComponent<Image>()->raycastTarget = false;
    return line;
}

// A translated text takes wider boxes by wrapping or, where the box allows one
// line only, by shrinking; never below the reading floor.
TextLabel& fitting(TextLabel& label) {
    label.minFontSize = kSmallestText;
    return label;
}

TextLabel& leftLabel(GameObject& parent, std::string name, Vec2 position, Vec2 size,
                     float fontSize) {
    TextLabel& label = fitting(ui::label(parent, std::move(name), position, size, fontSize, kText));
    label.align = TextAlign::Left;
    return label;
}

struct ToggleRow {
    GameObject* row;
    GameObject* box;  // the visible box, a sibling of the toggle
    Toggle* toggle;   // the whole row is its tap area; the check mark is its graphic
};

float boxX(float rowWidth) {
    // The box centre is 40 in from the row's left edge: -260 in a 600 row, -123 in a 326 column.
    // The capital hint and the rotation icon are placed from this value too, so they follow if it
    // changes.
    return -rowWidth / 2 + 40;
}

// A row of box, check mark and label. The label is the row's own child, not the
// toggle's, so it keeps its text when the toggle is hidden. A long label takes
// two lines beside the box.
ToggleRow toggleRow(GameObject& parent, const std::string& name, Vec2 position, float width,
                    const std::string& labelName, float fontSize = 38, Color edge = kSoftText) {
    GameObject& row = ui::child(parent, name + " Row", {0.5f, 0.5f}, position, {width, kRowHeight});
    // Made before the tap area, so the check mark, a child of that area, is drawn over the box.
    // Hiding the toggle object leaves this box on screen, so whoever hides one has to hide the
    // other.
    GameObject& box = ui::image(row, name + " Box", {boxX(width), 0}, {56, 56}, kBox);
    box.getComponent<Image>()->raycastTarget = false;
    ui::shape(box, name + " Box Edge", {0, 0}, {56, 56}, shapes::frame(50, 50, 4), edge)
        .getComponent<Image>()
        ->raycastTarget = false;
    GameObject& hit = ui::image(row, name, {0, 0}, {width, kRowHeight}, kClear);
    auto& toggle = hit.addComponent<Toggle>();
    GameObject& check =
        ui::shape(hit, name + " Check", {boxX(width), 0}, {56, 56}, checkMark(), kAccent);
    check.getComponent<Image>()->raycastTarget = false;
    toggle.graphic = &check;
    toggle.setIsOnWithoutNotify(false);
    // In a 600 row the label runs from -220 to 292 and so starts 12 past the box. An empty name
    // makes no label, as for the rotation row.
    if (!labelName.empty())
        leftLabel(row, labelName, {36, 0}, {width - 88, kRowHeight - 4}, fontSize);
    return {&row, &box, &toggle};
}

// Keeps a UIGroup the object already has and adds one only if there is none. The Animator is added
// on every call, so an object should come here once.
Animator& exitAnimator(GameObject& object, AnimationClip clip) {
    if (!object.getComponent<UIGroup>()) object.addComponent<UIGroup>();
    auto& animator = object.addComponent<Animator>();
    animator.bind("scene", clip);
    return animator;
}

// What the arrangement moves, sizes and scales.
struct MenuPieces {
    // These are plain pointers that own nothing, valid only as long as the scene's objects are.
    // All of them must be set before the first arrange(), which checks none.
    Canvas* canvas = nullptr;
    GameObject* choices = nullptr;
    GameObject* options = nullptr;
    // The options panel's rows from the top: a height and what stands in it.
    std::vector<std::pair<float, std::vector<GameObject*>>> optionRows;
    GameObject* play = nullptr;
    GameObject* home = nullptr;
    GameObject* apps = nullptr;
    GameObject* card = nullptr;
    TextLabel* info = nullptr;
    GameObject* close = nullptr;
};

enum class Shape { Landscape, Wide, Portrait };

// Centres in canvas units from its middle; both panels share one scale.
struct Arrangement {
    Shape shape;
    float scale;
    Vec2 choices, options, play;
    // In the panel's own units, before the scale is applied: from 450 to 620.
    float optionsHeight;
};

// Portrait stacks the panels between the title and play. Landscape sets them
// side by side above play; on a screen about twice as wide as high, play
// stands beside them instead and the links go up by the title, which gives
// the panels the whole height: whichever lets them be larger.
Arrangement arrangementFor(Vec2 canvas) {
    // On a 1440 x 1080 canvas the panels may reach up to 540 - 24 - 130 - 20 = 366. Play is
    // centred at -454, and the space above it begins at -372.
    const float top = canvas.y / 2 - kMargin - kTitleSize.y - kGap;
    const float playY = -canvas.y / 2 + kMargin + kPlaySize.y / 2;
    const float abovePlay = playY + kPlaySize.y / 2 + kGap;
    // Where the width allows, panels keep twice the margin from the sides.
    const float across = canvas.x - 4 * kMargin;
    if (canvas.y > canvas.x) {
        const float room = top - abovePlay - kGap;
        // The scale is chosen as if the options panel had its shortest height. At 1080 x 1440 the
        // room is 1078, so the height decides with 1078 / 1070 = 1.01, against 984 / 680 = 1.45 by
        // width.
        const float scale =
            std::min(across / kPanelWidth, room / (kChoicesHeight + kCompactOptionsHeight));
        // Where the width decided the scale, height is left over and the options panel grows into
        // it. On 1080 x 2340 the room is 1978 and the scale 1.45, which would allow 747, so it is
        // held at 620. Where the height decided, this comes to 450.
        const float optionsHeight =
            std::clamp(room / scale - kChoicesHeight, kCompactOptionsHeight, kChoicesHeight);
        // What is still left, about 184 in the 2340 example, is split in three: above the choices,
        // between the panels and below the options, 61 each.
        const float spare = (room - scale * (kChoicesHeight + optionsHeight)) / 3;
        const float choicesY = top - spare - scale * kChoicesHeight / 2;
        const float optionsY =
            choicesY - scale * (kChoicesHeight + optionsHeight) / 2 - kGap - spare;
        return {Shape::Portrait, scale, {0, choicesY}, {0, optionsY}, {0, playY}, optionsHeight};
    }
    const float pair = 2 * kPanelWidth;
    // Largest scale with play underneath, limited by the width or by the height over play. For
    // 1440 x 1080 it is min(1372 / 1360, 738 / 620) = 1.01.
    const float landscape =
        std::min((canvas.x - 2 * kMargin - kGap) / pair, (top - abovePlay) / kChoicesHeight);
    const float bottom = -canvas.y / 2 + kMargin;
    // Largest scale with play in the same row: play's width and a second gap come off the width,
    // but the panels may go down to the bottom margin. On 2400 x 1080 this gives 1784 / 1360 =
    // 1.31 against 1.19 for the other layout, so play moves beside them.
    const float wide =
        std::min((across - 2 * kGap - kPlaySize.x) / pair, (top - bottom) / kChoicesHeight);
    if (wide > landscape) {
        const float y = (top + bottom) / 2;
        // Left end of the whole row, both panels, two gaps and play, centred on the canvas. In the
        // 2400 example it is -1152, which is 48 from the edge.
        const float left = -(pair * wide + 2 * kGap + kPlaySize.x) / 2;
        const float panel = kPanelWidth * wide;
        return {Shape::Wide,
                wide,
                {left + panel / 2, y},
                {left + panel * 1.5f + kGap, y},
                {left + 2 * panel + 2 * kGap + kPlaySize.x / 2, y},
                kChoicesHeight};
    }
    const float y = (top + abovePlay) / 2;
    const float x = (kPanelWidth * landscape + kGap) / 2;
    return {Shape::Landscape, landscape, {-x, y}, {x, y}, {0, playY}, kChoicesHeight};
}

void place(GameObject& object, Vec2 position) {
    object.setLocalPosition({position.x, position.y, object.localPosition().z});
}

// The rows spread evenly over the panel's height.
void stackRows(const MenuPieces& pieces, float height) {
    float used = 0;
    for (const auto& row : pieces.optionRows) used += row.first;
    // The rows from buildOptions() add up to 383, so four gaps of 51.25 fill a panel of 620 and
    // gaps of 8.75 one of 450. More than 35 units of extra rows would make the gap negative at 450
    // and the rows overlap. At least two rows are needed, or this divides by zero.
    const float gap =
        (height - 2 * kPanelPadding - used) / static_cast<float>(pieces.optionRows.size() - 1);
    float y = height / 2 - kPanelPadding;
    for (const auto& [rowHeight, objects] : pieces.optionRows) {
        for (GameObject* object : objects)
            place(*object, {object->localPosition().x, y - rowHeight / 2});
        y -= rowHeight + gap;
    }
}

void placeLink(GameObject& link, Vec2 corner) {
    // Each coordinate of the corner is 0 or 1. The link is anchored there and then moved 90
    // inwards on both axes: {1, 0} gives (-90, 90) and {0, 1} gives (90, -90).
    link.setAnchors(corner, corner);
    place(link, {corner.x > 0 ? -kLinkInset : kLinkInset, corner.y > 0 ? -kLinkInset : kLinkInset});
}

void arrange(const MenuPieces& pieces, ScreenSize screen) {
    // The reference has to match the orientation before size() is asked, because every position
    // below is computed from that canvas size.
    pieces.canvas->referenceResolution =
        screen.portrait() ? Vec2{kShorterSide, kLongerSide} : Vec2{kLongerSide, kShorterSide};
    const Vec2 canvas = pieces.canvas->size(screen);
    const Arrangement a = arrangementFor(canvas);
    for (GameObject* panel : {pieces.choices, pieces.options})
        panel->setLocalScale({a.scale, a.scale});
    place(*pieces.choices, a.choices);
    place(*pieces.options, a.options);
    resizeFramed(*pieces.options, {kPanelWidth, a.optionsHeight}, 3);
    stackRows(pieces, a.optionsHeight);
    place(*pieces.play, a.play);
    // Only in the wide layout do the panels reach down to the bottom margin, so only there do the
    // links go up; otherwise they share the bottom strip with play.
    const float linksY = a.shape == Shape::Wide ? 1.0f : 0.0f;
    placeLink(*pieces.home, {0, linksY});
    placeLink(*pieces.apps, {1, linksY});

    // At 1440 x 1080 the card is 1360 x 1000. On a 1080 x 2340 canvas the height limit takes over
    // and it is 1000 x 1800.
    const Vec2 card{std::min(canvas.x - 2 * kCardInset, kLargestCard.x),
                    std::min(canvas.y - 2 * kCardInset, kLargestCard.y)};
    resizeFramed(*pieces.card, card, 4);
    // The text is centred 50 above the card's middle, so its box ends 20 above the close button at
    // any card height: on a 1000-high card at -360, with the button starting at -380. The 180, the
    // 50 and the button's height have to change together.
    pieces.info->gameObject().setSizeDelta({card.x - 120, card.y - 180});
    place(*pieces.close, {0, -card.y / 2 + kMargin + 48});
}

void buildTitle(GameObject& canvas, SceneMaster& master) {
    // Counted down from the top edge, to which the title and both icons are anchored: -24 - 65 =
    // -89.
    const float y = -kMargin - kTitleSize.y / 2;
    GameObject& title = ui::child(canvas, "Title", {0.5f, 1}, {0, y}, kTitleSize);
    master.title = &exitAnimator(title, {0.5f, {0, 320}, std::nullopt, 0.0f});
    TextLabel& text = ui::label(title, "Title Text", {0, 0}, {680, kTitleSize.y}, 96, kText);
    text.text = "Flag Table";
    text.bold = true;

    GameObject& globe = ui::shape(canvas, "Globe Icon", {0, 0}, {120, 120}, globeMesh(), kAccent);
    globe.setAnchors({0.5f, 1}, {0.5f, 1});
    globe.setLocalPosition({-kTitleIconX, y, 0});
    master.globe = &exitAnimator(globe, {0.5f, {-200, 0}, Vec2{0.2f, 0.2f}, 0.0f});

    GameObject& logo = ui::shape(canvas, "Logo", {0, 0}, {120, 120}, flagOnPoleMesh(), kPlay);
    logo.setAnchors({0.5f, 1}, {0.5f, 1});
    logo.setLocalPosition({kTitleIconX, y, 0});
    master.logo = &exitAnimator(logo, {0.5f, {200, 0}, Vec2{0.2f, 0.2f}, 0.0f});
}

// Returns the capital toggle's box, which the player count hides with the toggle.
GameObject& buildChoices(GameObject& menu, SceneMaster& master, MenuPieces& pieces) {
    GameObject& choices = panel(menu, "Choices Panel", {kPanelWidth, kChoicesHeight});
    pieces.choices = &choices;
    struct Continent {
        const char* name;
        const char* label;
        Toggle** field;
        void (SceneMaster::*handler)();
    };
    // The order has to match kContinentColours, which is read with the same index. Each field is
    // the address of a SceneMaster pointer, so the loop below can fill it.
    const std::array<Continent, 6> continents{{
        {"Europe Toggle", "t_UseEurope", &master.europeToggle, &SceneMaster::BUTTON_Europe},
        {"Asia Toggle", "t_UseAsia", &master.asiaToggle, &SceneMaster::BUTTON_Asia},
        {"Africa Toggle", "t_UseAfrica", &master.africaToggle, &SceneMaster::BUTTON_Africa},
        {"South America Toggle", "t_UseSouthAmerica", &master.sAmericaToggle,
         &SceneMaster::BUTTON_S_America},
        {"North America Toggle", "t_UseNorthAmerica", &master.nAmericaToggle,
         &SceneMaster::BUTTON_N_America},
        {"Oceania Toggle", "t_UseOceania", &master.oceaniaToggle, &SceneMaster::BUTTON_Oceania},
    }};
    // Three rows each side of the divider: two columns of continents above it,
    // whole rows below.
    constexpr float kColumn = 326;
    constexpr float kRow = 600;
    // Distance of a row's centre from the divider, nearest row first: 58, 150 and 242. The
    // farthest row ends at 288, inside the panel's half height of 310.
    auto rowY = [](std::size_t fromDivider) {
        return 12 + kRowHeight * (static_cast<float>(fromDivider) + 0.5f);
    };
    for (std::size_t i = 0; i < continents.size(); ++i) {
        // Even entries go left and odd ones right, at -171 and 171. 2 - i / 2 turns the list into
        // rows from the top, so Europe and Asia stand at 242 and the last pair at 58.
        const Vec2 at{(i % 2 == 0 ? -1.0f : 1.0f) * (kColumn / 2 + 8), rowY(2 - i / 2)};
        // The box edge has the continent's colour on the globe.
        const ToggleRow row = toggleRow(choices, continents[i].name, at, kColumn,
                                        continents[i].label, 32, kContinentColours[i]);
        *continents[i].field = row.toggle;
        // The handler is copied into the lambda because the array is local and gone by the time a
        // toggle is tapped. The toggle's new value is not passed on.
        row.toggle->onValueChanged = [&master, handler = continents[i].handler](bool) {
            (master.*handler)();
        };
    }
    divider(choices, 0, kRow);

    const ToggleRow country =
        toggleRow(choices, "Country Trivia Toggle", {0, -rowY(0)}, kRow, "text_useCountryTrivia");
    master.countryToggle = country.toggle;
    country.toggle->onValueChanged = [&master](bool) { master.BUTTON_CountryTrivia(); };

    // The hint under the capital box shows through when the box is hidden for 5 or 6 players.
    GameObject& capitalRow =
        ui::child(choices, "Capital Trivia Row", {0.5f, 0.5f}, {0, -rowY(1)}, {kRow, kRowHeight});
    TextLabel& hint =
        ui::label(capitalRow, "Capital Trivia Hint", {boxX(kRow), 0}, {80, 56}, 28, kSoftText);
    hint.text = "2\u20134";
    const ToggleRow capital =
        toggleRow(capitalRow, "Capital Trivia Toggle", {0, 0}, kRow, "text_useCapitalTrivia");
    master.capitalToggle = capital.toggle;
    capital.toggle->onValueChanged = [&master](bool) { master.BUTTON_CapitalTrivia(); };

    const ToggleRow rotation = toggleRow(choices, "Rotation Toggle", {0, -rowY(2)}, kRow, "");
    const float iconX = boxX(kRow) + 70;
    ui::shape(*rotation.row, "Rotation Icon", {iconX, 0}, {70, 70}, turnMesh(), kSoftText)
        .getComponent<Image>()
        ->raycastTarget = false;
    ui::shape(*rotation.row, "Rotation Globe", {iconX, 0}, {40, 40}, shapes::disc(13),
              kContinentColours[0])
        .getComponent<Image>()
        ->raycastTarget = false;
    master.rotationToggle = rotation.toggle;
    // The one row that starts on. It is set without notifying and before the handler is attached,
    // so SceneMaster is not called during the build.
    rotation.toggle->setIsOnWithoutNotify(true);
    rotation.toggle->onValueChanged = [&master](bool) { master.BUTTON_Rotation(); };

    return *capital.box;
}

GameObject& roundButton(GameObject& parent, std::string name, Vec2 position, float size,
                        std::shared_ptr<const Mesh2D> icon) {
    GameObject& button = ui::shape(parent, std::move(name), position, {size, size},
                                   shapes::disc(size / 2), {1, 1, 1, 0.1f});
    ui::shape(button, button.name() + " Icon", {0, 0}, {size, size}, std::move(icon), kText)
        .getComponent<Image>()
        ->raycastTarget = false;
    button.addComponent<Button>();
    return button;
}

// Rows are placed upright by the arrangement; here they get their places across.
void buildOptions(GameObject& menu, SceneMaster& master, GameObject& capitalBox,
                  MenuPieces& pieces) {
    GameObject& options = panel(menu, "Options Panel", {kPanelWidth, kChoicesHeight});
    pieces.options = &options;
    TextLabel& heading = fitting(ui::label(options, "options_text", {0, 0}, {620, 64}, 48, kText));
    heading.bold = true;

    auto& scrollbar = options.addComponent<options_scrollbar>();
    scrollbar.noUse = kSoftText;
    // Both toggle pointers are followed here without a check, so they must already have been set
    // in SceneMaster.
    scrollbar.useCountryObj = &master.countryToggle->gameObject();
    scrollbar.useCapitalObj = &master.capitalToggle->gameObject();
    scrollbar.capitalCheckbox = &capitalBox;
    // Index 0 holds two people, so the mesh for a count is at count - 2. Index 2, shown first, is
    // four people and agrees with the "4" in the number label.
    for (int count = 2; count <= 6; ++count) scrollbar.people.push_back(peopleMesh(count));
    GameObject& people = ui::image(options, "People", {0, 0}, {480, 100}, kSoftText);
    scrollbar.peopleImg = people.getComponent<Image>();
    scrollbar.peopleImg->raycastTarget = false;
    scrollbar.peopleImg->mesh = scrollbar.people[2];

    constexpr float kTrack = 420;
    GameObject& sliderObject =
        ui::image(options, "Player Slider", {-70, 0}, {kTrack, kRowHeight}, kClear);
    GameObject& track =
        ui::image(sliderObject, "Slider Track", {0, 0}, {kTrack, 12}, {1, 1, 1, 0.25f});
    track.getComponent<Image>()->raycastTarget = false;
    for (int i = 0; i < 5; ++i) {
        // The five stops divide the track in quarters, at -210, -105, 0, 105 and 210, one for each
        // whole number from 2 to 6. A different slider range needs this loop and the list of
        // people meshes changed with it.
        ui::shape(sliderObject, "Slider Stop " + std::to_string(i + 2),
                  {-kTrack / 2 + kTrack / 4 * static_cast<float>(i), 0}, {14, 14}, shapes::disc(7),
                  {1, 1, 1, 0.5f})
            .getComponent<Image>()
            ->raycastTarget = false;
    }
    GameObject& handle =
        ui::shape(sliderObject, "Slider Handle", {0, 0}, {56, 56}, shapes::disc(26), kAccent);
    handle.getComponent<Image>()->raycastTarget = false;
    auto& slider = sliderObject.addComponent<Slider>();
    slider.minValue = 2;
    slider.maxValue = 6;
    slider.wholeNumbers = true;
    slider.handle = &handle;
    slider.onValueChanged = [&scrollbar](float) { scrollbar.ValueChangeCheck(); };
    scrollbar.mainSlider = &slider;
    TextLabel& number = ui::label(options, "Player Count", {230, 0}, {120, 110}, 80, kAccent);
    number.bold = true;
    number.text = "4";
    scrollbar.num = &number;

    GameObject& line = divider(options, 0, 620);

    GameObject& language =
        ui::image(options, "Language Button", {-215, 0}, {184, 124}, {1, 1, 1, 0.9f});
    GameObject& flag = ui::image(language, "Language Flag", {0, 0}, {172, 112}, {1, 1, 1, 1});
    flag.getComponent<Image>()->preserveAspect = true;
    flag.getComponent<Image>()->raycastTarget = false;
    auto& chooser = language.addComponent<langButton>();
    language.addComponent<Button>().onClick = [&chooser] { chooser.BUTTON(); };

    GameObject& effects = roundButton(options, "Effects Switch", {40, 0}, 124, speakerMesh());
    GameObject& effectsMuted =
        ui::shape(effects, "Effects Muted", {0, 0}, {124, 124}, slashMesh(), kMuted);
    effectsMuted.getComponent<Image>()->raycastTarget = false;
    master.mutedSFX = effectsMuted.getComponent<Image>();
    // effectsMuted is itself a reference, so the lambda refers to the scene object and stays valid
    // after this function returns. The music switch below works the same way.
    effects.getComponent<Button>()->onClick = [&master, &effectsMuted] {
        master.BUTTON_onOff_SFX(effectsMuted);
    };

    GameObject& music = roundButton(options, "Music Switch", {225, 0}, 124, noteMesh());
    GameObject& musicMuted =
        ui::shape(music, "Music Muted", {0, 0}, {124, 124}, slashMesh(), kMuted);
    musicMuted.getComponent<Image>()->raycastTarget = false;
    master.mutedMusic = musicMuted.getComponent<Image>();
    music.getComponent<Button>()->onClick = [&master, &musicMuted] {
        master.BUTTON_onOff_Music(musicMuted);
    };

    // Listed from top to bottom. stackRows() trusts these heights, so a control whose height
    // changes above needs its row changed here as well. The number label is 110 high and runs 9
    // past its row of 92 on both sides.
    pieces.optionRows = {{64, {&heading.gameObject()}},
                         {100, {&people}},
                         {kRowHeight, {&sliderObject, &number.gameObject()}},
                         {3, {&line}},
                         {124, {&language, &effects, &music}}};
}

void buildPlay(GameObject& canvas, SceneMaster& master, MenuPieces& pieces) {
    GameObject& play = ui::image(canvas, "Play Button", {0, 0}, kPlaySize, kPlay);
    TextLabel& text =
        fitting(ui::label(play, "Play Text", {0, 0}, {kPlaySize.x - 20, kPlaySize.y}, 64, kText));
    text.bold = true;
    play.addComponent<Button>().onClick = [&master] { master.BUTTON_scene(); };
    // The animator belongs to the whole button, so the label moves with it, although the field is
    // called playText.
    master.playText = &exitAnimator(play, {0.5f, {0, -320}, std::nullopt, 0.0f});
    pieces.play = &play;

    auto link = [&](std::string name, std::shared_ptr<const Mesh2D> icon) -> Button& {
        return *roundButton(canvas, std::move(name), {0, 0}, kLinkSize, std::move(icon))
                    .getComponent<Button>();
    };
    Button& home = link("Home Link", houseMesh());
    home.onClick = [&master] { master.oravelLink(); };
    Button& apps = link("Apps Link", appsMesh());
    apps.onClick = [&master] { master.quiddLink(); };
    pieces.home = &home.gameObject();
    pieces.apps = &apps.gameObject();
}

void buildInfo(GameObject& info, SceneMaster& master, MenuPieces& pieces) {
    // The panel is hidden by three settings together while its object stays active. If blocksTaps
    // stayed on, the unseen panel could take taps meant for the menu beneath it.
    auto& group = info.addComponent<UIGroup>();
    group.alpha = 0;
    group.interactable = false;
    group.blocksTaps = false;
    master.infoOBJ = &info;
    GameObject& dim = ui::child(info, "Info Dim", {0.5f, 0.5f}, {0, 0}, {0, 0});
    dim.setAnchors({0, 0}, {1, 1});
    dim.addComponent<Image>().color = {0, 0, 0, 0.7f};

    // Sized by the arrangement; the text stays clear of the close button under it.
    GameObject& card = ui::image(info, "Info Card", {0, 0}, {0, 0}, {0.1f, 0.18f, 0.3f, 1});
    ui::shape(card, "Info Card Edge", {0, 0}, {0, 0}, nullptr, kAccent.withAlpha(0.6f))
        .getComponent<Image>()
        ->raycastTarget = false;
    // As large as the card lets the language's text be.
    TextLabel& text = leftLabel(card, "text_info", {0, 50}, {0, 0}, 40);
    text.color = {0.93f, 0.95f, 1, 1};

    GameObject& close = ui::image(card, "Info Close", {0, 0}, {320, 96}, kPlay);
    fitting(ui::label(close, "Menu_Text", {0, 0}, {300, 96}, 48, kText)).bold = true;
    close.addComponent<Button>().onClick = [&group] {
        group.alpha = 0;
        group.interactable = false;
        group.blocksTaps = false;
    };
    pieces.card = &card;
    pieces.info = &text;
    pieces.close = &close;
}

}  // namespace

void buildMenuScene(Scene& scene) {
    addSceneBasics(scene);
    addIntroVideo(scene);
    scene.createRoot("Country Catalogue").addComponent<countrycode>();
    // The results of ui::root() are used unchecked, here and for the canvas, so both objects must
    // exist by this point.
    ui::root(scene, "Main Camera")->getComponent<Camera>()->background = kBackground;

    GameObject& canvas = *ui::root(scene, "Canvas");
    MenuPieces pieces;
    pieces.canvas = canvas.getComponent<Canvas>();
    pieces.canvas->scaling = CanvasScaling::SmallerFactor;

    // The cover must draw over everything, so the Scene Master object is the
    // canvas's last child; the containers before it are made first and filled after.
    GameObject& content = ui::child(canvas, "Menu Content", {0.5f, 0.5f}, {0, 0}, {0, 0});
    content.setAnchors({0, 0}, {1, 1});
    GameObject& info = ui::child(canvas, "Info Panel", {0.5f, 0.5f}, {0, 0}, {0, 0});
    info.setAnchors({0, 0}, {1, 1});
    GameObject& masterObject = ui::child(canvas, "Scene Master", {0.5f, 0.5f}, {0, 0}, {0, 0});
    masterObject.setAnchors({0, 0}, {1, 1});
    auto& master = masterObject.addComponent<SceneMaster>();
    master.animCur = EaseCurve::easeInOut();
    GameObject& cover = ui::child(masterObject, "Cover", {0.5f, 0.5f}, {0, 0}, {0, 0});
    cover.setAnchors({0, 0}, {1, 1});
    // Opaque at load: the start fade uncovers the menu.
    cover.addComponent<Image>().color = kBackground;

    buildTitle(content, master);
    GameObject& menu = ui::child(content, "Main Menu", {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Only the two panels hang under this object, so its animator moves them as one, while the
    // title, its icons and play have animators of their own.
    master.mainMenu = &exitAnimator(menu, {0.45f, {0, -40}, Vec2{0.92f, 0.92f}, 0.0f});
    GameObject& capitalBox = buildChoices(menu, master, pieces);
    buildOptions(menu, master, capitalBox, pieces);
    buildPlay(content, master, pieces);
    buildInfo(info, master, pieces);
    // Captured by value because the local is gone when the callback runs. Anything recorded in
    // pieces after this line would be missing from the copy.
    canvas.addComponent<menuArrangement>().arrange = [pieces](ScreenSize screen) {
        arrange(pieces, screen);
    };
}

}  // namespace flagtable
