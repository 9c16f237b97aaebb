/*
 * Checks that a page's query string becomes either a PageLaunch or a text saying why it was
 * refused. Queries go through parse(), which holds the scene table, and the refusals are read
 * through errorOf(). The cases run from an empty query's defaults, through decoding and repeated
 * options, to the exact wording of refusals.
 */
#include "platform/web/page_query.h"

#include <gtest/gtest.h>

#include "scenes/scene_table.h"

namespace flagtable {
namespace {

std::variant<PageLaunch, std::string> parse(std::string_view query) {
    // Built on the first call and shared by the later ones; scene names in a query are checked
    // against it.
    static const SceneTable scenes = buildSceneTable();
    return parsePageQuery(query, scenes);
}

std::string errorOf(std::string_view query) {
    const auto parsed = parse(query);
    const auto* error = std::get_if<std::string>(&parsed);
    // An accepted query gives this marker, so a missing refusal shows up as a plain text
    // difference.
    return error ? *error : "(accepted)";
}

TEST(PageQuery, NoQueryIsThePlayersGame) {
    for (const char* query : {"", "?"}) {
        const auto launch = std::get<PageLaunch>(parse(query));
        EXPECT_FALSE(launch.scripted);
        EXPECT_EQ(launch.host.startScene, "Menu");
        EXPECT_EQ(launch.host.fixedFrameTime, 0);
        EXPECT_TRUE(launch.host.script.empty());
        EXPECT_EQ(launch.fastUntil, 0);
        EXPECT_FALSE(launch.trace);
    }
}

TEST(PageQuery, TakesTheRunnersOptionsAndADecodedScript) {
    // std::get throws if the query was refused, which fails the test. Only the first = parts an
    // option from its value, so set=name=a+b sets name to "a b"; %0A ends a script line, which
    // makes two actions here.
    const auto launch = std::get<PageLaunch>(
        parse("?seed=42&fps=30&scene=Mini_Peli&set=PlayerAmount%3D4&set=name=a+b"
              "&script=at%202%20click%20Play%20Button%0Aat+301+tap+10+20&fast=300.5"));
    EXPECT_TRUE(launch.scripted);
    EXPECT_EQ(launch.host.seed, 42u);
    EXPECT_DOUBLE_EQ(launch.host.fixedFrameTime, 1.0 / 30);
    EXPECT_EQ(launch.host.startScene, "Mini_Peli");
    ASSERT_EQ(launch.host.sets.size(), 2u);
    EXPECT_EQ(launch.host.sets[0], (std::pair<std::string, std::string>{"PlayerAmount", "4"}));
    EXPECT_EQ(launch.host.sets[1], (std::pair<std::string, std::string>{"name", "a b"}));
    ASSERT_EQ(launch.host.script.size(), 2u);
    EXPECT_EQ(launch.host.script[0].object, "Play Button");
    EXPECT_EQ(launch.host.script[1].kind, ScriptAction::Kind::Tap);
    EXPECT_DOUBLE_EQ(launch.host.script[1].at, 301);
    EXPECT_DOUBLE_EQ(launch.fastUntil, 300.5);
    EXPECT_FALSE(launch.trace);
    EXPECT_TRUE(std::get<PageLaunch>(parse("?trace=1")).trace);
}

TEST(PageQuery, RefusesBadValuesWithAReason) {
    EXPECT_EQ(errorOf("?seed=-1"), "--seed: expected a whole number");
    EXPECT_EQ(errorOf("?fps=0"), "--fps: expected frames per second, above 0 and up to 10000");
    EXPECT_EQ(errorOf("?fps=nan"), "--fps: expected frames per second, above 0 and up to 10000");
    EXPECT_EQ(errorOf("?scene=Nowhere"),
              "no scene named Nowhere (the scenes: Menu, Velmora, Mini_Peli)");
    EXPECT_EQ(errorOf("?set=novalue"), "--set: expected KEY=VALUE");
    EXPECT_EQ(errorOf("?speed=2"), "unknown option speed");
    EXPECT_EQ(errorOf("?seed=%zz"), "bad URL encoding in seed=%zz");
    // The number is good here and only fps is lacking; the next query adds fps, so that the number
    // itself is what fails.
    EXPECT_EQ(errorOf("?fast=300"), "fast needs fps (a fixed frame time)");
    EXPECT_EQ(errorOf("?fps=60&fast=soon"), "fast: expected simulated seconds");
    EXPECT_EQ(errorOf("?trace=yes"), "trace: expected 1");
    // Only the start is compared, which leaves the script error's own wording free to change.
    EXPECT_NE(errorOf("?script=at%20soon%20tap%201%202").find("script: "), std::string::npos);
}

}  // namespace
}  // namespace flagtable
