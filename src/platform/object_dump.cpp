/*
 * Writes one text line per object, joining the state of its components with what the frame's draw
 * list says about it. Dumper first indexes the draw items by object, then builds each line: state
 * fields, then screen rectangle and alpha, then a label's ink. An object without a rectangle ends
 * after its state fields.
 */
#include "platform/object_dump.h"

#include <cmath>
#include <unordered_map>

#include "platform/draw_list.h"
#include "platform/label_layout.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/text_escape.h"
#include "platform/typesetter.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// Hundredths of a pixel: enough to read, and the same on every machine.
std::string pixels(float v) {
    // 12.3456 becomes 1235 hundredths and prints as 12.35.
    return formatNumber(std::round(v * 100) / 100);
}

std::string rectText(const ScreenRect& r) {
    return pixels(r.x) + "," + pixels(r.y) + "," + pixels(r.w) + "," + pixels(r.h);
}

std::string stateFields(const GameObject& object) {
    std::string line = object.path() + " active=" + (object.activeInHierarchy() ? "1" : "0") +
                       " tag=" + object.tag();
    // An Image's own alpha takes precedence; a UIGroup's is shown only on objects without an
    // Image.
    if (const auto* image = object.getComponent<Image>()) {
        line += " alpha=" + formatNumber(image->color->a);
    } else if (const auto* group = object.getComponent<UIGroup>()) {
        line += " alpha=" + formatNumber(group->alpha);
    }
    if (const auto* label = object.getComponent<TextLabel>())
        line += " text=\"" + escapeText(*label->text) + "\"";
    if (const auto* toggle = object.getComponent<Toggle>())
        line += std::string(" on=") + (toggle->isOn() ? "1" : "0");
    if (const auto* slider = object.getComponent<Slider>())
        line += " value=" + formatNumber(slider->value());
    if (const auto* image = object.getComponent<Image>(); image && image->sprite)
        line += " sprite=" + image->sprite->name;
    return line;
}

// The index points into the draw list's items, so the list must not change while a Dumper is in
// use.
class Dumper {
  public:
    explicit Dumper(Runtime& runtime) : runtime_(runtime), list_(runtime.drawList()) {
        for (const DrawItem& item : list_.items) items_[item.object].push_back(&item);
    }

    std::string line(const GameObject& object) {
        std::string line = stateFields(object);
        const auto found = items_.find(&object);
        const std::vector<const DrawItem*> none;
        const auto& drawn = found == items_.end() ? none : found->second;
        const Canvas* canvas = object.getComponentInParent<Canvas>();
        // On a canvas the rectangle comes from layout, so an object that draws nothing can still
        // have one. Elsewhere it comes from the drawn items.
        const std::optional<ScreenRect> rect =
            canvas ? canvas->rectOnScreen(object, list_.screen) : drawnRect(drawn);
        if (!rect) return line;
        line += " rect=" + rectText(*rect);
        // With several items, the first one's alpha stands for the object.
        line += " drawn=" + formatNumber(drawn.empty() ? 0.0f : drawn.front()->color.a);
        if (const auto* label = object.getComponent<TextLabel>()) line += textFields(*label, drawn);
        return line;
    }

  private:
    static std::optional<ScreenRect> drawnRect(const std::vector<const DrawItem*>& drawn) {
        if (drawn.empty()) return std::nullopt;
        // Starts from the first item's bounds, since an empty rectangle would pull the origin into
        // the union.
        ScreenRect r = drawn.front()->bounds();
        for (const DrawItem* item : drawn) r = r.united(item->bounds());
        return r;
    }

    // From the drawn item, or laid out as it would be drawn.
    std::string textFields(const TextLabel& label, const std::vector<const DrawItem*>& drawn) {
        // The first text item drawn for the label decides, so the dump shows the layout really
        // used.
        for (const DrawItem* item : drawn) {
            if (item->kind == DrawKind::Text) return textFields(*item->text, item->toScreen);
        }
        const GameObject& object = label.gameObject();
        const Canvas* canvas = object.getComponentInParent<Canvas>();
        // A label neither drawn nor on a canvas gets no ink or size fields.
        if (!canvas) return {};
        const RectFrame frame = object.rectFrame();
        const auto placed =
            placeLabel(runtime_.text(), label, dynamic_cast<const RichTextLabel*>(&label), frame,
                       canvas->toScreen(list_.screen) * frame.toRoot);
        if (!placed) return " ink=0,0,0,0 size=0";
        return textFields(*placed->layout, placed->boxToScreen);
    }

    static std::string textFields(const TextLayout& layout, const Affine2D& boxToScreen) {
        // Without glyphs there are no ink bounds to convert, so zeros are printed.
        const ScreenRect ink = layout.glyphs.empty()
                                   ? ScreenRect{}
                                   : boundsOnScreen(boxToScreen, layout.inkMin, layout.inkMax);
        return " ink=" + rectText(ink) +
               " size=" + formatNumber(static_cast<float>(layout.pixelSize));
    }

    Runtime& runtime_;
    const DrawList& list_;
    std::unordered_map<const GameObject*, std::vector<const DrawItem*>> items_;
};

}  // namespace

// One Dumper serves the whole walk, so the draw items are indexed once and the lines keep
// forEachObject's order.
std::vector<std::string> dumpObjects(Runtime& runtime) {
    Dumper dumper(runtime);
    std::vector<std::string> lines;
    runtime.forEachObject([&](GameObject& o) { lines.push_back(dumper.line(o)); });
    return lines;
}

}  // namespace flagtable
