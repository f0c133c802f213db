#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vftest {

// Writes IFF data: chunks with a tag and a big-endian size, FORMs with a type
// and nested content, and a pad byte after odd-sized data. Knobs make the
// damaged layouts a reader has to survive.
class IffWriter {
public:
    struct Options {
        bool pad = true;                      // write the pad byte after odd-sized data
        std::optional<uint32_t> sizeOverride; // the size field to write instead of the true one

        static Options unpadded() { Options o; o.pad = false; return o; }
        static Options sized(uint32_t size) { Options o; o.sizeOverride = size; return o; }
    };

    // A plain chunk: tag (written as given, cut or NUL-filled to 4 bytes), size, data.
    IffWriter& chunk(const std::string& tag, const std::vector<uint8_t>& data);
    IffWriter& chunk(const std::string& tag, const std::vector<uint8_t>& data, const Options& opt);
    IffWriter& chunk(const std::string& tag, const std::string& text);

    // A FORM: "FORM", size (type + body), type, body. The body is any bytes,
    // usually another writer's output.
    IffWriter& form(const std::string& type, const std::vector<uint8_t>& body);
    IffWriter& form(const std::string& type, const IffWriter& body) { return form(type, body.data()); }
    IffWriter& form(const std::string& type, const std::vector<uint8_t>& body, const Options& opt);

    // Raw bytes, for layouts the builders above cannot make.
    IffWriter& raw(const std::vector<uint8_t>& bytes);

    // Cuts the output to its first n bytes.
    IffWriter& truncate(size_t n);

    // FORMs of the given type nested `levels` deep, each claiming `claimed`
    // bytes and each cut short after its type, a leaf chunk inside the
    // deepest: a small file whose claimed sizes reach far beyond it.
    static std::vector<uint8_t> nestedCutShortForms(int levels, const std::string& type, uint32_t claimed);

    // Small files whose FORMs claim `claimed` bytes each, for readers that
    // must cost what a file holds and not what it claims. `types` is the path
    // of FORM types from the top down; the last FORM holds `leafBody`.
    //  - One: every FORM sized to what it holds but the last, which claims.
    //  - Repeated: as One, with the last two levels (the FORM that claims in
    //    a FORM of its own) written `repeats` times side by side.
    //  - Nested: every FORM claims.
    enum class Claim { One, Repeated, Nested };
    static std::vector<uint8_t> claimingForms(const std::vector<std::string>& types,
                                              const std::vector<uint8_t>& leafBody, Claim how,
                                              uint32_t claimed, int repeats = 256);

    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t> take() { return std::move(data_); }
    size_t size() const { return data_.size(); }

private:
    void tag4(const std::string& tag);
    void u32be(uint32_t v);
    std::vector<uint8_t> data_;
};

} // namespace vftest
