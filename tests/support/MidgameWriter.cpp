/*
 * Turns each group's texts into NUL-terminated TEXT chunks, wraps them in a FORM or a plain chunk
 * under the group's tag, and puts all groups inside FORM <key>. midgameFile only concatenates
 * finished forms.
 */
#include "support/MidgameWriter.h"

namespace vftest {

std::vector<uint8_t> midgameForm(const std::string& key, const std::vector<MidgameGroup>& groups)
{
    IffWriter body;
    for (const MidgameGroup& group : groups) {
        IffWriter texts;
        for (const std::string& text : group.texts) {
            std::vector<uint8_t> bytes(text.begin(), text.end());
            bytes.push_back(0);
            texts.chunk("TEXT", bytes);
        }
        // With asChunk, the TEXT chunks become the raw payload of one chunk, with no FORM header
        // around them.
        if (group.asChunk)
            body.chunk(group.tag, texts.data());
        else
            body.form(group.tag, texts);
    }
    return IffWriter().form(key, body).take();
}

std::vector<uint8_t> midgameFile(const std::vector<std::vector<uint8_t>>& forms)
{
    IffWriter file;
    for (const auto& form : forms) file.raw(form);
    return file.take();
}

} // namespace vftest
