// The key-bindings reader over arbitrary text: it must never crash, read out
// of bounds or allocate without bound, and whatever it takes must survive
// being written out and read back.
#include "input/BindingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const BindingsFile::Contents contents = BindingsFile::parse(text);
    if (contents.entries.size() > size)
        std::abort();
    for (const BindingsFile::Entry& entry : contents.entries) {
        const std::string line = BindingsFile::formatLine(entry.action, entry.binding);
        const auto back = BindingsFile::parseLine(line);
        if (!back || back->action != entry.action || back->binding.type != entry.binding.type
            || back->binding.device != entry.binding.device || back->binding.code != entry.binding.code)
            std::abort();
        // The scale is written with six significant digits: stable after one trip.
        if (BindingsFile::formatLine(back->action, back->binding) != line)
            std::abort();
    }
    return 0;
}
