#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localization/countrycode.h"
#include "localization/langButton.h"
#include "menu/SceneMaster.h"
#include "menu/options_scrollbar.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "scenes/presentation_objects.h"
#include "scenes/palette.h"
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
// Below this canvas width the two panels stack.
constexpr float kSideBySideWidth = 1560;
constexpr Vec2 kPanelSize{760, 640};

// Filled shapes for the icons, in local units around (0, 0).
class MeshBuilder {
  public:
    MeshBuilder& quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
        const auto first = next();
        mesh_->vertices.insert(mesh_->vertices.end(), {a, b, c, d});
        mesh_->indices.insert(mesh_->indices.end(),
                              {first, first + 1, first + 2, first, first + 2, first + 3});
        return *this;
    }
    MeshBuilder& rect(Vec2 min, Vec2 max) { return quad(min, {max.x, min.y}, max, {min.x, max.y}); }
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
    std::shared_ptr<const Mesh2D> build() { return mesh_; }

  private:
    std::uint32_t next() const { return static_cast<std::uint32_t>(mesh_->vertices.size()); }
    std::shared_ptr<Mesh2D> mesh_ = std::make_shared<Mesh2D>();
};

std::shared_ptr<const Mesh2D> checkMark() {
    return MeshBuilder().line({-17, 1}, {-5, -13}, 9).line({-8, -13}, {19, 16}, 9).build();
}

// `count` people side by side: a head and rounded shoulders each.
std::shared_ptr<const Mesh2D> peopleMesh(int count) {
    MeshBuilder mesh;
    constexpr float kSpacing = 74;
    for (int i = 0; i < count; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * kSpacing;
        mesh.disc({x, 24}, 17);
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
    return MeshBuilder()
        .arc({0, 0}, {20, 20}, {27, 27}, 0.5f, 2 * kPi - 0.2f, 36)
        .triangle({14, 19}, {34, 19}, {24, 4})
        .build();
}

std::shared_ptr<const Mesh2D> globeMesh() {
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
        const float y0 = 6 * std::sin(static_cast<float>(i) / kStrips * 2 * kPi);
        const float y1 = 6 * std::sin(static_cast<float>(i + 1) / kStrips * 2 * kPi);
        mesh.quad({x0, 4 + y0}, {x1, 4 + y1}, {x1, 54 + y1}, {x0, 54 + y0});
    }
    return mesh.build();
}

std::shared_ptr<const Mesh2D> houseMesh() {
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

GameObject& panel(GameObject& parent, std::string name, Vec2 position, Vec2 size) {
    GameObject& object = ui::image(parent, std::move(name), position, size, kPanel);
    object.getComponent<Image>()->raycastTarget = false;
    ui::shape(object, object.name() + " Edge", {0, 0}, size, shapes::frame(size.x, size.y, 3),
              kPanelEdge)
        .getComponent<Image>()
        ->raycastTarget = false;
    return object;
}

GameObject& divider(GameObject& parent, float y, float width) {
    GameObject& line = ui::image(parent, "Divider", {0, y}, {width, 3}, kPanelEdge);
    line.getComponent<Image>()->raycastTarget = false;
    return line;
}

TextLabel& leftLabel(GameObject& parent, std::string name, Vec2 position, Vec2 size,
                     float fontSize) {
    TextLabel& label = ui::label(parent, std::move(name), position, size, fontSize, kText);
    label.align = TextAlign::Left;
    return label;
}

struct ToggleRow {
    GameObject* row;
    GameObject* box;  // the visible box, a sibling of the toggle
    Toggle* toggle;   // the whole row is its tap area; the check mark is its graphic
};

// A row of box, check mark and label. The label is the row's own child, not the
// toggle's, so it keeps its text when the toggle is hidden.
ToggleRow toggleRow(GameObject& parent, const std::string& name, Vec2 position, float width,
                    const std::string& labelName, float fontSize = 38, Color edge = kSoftText) {
    GameObject& row = ui::child(parent, name + " Row", {0.5f, 0.5f}, position, {width, 80});
    const float boxX = -width / 2 + 40;
    GameObject& box = ui::image(row, name + " Box", {boxX, 0}, {56, 56}, kBox);
    box.getComponent<Image>()->raycastTarget = false;
    ui::shape(box, name + " Box Edge", {0, 0}, {56, 56}, shapes::frame(50, 50, 4), edge)
        .getComponent<Image>()
        ->raycastTarget = false;
    GameObject& hit = ui::image(row, name, {0, 0}, {width, 80}, kClear);
    auto& toggle = hit.addComponent<Toggle>();
    GameObject& check = ui::shape(hit, name + " Check", {boxX, 0}, {56, 56}, checkMark(), kAccent);
    check.getComponent<Image>()->raycastTarget = false;
    toggle.graphic = &check;
    toggle.setIsOnWithoutNotify(false);
    if (!labelName.empty()) leftLabel(row, labelName, {40, 0}, {width - 80, 80}, fontSize);
    return {&row, &box, &toggle};
}

Animator& exitAnimator(GameObject& object, AnimationClip clip) {
    if (!object.getComponent<UIGroup>()) object.addComponent<UIGroup>();
    auto& animator = object.addComponent<Animator>();
    animator.bind("scene", clip);
    return animator;
}

struct Layout {
    bool stacked;
    Vec2 choices, options;  // panel centres inside the main menu
    Vec2 infoSize;
};

Layout layoutFor(Vec2 canvas) {
    if (canvas.x >= kSideBySideWidth) return {false, {-400, 0}, {400, 0}, {1440, 940}};
    return {true,
            {0, 335},
            {0, -335},
            {std::min(canvas.x - 80, 1000.0f), std::min(canvas.y - 200, 1500.0f)}};
}

void buildTitle(GameObject& canvas, SceneMaster& master, const Layout& layout) {
    GameObject& title =
        ui::child(canvas, "Title", {0.5f, 1}, {0, layout.stacked ? -170.0f : -105.0f}, {900, 130});
    master.title = &exitAnimator(title, {0.5f, {0, 320}, std::nullopt, 0.0f});
    TextLabel& text =
        ui::label(title, "Title Text", {0, 0}, {680, 130}, layout.stacked ? 92 : 104, kText);
    text.text = "Flag Table";
    text.bold = true;

    GameObject& globe = ui::shape(canvas, "Globe Icon", {0, 0}, {120, 120}, globeMesh(), kAccent);
    globe.rect().anchorMin = globe.rect().anchorMax = {0.5f, 1};
    const float iconX = layout.stacked ? 400.0f : 455.0f;
    globe.setLocalPosition({-iconX, title.localPosition().y, 0});
    master.globe = &exitAnimator(globe, {0.5f, {-200, 0}, Vec2{0.2f, 0.2f}, 0.0f});

    GameObject& logo = ui::shape(canvas, "Logo", {0, 0}, {120, 120}, flagOnPoleMesh(), kPlay);
    logo.rect().anchorMin = logo.rect().anchorMax = {0.5f, 1};
    logo.setLocalPosition({iconX, title.localPosition().y, 0});
    master.logo = &exitAnimator(logo, {0.5f, {200, 0}, Vec2{0.2f, 0.2f}, 0.0f});
}

// Returns the capital toggle's box, which the player count hides with the toggle.
GameObject& buildChoices(GameObject& menu, SceneMaster& master, const Layout& layout) {
    GameObject& choices = panel(menu, "Choices Panel", layout.choices, kPanelSize);
    struct Continent {
        const char* name;
        const char* label;
        Toggle** field;
        void (SceneMaster::*handler)();
    };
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
    for (std::size_t i = 0; i < continents.size(); ++i) {
        const Vec2 at{i % 2 == 0 ? -184.0f : 184.0f, 240.0f - 88.0f * static_cast<float>(i / 2)};
        // The box edge has the continent's colour on the globe.
        const ToggleRow row = toggleRow(choices, continents[i].name, at, 362, continents[i].label,
                                        31, kContinentColours[i]);
        *continents[i].field = row.toggle;
        row.toggle->onValueChanged = [&master, handler = continents[i].handler](bool) {
            (master.*handler)();
        };
    }
    divider(choices, -20, 680);

    const ToggleRow country =
        toggleRow(choices, "Country Trivia Toggle", {0, -85}, 700, "text_useCountryTrivia");
    master.countryToggle = country.toggle;
    country.toggle->onValueChanged = [&master](bool) { master.BUTTON_CountryTrivia(); };

    // The hint under the capital box shows through when the box is hidden for 5 or 6 players.
    GameObject& capitalRow =
        ui::child(choices, "Capital Trivia Row", {0.5f, 0.5f}, {0, -175}, {700, 80});
    TextLabel& hint =
        ui::label(capitalRow, "Capital Trivia Hint", {-310, 0}, {80, 56}, 28, kSoftText);
    hint.text = "2\u20134";
    const ToggleRow capital =
        toggleRow(capitalRow, "Capital Trivia Toggle", {0, 0}, 700, "text_useCapitalTrivia");
    master.capitalToggle = capital.toggle;
    capital.toggle->onValueChanged = [&master](bool) { master.BUTTON_CapitalTrivia(); };

    const ToggleRow rotation = toggleRow(choices, "Rotation Toggle", {0, -265}, 700, "");
    ui::shape(*rotation.row, "Rotation Icon", {-240, 0}, {70, 70}, turnMesh(), kSoftText)
        .getComponent<Image>()
        ->raycastTarget = false;
    ui::shape(*rotation.row, "Rotation Globe", {-240, 0}, {40, 40}, shapes::disc(13),
              kContinentColours[0])
        .getComponent<Image>()
        ->raycastTarget = false;
    master.rotationToggle = rotation.toggle;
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

void buildOptions(GameObject& menu, SceneMaster& master, GameObject& capitalBox,
                  const Layout& layout) {
    GameObject& options = panel(menu, "Options Panel", layout.options, kPanelSize);
    ui::label(options, "options_text", {0, 262}, {700, 80}, 50, kText).bold = true;

    auto& scrollbar = options.addComponent<options_scrollbar>();
    scrollbar.noUse = kSoftText;
    scrollbar.useCountryObj = &master.countryToggle->gameObject();
    scrollbar.useCapitalObj = &master.capitalToggle->gameObject();
    scrollbar.capitalCheckbox = &capitalBox;
    for (int count = 2; count <= 6; ++count) scrollbar.people.push_back(peopleMesh(count));
    GameObject& people = ui::image(options, "People", {0, 150}, {480, 120}, kSoftText);
    scrollbar.peopleImg = people.getComponent<Image>();
    scrollbar.peopleImg->raycastTarget = false;
    scrollbar.peopleImg->mesh = scrollbar.people[2];

    GameObject& sliderObject = ui::image(options, "Player Slider", {-60, 30}, {480, 70}, kClear);
    GameObject& track =
        ui::image(sliderObject, "Slider Track", {0, 0}, {480, 12}, {1, 1, 1, 0.25f});
    track.getComponent<Image>()->raycastTarget = false;
    for (int i = 0; i < 5; ++i) {
        ui::shape(sliderObject, "Slider Stop " + std::to_string(i + 2), {-240 + 120.0f * i, 0},
                  {14, 14}, shapes::disc(7), {1, 1, 1, 0.5f})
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
    TextLabel& number = ui::label(options, "Player Count", {275, 30}, {140, 110}, 80, kAccent);
    number.bold = true;
    number.text = "4";
    scrollbar.num = &number;

    divider(options, -50, 680);

    GameObject& language =
        ui::image(options, "Language Button", {-215, -165}, {184, 124}, {1, 1, 1, 0.9f});
    GameObject& flag = ui::image(language, "Language Flag", {0, 0}, {172, 112}, {1, 1, 1, 1});
    flag.getComponent<Image>()->preserveAspect = true;
    flag.getComponent<Image>()->raycastTarget = false;
    auto& chooser = language.addComponent<langButton>();
    language.addComponent<Button>().onClick = [&chooser] { chooser.BUTTON(); };

    GameObject& effects = roundButton(options, "Effects Switch", {40, -165}, 124, speakerMesh());
    GameObject& effectsMuted =
        ui::shape(effects, "Effects Muted", {0, 0}, {124, 124}, slashMesh(), kMuted);
    effectsMuted.getComponent<Image>()->raycastTarget = false;
    master.mutedSFX = effectsMuted.getComponent<Image>();
    effects.getComponent<Button>()->onClick = [&master, &effectsMuted] {
        master.BUTTON_onOff_SFX(effectsMuted);
    };

    GameObject& music = roundButton(options, "Music Switch", {225, -165}, 124, noteMesh());
    GameObject& musicMuted =
        ui::shape(music, "Music Muted", {0, 0}, {124, 124}, slashMesh(), kMuted);
    musicMuted.getComponent<Image>()->raycastTarget = false;
    master.mutedMusic = musicMuted.getComponent<Image>();
    music.getComponent<Button>()->onClick = [&master, &musicMuted] {
        master.BUTTON_onOff_Music(musicMuted);
    };
}

void buildPlay(GameObject& canvas, SceneMaster& master, const Layout& layout) {
    GameObject& play = ui::image(canvas, "Play Button", {0, 0}, {480, 124}, kPlay);
    play.rect().anchorMin = play.rect().anchorMax = {0.5f, 0};
    play.setLocalPosition({0, layout.stacked ? 190.0f : 115.0f, 0});
    TextLabel& text = ui::label(play, "Play Text", {0, 0}, {460, 124}, 64, kText);
    text.bold = true;
    play.addComponent<Button>().onClick = [&master] { master.BUTTON_scene(); };
    master.playText = &exitAnimator(play, {0.5f, {0, -320}, std::nullopt, 0.0f});

    auto link = [&](std::string name, Vec2 anchor, Vec2 offset,
                    std::shared_ptr<const Mesh2D> icon) -> Button& {
        GameObject& button = roundButton(canvas, std::move(name), {0, 0}, 104, std::move(icon));
        button.rect().anchorMin = button.rect().anchorMax = anchor;
        button.setLocalPosition({offset.x, offset.y, 0});
        return *button.getComponent<Button>();
    };
    link("Home Link", {0, 0}, {90, 90}, houseMesh()).onClick = [&master] { master.oravelLink(); };
    link("Apps Link", {1, 0}, {-90, 90}, appsMesh()).onClick = [&master] { master.quiddLink(); };
}

void buildInfo(GameObject& info, SceneMaster& master, const Layout& layout) {
    auto& group = info.addComponent<UIGroup>();
    group.alpha = 0;
    group.interactable = false;
    group.blocksTaps = false;
    master.infoOBJ = &info;
    GameObject& dim = ui::child(info, "Info Dim", {0.5f, 0.5f}, {0, 0}, {0, 0});
    dim.rect().anchorMin = {0, 0};
    dim.rect().anchorMax = {1, 1};
    dim.addComponent<Image>().color = {0, 0, 0, 0.7f};

    const Vec2 size = layout.infoSize;
    GameObject& card = ui::image(info, "Info Card", {0, 0}, size, {0.1f, 0.18f, 0.3f, 1});
    ui::shape(card, "Info Card Edge", {0, 0}, size, shapes::frame(size.x, size.y, 4),
              kAccent.withAlpha(0.6f))
        .getComponent<Image>()
        ->raycastTarget = false;
    TextLabel& text = leftLabel(card, "text_info", {0, 50}, {size.x - 120, size.y - 200},
                                layout.stacked ? 36 : 29);
    text.color = {0.93f, 0.95f, 1, 1};

    GameObject& close = ui::image(card, "Info Close", {0, -size.y / 2 + 75}, {320, 96}, kPlay);
    ui::label(close, "Menu_Text", {0, 0}, {300, 96}, 48, kText).bold = true;
    close.addComponent<Button>().onClick = [&group] {
        group.alpha = 0;
        group.interactable = false;
        group.blocksTaps = false;
    };
}

}  // namespace

void buildMenuScene(Scene& scene) {
    addSceneBasics(scene);
    addIntroVideo(scene);
    Runtime& runtime = scene.runtime();
    scene.createRoot("Country Catalogue").addComponent<countrycode>();
    ui::root(scene, "Main Camera")->getComponent<Camera>()->background = kBackground;

    GameObject& canvas = *ui::root(scene, "Canvas");
    const Layout layout = layoutFor(canvas.getComponent<Canvas>()->size(runtime.screen()));

    // The cover must draw over everything, so the Scene Master object is the
    // canvas's last child; the containers before it are made first and filled after.
    GameObject& content = ui::child(canvas, "Menu Content", {0.5f, 0.5f}, {0, 0}, {0, 0});
    content.rect().anchorMin = {0, 0};
    content.rect().anchorMax = {1, 1};
    GameObject& info = ui::child(canvas, "Info Panel", {0.5f, 0.5f}, {0, 0}, {0, 0});
    info.rect().anchorMin = {0, 0};
    info.rect().anchorMax = {1, 1};
    GameObject& masterObject = ui::child(canvas, "Scene Master", {0.5f, 0.5f}, {0, 0}, {0, 0});
    masterObject.rect().anchorMin = {0, 0};
    masterObject.rect().anchorMax = {1, 1};
    auto& master = masterObject.addComponent<SceneMaster>();
    master.animCur = EaseCurve::easeInOut();
    GameObject& cover = ui::child(masterObject, "Cover", {0.5f, 0.5f}, {0, 0}, {0, 0});
    cover.rect().anchorMin = {0, 0};
    cover.rect().anchorMax = {1, 1};
    // Opaque at load: the start fade uncovers the menu.
    cover.addComponent<Image>().color = kBackground;

    buildTitle(content, master, layout);
    GameObject& menu =
        ui::child(content, "Main Menu", {0.5f, 0.5f}, {0, layout.stacked ? -10.0f : -5.0f}, {0, 0});
    master.mainMenu = &exitAnimator(menu, {0.45f, {0, -40}, Vec2{0.92f, 0.92f}, 0.0f});
    GameObject& capitalBox = buildChoices(menu, master, layout);
    buildOptions(menu, master, capitalBox, layout);
    buildPlay(content, master, layout);
    buildInfo(info, master, layout);
}

}  // namespace flagtable
