/*
 * Lays the table out as landscape on every screen, then turns the result to fit. awake() saves the
 * canvas's reference resolution and calls arrange(), as each later screen change does. arrange()
 * gets the size, margin and panel scale from turn() and hands them to the other methods. What
 * hangs under this object turns with it, while the back button and the exits sit on the canvas and
 * are turned by place(). Children are found by index, so their order in the scene must hold.
 */
#include "scenes/quiz_table_layout.h"

#include <algorithm>
#include <array>

#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// Fractions of the table's shorter side: a little above the legible floors
// (names and buttons' labels: cap height 1.6 %; the question: 3.5 %; Noto's
// capitals stand 0.714 em) and the touchable one (8 %).
constexpr float kNameEm = 0.0232f;
constexpr float kQuestionEm = 0.051f;
constexpr float kMargin = 0.01f;
constexpr Vec2 kBackButton{0.2f, 0.1f};
constexpr float kBackText = 0.034f;
constexpr float kEndRoom = 0.3f;  // each end of the question row, for the buttons

// The layouts for 4, 3 and 2 players are the manager's children 2, 3 and 4.
constexpr std::array<int, 3> kPlayersOfLayout{4, 3, 2};

}  // namespace

void quizTableLayout::awake() {
    if (!m_canvas) return;
    // Saved before the first turn(), which overwrites the canvas's value; each later turn starts
    // from this copy, so swaps never pile up.
    landscapeReference_ = m_canvas->referenceResolution;
    screenChanged_ = runtime().onScreenChanged([this](ScreenSize screen) { arrange(screen); });
    arrange(runtime().screen());
}

quizTableLayout::Table quizTableLayout::turn(ScreenSize screen) {
    Table table;
    table.turned = screen.portrait();
    const Vec2 landscape = landscapeReference_;
    // The reference is swapped before the canvas is measured, so that size() works with the one
    // for this orientation.
    m_canvas->referenceResolution = table.turned ? Vec2{landscape.y, landscape.x} : landscape;
    const Vec2 canvas = m_canvas->size(screen);
    // Back to long side first: a 1080 x 1920 canvas gives a 1920 x 1080 table, whose y is the
    // shorter side.
    table.size = table.turned ? Vec2{canvas.y, canvas.x} : canvas;
    gameObject().setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    gameObject().setSizeDelta(table.size);
    gameObject().setLocalRotationZ(table.turned ? 90 : 0);
    const float shorter = table.size.y;
    table.margin = kMargin * shorter;
    // With a shorter side of 1000 the scale is 23.2 / 25 = 0.928, so a name of 25 units shows at
    // 23.2.
    table.panelScale = kNameEm * shorter / kQuizNameSize;
    return table;
}

void quizTableLayout::arrange(ScreenSize screen) {
    const Table table = turn(screen);
    // The table's rim, drawn for the reference table, follows the real one.
    if (GameObject* rim = gameObject().child(1))
        rim->setLocalScale(
            {table.size.x / landscapeReference_.x, table.size.y / landscapeReference_.y});
    // Each layout present is arranged, whatever the number of players now; it must hold its slots
    // as child 0 and its question as child 1.
    for (std::size_t i = 0; i < kPlayersOfLayout.size(); ++i) {
        GameObject* layout = gameObject().child(2 + i);
        if (!layout) continue;
        seatPanels(*layout->child(0), kPlayersOfLayout[i], table);
        sizeQuestion(*layout->child(1), table);
    }
    const float shorter = table.size.y;
    if (m_back) {
        const Vec2 size = kBackButton * shorter;
        m_back->setSizeDelta(size);
        if (GameObject* text = m_back->child(0)) {
            text->setSizeDelta(size);
            if (auto* label = text->getComponent<TextLabel>())
                label->fontSize = kBackText * shorter;
        }
        place(*m_back, {table.size.x / 2 - table.margin - size.x / 2, 0}, table);
    }
    if (m_exits) place(*m_exits, {-table.size.x / 2 + table.margin + 190, 0}, table);
}

// Seat 1 at the bottom left, then round the table anticlockwise.
void quizTableLayout::seatPanels(GameObject& slots, int players, const Table& table) const {
    const Vec2 panel = panelSize * table.panelScale;
    // Seat positions are panel centres measured from the table's middle. On a 1600 x 1000 table
    // with a scaled panel of 400 x 200, bottom is -500 + 10 + 100 = -390 and side is 800 - 10 -
    // 200 = 590.
    const float bottom = -table.size.y / 2 + table.margin + panel.y / 2;
    const float side = table.size.x / 2 - table.margin - panel.x / 2;
    struct Seat {
        Vec2 at;
        float rotation;
    };
    std::array<Seat, 4> seats{};
    if (players == 2) {
        seats = {{{{0, bottom}, 0}, {{0, -bottom}, 180}}};
    } else if (players == 3) {
        seats = {{{{-side, bottom}, 0}, {{side, bottom}, 0}, {{0, -bottom}, 180}}};
    } else {
        seats = {{{{-side, bottom}, 0},
                  {{side, bottom}, 0},
                  {{side, -bottom}, 180},
                  {{-side, -bottom}, 180}}};
    }
    // Stops at whichever runs out first, players or slots; further slots keep their old place.
    for (int n = 0; n < players && static_cast<std::size_t>(n) < slots.childCount(); ++n) {
        GameObject& seat = *slots.child(static_cast<std::size_t>(n));
        const Seat& s = seats[static_cast<std::size_t>(n)];
        seat.setLocalPosition({s.at.x, s.at.y, 0});
        seat.setLocalRotationZ(s.rotation);
        seat.setLocalScale({table.panelScale, table.panelScale});
    }
}

// The row between the panels: the board, its divider, and the two question
// labels, each facing one long edge.
void quizTableLayout::sizeQuestion(GameObject& question, const Table& table) const {
    const float shorter = table.size.y;
    // Four margins: one outside each row of panels and one between each row and the board.
    const float height = table.size.y - 4 * table.margin - 2 * panelSize.y * table.panelScale;
    const Vec2 board{table.size.x - 2 * table.margin, height};
    question.setSizeDelta(board);
    question.child(0)->setSizeDelta(board);
    GameObject& divider = *question.child(1);
    // Leaves room for the buttons at both ends, up to 800 wide: a 1600 x 1000 table gives 1580 -
    // 600 = 980, cut to 800. The thickness stays as authored.
    divider.setSizeDelta(
        {std::min(board.x - 2 * kEndRoom * shorter, 800.0f), divider.rect().sizeDelta.y});
    GameObject& labels = *question.child(3);
    labels.setSizeDelta(board);
    const float em = kQuestionEm * shorter;
    const Vec2 box{board.x - 2 * kEndRoom * shorter, em * 1.45f};
    for (std::size_t i = 0; i < labels.childCount(); ++i) {
        GameObject& line = *labels.child(i);
        line.setSizeDelta(box);
        // A quarter of the board's height centres each label in its half. On a low board the
        // second term takes over and keeps each box 4 units off the middle line, so the two never
        // overlap.
        const float y = std::max(board.y / 4, box.y / 2 + 4);
        line.setLocalPosition({0, i == 0 ? -y : y, 0});
        auto* text = line.getComponent<TextLabel>();
        text->fontSize = em * 1.12f;
        text->minFontSize = em;
    }
}

void quizTableLayout::place(GameObject& onCanvas, Vec2 inTable, const Table& table) const {
    // A quarter turn anticlockwise takes (x, y) to (-y, x): the table's right end at (790, 0)
    // lands at (0, 790) on the canvas.
    const Vec2 at = table.turned ? Vec2{-inTable.y, inTable.x} : inTable;
    onCanvas.setLocalPosition({at.x, at.y, 0});
    onCanvas.setLocalRotationZ(table.turned ? 90 : 0);
}

}  // namespace flagtable
