#pragma once
#include "input/InputBinding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The key-bindings file: text, one binding per line, five comma-separated
// fields "action,type,device,code,scale". The reader takes the file's text
// and returns the bindings it holds, with a note for every line it skipped;
// a line is either taken whole or skipped, never half-applied.
class BindingsFile {
public:
    struct Entry {
        int action = 0;
        InputBinding binding;
        bool operator==(const Entry&) const = default;
    };

    struct Contents {
        std::vector<Entry> entries;
        std::vector<std::string> skipped;  // one message per ignored line
    };

    // Far beyond any real file; they bound what a hostile file can cost.
    static constexpr size_t kMaxLineLength = 256;
    static constexpr size_t kMaxFileBytes = 1u << 20;

    // Reads one line (without its line end). Returns nothing for an empty
    // line; for a line that cannot be taken, nothing and the reason in `why`.
    static std::optional<Entry> parseLine(std::string_view line, std::string* why = nullptr);

    // Reads a whole file's text. Lines end at '\n'; a '\r' before it is dropped.
    static Contents parse(std::string_view text);

    // Reads the file at `path`. Returns false when it cannot be opened.
    // Only the first kMaxFileBytes are read; a line cut there is dropped.
    static bool read(const std::string& path, Contents& contents);

    // One line, without its line end; the scale in the stream's default float
    // format (1, -1, 0.5).
    static std::string formatLine(int action, const InputBinding& binding);
};
