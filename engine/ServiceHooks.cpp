/*
 * Holds the single registration as a function-local static, built on first call.
 */
#include "engine/ServiceHooks.h"

ServiceHooks& ServiceHooks::registered()
{
    static ServiceHooks hooks;
    return hooks;
}
