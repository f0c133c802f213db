/*
 * Gives activities a handle on the shared input map, passing every query, binding and save
 * straight on. Each bind helper builds an InputBinding whose type number matches a case in
 * InputMap::evaluateBinding. The nested TextEditor keeps a text buffer and a byte cursor. While
 * the editor is active, the map's text and key slots point at it through weak pointers, so typed
 * text and editing keys change that buffer. Editors must be made by createTextEditor, because the
 * slots rely on shared ownership.
 */
#include "input/Keyboard.h"

#include "input/InputMap.h"

#include <algorithm>
#include <cstring>

// Every Keyboard shares the one map, and each one constructed calls init on it again.
Keyboard::Keyboard() : map(InputMap::instance())
{
    map->init();
}

void Keyboard::update()
{
    map->update();
}

float Keyboard::actionValue(int id) const
{
    return map->actionValue(id);
}

bool Keyboard::isActionHeld(int id) const
{
    return map->isHeld(id);
}

bool Keyboard::isActionPressed(int id) const
{
    return map->isPressed(id);
}

void Keyboard::mousePosition(int& x, int& y) const
{
    map->mousePosition(x, y);
}

void Keyboard::registerAction(int id)
{
    map->ensureAction(id);
}

void Keyboard::bindKey(int id, int scancode)
{
    // Type 0 is read through keyHeld and keyWentDown with this code.
    map->addBinding(id, InputBinding{0, -1, scancode, 1.0f});
}

void Keyboard::bindMouseButton(int id, int button)
{
    map->addBinding(id, InputBinding{1, -1, button, 1.0f});
}

void Keyboard::bindMouseMotion(int id, int axis, float scale)
{
    // In evaluateBinding, axis 0 is horizontal motion and axis 1 is vertical; any other axis never
    // activates.
    map->addBinding(id, InputBinding{2, -1, axis, scale});
}

void Keyboard::bindMousePosition(int id, int axis, float scale)
{
    map->ensureAction(id);
    map->addBinding(id, InputBinding{3, -1, axis, scale});
}

void Keyboard::bindPadButton(int id, int controller, int button)
{
    // The controller index is checked against the count of all open devices at evaluation time,
    // not only against controllers.
    map->addBinding(id, InputBinding{4, controller, button, 1.0f});
}

void Keyboard::bindPadAxis(int id, int controller, int axis, float scale)
{
    map->addBinding(id, InputBinding{5, controller, axis, scale});
}

bool Keyboard::loadBindings(const std::string& path)
{
    return map->loadBindings(path);
}

bool Keyboard::saveBindings(const std::string& path)
{
    return map->saveBindings(path);
}

std::shared_ptr<Keyboard::TextEditor> Keyboard::createTextEditor()
{
    // The editor must be owned by a shared_ptr: setActive uses weak_from_this, which gives an
    // empty pointer otherwise, and then the slots would never reach the editor.
    return std::make_shared<TextEditor>(this);
}

Keyboard::TextEditor::~TextEditor()
{
    // The slots only hold weak references, so nothing can call a destroyed
    // editor; an editor going away while on also ends text entry, or every
    // other action would stay dead.
    if (active)
        keyboard->inputMap()->stopTextInput();
}

void Keyboard::TextEditor::setActive(bool on, SDL_Rect* rect)
{
    // A repeated call does nothing, so the slots are not reinstalled while the editor is already
    // on.
    if (on == active)
        return;
    active = on;
    if (!on) {
        switchOff();
        return;
    }
    InputMap* const map = keyboard->inputMap();
    // The lambdas hold only weak pointers, so once the editor is destroyed, lock fails and typed
    // input is dropped.
    const std::weak_ptr<TextEditor> self = weak_from_this();
    map->textCallback = [self](const char* typed) {
        if (const auto editor = self.lock())
            editor->insertText(typed);
    };
    map->keyCallback = [self](int keycode) {
        if (const auto editor = self.lock())
            editor->handleKey(keycode);
    };
    // This turns text mode on before the rectangle call, which starts text input again at the
    // given area.
    map->setTextInput(1);
    map->setTextInputRect(rect);
}

void Keyboard::TextEditor::switchOff()
{
    InputMap* const map = keyboard->inputMap();
    map->setTextInput(0);
    map->stopTextInput();
}

void Keyboard::TextEditor::setText(const std::string& newText)
{
    text = newText;
    // The cursor moves to the end of the new text.
    cursor = static_cast<int>(text.size());
}

void Keyboard::TextEditor::clampCursor()
{
    if (cursor < 0)
        cursor = 0;
    if (cursor > static_cast<int>(text.size()))
        cursor = static_cast<int>(text.size());
}

std::string Keyboard::TextEditor::displayText() const
{
    if (!active)
        return text;
    std::string shown = text;
    // For example, text "ab" with the cursor at 1 shows "a_b"; a cursor past the end puts the
    // marker at the end.
    shown.insert(std::min(static_cast<size_t>(cursor), shown.size()), "_");
    return shown;
}

void Keyboard::TextEditor::insertText(const char* typed)
{
    if (typed == nullptr)
        return;
    // The screen may have shortened the text since the last edit, so the cursor is clamped before
    // it is used as an insert offset.
    clampCursor();
    const size_t length = std::strlen(typed);
    text.insert(static_cast<size_t>(cursor), typed, length);
    // For example, with "ab", cursor 1 and typed "xy", the text becomes "axyb" and the cursor
    // moves to 3.
    cursor += static_cast<int>(length);
}

void Keyboard::TextEditor::handleKey(int keycode)
{
    clampCursor();
    const int length = static_cast<int>(text.size());
    // Keys not listed here, such as Tab, Return and Up, are ignored even though the map forwards
    // them.
    switch (keycode) {
    case SDLK_BACKSPACE:
        if (cursor > 0) {
            // Backspace removes the byte before the cursor. For example, "abc" with the cursor at
            // 2 becomes "ac" with the cursor at 1.
            text.erase(static_cast<size_t>(cursor - 1), 1);
            --cursor;
        }
        break;
    case SDLK_DELETE:
        if (cursor < length)
            text.erase(static_cast<size_t>(cursor), 1);
        break;
    case SDLK_HOME:
        cursor = 0;
        break;
    case SDLK_END:
        cursor = length;
        break;
    case SDLK_RIGHT:
        if (cursor < length)
            ++cursor;
        break;
    case SDLK_LEFT:
        if (cursor > 0)
            --cursor;
        break;
    case SDLK_ESCAPE:
        // Escape leaves the editor off with active cleared, so a later setActive(true) turns it on
        // again.
        if (active) {
            active = false;
            switchOff();
        }
        break;
    default:
        break;
    }
}
