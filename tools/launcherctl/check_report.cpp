/*
 * Collects findings in the order they are reported and turns them into output and an exit status.
 * Error and Warn append a finding with its error flag set or clear, and Append copies in another
 * report's findings. Finish prints them all to standard error.
 */
#include "check_report.hpp"

#include <algorithm>
#include <iostream>

namespace launcherctl {

void CheckReport::Error(std::string where, std::string text) {
    findings_.push_back({true, std::move(where), std::move(text)});
}

void CheckReport::Warn(std::string where, std::string text) {
    findings_.push_back({false, std::move(where), std::move(text)});
}

void CheckReport::Append(const CheckReport& other) {
    findings_.insert(findings_.end(), other.findings_.begin(), other.findings_.end());
}

bool CheckReport::HasErrors() const {
    return std::any_of(findings_.begin(), findings_.end(), [](const Finding& f) { return f.error; });
}

int CheckReport::Finish(bool strict) const {
    for (const Finding& f : findings_)
        std::cerr << f.where << ": " << (f.error ? "error" : "warning") << ": " << f.text << '\n';
    // For example, only warnings with `strict` gives 1, and no findings gives 0 even with
    // `strict`.
    return HasErrors() || (strict && !findings_.empty()) ? 1 : 0;
}

}  // namespace launcherctl
