#pragma once
#include <string>

class Keyboard;

// The game's built-in actions and bindings, and the choice between them and
// the player's key-bindings file.
class DefaultBindings {
public:
    // Where the built-in bindings are written, in the working directory.
    static constexpr const char* kFileName = "default_bindings.cfg";

    // Registers the built-in actions and bindings in their fixed order.
    static void registerAll(Keyboard& keyboard);

    // `bindingsFile` is the [Input] bindings_file setting. When it is not
    // "none" and the file opens, its bindings replace everything; otherwise
    // the built-in bindings are registered and written to kFileName.
    static void install(Keyboard& keyboard, const std::string& bindingsFile);
    // The same with the [Input] bindings_file setting (default "none").
    static void install(Keyboard& keyboard);
};
