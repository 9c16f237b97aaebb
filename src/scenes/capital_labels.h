#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/scene_object.h"
#include "platform/ui.h"

namespace flagtable {

// Writes each capital marker's name, in the players' language, before the
// first frame: the scene is authored before the catalogue has read its file.
class CapitalLabels : public Behaviour {
public:
    void add(TextLabel& label, std::string countryKey) { labels_.emplace_back(&label, std::move(countryKey)); }

protected:
    void start() override;

private:
    std::vector<std::pair<TextLabel*, std::string>> labels_;
};

}  // namespace flagtable
