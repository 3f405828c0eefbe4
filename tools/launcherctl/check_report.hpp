#pragma once
// How the checking commands report: each warning on standard error as "FILE:LINE:COLUMN:
// warning: TEXT" (or "FILE: PATH: warning: TEXT" where there is no line, PATH naming the object
// or JSON member), and the run still succeeds; with --strict the same findings are errors and the
// run fails.

#include <iosfwd>
#include <string>

namespace launcherctl {

class Args;

struct CheckLocation {
    std::string file;
    int line = 0;  // 0: no line; `path` says where
    int column = 0;
    std::string path;
};

class CheckReport {
  public:
    // `strict`: the command's --strict flag (a command that checks lists "[--strict]" in its
    // usage).
    CheckReport(std::ostream& out, bool strict);
    explicit CheckReport(const Args& args);

    void Warn(const CheckLocation& at, const std::string& message);
    std::size_t Count() const { return count_; }
    // True when the run must fail: --strict and at least one finding.
    bool Failed() const { return strict_ && count_ > 0; }
    // The exit status of a checking command: 0, or 1 when Failed().
    int ExitStatus() const { return Failed() ? 1 : 0; }

  private:
    std::ostream& out_;
    bool strict_;
    std::size_t count_ = 0;
};

}  // namespace launcherctl
