/*
 * Returns one function-local static, so every caller shares the same registration.
 */
#include "display/RendererHooks.h"

RendererHooks& RendererHooks::registered()
{
    static RendererHooks hooks;
    return hooks;
}
