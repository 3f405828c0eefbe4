#pragma once
// What a checking command found. Errors are what the launcher refuses; warnings are what it
// reads but a player would hit (a server left out, an item never fetched). Warnings keep the
// exit status 0 unless --strict asks to fail on them.

#include <string>
#include <vector>

namespace launcherctl {

class CheckReport {
  public:
    // `where`: the file or address, then a JSON path or line and column ("mod.json: $.x[0]").
    void Error(std::string where, std::string text);
    void Warn(std::string where, std::string text);

    // Takes over the findings of `other`, after those already here.
    void Append(const CheckReport& other);

    bool HasErrors() const;

    // Prints every finding on standard error, "WHERE: error|warning: TEXT", and returns the
    // exit status: 1 after an error, or after a warning when `strict`; 0 otherwise.
    int Finish(bool strict) const;

  private:
    struct Finding {
        bool error;
        std::string where;
        std::string text;
    };
    std::vector<Finding> findings_;
};

}  // namespace launcherctl
