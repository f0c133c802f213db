#pragma once
#include <SDL2/SDL.h>

#include <memory>
#include <string>

class InputMap;

// The engine's input handle, handed to activities: every call goes to the
// input map.
class Keyboard {
public:
    // A one-line text field edited with the keyboard while SDL text input is
    // on. It draws nothing; the screen that owns it draws displayText().
    class TextEditor : public std::enable_shared_from_this<TextEditor> {
    public:
        explicit TextEditor(Keyboard* keyboard) : keyboard(keyboard) {}
        ~TextEditor();
        TextEditor(const TextEditor&) = delete;
        TextEditor& operator=(const TextEditor&) = delete;

        void setActive(bool on, SDL_Rect* rect);
        void setText(const std::string& newText);
        std::string displayText() const;
        void insertText(const char* typed);
        void handleKey(int keycode);

        bool isActive() const { return active; }
        int cursorPosition() const { return cursor; }

        // The edited bytes, UTF-8 as SDL delivers typed text; the screen reads
        // it directly.
        std::string text;

    private:
        void switchOff();
        // The screen may change the text behind the editor's back.
        void clampCursor();

        int cursor = 0;  // byte offset, 0 to text.size()
        bool active = false;
        Keyboard* keyboard;
    };

    Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    void update();
    float actionValue(int id) const;
    bool isActionHeld(int id) const;
    bool isActionPressed(int id) const;
    void mousePosition(int& x, int& y) const;

    void registerAction(int id);
    void bindKey(int id, int scancode);
    void bindMouseButton(int id, int button);
    void bindMouseMotion(int id, int axis, float scale);
    void bindMousePosition(int id, int axis, float scale);
    void bindPadButton(int id, int controller, int button);
    void bindPadAxis(int id, int controller, int axis, float scale);

    bool loadBindings(const std::string& path);
    bool saveBindings(const std::string& path);

    std::shared_ptr<TextEditor> createTextEditor();

    InputMap* inputMap() const { return map; }

private:
    InputMap* map;
};
