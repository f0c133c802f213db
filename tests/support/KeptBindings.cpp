#include "support/KeptBindings.h"

#include "input/InputMap.h"

namespace vftest {

KeptBindings::KeptBindings() : file_((dir_.path() / "kept.cfg").string())
{
    InputMap::instance()->saveBindings(file_);
}

KeptBindings::~KeptBindings()
{
    InputMap::instance()->loadBindings(file_);
}

} // namespace vftest
