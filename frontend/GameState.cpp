/*
 * Keeps the single career state in a function-local owner: instance() creates it on first use, and
 * destroyInstance() frees it.
 */
#include "frontend/GameState.h"

namespace {

std::unique_ptr<GameState>& holder()
{
    static std::unique_ptr<GameState> state;
    return state;
}

} // namespace

GameState* GameState::instance()
{
    std::unique_ptr<GameState>& state = holder();
    if (!state) state = std::make_unique<GameState>();
    return state.get();
}

void GameState::destroyInstance()
{
    holder().reset();
}
