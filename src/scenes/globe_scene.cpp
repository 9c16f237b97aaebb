/*
 * Assembles the globe scene from code: a map layer with one object for each country, and a canvas
 * with the flag, the indicators and the controls. The builders share no state of their own; they
 * pass results on by filling in pointers on the camera controller and the layout object, which
 * later builders read back. That makes the order of the calls in the last function matter. The map
 * is read from disk once per program run and reused whenever the scene is built again. If it
 * cannot be read, the scene is still built, only without the map layer.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "globe/cameraController.h"
#include "globe/globeLayout.h"
#include "globe/inputLimiter.h"
#include "globe/playClock.h"
#include "globe/rotate.h"
#include "localization/countrycode.h"
#include "menu/SceneMaster.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"
#include "scenes/capital_labels.h"
#include "scenes/palette.h"
#include "scenes/presentation_objects.h"
#include "scenes/scene_builders.h"
#include "scenes/shapes.h"
#include "scenes/ui_building.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

// The smallest rectangle a country gets, so the camera never zooms into a dot.
constexpr float kMinCountrySize = 6;
// Microstates are drawn as at least a dot of this radius around their shape.
constexpr float kMinShapeRadius = 0.9f;
constexpr Color kOcean{0.09f, 0.2f, 0.34f, 1};
constexpr Color kOtherLand{0.42f, 0.47f, 0.46f, 1};
// The position in this list is the continent's number everywhere here: it indexes the colours, the
// preference keys and the controller's lists, and is compared with the number each map country
// carries. Reordering it means reordering all of those.
constexpr std::array<const char*, kContinentCount> kContinentNames{
    "Europe", "Asia", "Africa", "South America", "North America", "Oceania"};

// The flag is kept apart from the map so that "not read yet" differs from "read and failed": after
// a failure the file is not tried again and the message is logged only once.
struct LoadedMap {
    std::optional<WorldMap> map;
    bool tried = false;
};

// Null when the file could not be read. Otherwise the pointer leads into the program state, which
// owns the map, so callers must not delete it.
const WorldMap* worldMap(Runtime& runtime) {
    auto& loaded = runtime.programState<LoadedMap>();
    if (!loaded.tried) {
        loaded.tried = true;
        std::string error;
        loaded.map =
            readWorldMap((runtime.resources().root() / "map" / "world.map").string(), error);
        if (!loaded.map)
            runtime.log("The world map could not be read (" + error + "); the globe stays empty");
    }
    return loaded.map ? &*loaded.map : nullptr;
}

Vec2 centreOf(MapPoint min, MapPoint max) {
    return {(min.x + max.x) / 2, (min.y + max.y) / 2};
}

// The vertices come as a flat run of x, y pairs in map coordinates, and are stored relative to the
// origin given. Calling this repeatedly gathers many shapes in one mesh.
void appendShape(Mesh2D& mesh, const std::vector<float>& vertices,
                 const std::vector<std::uint16_t>& indices, Vec2 origin) {
    // A shape's indices count from its own first vertex, so they are raised by the number already
    // in the mesh: with 12 vertices present, index 0 becomes 12. This must be read before the new
    // vertices go in.
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
        mesh.vertices.push_back({vertices[i] - origin.x, vertices[i + 1] - origin.y});
    for (const auto index : indices) mesh.indices.push_back(first + index);
}

std::shared_ptr<Mesh2D> countryMesh(const MapCountry& country, Vec2 origin) {
    auto mesh = std::make_shared<Mesh2D>();
    appendShape(*mesh, country.vertices, country.indices, origin);
    const float width = country.boundsMax.x - country.boundsMin.x;
    const float height = country.boundsMax.y - country.boundsMin.y;
    // The longer side decides, against 1.8 units: a country of 1 by 0.5 gets a dot, a thin one of
    // 2 by 0.3 does not.
    if (std::max(width, height) < 2 * kMinShapeRadius) {
        const auto dot = shapes::disc(kMinShapeRadius, 20);
        const Vec2 centre = centreOf(country.boundsMin, country.boundsMax);
        const auto first = static_cast<std::uint32_t>(mesh->vertices.size());
        // The dot sits on the centre of the country's outline, while the mesh is relative to the
        // origin passed in, the middle of its focus rectangle. The two can differ, hence both
        // terms.
        for (const Vec2 v : dot->vertices)
            mesh->vertices.push_back({v.x + centre.x - origin.x, v.y + centre.y - origin.y});
        for (const auto index : dot->indices) mesh->indices.push_back(first + index);
    }
    return mesh;
}

// The position is relative to the country's object. Dot, ring and text all start with zero alpha,
// and the text itself stays unset until the capital labels component starts.
void addCapitalMarker(GameObject& country, Vec2 position, CapitalLabels& labels) {
    GameObject& marker = country.createChild("Capital");
    marker.setLocalPosition({position.x, position.y, 0});
    marker.setSizeDelta({2.6f, 2.6f});
    auto& dot = marker.addComponent<Image>();
    dot.mesh = shapes::disc(1.3f, 24);
    dot.color = {0, 0, 0, 0};
    GameObject& shadow = marker.createChild("Capital Shadow");
    shadow.setSizeDelta({3.8f, 3.8f});
    auto& ring = shadow.addComponent<Image>();
    // The ring begins at 1.3, where the dot ends, and reaches out to 1.9.
    ring.mesh = shapes::ring(1.3f, 1.9f, 24);
    ring.color = {1, 1, 1, 0};
    GameObject& text = marker.createChild("Capital Text");
    // With the pivot at the middle of its left edge, the text runs rightwards from 2.6 units
    // beside the marker's centre, clear of the ring.
    text.setPivot({0, 0.5f});
    text.setSizeDelta({70, 6});
    text.setLocalPosition({2.6f, 0, 0});
    auto& label = text.addComponent<TextLabel>();
    label.fontSize = 4.5f;
    label.bold = true;
    label.align = TextAlign::Left;
    label.color = {1, 1, 1, 0};
    // The object's name doubles as the catalogue key, so the country's object must have been
    // created under its map key.
    labels.add(label, country.name());
}

// Draws the map in layers: one grey mesh holding all land in map coordinates, one coloured mesh
// per continent, and a clear mesh per country below its continent's object. Positions are relative
// to the parent at each level, and the country objects are also handed to the controller, sorted
// by continent.
void buildWorld(Scene& scene, const WorldMap& map, cameraController& controller,
                CapitalLabels& labels) {
    GameObject& world = scene.createRoot("World");
    auto& land = world.addComponent<Image>();
    // The map's shapes lie apart, the countries and the land beyond them
    // (its test checks the whole land), and so do those of any part of it.
    auto landMesh = std::make_shared<Mesh2D>();
    landMesh->trianglesApart = true;
    for (const auto& shape : map.background)
        appendShape(*landMesh, shape.vertices, shape.indices, {});
    land.color = kOtherLand;
    land.raycastTarget = false;

    // Same order as the continent names, since the loop below picks the list by continent number.
    std::vector<GameObject*>* lists[] = {&controller.l_Europe,       &controller.l_Asia,
                                         &controller.l_Africa,       &controller.l_SouthAmerica,
                                         &controller.l_NorthAmerica, &controller.l_Oceania};
    // Continents out of play show only as the grey land beneath, so the players
    // see which take part, and none covers a capital's name on a neighbour.
    std::array<bool, kContinentCount> inPlay{};
    bool anyInPlay = false;
    for (std::size_t c = 0; c < kContinentCount; ++c) {
        // Only a stored value of exactly 1 puts a continent in play.
        inPlay[c] = scene.runtime().prefs().get(prefkeys::continents[c]) == 1;
        anyInPlay |= inPlay[c];
    }
    GameObject& globe = scene.createRoot("Globe");
    for (std::size_t c = 0; c < kContinentCount; ++c) {
        // The bounds start inside out, so the first country replaces both corners.
        MapPoint min{1e9f, 1e9f}, max{-1e9f, -1e9f};
        // A pass of its own, because the continent's centre must be known before any country can
        // be placed relative to it.
        for (const auto& country : map.countries) {
            if (static_cast<std::size_t>(country.continent) != c) continue;
            min = {std::min(min.x, country.focusMin.x), std::min(min.y, country.focusMin.y)};
            max = {std::max(max.x, country.focusMax.x), std::max(max.y, country.focusMax.y)};
        }
        const Vec2 centre = centreOf(min, max);
        GameObject& continent = globe.createChild(kContinentNames[c]);
        continent.setLocalPosition({centre.x, centre.y, 0});
        continent.setSizeDelta({max.x - min.x, max.y - min.y});
        auto& continentImage = continent.addComponent<Image>();
        auto continentMesh = std::make_shared<Mesh2D>();
        continentMesh->trianglesApart = true;
        // When no continent is in play all of them are drawn opaque, rather than leaving the whole
        // map grey. With only Europe in play, Europe gets alpha 1 and the other five 0.
        continentImage.color =
            kContinentColours[c].withAlpha(inPlay[c] || !anyInPlay ? 1.0f : 0.0f);
        continentImage.raycastTarget = false;
        // The grey land holds the continent's countries too, a copy that
        // the continent hides while it is drawn opaque over it.
        MeshCopy copy{landMesh->indices.size(), 0, continentMesh->id, centre};
        for (const auto& country : map.countries) {
            if (static_cast<std::size_t>(country.continent) != c) continue;
            // Both meshes must receive the same shapes in the same order, as the copy record pairs
            // a run of the land's indices with the continent's mesh. The land keeps map
            // coordinates and the continent subtracts its centre, which the record carries as
            // well.
            appendShape(*landMesh, country.vertices, country.indices, {});
            appendShape(*continentMesh, country.vertices, country.indices, centre);
            const Vec2 middle = centreOf(country.focusMin, country.focusMax);
            GameObject& shape = continent.createChild(country.key);
            // With the continent's centre at (100, 50) and the country's middle at (130, 40), the
            // object goes to (30, -10). Its mesh is relative to that middle, so the shape lands
            // where the map has it.
            shape.setLocalPosition({middle.x - centre.x, middle.y - centre.y, 0});
            // Each side is raised on its own: a focus rectangle of 2 by 9 becomes 6 by 9. This
            // changes the object's rectangle, not the drawn shape.
            shape.setSizeDelta(
                {std::max(country.focusMax.x - country.focusMin.x, kMinCountrySize),
                 std::max(country.focusMax.y - country.focusMin.y, kMinCountrySize)});
            auto& image = shape.addComponent<Image>();
            image.mesh = countryMesh(country, middle);
            // Starts clear, so at first the continent's own mesh is what shows in this place.
            image.color = kContinentColours[c].withAlpha(0);
            image.raycastTarget = false;
            addCapitalMarker(shape, {country.capital.x - middle.x, country.capital.y - middle.y},
                             labels);
            lists[c]->push_back(&shape);
        }
        continentImage.mesh = continentMesh;
        // The length is known only now that the countries are in: if the land had 900 indices
        // before this continent and has 1500 after it, the copy is the 600 starting at 900.
        copy.indexCount = landMesh->indices.size() - copy.firstIndex;
        landMesh->copies.push_back(copy);
    }
    land.mesh = landMesh;
}

// The flag under an animated holder (its moves bound by the layout), with the
// 100 tiles over it, and beside it the frame of its two glows; the frame shows
// with the flag, and the two move together on 4:3.
GameObject& buildFlag(GameObject& canvas, cameraController& controller) {
    GameObject& holder = ui::child(canvas, "Flag Holder", {0, 0.5f}, {400, 40}, {600, 460});
    holder.addComponent<Animator>();
    GameObject& frame = ui::child(holder, "Flag Frame", {0.5f, 0.5f}, {0, 0}, {640, 500});
    controller.flagFrame = &frame;
    // The sizes nest without gaps: the flag is 560 by 420, the inner glow adds 14 on each side to
    // make 588 by 448, and the outer one adds 26 more to make 640 by 500.
    controller.flagBgGlow2 = &ui::shape(frame, "Flag Glow 2", {0, 0}, {640, 500},
                                        shapes::frame(588, 448, 26), {1, 0.92f, 0.7f, 0.18f});
    controller.flagBgGlow1 = &ui::shape(frame, "Flag Glow 1", {0, 0}, {588, 448},
                                        shapes::frame(560, 420, 14), {1, 0.95f, 0.8f, 0.4f});
    GameObject& flag = ui::image(holder, "Flag", {0, 0}, {560, 420}, {1, 1, 1, 1});
    controller.m_flag = &flag;
    constexpr int kGrid = 10;
    const Vec2 tile{560.0f / kGrid, 420.0f / kGrid};
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            // Tiles are 56 by 42, placed by their centres from the flag's top left: the first at
            // (-252, 189), the last at (252, -189). Changing the flag's size means changing the
            // 280 and 210 here too, which are its halves.
            const Vec2 position{-280 + tile.x * (column + 0.5f), 210 - tile.y * (row + 0.5f)};
            // Alternates between 0.16 and 0.19 like a chessboard, so that neighbouring tiles can
            // be told apart.
            const float shade = 0.16f + 0.03f * static_cast<float>((row + column) % 2);
            // Names run from "Tile 1" to "Tile 100", row by row. Each tile is one unit larger than
            // its cell, so neighbours overlap slightly and no flag shows between them.
            GameObject& box =
                ui::image(flag, "Tile " + std::to_string(row * kGrid + column + 1), position,
                          {tile.x + 1, tile.y + 1}, {shade, shade + 0.04f, shade + 0.12f, 1});
            box.setTag("box");
        }
    }
    // The holder, not the flag, goes to the layout, since the moves belong to the animator on it
    // and carry flag, frame and tiles together.
    return holder;
}

// Controller and layout are given pointers to the same objects here, so a replaced indicator must
// be set in both.
void buildIndicators(GameObject& canvas, cameraController& controller, globeLayout& layout) {
    GameObject& ballHolder = ui::child(canvas, "Ball Holder", {0.5f, 0.5f}, {0, -330}, {160, 160});
    auto& animator = ballHolder.addComponent<Animator>();
    animator.bind("enter", {0.3f, {}, Vec2{1, 1}, std::nullopt});
    animator.bind("exit", {0.3f, {}, Vec2{0.6f, 0.6f}, std::nullopt});
    GameObject& ball =
        ui::shape(ballHolder, "Ball", {0, 0}, {160, 160}, shapes::disc(70), {1, 0.86f, 0.3f, 1});
    ui::shape(ball, "Ball Shine", {-22, 24}, {40, 40}, shapes::disc(16), {1, 1, 1, 0.55f});
    controller.ballThing = &ball;
    GameObject& track =
        ui::shape(ball, "Play Clock Track", {0, 0}, {184, 184}, shapes::ring(82, 90), {1, 1, 1, 0});
    GameObject& fill =
        ui::shape(ball, "Play Clock", {0, 0}, {184, 184}, shapes::arc(82, 90, 0), {1, 1, 1, 0});
    auto& clock = fill.addComponent<playClock>();
    clock.controller = &controller;
    clock.ball = ball.getComponent<Image>();
    clock.track = track.getComponent<Image>();
    // These repeat the radii of the track and the first arc above, which keep the clock on its
    // track and outside the ball's radius of 70. Change them together.
    clock.innerRadius = 82;
    clock.outerRadius = 90;
    layout.ballHolder = &ballHolder;

    GameObject& tap = ui::shape(canvas, "Tap Indicator", {0, 0}, {340, 340}, shapes::ring(120, 160),
                                {1, 1, 1, 0});
    ui::shape(tap, "Tap Dot", {0, 0}, {120, 120}, shapes::disc(56), {1, 1, 1, 0.8f});
    controller.clickThing = &tap;

    GameObject& arrow = ui::shape(canvas, "End Arrow", {0, -400}, {180, 110},
                                  shapes::arrow(180, 110), {1, 1, 1, 0});
    // Inactive as well as clear, as is the answer below: showing either takes both activation and
    // a raised alpha.
    arrow.setActive(false);
    controller.endPlayArrow = &arrow;
    layout.endArrow = &arrow;

    controller.answer = &ui::label(canvas, "Answer", {0, 410}, {1800, 150}, 100, {1, 1, 1, 0});
    controller.answer->bold = true;
    controller.answer->gameObject().setActive(false);
    // Fades with the answer; it has nothing of its own to say.
    controller.answerIndicator =
        &ui::label(canvas, "Answer Indicator", {0, 320}, {600, 40}, 34, {1, 1, 1, 0});
    layout.answer = controller.answer;
    layout.answerIndicator = controller.answerIndicator;

    GameObject& spinText = ui::child(canvas, "Spin Label", {0.5f, 0.5f}, {60, -430}, {1300, 140});
    auto& rich = spinText.addComponent<RichTextLabel>();
    rich.color = {1, 1, 1, 0};
    controller.text_whileSpin = &rich;
    layout.spinLabel = &rich;
    // The globe the spin label speaks of.
    GameObject& spinner = ui::shape(canvas, "Spinner", {-640, -430}, {110, 110}, shapes::disc(52),
                                    {0.16f, 0.42f, 0.72f, 0.9f});
    ui::shape(spinner, "Spinner Lines", {0, 0}, {110, 110}, shapes::globeLines(54, 5),
              {1, 1, 1, 0.9f});
    spinner.addComponent<rotate>();
    // One object serves as both the turning thing and the icon. The input limiter built later
    // takes its target from this pointer, so it must be set here first.
    controller.rotateGO = &spinner;
    controller.globeIcon = &spinner;
    layout.spinner = &spinner;
}

void buildControls(Scene& scene, GameObject& canvas, cameraController& controller,
                   globeLayout& layout) {
    GameObject& back = ui::child(canvas, "Back Button", {1, 0}, {-130, 70}, {220, 100});
    back.setTag("back_button");
    back.addComponent<Image>().color = {0, 0, 0, 0.45f};
    layout.backText = &ui::label(back, "Back Text", {0, 0}, {220, 100}, 40, {1, 1, 1, 1});
    layout.backButton = &back;

    GameObject& master = ui::child(canvas, "Scene Master", {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Anchored to opposite corners with no extra size, the object spans the whole canvas at
    // whatever size that has.
    master.setAnchors({0, 0}, {1, 1});
    auto& sceneMaster = master.addComponent<SceneMaster>();
    GameObject& cover = master.createChild("Cover");
    cover.setAnchors({0, 0}, {1, 1});
    cover.addComponent<Image>().color = {0, 0, 0, 0};
    cover.setActive(false);
    controller.sceneMaster = &master;
    // The button's action holds a reference to the component, so the scene master must live as
    // long as the button; both hang under the same canvas.
    back.addComponent<Button>().onClick = [&sceneMaster] { sceneMaster.BUTTON_LoadScene(0); };

    // An event system must already sit on one of the scene's roots, as the result is used without
    // a check. If several roots had one, the last would be taken.
    GameObject* events = nullptr;
    for (const auto& root : scene.roots()) {
        if (root->getComponent<EventSystem>()) events = root.get();
    }
    auto& limiter = events->addComponent<inputLimiter>();
    limiter.m_EventSystem = events->getComponent<EventSystem>();
    limiter.m_rotate = controller.rotateGO;
    controller.eventSys = events;
}

}  // namespace

// Works from the shared basics outwards: camera and controller first, since the map and the canvas
// builders all write into the controller.
void buildGlobeScene(Scene& scene) {
    // Has to come first: the main camera and the canvas are fetched by name further down and used
    // at once, and nothing else in this function creates them.
    addSceneBasics(scene);
    Runtime& runtime = scene.runtime();
    // The capital labels find this object by its type when they start, so it needs no pointer
    // passed on.
    scene.createRoot("Country Catalogue").addComponent<countrycode>();

    GameObject& cameraObject = *ui::root(scene, "Main Camera");
    cameraObject.setLocalPosition({0, 8, -10});
    auto& camera = *cameraObject.getComponent<Camera>();
    // Taken from the controller's own constant, so the opening view and the controller's idea of
    // the whole world stay equal.
    camera.orthographicSize = cameraController::kWorldViewSize;
    camera.background = kOcean;
    auto& controller = cameraObject.addComponent<cameraController>();
    controller.animCurve = EaseCurve::easeInOut();
    controller.animCurveCapital = EaseCurve::easeInOut();

    auto& labels = scene.createRoot("Capital Labels").addComponent<CapitalLabels>();
    // Without a map the controller's country lists stay empty and the labels component has nothing
    // to fill in, but the canvas is still built.
    if (const WorldMap* map = worldMap(runtime)) buildWorld(scene, *map, controller, labels);

    GameObject& canvas = *ui::root(scene, "Canvas");
    auto& layout = scene.createRoot("Globe Layout").addComponent<globeLayout>();
    layout.canvas = canvas.getComponent<Canvas>();
    layout.controller = &controller;
    layout.flagHolder = &buildFlag(canvas, controller);
    // Needs the flag built, as that sets both pointers. Flag and frame are siblings under the
    // holder, so moving one does not carry the other and both are passed.
    addAspectRatioHandler(scene, controller.m_flag, controller.flagFrame);
    buildIndicators(canvas, controller, layout);
    // Last, because it reads the spinner that the indicators stored in the controller.
    buildControls(scene, canvas, controller, layout);
}

}  // namespace flagtable
