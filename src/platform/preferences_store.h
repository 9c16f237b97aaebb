#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flagtable {

// Where a backend keeps the settings text between launches: a file on the
// desktop, the browser's storage on the web. Every save replaces the stored
// text whole or not at all.
class PreferencesStore {
  public:
    struct Loaded {
        std::optional<std::string> text;  // nothing stored yet
        bool unreadable = false;          // something is stored but could not be read
        // What is there is no settings text at all (a directory, a FIFO, a
        // device): it is left as it is and never saved over.
        bool refused = false;
        std::string reason;  // why it is unreadable or refused, for the log line
    };

    virtual ~PreferencesStore() = default;
    virtual Loaded load() = 0;
    // False, with what failed in `error` (such as "rename: Permission denied").
    virtual bool save(std::string_view text, std::string& error) = 0;
    // Moves a damaged text aside; where it went, or nothing when it could not.
    virtual std::optional<std::string> keepDamaged() = 0;
    // The settings' place, for log lines.
    virtual std::string location() const = 0;
};

}  // namespace flagtable
