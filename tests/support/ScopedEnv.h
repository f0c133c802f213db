#pragma once
#include <optional>
#include <string>

namespace vftest {

// Sets (or, given null, removes) one environment variable for as long as the
// object lives, then puts back what was there, so a test that changes the
// environment leaves the next test in the same process untouched.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace vftest
