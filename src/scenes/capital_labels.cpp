/*
 * Looks each stored key up in the scene's catalogue at start; without a catalogue the labels keep
 * their text.
 */
#include "scenes/capital_labels.h"

#include "localization/countrycode.h"
#include "platform/runtime.h"

namespace flagtable {

void CapitalLabels::start() {
    auto* catalogue = runtime().findObjectOfType<countrycode>();
    if (!catalogue) return;
    for (auto& [label, key] : labels_) label->text = catalogue->GetCapitalName(key);
}

}  // namespace flagtable
