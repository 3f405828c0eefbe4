#include "check_report.hpp"

#include <iostream>

#include "command.hpp"

namespace launcherctl {

CheckReport::CheckReport(std::ostream& out, bool strict) : out_(out), strict_(strict) {}

CheckReport::CheckReport(const Args& args) : CheckReport(std::cerr, args.Flag("strict")) {}

void CheckReport::Warn(const CheckLocation& at, const std::string& message) {
    ++count_;
    out_ << at.file << ':';
    if (at.line > 0)
        out_ << at.line << ':' << at.column << ':';
    if (!at.path.empty())
        out_ << ' ' << at.path << ':';
    out_ << (strict_ ? " error: " : " warning: ") << message << '\n';
}

}  // namespace launcherctl
