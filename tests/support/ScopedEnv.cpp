/*
 * Swaps one environment variable for the object's lifetime and restores it on destruction.
 */
#include "support/ScopedEnv.h"

#include <cstdlib>

namespace vftest {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    // An unset variable leaves previous_ empty, so the destructor removes the variable instead of
    // setting it to an empty string.
    if (const char* previous = std::getenv(name))
        previous_ = previous;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace vftest
