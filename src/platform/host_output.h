#pragma once

#include <cstdio>
#include <ostream>
#include <string_view>

#include "platform/runtime.h"

namespace flagtable {

// Where an app host's lines go: the runtime's log and trace, the script's dumps,
// and problems with the script, which are no game output.
class HostOutput : public RuntimeOutput {
  public:
    virtual void dump(double time, std::string_view text) = 0;
    virtual void problem(std::string_view text) = 0;
};

// The runner's format: every line stamped with its frame's time ("%.3f").
class StreamOutput : public HostOutput {
  public:
    StreamOutput(std::ostream& out, std::ostream& err, bool traceOn)
        : out_(out), err_(err), trace_(traceOn) {}
    void log(double time, std::string_view text) override { line(time, "log ", text); }
    void trace(double time, std::string_view text) override {
        if (trace_) line(time, "", text);
    }
    void dump(double time, std::string_view text) override { line(time, "dump ", text); }
    void problem(std::string_view text) override { err_ << text << '\n'; }

  private:
    void line(double time, std::string_view kind, std::string_view text) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", time);
        out_ << stamp << kind << text << '\n';
    }
    std::ostream& out_;
    std::ostream& err_;
    bool trace_;
};

}  // namespace flagtable
