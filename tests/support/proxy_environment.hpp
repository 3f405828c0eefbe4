#pragma once
// Proxy variables in the environment for the lifetime of this object. Test programs start with
// none (support/no_proxy_variables.cpp), so none are left behind either.

#include <cstdlib>
#include <map>
#include <string>

namespace launcher::testing {

class ProxyEnvironment {
  public:
    explicit ProxyEnvironment(std::map<std::string, std::string> variables = {})
        : variables_(std::move(variables)) {
        for (const auto& [name, value] : variables_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;
    ~ProxyEnvironment() {
        for (const auto& [name, value] : variables_)
            ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::string> variables_;
};

}  // namespace launcher::testing
