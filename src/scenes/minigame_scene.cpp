/*
 * Builds the quiz scene for two to four players around a tablet and supplies its countries.
 * buildMiniGameScene creates the MiniGameManager and hands it the start overlay, exit buttons,
 * particles, fader, input limiter and country lists. A layout for each player count is built at
 * once and left invisible. Panels and question rows are made at the centre, and quizTableLayout
 * gets the canvas, back button, exits and panel size it works with. Creation order matters, since
 * children are counted by index. The country data is read once and reused by later builds.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "globe/inputLimiter.h"
#include "localization/country_table.h"
#include "localization/countrycode.h"
#include "localization/localization_file.h"
#include "minigame/MiniGameManager.h"
#include "minigame/MiniGamePlayer.h"
#include "minigame/ScoreManager.h"
#include "platform/particle_effect.h"
#include "platform/runtime.h"
#include "scenes/presentation_objects.h"
#include "scenes/quiz_table_layout.h"
#include "scenes/scene_builders.h"
#include "scenes/shapes.h"
#include "scenes/ui_building.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

// The quiz is laid out for a tablet lying on the table, in the canvas's
// 1920 x 1080 reference units: every panel faces the player on its side.

// One panel in its own units, the player's edge at the bottom: a header row
// with the badge and the score, then the six answers in two rows of three, each
// card a flag above its name. A name may take three lines; the widest word of
// any language's names fits a line at the names' size.
constexpr Vec2 kCardSize{224, 185};
constexpr float kCellWidth = 232;
constexpr float kRowHeight = 189;
constexpr Vec2 kFlagSize{104, 70};
constexpr float kFlagY = 52;  // in the card
constexpr Vec2 kNameSize{226, 108};
constexpr float kNameY = -34;
constexpr float kHeaderHeight = 40;
// Comes to 712 x 426: three cells and 16 across; the header, two rows and 8 down.
constexpr Vec2 kPanelSize{3 * kCellWidth + 16, kHeaderHeight + 2 * kRowHeight + 8};
constexpr float kHeaderY = kPanelSize.y / 2 - kHeaderHeight / 2 - 2;

constexpr Color kTable{0.06f, 0.11f, 0.17f, 1};
constexpr Color kBoard{0.1f, 0.18f, 0.27f, 1};
constexpr Color kQuestionText{1, 0.96f, 0.86f, 1};
constexpr Color kGold{1, 0.8f, 0.25f, 1};
constexpr Color kWrongRed{0.9f, 0.2f, 0.2f, 1};
constexpr Color kRightGreen{0.2f, 0.78f, 0.35f, 1};
constexpr std::array<Color, 4> kPlayerColours{{
    {0.27f, 0.55f, 0.95f, 1},  // blue
    {0.96f, 0.55f, 0.2f, 1},   // orange
    {0.3f, 0.76f, 0.42f, 1},   // green
    {0.72f, 0.46f, 0.92f, 1},  // purple
}};

Color shade(Color c, float amount) {
    // Mixes from the table's colour at 0 to c at 1 and keeps c's alpha. The blue player at 0.3
    // gets a red of 0.06 + 0.21 * 0.3 = 0.123.
    return {kTable.r + (c.r - kTable.r) * amount, kTable.g + (c.g - kTable.g) * amount,
            kTable.b + (c.b - kTable.b) * amount, c.a};
}

// The layouts for 4, 3 and 2 players, children 2, 3 and 4 of the manager.
constexpr std::array<std::pair<const char*, int>, 3> kLayouts{
    {{"Layout 4", 4}, {"Layout 3", 3}, {"Layout 2", 2}}};

// Straight bars and stars, for the marks that are no picture.
void addBar(Mesh2D& mesh, Vec2 from, Vec2 to, float thickness) {
    // The two points must differ, since the direction is divided by its length.
    const Vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const Vec2 n{-d.y / length * thickness / 2, d.x / length * thickness / 2};
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {from + n, to + n, to - n, from - n});
    mesh.indices.insert(mesh.indices.end(),
                        {first, first + 1, first + 2, first, first + 2, first + 3});
}

std::shared_ptr<const Mesh2D> cross(float size, float thickness) {
    auto mesh = std::make_shared<Mesh2D>();
    addBar(*mesh, {-size / 2, -size / 2}, {size / 2, size / 2}, thickness);
    addBar(*mesh, {-size / 2, size / 2}, {size / 2, -size / 2}, thickness);
    return mesh;
}

std::shared_ptr<const Mesh2D> tick(float size, float thickness) {
    auto mesh = std::make_shared<Mesh2D>();
    const Vec2 corner{-size * 0.12f, -size * 0.32f};
    addBar(*mesh, {-size * 0.42f, size * 0.02f}, corner, thickness);
    // Starts the long stroke a little beyond the corner, so the strokes overlap and the corner is
    // filled. For size 44 and thickness 9 it starts 2.7 down and left of (-5.3, -14.1).
    addBar(*mesh, corner + Vec2{-thickness * 0.3f, -thickness * 0.3f}, {size * 0.45f, size * 0.4f},
           thickness);
    return mesh;
}

std::shared_ptr<const Mesh2D> star(float outer, float inner, int points = 5) {
    auto mesh = std::make_shared<Mesh2D>();
    mesh->vertices.push_back({0, 0});
    const int corners = points * 2;
    for (int i = 0; i < corners; ++i) {
        // Starts a quarter turn round, so the first point is straight up, and steps by pi /
        // points: 36 degrees for five points. Even steps take the outer radius, odd ones the
        // inner.
        const float a =
            1.5707963f + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        mesh->vertices.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int i = 0; i < corners; ++i) {
        // The modulo joins the last corner to the first and closes the outline. Vertex 0 is the
        // centre, which is why the rim indices are one higher.
        const auto next = static_cast<std::uint32_t>((i + 1) % corners);
        mesh->indices.insert(mesh->indices.end(),
                             {0u, 1u + static_cast<std::uint32_t>(i), 1u + next});
    }
    return mesh;
}

GameObject& stretched(GameObject& parent, std::string name) {
    GameObject& object = parent.createChild(std::move(name));
    object.setAnchors({0, 0}, {1, 1});
    return object;
}

Image& quiet(GameObject& object) {
    // The object must already have an Image, as the pointer is not checked. The image is returned
    // so a caller can go on setting it.
    auto& image = *object.getComponent<Image>();
    image.raycastTarget = false;
    return image;
}

// One answer slot: a card with the flag (the button) and the country's name.
void buildAnswer(GameObject& panel, MiniGamePlayer& player, int slot) {
    // Slots count from 1. Slot 5 is column 1, row 1, so its centre is at x 0 and y 213 - 40 - 189
    // * 1.5 = -110.5.
    const int column = (slot - 1) % 3, row = (slot - 1) / 3;
    const Vec2 at{kCellWidth * static_cast<float>(column - 1),
                  kPanelSize.y / 2 - kHeaderHeight - kRowHeight * (static_cast<float>(row) + 0.5f)};
    GameObject& card =
        ui::image(panel, "Card " + std::to_string(slot), at, kCardSize, {1, 1, 1, 0.07f});
    quiet(card);
    GameObject& button =
        ui::image(card, "Answer " + std::to_string(slot), {0, kFlagY}, kFlagSize, {1, 1, 1, 1});
    button.setTag("button" + std::to_string(slot));
    quiet(button).preserveAspect = false;
    button.addComponent<Button>().onClick = [&player, &button] { player.BUTTON_press(button); };

    // The name is a child of the flag, not of the card, so its place is converted: -34 - 52 = -86.
    // It starts at 1.2 times kQuizNameSize and may shrink to that size but not below.
    TextLabel& name = ui::label(button, "Name", {0, kNameY - kFlagY}, kNameSize,
                                kQuizNameSize * 1.2f, {1, 1, 1, 1});
    name.minFontSize = kQuizNameSize;

    GameObject& wrong = ui::image(button, "Wrong", {0, 0}, kFlagSize, {0.05f, 0.05f, 0.08f, 0.6f});
    // This mark and the green one carry the same tag, and both start inactive.
    wrong.setTag("mark");
    quiet(wrong);
    quiet(ui::shape(wrong, "Cross", {0, 0}, {64, 64}, cross(58, 12), kWrongRed));
    wrong.setActive(false);

    GameObject& right = ui::shape(button, "Right", {0, 0}, kFlagSize + Vec2{16, 16},
                                  shapes::frame(kFlagSize.x + 4, kFlagSize.y + 4, 6), kRightGreen);
    right.setTag("mark");
    quiet(right);
    quiet(ui::shape(right, "Tick Disc", {0, 0}, {60, 60}, shapes::disc(30), kRightGreen));
    quiet(ui::shape(right, "Tick", {0, 0}, {46, 46}, tick(44, 9), {1, 1, 1, 1}));
    right.setActive(false);

    // The whole card takes the press, the name included.
    ui::image(button, "Hit Area", {0, -kFlagY}, kCardSize, {0, 0, 0, 0});
}

// Where it sits is the table layout's.
GameObject& buildPanel(GameObject& slots, int number) {
    // Numbers run from 1 to 4, one for each entry of kPlayerColours; a fifth would read past the
    // array.
    const Color colour = kPlayerColours[static_cast<std::size_t>(number - 1)];
    GameObject& panel = ui::image(slots, "Player " + std::to_string(number), {0, 0}, kPanelSize,
                                  shade(colour, 0.3f));
    quiet(panel);
    auto& player = panel.addComponent<MiniGamePlayer>();
    // The answers come first and the rest in this order, because the child numbers noted below
    // follow creation order. A new child belongs after Winner, like the badge and the stripe, or
    // the numbers shift.
    for (int slot = 1; slot <= 6; ++slot) buildAnswer(panel, player, slot);  // children 0 to 5

    // Its fill is fully clear, so only the pause bars show. It is made after the cards and so lies
    // over them.
    GameObject& block = ui::image(panel, "Block", {0, 0}, kPanelSize, {0.03f, 0.03f, 0.06f, 0});
    quiet(block).raycastTarget = true;  // catches the presses of a blocked player
    // A pause sign, so the player sees why the flags do not answer.
    for (const float x : {-26.0f, 26.0f})
        quiet(ui::image(block, x < 0 ? "Pause Left" : "Pause Right", {x, 0}, {30, 120},
                        kWrongRed.withAlpha(0.85f)));
    block.setActive(false);  // child 6

    GameObject& scoreRow =
        ui::child(panel, "Score", {0.5f, 0.5f}, {kPanelSize.x / 2 - 150, kHeaderY}, {260, 36});
    auto& score = scoreRow.addComponent<ScoreManager>();  // child 7
    for (int i = 0; i < MiniGameManager::kWinningScore; ++i) {
        // The places are 52 apart from -104, so five of them are centred in the 260-wide row. A
        // sixth would land at 156, outside it, so a higher winning score needs other numbers here.
        const Vec2 at{-104 + 52 * static_cast<float>(i), 0};
        GameObject& place = ui::shape(scoreRow, "Place " + std::to_string(i + 1), at, {36, 36},
                                      shapes::ring(12, 16), {1, 1, 1, 0.45f});
        quiet(place);
        GameObject& point =
            ui::shape(scoreRow, "Point " + std::to_string(i + 1), at, {36, 36}, star(19, 8), kGold);
        quiet(point);
        point.setActive(false);
        // Index i is the star for point i + 1. Its ring is a separate object and stays visible
        // while the star is off.
        score.scoreObjects.push_back(&point);
    }

    GameObject& winner = ui::shape(panel, "Winner", {0, 0}, kPanelSize,
                                   shapes::frame(kPanelSize.x - 8, kPanelSize.y - 8, 12), kGold);
    quiet(winner);
    quiet(ui::shape(winner, "Winner Star", {-60, kHeaderY}, {44, 44}, star(22, 9), kGold));
    winner.setActive(false);  // child 8

    GameObject& badge = ui::shape(panel, "Badge", {-kPanelSize.x / 2 + 34, kHeaderY}, {44, 44},
                                  shapes::disc(22), colour);
    quiet(badge);
    TextLabel& digit = ui::label(badge, "Number", {0, 0}, {44, 44}, 28, {1, 1, 1, 1});
    digit.text = std::to_string(number);
    digit.bold = true;
    quiet(ui::image(panel, "Stripe", {-95, kHeaderY}, {380, 4}, colour.withAlpha(0.7f)));
    return panel;
}

// The question row; its sizes are the table layout's.
void buildQuestion(GameObject& layout) {
    GameObject& area = ui::child(layout, "Question", {0.5f, 0.5f}, {0, 0}, {1900, 200});
    quiet(ui::image(area, "Board", {0, 0}, {1900, 200}, kBoard));  // child 0
    quiet(ui::image(area, "Divider", {0, 0}, {800, 3}, {1, 1, 1, 0.25f}));
    quiet(ui::shape(area, "Compass", {0, 0}, {40, 40}, star(20, 7, 4), kGold.withAlpha(0.8f)));
    GameObject& labels = ui::child(area, "Labels", {0.5f, 0.5f}, {0, 0}, {1900, 200});  // child 3
    // Two labels for the question, the second turned half round so that it reads upright from the
    // opposite side of the table.
    for (const auto& [name, rotation] :
         {std::pair{"Question Down", 0.0f}, std::pair{"Question Up", 180.0f}}) {
        TextLabel& text = ui::label(labels, name, {0, 0}, {1300, 80}, 60, kQuestionText);
        text.bold = true;
        text.gameObject().setLocalRotationZ(rotation);
    }
}

void buildLayouts(GameObject& manager) {
    for (const auto& [name, players] : kLayouts) {
        GameObject& layout = stretched(manager, name);
        auto& group = layout.addComponent<UIGroup>();
        // The layout is invisible and takes no taps, but its object stays active.
        group.alpha = 0;
        group.interactable = false;
        group.blocksTaps = false;
        GameObject& slots = stretched(layout, "Panels");
        buildQuestion(layout);
        for (int n = 1; n <= 4; ++n) {
            if (n <= players) {
                buildPanel(slots, n);
            } else {
                // Always four slots: the manager collects four for every count.
                slots.createChild("Player " + std::to_string(n)).setActive(false);
            }
        }
    }
}

// The country keys of each continent, and every capital's English name, read once a run.
struct QuizCountries {
    bool loaded = false;
    std::array<std::vector<std::string>, kContinentCount> keys;
    std::unordered_map<std::string, std::string> capitals;
};

const QuizCountries& quizCountries(Runtime& runtime) {
    auto& data = runtime.programState<QuizCountries>();
    if (data.loaded) return data;
    // Set before the reading starts, so a failed read is not tried again in the same run: later
    // calls return the empty data and the message is logged once.
    data.loaded = true;
    std::string error;
    const auto map =
        readWorldMap((runtime.resources().root() / "map" / "world.map").string(), error);
    if (!map) {
        runtime.log("The world map could not be read (" + error + "); the quiz has no countries");
        return data;
    }
    std::unordered_map<std::string, std::string> capitalByCode;
    if (const auto text = runtime.resources().loadText("localization/zelv_loc_EN")) {
        // If a key occurs twice, the later entry wins. Without the file this map stays empty and
        // the capitals below become empty strings.
        for (auto& entry : parseLocalizationFile(*text).entries)
            capitalByCode[entry.key] = std::move(entry.capital);
    }
    // Keys keep the table's order within each continent. A country that is not on the map is left
    // out of both containers.
    for (const CountryRow& row : kCountryTable) {
        const MapCountry* country = map->find(row.key);
        if (!country) continue;
        data.keys[static_cast<std::size_t>(country->continent)].emplace_back(row.key);
        // An unknown code yields an empty string here, so every key in keys also has an entry in
        // capitals. buildCountries() relies on that when it calls at().
        data.capitals[std::string(row.key)] = capitalByCode[std::string(row.code)];
    }
    return data;
}

void buildCountries(Scene& scene, MiniGameManager& manager) {
    Runtime& runtime = scene.runtime();
    const QuizCountries& data = quizCountries(runtime);
    constexpr std::array<const char*, kContinentCount> names{
        "Europe", "Asia", "Africa", "South America", "North America", "Oceania"};
    // names, lists and data.keys are all read with the same continent number, so the three have to
    // keep one order.
    std::array<std::vector<GameObject*>*, kContinentCount> lists{
        &manager.l_Europe,       &manager.l_Asia,         &manager.l_Africa,
        &manager.l_SouthAmerica, &manager.l_NorthAmerica, &manager.l_Oceania};
    // Never drawn: only their names and flag sprites are read.
    GameObject& pool = scene.createRoot("Countries");
    pool.setActive(false);
    for (std::size_t c = 0; c < kContinentCount; ++c) {
        GameObject& continent = pool.createChild(names[c]);
        for (const std::string& key : data.keys[c]) {
            // The name carries the key, an underscore and the capital. With no capital known it
            // ends in the underscore.
            GameObject& country = continent.createChild(key + "_" + data.capitals.at(key));
            auto& image = country.addComponent<Image>();
            image.sprite = runtime.resources().loadSprite("Textures/flags/" + key);
            image.raycastTarget = false;
            // The lists hold plain pointers, so the objects under Countries have to exist for as
            // long as the manager uses them.
            lists[c]->push_back(&country);
        }
    }
}

GameObject& iconButton(GameObject& parent, std::string name, Vec2 position, Color colour) {
    GameObject& button =
        ui::shape(parent, std::move(name), position, {124, 124}, shapes::disc(62), colour);
    quiet(ui::shape(button, "Rim", {0, 0}, {124, 124}, shapes::ring(56, 62), {1, 1, 1, 0.9f}));
    return button;
}

void buildExits(GameObject& canvas, MiniGameManager& manager) {
    GameObject& exits = ui::child(canvas, "Exit Buttons", {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Back to the board game: a globe.
    GameObject& globe = iconButton(exits, "Exit Globe", {-90, 0}, kRightGreen);
    quiet(ui::shape(globe, "Globe", {0, 0}, {76, 76}, shapes::ring(30, 36), {1, 1, 1, 1}));
    quiet(ui::image(globe, "Equator", {0, 0}, {66, 6}, {1, 1, 1, 1}));
    quiet(ui::image(globe, "Meridian", {0, 0}, {6, 66}, {1, 1, 1, 1}));
    globe.addComponent<Button>().onClick = [&manager] { manager.BUTTON_loadScene(1); };
    // To the menu: three bars.
    GameObject& menu = iconButton(exits, "Exit Menu", {90, 0}, {0.3f, 0.4f, 0.55f, 1});
    for (int i = -1; i <= 1; ++i)
        quiet(ui::image(menu, "Bar " + std::to_string(i + 2), {0, 18.0f * static_cast<float>(i)},
                        {56, 9}, {1, 1, 1, 1}));
    menu.addComponent<Button>().onClick = [&manager] { manager.BUTTON_loadScene(0); };
    manager.exitButtons = {&globe, &menu};
}

}  // namespace

void buildMiniGameScene(Scene& scene) {
    addSceneBasics(scene);
    scene.createRoot("Country Catalogue").addComponent<countrycode>();
    GameObject& canvas = *ui::root(scene, "Canvas");

    // The whole table area fits on every screen.
    canvas.getComponent<Canvas>()->scaling = CanvasScaling::SmallerFactor;
    // The children noted as 0 to 4 must be created in exactly this order. The start overlay
    // follows as child 5, so it lies over the table and the layouts.
    GameObject& managerObject = stretched(canvas, "Mini Game");
    managerObject.setTag(std::string(MiniGameManager::kTag));
    auto& manager = managerObject.addComponent<MiniGameManager>();
    GameObject& table = stretched(managerObject, "Table");  // child 0
    table.addComponent<Image>().color = kTable;
    quiet(table);
    GameObject& edge = ui::shape(managerObject, "Table Edge", {0, 0}, {1920, 1080},
                                 shapes::frame(1912, 1072, 4), {1, 1, 1, 0.08f});
    quiet(edge);                  // child 1
    buildLayouts(managerObject);  // children 2, 3, 4
    GameObject& start = stretched(managerObject, "Start Overlay");
    start.addComponent<Image>().color = kTable;
    quiet(start);
    manager.cg_start = &start.addComponent<UIGroup>();

    buildExits(canvas, manager);

    GameObject& burst = ui::child(canvas, "Win Particles", {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto& particles = burst.addComponent<ParticleEffect>();
    particles.count = 160;
    particles.speed = 560;
    particles.lifetime = 1.8f;
    manager.winParticle = &particles;

    // Its place and size are the table layout's.
    GameObject& back = ui::child(canvas, "Back Button", {0.5f, 0.5f}, {0, 0}, {200, 100});
    back.setTag("back_button");
    back.addComponent<Image>().color = {0, 0, 0, 0.4f};
    ui::label(back, "Back Text", {0, 0}, {200, 100}, 30, {1, 1, 1, 0.9f});
    back.addComponent<Button>().onClick = [&manager] { manager.BUTTON_loadScene(0); };

    // Added after the panels, exits, particles and back button, so that it can cover them.
    manager.fade = &addScreenFader(canvas);

    auto& layout = managerObject.addComponent<quizTableLayout>();
    layout.m_canvas = canvas.getComponent<Canvas>();
    layout.m_back = &back;
    // Looked up by name, so this has to come after buildExits() and use the same text.
    layout.m_exits = canvas.findChild("Exit Buttons");
    layout.panelSize = kPanelSize;

    GameObject& events = *ui::root(scene, "EventSystem");
    auto& limiter = events.addComponent<inputLimiter>();
    limiter.m_EventSystem = events.getComponent<EventSystem>();
    manager.inLimiter = &limiter;

    // Fills the manager's six lists. If the map could not be read they stay empty, and the scene
    // is still built.
    buildCountries(scene, manager);
}

}  // namespace flagtable
