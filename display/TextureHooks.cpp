/*
 * Returns one function-local static, so every caller shares one registration.
 */
#include "display/TextureHooks.h"

TextureHooks& TextureHooks::registered()
{
    static TextureHooks hooks;
    return hooks;
}
